#include "place/plan_svg.h"

#include "text/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace {

constexpr double picture_width = 1000; // pixels, map area
constexpr double margin = 48;          // room for the coordinates on the left
constexpr double gap = 40;             // between the views, room for a title
constexpr double legend_line = 20;
constexpr const char* grey = "#9a9a9a";
constexpr const char* blue = "#1f77b4";
constexpr const char* red = "#d62728";
constexpr const char* green = "#2ca02c";
constexpr const char* orange = "#ff7f0e";

// A box to draw in a view: x from..to, the view's other axis from..to.
struct view_rect {
    double x0, x1, v0, v1;
};

// Appends the pieces in turn (one call instead of chains of +).
void add(std::string& out, std::initializer_list<std::string_view> pieces)
{
    for (std::string_view piece : pieces) out.append(piece);
}

// A pixel coordinate with one decimal, rounded half away from zero (a
// picture holds hundreds of thousands: no printf for them); never "-0.0".
std::string number(double v)
{
    if (!(std::fabs(v) < 1e15)) return "0.0"; // not reached: the picture's coordinates are finite and near
    const long long tenths = std::llround(v * 10);
    const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                    : static_cast<unsigned long long>(tenths);
    std::string text = tenths < 0 ? "-" : "";
    text.append(std::to_string(magnitude / 10)).push_back('.');
    text.push_back(static_cast<char>('0' + magnitude % 10));
    return text;
}

std::string whole(double v) { return trimmed_text(std::round(v), 0); }

// Text for an SVG element: the characters XML reserves escaped.
std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

struct extent {
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;

    void add(double x, double y)
    {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
};

// One view's area: map coordinates to pixels, x to the right, the second
// axis up, from the top of the area.
struct area {
    double min_x, min_v, max_v, factor, top;

    double px(double x) const { return margin + (x - min_x) * factor; }
    double pv(double v) const { return top + (max_v - v) * factor; }
    double height() const { return (max_v - min_v) * factor; }
};

// What one view shows: the grey layer (base, or the map before the move)
// and the blue one (the map after it, shifted by dx, dy).
struct layer {
    const drawing* shapes;
    const std::vector<bool>* marked;
    double dx, dv;
    const std::vector<bool>* baked = nullptr;
};

// Which outlines a path takes: the plain ones, the baked ones, or the
// marked ones of a size.
enum class marks { plain, baked, small, large };

bool flag(const std::vector<bool>* flags, std::size_t i) { return flags && i < flags->size() && (*flags)[i]; }

bool any_of(const std::vector<bool>* flags)
{
    return flags && std::find(flags->begin(), flags->end(), true) != flags->end();
}

// A marked piece this much of the view across or more is outlined, not
// filled: a hull around the map would hide what it holds.
constexpr double large_share = 0.25;

// The outlines of a layer that `which` asks for, as one path; an outline
// smaller than a pixel is a dot.
std::string outlines_path(const layer& l, marks which, const area& a, const extent& view)
{
    std::string d;
    const bool warning = which == marks::small || which == marks::large;
    // Most maps have nothing marked or baked: no need to look at every outline again.
    if ((warning && !any_of(l.marked)) || (which == marks::baked && !any_of(l.baked))) return d;
    const auto& outlines = l.shapes->outlines;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        // A marked outline goes with the warnings, whatever else it is.
        const bool is_marked = flag(l.marked, i);
        const bool wanted = warning ? is_marked : !is_marked && (flag(l.baked, i) == (which == marks::baked));
        if (!wanted || outlines[i].empty()) continue;
        extent e;
        for (const point2& p : outlines[i]) e.add(p.x + l.dx, p.y + l.dv);
        if (warning) {
            const bool large = e.max_x - e.min_x >= large_share * (view.max_x - view.min_x) ||
                               e.max_y - e.min_y >= large_share * (view.max_y - view.min_y);
            if (large != (which == marks::large)) continue;
        }
        if ((e.max_x - e.min_x) * a.factor < 1 && (e.max_y - e.min_y) * a.factor < 1) {
            add(d, {"M", number(a.px(e.min_x)), " ", number(a.pv(e.min_y)), "h0.1"});
            continue;
        }
        for (std::size_t k = 0; k < outlines[i].size(); ++k)
            add(d, {k == 0 ? "M" : "L", number(a.px(outlines[i][k].x + l.dx)), " ", number(a.pv(outlines[i][k].y + l.dv))});
        d += "Z";
    }
    return d;
}

