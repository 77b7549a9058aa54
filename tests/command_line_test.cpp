#include <gtest/gtest.h>

#include <vector>

#include "run/command_line.h"

namespace {

parsed_command parse(std::vector<std::string_view> args) { return parse_command_line(args); }

TEST(parse_offset, reads_like_percent_d)
{
    struct row {
        const char* text;
        std::int32_t value;
    } rows[] = {{"+5", 5}, {"-3", -3}, {"7abc", 7}, {"  12", 12}, {"\t-0", 0}, {"5.9", 5},
                {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"0000000000000000000000009", 9}};
    for (const row& r : rows) {
        std::int32_t value = 1234;
        std::string why;
        EXPECT_TRUE(parse_offset(r.text, value, why)) << r.text;
        EXPECT_EQ(value, r.value) << r.text;
    }
}

TEST(parse_offset, refuses_text_without_an_integer_or_beyond_32_bits)
{
    for (const char* text : {"", "abc", "-", "+", " x1", "--5", ".5", "2147483648", "-2147483649", "99999999999999999999"}) {
        std::int32_t value = 0;
        std::string why;
        EXPECT_FALSE(parse_offset(text, value, why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

TEST(parse_command_line, positional_arguments_and_negative_offsets)
{
    const parsed_command p = parse({"-", "out.map", "-8", "+16", "0"});
    ASSERT_EQ(p.action, command_action::run);
    EXPECT_EQ(p.command.input_path, "-");
    EXPECT_EQ(p.command.output_path, "out.map");
    EXPECT_EQ(p.command.offsets, (int_triple{-8, 16, 0}));
}

TEST(parse_command_line, actions)
{
    struct row {
        std::vector<std::string_view> args;
        command_action action;
    } rows[] = {
        {{"a", "b", "1", "2"}, command_action::usage},
        {{"a", "b", "1", "2", "3", "4"}, command_action::usage},
        {{}, command_action::usage},
        {{"--help"}, command_action::help},
        {{"a", "-h"}, command_action::help},
        {{"--version"}, command_action::version},
        {{"--frobnicate", "a", "b", "1", "2", "3"}, command_action::bad_argument},
        {{"a", "b", "1", "y", "3"}, command_action::bad_argument},
        {{"--", "--help", "b", "1", "2", "3"}, command_action::run},
        {{"a", "--keep-case", "b", "1", "2", "3"}, command_action::run},
    };
    for (const row& r : rows) EXPECT_EQ(parse(r.args).action, r.action) << testing::PrintToString(r.args);
}

TEST(parse_command_line, bad_offset_message_names_the_argument)
{
    const parsed_command p = parse({"a", "b", "1", "2", "zz"});
    EXPECT_EQ(p.message, "z offset 'zz' is not an integer");
}

} // namespace
