#include "place/plan_svg.h"

#include "place/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <tuple>
#include <string_view>

namespace {

constexpr double picture_width = 1000; // pixels, map area
constexpr double margin = 24;
constexpr double legend_height = 64;

// Maps map coordinates to pixels: x to the right, y up.
struct scale {
    double min_x, max_y, factor;

    double px(double x) const { return margin + (x - min_x) * factor; }
    double py(double y) const { return margin + (max_y - y) * factor; }
};

// Appends the pieces in turn (one call instead of chains of +).
void add(std::string& out, std::initializer_list<std::string_view> pieces)
{
    for (std::string_view piece : pieces) out.append(piece);
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s == "-0.0") s = "0.0";
    return s;
}

struct extent {
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;

    void add(double x, double y)
    {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
};

// All outlines as one path; an outline smaller than a pixel is a dot.
using outline_list = std::vector<std::vector<point2>>;

std::string outlines_path(const outline_list& outlines, double dx, double dy, const scale& s)
{
    std::string d;
    for (const std::vector<point2>& outline : outlines) {
        extent e;
        for (const point2& p : outline) e.add(p.x + dx, p.y + dy);
        if ((e.max_x - e.min_x) * s.factor < 1 && (e.max_y - e.min_y) * s.factor < 1) {
            add(d, {"M", number(s.px(e.min_x)), " ", number(s.py(e.min_y)), "h0.1"});
            continue;
        }
        for (std::size_t i = 0; i < outline.size(); ++i)
            add(d, {i == 0 ? "M" : "L", number(s.px(outline[i].x + dx)), " ", number(s.py(outline[i].y + dy))});
        d += "Z";
    }
    return d;
}

std::string dots(const std::vector<point2>& points, double dx, double dy, const scale& s, const char* colour)
{
    std::string out;
    for (const point2& p : points)
        add(out, {"<circle cx=\"", number(s.px(p.x + dx)), "\" cy=\"", number(s.py(p.y + dy)), "\" r=\"2.5\" fill=\"",
                  colour, "\"/>\n"});
    return out;
}

// Grid spacing: a power of two giving about ten lines across the map.
double grid_step(double span)
{
    return std::pow(2.0, std::ceil(std::log2(std::max(span, 16.0) / 10)));
}

} // namespace

std::string plan_svg(const plan_view& view)
{
    const double dx = view.offsets.x, dy = view.offsets.y;
    extent e;
    e.add(0, 0); // the origin is always in the picture
    // Grey: the base map, or the map before the move; blue: the map after
    // it (turned, then shifted).
    const map_geometry& grey = view.base ? *view.base : view.plan;
    const outline_list& after = view.plan.turned_outlines();
    const std::vector<point2>& after_dots = view.plan.turned_dots();
    for (const auto& [outlines, points, shift_x, shift_y] :
         {std::tuple{&grey.outlines(), &grey.dots(), 0.0, 0.0}, std::tuple{&after, &after_dots, dx, dy}}) {
        for (const std::vector<point2>& outline : *outlines)
            for (const point2& p : outline) e.add(p.x + shift_x, p.y + shift_y);
        for (const point2& p : *points) e.add(p.x + shift_x, p.y + shift_y);
    }
    if (view.limit) {
        e.add(-*view.limit, -*view.limit);
        e.add(*view.limit, *view.limit);
    }
    const double span = std::max({e.max_x - e.min_x, e.max_y - e.min_y, 1.0});
    const scale s{e.min_x, e.max_y, picture_width / span};
    const double width = picture_width + 2 * margin;
    const double height = (e.max_y - e.min_y) * s.factor + 2 * margin + legend_height;

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
                      "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

    const double step = grid_step(span);
    std::string grid;
    for (double x = std::ceil(e.min_x / step) * step; x <= e.max_x; x += step)
        add(grid, {"M", number(s.px(x)), " ", number(s.py(e.max_y)), "V", number(s.py(e.min_y))});
    for (double y = std::ceil(e.min_y / step) * step; y <= e.max_y; y += step)
        add(grid, {"M", number(s.px(e.min_x)), " ", number(s.py(y)), "H", number(s.px(e.max_x))});
    svg += "<path d=\"" + grid + "\" stroke=\"#e4e4e4\" stroke-width=\"1\" fill=\"none\"/>\n";
    svg += "<path d=\"M" + number(s.px(e.min_x)) + " " + number(s.py(0)) + "H" + number(s.px(e.max_x)) + "M" +
           number(s.px(0)) + " " + number(s.py(e.min_y)) + "V" + number(s.py(e.max_y)) +
           "\" stroke=\"#808080\" stroke-width=\"1.2\" fill=\"none\"/>\n";
    if (view.limit) {
        const double l = *view.limit;
        svg += "<rect x=\"" + number(s.px(-l)) + "\" y=\"" + number(s.py(l)) + "\" width=\"" + number(2 * l * s.factor) +
               "\" height=\"" + number(2 * l * s.factor) +
               "\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    }
    svg += "<path d=\"" + outlines_path(grey.outlines(), 0, 0, s) +
           "\" fill=\"none\" stroke=\"#9a9a9a\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
    svg += dots(grey.dots(), 0, 0, s, "#9a9a9a");
    svg += "<path d=\"" + outlines_path(after, dx, dy, s) +
           "\" fill=\"#1f77b4\" fill-opacity=\"0.12\" stroke=\"#1f77b4\" stroke-width=\"1\" "
           "stroke-linecap=\"square\"/>\n";
    svg += dots(after_dots, dx, dy, s, "#1f77b4");

    const double legend_y = height - legend_height + 18;
    svg += "<text x=\"" + number(margin) + "\" y=\"" + number(legend_y) + "\" fill=\"#707070\">" +
           (view.base ? "base map: " : "before: ") + geometry_text(view.before) + "</text>\n";
    svg += "<text x=\"" + number(margin) + "\" y=\"" + number(legend_y + 20) + "\" fill=\"#1f77b4\">after: " +
           geometry_text(view.after) + " (moved by " + std::to_string(view.offsets.x) + ", " +
           std::to_string(view.offsets.y) + ", " + std::to_string(view.offsets.z) + ")</text>\n";
    char step_text[48];
    std::snprintf(step_text, sizeof step_text, "%.0f", step);
    std::string scale_note = "grid " + std::string(step_text) + " units";
    if (view.limit) scale_note += "; limit ±" + std::to_string(*view.limit) + " (dashed)";
    svg += "<text x=\"" + number(width - margin) + "\" y=\"" + number(legend_y) +
           "\" text-anchor=\"end\" fill=\"#707070\">" + scale_note + "</text>\n";
    svg += "</svg>\n";
    return svg;
}
