#include "merge/merge_keys.h"

#include "text/map_syntax.h"

key_role role_of(std::string_view key, bool plane_brushes)
{
    if (key == "targetname" || (plane_brushes && key == "name")) return key_role::gives_name;
    if (key == "target" || key == "killtarget" || key == "pathtarget" || key == "deathtarget" ||
        key == "combattarget" || key == "team" || key == "bind")
        return key_role::refers;
    if (plane_brushes && key == "model") return key_role::own_model;
    if (key.starts_with("target") && key.size() > 6) {
        for (char c : key.substr(6))
            if (!is_digit(c)) return key_role::other;
        return key_role::refers;
    }
    if (key == "_tb_id" || key == "_tb_group" || key == "_tb_layer") return key_role::editor_id;
    if (key == "wad" || key == "_wad") return key_role::texture_collections;
    return key_role::other;
}

std::string with_value(const key_value_line& kv, std::string_view value)
{
    const std::size_t begin = static_cast<std::size_t>(kv.value.data() - kv.line.data());
    std::string line(kv.line.substr(0, begin));
    line += value;
    line += kv.line.substr(begin + kv.value.size());
    return line;
}

std::optional<long long> numbered_comment(std::string_view line, std::string_view word)
{
    std::string_view text = trim_line(line);
    if (!text.starts_with("// ")) return {};
    text.remove_prefix(3);
    if (!text.starts_with(word) || text.size() < word.size() + 2 || text[word.size()] != ' ') return {};
    text.remove_prefix(word.size() + 1);
    if (text.size() > 15) return {};
    long long n = 0;
    for (char c : text) {
        if (!is_digit(c)) return {};
        n = n * 10 + (c - '0');
    }
    return n;
}
