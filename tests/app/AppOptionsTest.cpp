/*
 * Checks ParseCommandLine on its own, without starting an application: a list of arguments goes in
 * and one result comes out. The done flag splits the outcomes. While it is false the options are
 * there to be used; when it is true the exit code is 0 for help and 2 for a bad option, with the
 * text in helpText or message.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

using app::ParseCommandLine;

TEST(AppOptionsTest, ParsesTheCommandLine) {
    auto r = ParseCommandLine({"--headless", "--frames", "120", "--fixed-dt", "0.0166", "--data-dir", "/tmp/d",
                               "--vre", "my-slug", "--log-level", "warning"});
    ASSERT_FALSE(r.done) << r.message;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_DOUBLE_EQ(*r.options.fixedDt, 0.0166);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.vre, "my-slug");
    EXPECT_EQ(r.options.logLevel, "warning");
    // An option that was not given stays empty, which keeps it apart from a given zero.
    EXPECT_FALSE(r.options.seconds.has_value());
    EXPECT_EQ(ParseCommandLine({}).options.logLevel, "log");
    // Upper case is accepted and kept as typed, not folded to lower case.
    EXPECT_EQ(ParseCommandLine({"--log-level", "ERROR"}).options.logLevel, "ERROR");
}

TEST(AppOptionsTest, BadOptionsGiveOneLineAndStatusTwo) {
    // In turn: an unknown option, a value that is no number, a negative step, an unknown level, a
    // missing value, an unknown tool and a missing tool name.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--frames", "abc"}, {"--fixed-dt", "-1"}, {"--log-level", "loud"}, {"--seconds"},
             {"--devtools", "no-such-tool"}, {"--devtools"}}) {
        auto r = ParseCommandLine(args);
        EXPECT_TRUE(r.done) << args[0];
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
        EXPECT_FALSE(r.message.empty());
    }
}

TEST(AppOptionsTest, HelpListsEveryOption) {
    auto r = ParseCommandLine({"--help"});
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--headless", "--data-dir", "--app-data", "--content-host", "--time-host", "--ntp-host",
                            "--broker", "--seconds", "--frames", "--fixed-dt", "--screenshot", "--head-script",
                            "--vre", "--ls", "--link", "--log-file", "--log-level", "--settings", "--devtools"}) {
        EXPECT_NE(r.helpText.find(opt), std::string::npos) << opt;
    }
}

TEST(AppOptionsTest, DevtoolsRepeatsAndHelpNamesThem) {
    // Each --devtools adds to the list in the order given, even with another option in between.
    auto r = ParseCommandLine({"--devtools", "connectivity", "--frames", "3", "--devtools", "navpoints"});
    ASSERT_FALSE(r.done) << r.message;
    EXPECT_EQ(r.options.devtools, (std::vector<std::string>{"connectivity", "navpoints"}));
    EXPECT_EQ(r.options.frames, 3);
    EXPECT_TRUE(ParseCommandLine({}).options.devtools.empty());
    const std::string help = ParseCommandLine({"--help"}).helpText;
    for (const char* name : {"connectivity", "rooms", "navpoints", "frustum", "harness", "device-report"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}
