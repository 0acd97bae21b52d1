#include "update/transfer/options.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vemo::xferfile {
namespace {

Options parsed(std::vector<std::string> arguments, const char* input = "", Parsed expected = Parsed::run) {
    arguments.insert(arguments.begin(), "xferfile");
    std::FILE* const stream = std::tmpfile();
    std::fputs(input, stream);
    std::rewind(stream);
    Options options;
    EXPECT_EQ(parse_options(arguments, options, stream), expected);
    std::fclose(stream);
    return options;
}

TEST(Options, EveryOptionLandsInItsField) {
    const Options options = parsed({"--source", "http://h/x", "-t", "C:\\x", "-u", "me",   "-p", "secret", "-c", "ABC",
                                    "-T",       "cert",       "-m", "rw-",   "-o", "ROOT", "-i", "7",      "-f", "-q"});
    EXPECT_EQ(options.source, "http://h/x");
    EXPECT_EQ(options.target, "C:\\x");
    EXPECT_EQ(options.user, "me");
    EXPECT_EQ(options.password, "secret");
    EXPECT_EQ(options.check_sum, "ABC");
    EXPECT_EQ(options.target_type, 2);
    EXPECT_EQ(options.mode, "rw-");
    EXPECT_EQ(options.owner, "admin");
    EXPECT_EQ(options.file_id, "7");
    EXPECT_TRUE(options.force && options.quiet);
}

TEST(Options, EmptyValuesAreIgnoredButAnEmptyModeIsKept) {
    const Options options = parsed({"-s", "", "-u", "", "-m", "", "-o", "someone", "-T", "bogus"});
    EXPECT_EQ(options.source, "");
    EXPECT_EQ(options.mode, "");
    EXPECT_EQ(options.owner, "user");
    EXPECT_EQ(options.target_type, -1);
}

TEST(Options, APasswordFromTheInputIsItsFirstLineWhole) {
    EXPECT_EQ(parsed({"-p", "-"}, "p\xc3\xa4ss:word\r\nsecond\n").password, "p\xc3\xa4ss:word");
    EXPECT_EQ(parsed({"-p", "-"}, std::string(5000, 'x').c_str()).password, std::string(5000, 'x'));
    EXPECT_EQ(parsed({"-p", "-"}, "").password, "");
}

TEST(Options, HelpAndFaultyOptionsAskForTheUsage) {
    parsed({"-h"}, "", Parsed::usage);
    parsed({"--help"}, "", Parsed::usage);
    parsed({"-x"}, "", Parsed::usage);
    parsed({"-s"}, "", Parsed::usage);
}

TEST(Options, TargetTypesAreLookedUpInAnyCase) {
    EXPECT_EQ(lookup_target_type("NONE"), 0);
    EXPECT_EQ(lookup_target_type("Script"), 3);
    EXPECT_EQ(lookup_target_type(""), -1);
}

}  // namespace
}  // namespace vemo::xferfile
