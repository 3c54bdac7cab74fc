// The launch's request from --vre, --ls and --entry, as the app hands it to
// the scene's intent entry points (or to an instance already running).
#include <gtest/gtest.h>

#include "app/AppOptions.h"
#include "app/Application.h"

namespace {

TEST(LaunchRequestTest, TheOptionsPickOneEntryPoint) {
    struct Case {
        std::vector<std::string> args;
        const char* entry;  // nullptr: no request
        const char* text;
    };
    // Without --entry the http entry points are chosen; "--entry scheme" selects the scheme ones
    // whether it stands before or after the request. The text is handed on unchanged, so
    // "ABC&name=Jo" isn't split at the ampersand. A --link alone makes no request, the same as no
    // options at all.
    const Case cases[] = {
        {{"--vre", "demo harbour"}, "OnHttpIntentReceive_VreSlug", "demo harbour"},
        {{"--vre", "demo", "--entry", "scheme"}, "OnSchemeIntentReceive_VreSlug", "demo"},
        {{"--ls", "ABC&name=Jo"}, "OnHttpIntentReceive_LSCode", "ABC&name=Jo"},
        {{"--entry", "scheme", "--ls", "ABC"}, "OnSchemeIntentReceive_LSCode", "ABC"},
        {{"--link", "p=vre_slug-demo"}, nullptr, ""},
        {{}, nullptr, ""},
    };
    for (const Case& c : cases) {
        const app::ParseResult parsed = app::ParseCommandLine(c.args);
        ASSERT_FALSE(parsed.done) << parsed.message;
        const auto request = app::Application::LaunchRequest(parsed.options);
        // A null entry marks the cases without a request, which must leave before the result is
        // dereferenced.
        if (!c.entry) {
            EXPECT_FALSE(request);
            continue;
        }
        ASSERT_TRUE(request);
        EXPECT_EQ(request->first, c.entry);
        EXPECT_EQ(request->second, c.text);
    }
}

TEST(LaunchRequestTest, OneRequestAndAKnownEntryOrABadOption) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--vre", "a", "--ls", "b"},
                                                 std::vector<std::string>{"--vre", "a", "--entry", "intent"}}) {
        const app::ParseResult parsed = app::ParseCommandLine(args);
        // Here done means that the launch ends at parsing, with exit code 2 and a message kept to
        // a single line.
        EXPECT_TRUE(parsed.done);
        EXPECT_EQ(parsed.exitCode, 2);
        EXPECT_EQ(parsed.message.find('\n'), std::string::npos);
    }
}

}  // namespace