std::string dots(const layer& l, const area& a, const char* colour)
{
    std::string out;
    for (const point2& p : l.shapes->dots)
        add(out, {"<circle cx=\"", number(a.px(p.x + l.dx)), "\" cy=\"", number(a.pv(p.y + l.dv)),
                  "\" r=\"2.5\" fill=\"", colour, "\"/>\n"});
    return out;
}

// Grid spacing: a power of two giving about ten lines across the map.
double grid_step(double span)
{
    return std::pow(2.0, std::ceil(std::log2(std::max(span, 16.0) / 10)));
}

extent extent_of(std::initializer_list<layer> layers)
{
    extent e;
    for (const layer& l : layers) {
        for (const std::vector<point2>& outline : l.shapes->outlines)
            for (const point2& p : outline) e.add(p.x + l.dx, p.y + l.dv);
        for (const point2& p : l.shapes->dots) e.add(p.x + l.dx, p.y + l.dv);
    }
    return e;
}

// One view: grid with coordinates, axes, limit, grey then blue then red.
std::string draw_view(const char* id, const char* title, char second_axis, const area& a, const extent& e,
                      double step, std::initializer_list<layer> layers, const std::optional<std::int32_t>& limit,
                      const std::optional<view_rect>& cut)
{
    std::string svg = "<g id=\"" + std::string(id) + "\">\n";
    add(svg, {"<text x=\"", number(margin), "\" y=\"", number(a.top - 8), "\" fill=\"#404040\">", title, "</text>\n"});
    std::string grid, labels;
    for (double x = std::ceil(e.min_x / step) * step; x <= e.max_x; x += step) {
        add(grid, {"M", number(a.px(x)), " ", number(a.pv(a.max_v)), "V", number(a.pv(a.min_v))});
        add(labels, {"<text x=\"", number(a.px(x)), "\" y=\"", number(a.pv(a.min_v) + 14),
                     "\" text-anchor=\"middle\">", whole(x), "</text>\n"});
    }
    for (double v = std::ceil(a.min_v / step) * step; v <= a.max_v; v += step) {
        add(grid, {"M", number(a.px(e.min_x)), " ", number(a.pv(v)), "H", number(a.px(e.max_x))});
        add(labels, {"<text x=\"", number(margin - 6), "\" y=\"", number(a.pv(v) + 4), "\" text-anchor=\"end\">",
                     whole(v), "</text>\n"});
    }
    svg += "<path d=\"" + grid + "\" stroke=\"#e4e4e4\" stroke-width=\"1\" fill=\"none\"/>\n";
    svg += "<g class=\"coordinates\" fill=\"#909090\" font-size=\"11\">\n" + labels + "</g>\n";
    // The axes through the origin, where the view reaches it.
    if (a.min_v <= 0 && 0 <= a.max_v) {
        add(svg, {"<path d=\"M", number(a.px(e.min_x)), " ", number(a.pv(0)), "H", number(a.px(e.max_x)),
                  "\" stroke=\"#808080\" stroke-width=\"1.2\" fill=\"none\"/>\n<text x=\"", number(a.px(e.max_x) - 4),
                  "\" y=\"", number(a.pv(0) - 4), "\" text-anchor=\"end\" fill=\"#808080\">x</text>\n"});
    }
    if (e.min_x <= 0 && 0 <= e.max_x) {
        add(svg, {"<path d=\"M", number(a.px(0)), " ", number(a.pv(a.min_v)), "V", number(a.pv(a.max_v)),
                  "\" stroke=\"#808080\" stroke-width=\"1.2\" fill=\"none\"/>\n<text x=\"", number(a.px(0) + 4),
                  "\" y=\"", number(a.pv(a.max_v) + 12), "\" fill=\"#808080\">", std::string(1, second_axis),
                  "</text>\n"});
    }
    if (limit) {
        const double l = *limit;
        svg += "<rect class=\"limit\" x=\"" + number(a.px(-l)) + "\" y=\"" + number(a.pv(l)) + "\" width=\"" +
               number(2 * l * a.factor) + "\" height=\"" + number(2 * l * a.factor) +
               "\" fill=\"none\" stroke=\"" + red + "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    }
    if (cut)
        add(svg, {"<rect class=\"cut-box\" x=\"", number(a.px(cut->x0)), "\" y=\"", number(a.pv(cut->v1)), "\" width=\"",
                  number((cut->x1 - cut->x0) * a.factor), "\" height=\"", number((cut->v1 - cut->v0) * a.factor),
                  "\" fill=\"none\" stroke=\"", orange, "\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"/>\n"});
    const layer* first = layers.begin();
    const layer* second = first + 1;
    svg += "<path class=\"before\" d=\"" + outlines_path(*first, marks::plain, a, e) + "\" fill=\"none\" stroke=\"" +
           grey + "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
    svg += dots(*first, a, grey);
    svg += "<path class=\"after\" d=\"" + outlines_path(*second, marks::plain, a, e) + "\" fill=\"" + blue +
           "\" fill-opacity=\"0.12\" stroke=\"" + blue + "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
    svg += dots(*second, a, blue);
    const std::string baked = outlines_path(*second, marks::baked, a, e);
    if (!baked.empty())
        svg += "<path class=\"baked\" d=\"" + baked + "\" fill=\"" + green + "\" fill-opacity=\"0.15\" stroke=\"" + green +
               "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
    const std::string large = outlines_path(*first, marks::large, a, e) + outlines_path(*second, marks::large, a, e);
    if (!large.empty())
        svg += "<path class=\"warning\" d=\"" + large + "\" fill=\"none\" stroke=\"" + red +
               "\" stroke-width=\"1.5\" stroke-dasharray=\"8 3\" stroke-linecap=\"square\"/>\n";
    const std::string small = outlines_path(*first, marks::small, a, e) + outlines_path(*second, marks::small, a, e);
    if (!small.empty())
        svg += "<path class=\"warning\" d=\"" + small + "\" fill=\"" + red + "\" fill-opacity=\"0.25\" stroke=\"" +
               red + "\" stroke-width=\"1.5\" stroke-linecap=\"square\"/>\n";
    return svg + "</g>\n";
}

// The origin is drawn, its axes through it, when it lies near the maps:
// within a quarter of their span of them. Else the views fit the maps and
// a note says where the origin lies. An empty extent (nothing drawn) gets
// the origin alone.
std::string place_origin(extent& top, extent& side)
{
    if (!(top.min_x <= top.max_x) || !(side.min_x <= side.max_x)) {
        top.add(0, 0);
        side.add(0, 0);
        return {};
    }
    const double min_x = std::min(top.min_x, side.min_x), max_x = std::max(top.max_x, side.max_x);
    const double reach = 0.25 * std::max({max_x - min_x, top.max_y - top.min_y, side.max_y - side.min_y, 64.0});
    auto near = [reach](double lo, double hi) { return lo - reach <= 0 && 0 <= hi + reach; };
    if (near(min_x, max_x) && near(top.min_y, top.max_y) && near(side.min_y, side.max_y)) {
        top.add(0, 0);
        side.add(0, 0);
        return {};
    }
    std::string toward;
    auto side_of = [&toward](double lo, double hi, const char* axis) {
        if (0 < lo || hi < 0) toward += std::string(toward.empty() ? "" : ", ") + (0 < lo ? "-" : "+") + axis;
    };
    side_of(min_x, max_x, "x");
    side_of(top.min_y, top.max_y, "y");
    side_of(side.min_y, side.max_y, "z");
    return "the origin lies off the views, toward " + toward;
}

bool any_marked(const std::vector<bool>& marks)
{
    return std::find(marks.begin(), marks.end(), true) != marks.end();
}

// The first piece beyond the limit: a ring where it reaches furthest along
// the axis it breaks on (in the view that shows that axis), and its name
// beside it, kept inside the picture.
std::string breach_mark(const plan_view& view, const area& top, const area& side)
{
    const bool in_side = view.breach->axis == 'z';
    const area& a = in_side ? side : top;
    const double dx = view.translation.x, dv = in_side ? view.translation.z : view.translation.y;
    const std::vector<bool>& marked = view.plan.marked();
    const auto& outlines = view.plan.drawn(in_side ? view::side : view::top, true).outlines;
    for (std::size_t i = 0; i < marked.size() && i < outlines.size(); ++i) {
        if (!marked[i] || outlines[i].empty()) continue;
        // Furthest from the origin along the axis: where the limit breaks.
        point2 at = outlines[i].front();
        auto along = [&](const point2& p) { return std::fabs(view.breach->axis == 'x' ? p.x + dx : p.y + dv); };
        for (const point2& p : outlines[i])
            if (along(p) > along(at)) at = p;
        const double x = a.px(at.x + dx), y = a.pv(at.y + dv);
        const std::string text = view.breach->what + ", line " + std::to_string(view.breach->line);
        // About 7 pixels a character at this size: a label that would run
        // off the right edge stands left of the point.
        const bool left = x + 8 + 7.0 * static_cast<double>(text.size()) > margin + picture_width;
        std::string svg;
        add(svg, {"<circle class=\"breach\" cx=\"", number(x), "\" cy=\"", number(y), "\" r=\"6\" fill=\"none\" stroke=\"",
                  red, "\" stroke-width=\"2\"/>\n"});
        add(svg, {"<text class=\"breach\" x=\"", number(left ? x - 8 : x + 8), "\" y=\"", number(y - 8),
                  left ? "\" text-anchor=\"end" : "", "\" fill=\"", red, "\">", escaped(text), "</text>\n"});
        return svg;
    }
    return {};
}

// The legend under the views: what the colours show, the move, the scale.
std::string legend_svg(const plan_view& view, double legend_top, int legend_lines, bool warnings, double step,
                       const std::string& origin_note)
{
    std::string svg;
    // A row of the legend: a colour swatch (none for a row that goes on
    // with the one above) and its text.
    auto legend = [&](int row, const char* colour, const std::string& text) {
        const double y = legend_top + row * legend_line;
        if (colour)
            add(svg, {"<rect x=\"", number(margin), "\" y=\"", number(y - 10),
                      "\" width=\"12\" height=\"12\" fill=\"", colour, "\" fill-opacity=\"0.5\" stroke=\"", colour,
                      "\"/>\n"});
        add(svg, {"<text x=\"", number(margin + 20), "\" y=\"", number(y), "\" fill=\"#404040\">", escaped(text),
                  "</text>\n"});
    };
    svg += "<g id=\"legend\">\n";
    legend(0, grey,
           (view.base ? "base map " + view.base_name : "before: " + view.map_name) + ": " + geometry_text(view.before));
    legend(1, blue, "after: " + view.map_name + ": " + geometry_text(view.after));
    legend(2, nullptr, view.move_text);
    int row = 3;
    if (any_of(view.baked)) legend(row++, green, "baked from prefab entities");
    if (view.cut_box) legend(row++, orange, view.cut_text + " (dashed); grey alone: what it left out");
    if (warnings) legend(row, red, view.base ? "beyond the limit, or overlapping the other map" : "beyond the limit");
    std::string scale_note = "grid " + whole(step) + " units";
    if (view.limit) scale_note += "; limit ±" + std::to_string(*view.limit) + " (dashed)";
    if (!origin_note.empty()) scale_note += "; " + origin_note;
    add(svg, {"<text x=\"", number(margin), "\" y=\"", number(legend_top + (legend_lines - 1) * legend_line),
              "\" fill=\"#707070\">", escaped(scale_note), "</text>\n"});
    return svg + "</g>\n";
}

} // namespace

std::string plan_svg(const plan_view& view)
{
    const double dx = view.translation.x, dy = view.translation.y, dz = view.translation.z;
    const map_geometry& before = view.base ? *view.base : view.whole ? *view.whole : view.plan;
    const std::vector<bool>* grey_marks = view.base ? &view.base->marked() : nullptr;
    const layer top_grey{&before.drawn(view::top, false), grey_marks, 0, 0};
    const layer top_blue{&view.plan.drawn(view::top, true), &view.plan.marked(), dx, dy, view.baked};
    const layer side_grey{&before.drawn(view::side, false), grey_marks, 0, 0};
    const layer side_blue{&view.plan.drawn(view::side, true), &view.plan.marked(), dx, dz, view.baked};

    extent top = extent_of({top_grey, top_blue}), side = extent_of({side_grey, side_blue});
    std::optional<view_rect> top_cut, side_cut;
    if (view.cut_box) {
        auto u = [&](int axis, bool high) {
            return static_cast<double>((high ? view.cut_box->maxs : view.cut_box->mins)[static_cast<std::size_t>(axis)]) /
                   static_cast<double>(micro_per_unit);
        };
        top_cut = view_rect{u(0, false), u(0, true), u(1, false), u(1, true)};
        side_cut = view_rect{u(0, false), u(0, true), u(2, false), u(2, true)};
        top.add(top_cut->x0, top_cut->v0);
        top.add(top_cut->x1, top_cut->v1);
        side.add(side_cut->x0, side_cut->v0);
        side.add(side_cut->x1, side_cut->v1);
    }
    const std::string origin_note = place_origin(top, side);
    if (view.limit) {
        const double l = *view.limit;
        for (extent* e : {&top, &side}) {
            e->add(-l, -l);
            e->add(l, l);
        }
    }
    // Both views share the x scale and range.
    const double min_x = std::min(top.min_x, side.min_x), max_x = std::max(top.max_x, side.max_x);
    top.min_x = side.min_x = min_x;
    top.max_x = side.max_x = max_x;
    const double span = std::max({max_x - min_x, top.max_y - top.min_y, side.max_y - side.min_y, 1.0});
    const double factor = picture_width / span;
    const double step = grid_step(span);
    const area top_area{min_x, top.min_y, top.max_y, factor, margin};
    const area side_area{min_x, side.min_y, side.max_y, factor, margin + top_area.height() + gap};

    const bool warnings = any_marked(view.plan.marked()) || (view.base && any_marked(view.base->marked()));
    const int legend_lines = 4 + (warnings ? 1 : 0) + (any_of(view.baked) ? 1 : 0) + (view.cut_box ? 1 : 0);
    const double width = picture_width + 2 * margin;
    const double legend_top = side_area.top + side_area.height() + 36;
    const double height = legend_top + legend_lines * legend_line + 12;

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
                      number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
                      "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += draw_view("top-view", "from above (x to the right, y up)", 'y', top_area, top, step, {top_grey, top_blue},
                     view.limit, top_cut);
    svg += draw_view("side-view", "from the side (x to the right, z up)", 'z', side_area, side, step,
                     {side_grey, side_blue}, view.limit, side_cut);
    if (view.breach) svg += breach_mark(view, top_area, side_area);

    svg += legend_svg(view, legend_top, legend_lines, warnings, step, origin_note);
    svg += "</svg>\n";
    return svg;
}
