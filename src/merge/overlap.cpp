/*
 * Finds the pieces of two maps whose boxes overlap, by a sweep along x. Both maps' boxes go into
 * one list sorted by lowest x; each is tested against the other map's boxes still active, then
 * becomes active itself. A pair is therefore met once, when its later box arrives.
 */
#include "merge/overlap.h"

#include <algorithm>

namespace {

struct entry {
    const piece_box* piece;
    bool moved; // from the moved map, else the base map
    std::size_t index;
};

// Whether the boxes share volume on y and z (the sweep sees to x).
bool share_volume(const geometry_bounds& a, const geometry_bounds& b)
{
    // The comparisons are strict: 0..64 and 64..128 only touch and do not count.
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (!(a.mins[axis] < b.maxs[axis] && b.mins[axis] < a.maxs[axis])) return false;
    return true;
}

geometry_bounds shared(const geometry_bounds& a, const geometry_bounds& b)
{
    geometry_bounds s;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        s.mins[axis] = std::max(a.mins[axis], b.mins[axis]);
        s.maxs[axis] = std::min(a.maxs[axis], b.maxs[axis]);
    }
    return s;
}

} // namespace

overlap find_overlap(const std::vector<piece_box>& moved, const std::vector<piece_box>& base)
{
    overlap result;
    result.moved_overlapping.assign(moved.size(), false);
    result.base_overlapping.assign(base.size(), false);
    std::vector<entry> entries;
    entries.reserve(moved.size() + base.size());
    for (std::size_t i = 0; i < moved.size(); ++i) entries.push_back({&moved[i], true, i});
    for (std::size_t i = 0; i < base.size(); ++i) entries.push_back({&base[i], false, i});
    std::sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) {
        return a.piece->box.mins[0] < b.piece->box.mins[0];
    });
    std::vector<entry> active[2]; // base, moved
    for (const entry& e : entries) {
        const micro x = e.piece->box.mins[0];
        // Later boxes start at x or beyond, so a box ending at or before x can meet none of them.
        for (std::vector<entry>& list : active)
            std::erase_if(list, [x](const entry& a) { return a.piece->box.maxs[0] <= x; });
        for (const entry& other : active[e.moved ? 0 : 1]) {
            if (!share_volume(e.piece->box, other.piece->box)) continue;
            const entry& in = e.moved ? e : other;
            const entry& b = e.moved ? other : e;
            // A moved piece counts once however many base pieces it meets. Pieces arrive in x
            // order, not line order, so the lowest line has to be sought; first_base_line is the
            // partner that piece met first in the sweep.
            if (!result.moved_overlapping[in.index]) {
                result.moved_overlapping[in.index] = true;
                if (result.count++ == 0 || in.piece->line < result.first_line) {
                    result.first_line = in.piece->line;
                    result.first_base_line = b.piece->line;
                }
            }
            result.base_overlapping[b.index] = true;
            result.box.include(shared(e.piece->box, other.piece->box));
        }
        active[e.moved ? 1 : 0].push_back(e);
    }
    return result;
}
