/*
 * Tallies what each line report says was left unchanged and turns the totals into warning text.
 * Counts build up through run_warnings::add, at_end copies in the brace state of the finished map,
 * and warning_message then formats both without changing them.
 */
#include "warnings.h"

#include <vector>

void warning_tally::add(int n, std::int64_t line)
{
    if (n <= 0) return;
    // Must run before the count grows: zero marks an empty tally, so the first line added stays,
    // and it is the earliest only if lines come in ascending order.
    if (count == 0) first_line = line;
    count += n;
}

void run_warnings::add(const line_report& report, std::int64_t line)
{
    groups.add(report.kept_groups, line);
    origins.add(report.kept_origins, line);
    transforms.add(report.kept_transforms, line);
    faces.add(report.kept_faces, line);
}

void run_warnings::at_end(const map_context& context)
{
    open_braces = context.depth;
    outer_open_line = context.outer_open_line;
}

namespace {

std::string counted(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string kept_line(const run_warnings& w)
{
    struct kind {
        const warning_tally& tally;
        const char* one;
        const char* many;
    };
    const kind kinds[] = {{w.groups, "group", "groups"},
                          {w.origins, "origin value", "origin values"},
                          {w.transforms, "group transform", "group transforms"}};
    std::vector<std::string> parts;
    std::int64_t total = 0, first = 0;
    for (const kind& k : kinds) {
        if (k.tally.count == 0) continue;
        parts.push_back(counted(k.tally.count, k.one, k.many));
        if (total == 0 || k.tally.first_line < first) first = k.tally.first_line;
        total += k.tally.count;
    }
    if (parts.empty()) return {};
    std::string what = parts[0];
    // Three parts join as "a, b and c", two as "a and b".
    for (std::size_t i = 1; i < parts.size(); ++i) what += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return "mapshift: warning: " + what +
           (total == 1 ? " was not a point and was left unchanged" : " were not points and were left unchanged") +
           " (first on line " + std::to_string(first) + ")\n";
}

} // namespace

std::string warning_message(const run_warnings& warnings)
{
    std::string text = kept_line(warnings);
    const warning_tally& faces = warnings.faces;
    if (faces.count > 0)
        text += "mapshift: warning: " + counted(faces.count, "face", "faces") +
                (faces.count == 1 ? " kept its" : " kept their") + " texture offsets (first on line " +
                std::to_string(faces.first_line) + ")\n";
    if (warnings.open_braces > 0)
        text += "mapshift: warning: the map ends inside " + counted(warnings.open_braces, "open brace", "open braces") +
                " (the outermost opened on line " + std::to_string(warnings.outer_open_line) + ")\n";
    return text;
}
