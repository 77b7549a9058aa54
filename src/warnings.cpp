#include "warnings.h"

void warning_tally::add(int n, std::int64_t line)
{
    if (n <= 0) return;
    if (count == 0) first_line = line;
    count += n;
}

void run_warnings::add(const line_report& report, std::int64_t line)
{
    groups.add(report.kept_groups, line);
    origins.add(report.kept_origins, line);
}

namespace {

std::string counted(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string warning_message(const run_warnings& warnings)
{
    const warning_tally& g = warnings.groups;
    const warning_tally& o = warnings.origins;
    if (g.count == 0 && o.count == 0) return {};

    std::string what;
    if (g.count) what = counted(g.count, "group", "groups");
    if (g.count && o.count) what += " and ";
    if (o.count) what += counted(o.count, "origin value", "origin values");

    std::int64_t first = g.count ? g.first_line : o.first_line;
    if (o.count && o.first_line < first) first = o.first_line;
    const bool one = g.count + o.count == 1;
    return "mapshift: warning: " + what +
           (one ? " was not a point and was left unchanged" : " were not points and were left unchanged") +
           " (first on line " + std::to_string(first) + ")\n";
}
