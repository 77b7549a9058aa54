/*
 * Sorts entity keys by the care a merge must give them, reads the number out of a numbered
 * comment, and unites two ';' lists. Nothing is kept between calls, so their order is free.
 */
#include "merge/merge_keys.h"

#include <algorithm>
#include <vector>

#include "text/map_syntax.h"

namespace {

std::vector<std::string> entries_of(const std::string& list)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

} // namespace

key_role role_of(std::string_view key, bool plane_brushes)
{
    if (key == "targetname" || (plane_brushes && key == "name")) return key_role::gives_name;
    if (key == "target" || key == "killtarget" || key == "pathtarget" || key == "deathtarget" ||
        key == "combattarget" || key == "team" || key == "bind")
        return key_role::refers;
    if (plane_brushes && key == "model") return key_role::own_model;
    // Bare "target" and "targetname" have returned by now; what is left refers to a name only if
    // digits alone follow: "target12" does, "target_x" does not.
    if (key.starts_with("target") && key.size() > 6) {
        for (char c : key.substr(6))
            if (!is_digit(c)) return key_role::other;
        return key_role::refers;
    }
    if (key == "_tb_id" || key == "_tb_group" || key == "_tb_layer") return key_role::editor_id;
    if (key == "wad" || key == "_wad") return key_role::texture_collections;
    return key_role::other;
}

std::optional<long long> numbered_comment(std::string_view line, std::string_view word)
{
    std::string_view text = trim_line(line);
    if (!text.starts_with("// ")) return {};
    text.remove_prefix(3);
    // The + 2 demands a space and at least one more character, so a comment without a number never
    // yields 0.
    if (!text.starts_with(word) || text.size() < word.size() + 2 || text[word.size()] != ' ') return {};
    text.remove_prefix(word.size() + 1);
    // Fifteen digits stay below 10^15, so n cannot overflow a long long.
    if (text.size() > 15) return {};
    long long n = 0;
    for (char c : text) {
        if (!is_digit(c)) return {};
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string joined_list(const std::string& list, const std::string& more)
{
    std::vector<std::string> merged = entries_of(list);
    // The search covers merged as it grows, so a repeat within more is added once: "a;b" with
    // "b;c;c" gives "a;b;c".
    for (const std::string& entry : entries_of(more))
        if (std::find(merged.begin(), merged.end(), entry) == merged.end()) merged.push_back(entry);
    std::string joined;
    for (const std::string& entry : merged) joined += (joined.empty() ? "" : ";") + entry;
    return joined;
}
