// Reading where a prefab entity puts its prefab: exact quarter turns,
// decimal scales (their signs mirrors) and whole-number origins, or a refusal.
#include <gtest/gtest.h>

#include <array>

#include "map/prefab_placement.h"

namespace {

using point = std::array<int, 3>;

point moved(const map_move& m, const point& p)
{
    point q = m.turn.apply(p);
    for (int axis = 0; axis < 3; ++axis) q[static_cast<std::size_t>(axis)] += m.offsets.at(axis);
    return q;
}

TEST(prefab_placement, angles_turn_right_handed_roll_then_pitch_then_yaw)
{
    struct row {
        prefab_keys keys;
        point from, to; // a point and where the turn and origin take it, before any size
    } rows[] = {
        {{"0 90 0", "", "", ""}, {1, 0, 0}, {0, 1, 0}},   // yaw: +x to +y
        {{"90 0 0", "", "", ""}, {1, 0, 0}, {0, 0, -1}},  // pitch: the front turns down
        {{"0 0 90", "", "", ""}, {0, 1, 0}, {0, 0, 1}},   // roll: +y to +z
        {{"90 90 0", "", "", ""}, {1, 0, 0}, {0, 0, -1}}, // Rz·Ry: pitch first
        {{"90 90 0", "", "", ""}, {0, 0, 1}, {0, 1, 0}},
        {{"0 90 90", "", "", ""}, {0, 1, 0}, {0, 0, 1}},  // Rz·Rx: roll first
        {{"0 -90 0", "", "", ""}, {1, 0, 0}, {0, -1, 0}},
        {{"0 450 0", "", "", ""}, {1, 0, 0}, {0, 1, 0}},
        {{"0 9e1 0", "", "", ""}, {1, 0, 0}, {0, 1, 0}},
        {{"", "180.000", "", ""}, {1, 2, 3}, {-1, -2, 3}},
        {{"0 0 0", "90", "", ""}, {1, 0, 0}, {0, 1, 0}},  // angles all zero: the yaw key counts
        {{"0 180 0", "90", "", ""}, {1, 0, 0}, {-1, 0, 0}}, // angles given: the yaw key does not
        {{"", "", "-1", ""}, {1, 2, 3}, {-1, -2, -3}},
        {{"", "", "1 -1 1", "5 -6 7"}, {1, 2, 3}, {6, -8, 10}},
        {{"0 90 0", "", "-1 1 1", ""}, {1, 0, 0}, {0, -1, 0}}, // the scale first, then the turn
        {{"", "", "0", "0 0 -64"}, {1, 2, 3}, {1, 2, -61}},
    };
    for (const row& r : rows) {
        map_move m;
        std::array<std::string, 3> sizes;
        std::string why;
        ASSERT_TRUE(read_prefab_placement(r.keys, m, sizes, why)) << r.keys.angles << " " << r.keys.angle << ": " << why;
        EXPECT_EQ(sizes, (std::array<std::string, 3>{"1", "1", "1"})) << r.keys.scale;
        EXPECT_EQ(moved(m, r.from), r.to) << r.keys.angles << "|" << r.keys.angle << "|" << r.keys.scale;
        EXPECT_EQ(m.mirrors(), r.keys.scale == "-1" || r.keys.scale.find("-1") != std::string::npos)
            << r.keys.scale;
    }
}

TEST(prefab_placement, what_is_not_exact_is_refused_saying_which_key)
{
    const std::pair<prefab_keys, const char*> rows[] = {
        {{"0 45 0", "", "", ""}, "_external_map_angles \"0 45 0\" holds an angle"},
        {{"0 90.0001 0", "", "", ""}, "_external_map_angles"},
        {{"0 90", "", "", ""}, "is not three numbers"},
        {{"0 1e2 0", "", "", ""}, "_external_map_angles"},
        {{"", "30", "", ""}, "_external_map_angle \"30\""},
        {{"", "", "two", ""}, "_external_map_scale \"two\""},
        {{"", "", "1 1", ""}, "is not one number or three"},
        {{"", "", "", "0 0 1.5"}, "origin \"0 0 1.5\" is not three whole numbers"},
        {{"", "", "", "0 0 4294967296"}, "origin"},
        {{"", "", "", "north"}, "origin"},
    };
    for (const auto& [keys, message] : rows) {
        map_move m;
        std::array<std::string, 3> sizes;
        std::string why;
        EXPECT_FALSE(read_prefab_placement(keys, m, sizes, why)) << message;
        EXPECT_NE(why.find(message), std::string::npos) << why;
    }
}

TEST(prefab_placement, scales_give_their_sizes_and_mirror_by_their_signs)
{
    const struct {
        const char* scale;
        std::array<std::string, 3> sizes;
        point to; // where (1, 2, 3) goes, sizes aside
    } rows[] = {
        {"2", {"2", "2", "2"}, {1, 2, 3}},
        {"1 2.5 1", {"1", "2.5", "1"}, {1, 2, 3}},
        {"-0.5", {"0.5", "0.5", "0.5"}, {-1, -2, -3}},
        {"2 -1 +3", {"2", "1", "3"}, {1, -2, 3}},
        {"0 0 -2", {"1", "1", "2"}, {1, 2, -3}},
    };
    for (const auto& r : rows) {
        map_move m;
        std::array<std::string, 3> sizes;
        std::string why;
        ASSERT_TRUE(read_prefab_placement({"", "", r.scale, ""}, m, sizes, why)) << r.scale << ": " << why;
        EXPECT_EQ(sizes, r.sizes) << r.scale;
        EXPECT_EQ(moved(m, {1, 2, 3}), r.to) << r.scale;
    }
}

} // namespace
