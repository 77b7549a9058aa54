/*
 * Checks the parsing of arguments without running the tool, then holds the project's documents to
 * the code. The parsing tests feed literal arguments to parse_offset or parse_command_line and
 * compare the action, values or message that come back. The document tests read files under
 * source_dir: options_named collects the options a text mentions, to be compared with
 * option_table, and anchors_in collects headings, to be compared with links. The text helpers have
 * rules of their own, so options_named is tested too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/option_table.h"
#include "source_paths.h"

namespace {

// The vector ends with this call, but the views in it point to string literals, which last for the
// whole program.
parsed_command parse(std::vector<std::string_view> args) { return parse_command_line(args); }

TEST(parse_offset, reads_like_percent_d)
{
    // Leading blanks are skipped and text after the digits is ignored, so "5.9" gives 5. A long
    // run of leading zeros must not count as overflow, and both ends of the 32-bit range are still
    // accepted.
    struct row {
        const char* text;
        std::int32_t value;
    } rows[] = {{"+5", 5}, {"-3", -3}, {"7abc", 7}, {"  12", 12}, {"\t-0", 0}, {"5.9", 5},
                {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"0000000000000000000000009", 9}};
    for (const row& r : rows) {
        // Starts at a value no row expects, so a call that reports success without storing
        // anything is caught, even in the row whose result is 0.
        std::int32_t value = 1234;
        std::string why;
        EXPECT_TRUE(parse_offset(r.text, value, why)) << r.text;
        EXPECT_EQ(value, r.value) << r.text;
    }
}

TEST(parse_offset, refuses_text_without_an_integer_or_beyond_32_bits)
{
    // Besides text with no digits where they are needed, this takes the first value past each end
    // of the 32-bit range and one of twenty digits, which is too large even for 64 bits.
    for (const char* text : {"", "abc", "-", "+", " x1", "--5", ".5", "2147483648", "-2147483649", "99999999999999999999"}) {
        std::int32_t value = 0;
        std::string why;
        EXPECT_FALSE(parse_offset(text, value, why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

TEST(parse_command_line, positional_arguments_and_negative_offsets)
{
    // Neither a lone "-" nor "-8" is an option: the first stands as a path and the second as an
    // offset.
    const parsed_command p = parse({"-", "out.map", "-8", "+16", "0"});
    ASSERT_EQ(p.action, command_action::run);
    EXPECT_EQ(p.command.input_path, "-");
    EXPECT_EQ(p.command.output_path, "out.map");
    EXPECT_EQ(p.command.offsets, (int_triple{-8, 16, 0}));
}

TEST(parse_command_line, actions)
{
    // A wrong number of arguments asks for the usage text, while an unknown option or a bad offset
    // is a bad argument. Help wins even when the other arguments are incomplete, but after "--"
    // the word --help is just a path.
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

namespace {

TEST(parse_command_line, turns_by_any_multiple_of_90_and_either_case)
{
    auto turn_of = [](std::string_view option) {
        return parse({option, "in.map", "out.map", "0", "0", "0"}).command.turn;
    };
    // The reference for the loop below: a turn of -270 degrees ends where +90 does, since they
    // differ by 360, and the letter of the axis may be in either case.
    const turn_matrix z90 = turn_of("--rotate=z:90");
    for (std::string_view same : {"--rotate=Z:90", "--rotate=z:-270"}) {
        EXPECT_EQ(turn_of(same).from, z90.from) << same;
        EXPECT_EQ(turn_of(same).sign, z90.sign) << same;
    }
    EXPECT_EQ(turn_of("--rotate=y:-180").sign, turn_of("--rotate=y:180").sign);
    EXPECT_EQ(turn_of("--rotate=x:-90").sign, turn_of("--rotate=x:270").sign);
    EXPECT_TRUE(turn_of("--rotate=x:0").identity());
    // The value 1,2,3 is well formed; it is refused because a centre means nothing without a turn
    // or mirror to apply to it.
    const parsed_command about = parse({"--about=1,2,3", "in.map", "out.map", "0", "0", "0"});
    EXPECT_EQ(about.action, command_action::bad_argument);
    EXPECT_NE(about.message.find("give --rotate or --mirror too"), std::string::npos) << about.message;
}

// A file that cannot be opened gives an empty string and no error, so callers check that the text
// is not empty before relying on it.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The --words of a text that name options of this tool: a word of a command
// run with another program (cmake --build, ctest --test-dir...) is not one.
std::set<std::string> options_named(const std::string& text)
{
    static const std::set<std::string> other_programs = {"cmake", "ctest", "emcmake", "xcode-select", "bash", "valgrind"};
    // Cuts a line at &&, ||, |, ; and backticks, so that each command is judged by its own first
    // word.
    const std::regex separators("&&|\\|\\||[|;`]");
    // The character before the hyphens must not be a letter, digit or hyphen, which keeps out the
    // middle of longer words. The match ends at the first character other than a lower-case letter
    // or hyphen, so --plan=FILE yields --plan.
    const std::regex option_word("(^|[^A-Za-z0-9-])(--[a-z][a-z-]*)");
    std::set<std::string> named;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The -1 asks for the text between the separators instead of the separators themselves.
        for (std::sregex_token_iterator part(line.begin(), line.end(), separators, -1), end; part != end; ++part) {
            // Kept in a variable because the match iterators below point into it and must not
            // outlive it.
            const std::string segment = *part;
            const std::size_t first = segment.find_first_not_of(' ');
            // Without a space after the word, find returns npos; the length is then still huge and
            // substr stops at the end of the segment.
            const std::string program = first == std::string::npos ? "" : segment.substr(first, segment.find(' ', first) - first);
            if (other_programs.count(program)) continue;
            for (std::sregex_iterator m(segment.begin(), segment.end(), option_word), stop; m != stop; ++m)
                named.insert((*m)[2]);
        }
    }
    return named;
}

TEST(option_table, manual_page_guide_and_readme_name_exactly_its_options)
{
    std::set<std::string> table;
    // The sets are compared whole, so a text fails both when it leaves out an option of the table
    // and when it names one that is not there.
    for (const option_spec& option : option_table()) table.insert(std::string(option.name));
    std::string manual = read_text(std::string(source_dir) + "/man/mapshift.1.in");
    ASSERT_FALSE(manual.empty());
    // The manual's source writes a hyphen as \-, which would hide its options from options_named.
    manual = std::regex_replace(manual, std::regex("\\\\-"), "-");
    const std::string readme = read_text(std::string(source_dir) + "/README.md");
    ASSERT_FALSE(readme.empty());
    EXPECT_EQ(options_named(manual), table) << "the manual page";
    EXPECT_EQ(options_named(readme), table) << "the README";
    const std::string guide = read_text(std::string(source_dir) + "/docs/guide.md");
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(options_named(guide), table) << "the guide";
    const std::string help = help_text("mapshift");
    EXPECT_EQ(options_named(help), table) << "--help";
}

TEST(option_table, words_of_other_programs_are_not_options)
{
    // The cmake part is dropped up to &&, the mapshift part gives --json, and the backticks set
    // --plan apart from the ctest command, which is dropped as well.
    const std::set<std::string> named =
        options_named("cmake --build build && ./build/mapshift --json a b 1 2 3\nsee `--plan=FILE` or `ctest --test-dir b`\n");
    EXPECT_EQ(named, (std::set<std::string>{"--json", "--plan"}));
}

// A heading's anchor as the repository's web pages make it: lower case,
// punctuation but - and _ dropped, spaces made -.
std::string anchor_of(const std::string& heading)
{
    // "Build & test" becomes "build--test": the & is dropped and both spaces around it turn into
    // hyphens. Bytes outside ASCII are dropped too.
    std::string anchor;
    for (char c : heading) {
        if (c >= 'A' && c <= 'Z') anchor += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') anchor += c;
        else if (c == ' ') anchor += '-';
    }
    return anchor;
}

std::set<std::string> anchors_in(const std::string& markdown)
{
    std::set<std::string> anchors;
    std::istringstream lines(markdown);
    bool code = false;
    for (std::string line; std::getline(lines, line);) {
        // A fence line flips the state both when it opens and when it closes a block. Without
        // this, a shell comment in an example would pass for a heading.
        if (line.starts_with("```")) code = !code;
        if (code || !line.starts_with("#")) continue;
        // A heading needs a space after its # signs, so a line such as "#define" or one made only
        // of # signs is not taken.
        const std::size_t text = line.find_first_not_of('#');
        if (text != std::string::npos && line[text] == ' ') anchors.insert(anchor_of(line.substr(text + 1)));
    }
    return anchors;
}

// Every relative link of the project's documents leads to a file that is
// there, and to a heading of it when it names one.
TEST(documents, every_relative_link_resolves)
{
    namespace fs = std::filesystem;
    const fs::path root(source_dir);
    std::vector<fs::path> documents = {root / "README.md", root / "CONTRIBUTING.md", root / "CHANGELOG.md",
                                       root / "bench" / "README.md"};
    for (const fs::path& folder : {root / "docs", root / "src"})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".md") documents.push_back(entry.path());
    // The target may hold no space or closing parenthesis, so a link that carries a title after
    // its address is not matched.
    const std::regex link(R"(\]\(([^)\s]+)\))");
    int links = 0;
    for (const fs::path& document : documents) {
        const std::string text = read_text(document.string());
        ASSERT_FALSE(text.empty()) << document;
        for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
            const std::string target = (*m)[1];
            if (target.find("://") != std::string::npos || target.starts_with("mailto:")) continue;
            ++links;
            const std::size_t hash = target.find('#');
            // With no #, hash is npos and the whole target is the file. A target such as "#usage"
            // leaves the file empty and is looked up in the document itself.
            const std::string file = target.substr(0, hash);
            const fs::path resolved = file.empty() ? document : document.parent_path() / file;
            EXPECT_TRUE(fs::exists(resolved)) << document << ": " << target;
            // A missing file was already reported above, and headings are looked for only in
            // Markdown files.
            if (hash == std::string::npos || !fs::exists(resolved) || resolved.extension() != ".md") continue;
            EXPECT_TRUE(anchors_in(read_text(resolved.string())).count(target.substr(hash + 1)))
                    << document << ": " << target;
        }
    }
    // If the pattern stopped matching, the loop would check nothing and still pass; this makes
    // that case fail.
    EXPECT_GT(links, 0);
}

} // namespace
