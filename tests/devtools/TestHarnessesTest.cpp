#include "devtools/TestHarnesses.h"

#include <cmath>

#include "DevtoolsFixture.h"
#include "devtools/HarnessValues.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "viewer/VR_Gui_Watermark.h"

using devtools::ParseHarnessValues;
using Reply = testsupport::LocalHttpServer::Reply;

namespace {

TEST(HarnessValuesTest, OnlyTwoFiniteNumbersPass) {
    struct Case {
        const char* body;
        bool ok;
        float distance, scale;
    } cases[] = {
        {R"({"f_distance": 12.5, "f_scale": 2})", true, 12.5f, 2.0f},
        {R"({"f_scale": 0.5, "f_distance": -3, "extra": "x"})", true, -3.0f, 0.5f},
        {R"({"f_distance": 12.5})", false, 0, 0},
        {R"({"f_distance": "12.5", "f_scale": 2})", false, 0, 0},
        {R"({"f_distance": 1e400, "f_scale": 2})", false, 0, 0},  // beyond a double
        {R"({"f_distance": 1e39, "f_scale": 2})", false, 0, 0},   // finite, but not as a float
        {R"({"f_distance": null, "f_scale": 2})", false, 0, 0},
        {R"([12.5, 2])", false, 0, 0},
        {"f_distance=12.5&f_scale=2", false, 0, 0},
        {"", false, 0, 0},
        {R"({"f_distance": 12.5, "f_scale": 2)", false, 0, 0},
    };
    for (const auto& c : cases) {
        std::string why;
        auto values = ParseHarnessValues(c.body, why);
        ASSERT_EQ(values.has_value(), c.ok) << c.body;
        if (c.ok) {
            EXPECT_EQ(values->distance, c.distance) << c.body;
            EXPECT_EQ(values->scale, c.scale) << c.body;
        } else {
            EXPECT_FALSE(why.empty()) << c.body;
        }
    }
}

class HarnessTest : public devtoolstest::DevtoolsTest {
protected:
    viewer::VR_Gui_Watermark& Watermark() {
        return engine.CreateObject("Watermarks").AddComponent<viewer::VR_Gui_Watermark>();
    }
    void Answer(const std::string& body, int status = 200) { server.Route("GET", "/get", Reply{status, {}, body}); }
    devtools::UI_TestHarness_WM& Harness() {
        auto& h = engine.CreateObject("harness").AddComponent<devtools::UI_TestHarness_WM>();
        h.url = server.url("/get");
        return h;
    }
    void Settle() {
        const std::size_t before = server.requestCount();
        RunUntil([&] { return http.activeCount() == 0 && server.requestCount() >= before; });
    }
};

TEST_F(HarnessTest, PollsTenSecondsAfterStartThenEveryFiveAndOnK) {
    auto& watermark = Watermark();
    Answer(R"({"f_distance": 12.5, "f_scale": 2})");
    auto& harness = Harness();
    EXPECT_EQ(harness.gui_watermark.get(), &watermark) << "found on creation";
    For(9.9);
    EXPECT_EQ(server.requestCount("/get"), 0u);
    For(0.2);
    ASSERT_TRUE(RunUntil([&] { return watermark.distance == 12.5f; }));
    EXPECT_EQ(watermark.scale, 2.0f);
    EXPECT_GE(IndexOf("12.5"), 0);
    EXPECT_EQ(IndexOf("2"), IndexOf("12.5") + 1) << "distance, then scale";
    For(5.0);
    ASSERT_TRUE(RunUntil([&] { return http.activeCount() == 0 && server.requestCount("/get") == 2; }));
    // K fetches at once, beside the schedule.
    Press(platform::Key::K);
    ASSERT_TRUE(RunUntil([&] { return server.requestCount("/get") == 3; }));
}

TEST_F(HarnessTest, BadAnswersAndErrorsKeepTheValues) {
    auto& watermark = Watermark();
    auto& harness = Harness();
    harness.firstDelaySeconds = 1000.0;
    struct Case {
        std::string body;
        int status;
        const char* logged;
    } cases[] = {
        {R"({"f_distance": 5, "f_scale": -1e39})", 200, "UI_TestHarness_WM:UpdateHarness: \"f_scale\" is not a finite number"},
        {"<html>busy</html>", 200, "UI_TestHarness_WM:UpdateHarness: not a JSON object"},
        {R"({"f_scale": 3})", 200, "UI_TestHarness_WM:UpdateHarness: no number \"f_distance\""},
        {"down", 503, "ERROR Pinging Harness service 503 Service Unavailable"},
    };
    for (const auto& c : cases) {
        Answer(c.body, c.status);
        log.sink().Clear();
        harness.StartCoroutine(harness.UpdateHarness());
        ASSERT_TRUE(RunUntil([&] { return log->Contains(c.logged); })) << c.body;
        EXPECT_EQ(watermark.distance, 30.0f) << c.body;
        EXPECT_EQ(watermark.scale, 1.0f) << c.body;
    }
}

class VersionPostTest : public devtoolstest::DevtoolsTest {
protected:
    devtools::testpostdatasc& Post(const std::string& token) {
        server.Route("POST", "/api/postreq", Reply{201, {}, "{}"});
        auto& p = engine.CreateObject("post").AddComponent<devtools::testpostdatasc>();
        p.address = server.url("/api/");
        p.auth_token = token;
        return p;
    }
};

TEST_F(VersionPostTest, PostsTheBodyAsBuiltWithTheToken) {
    Post("0a1b2c3d4e5f6g7h8i9j0k1l2m3");
    Frame();
    ASSERT_TRUE(RunUntil([&] { return server.requestCount("/api/postreq") == 1 && http.activeCount() == 0; }));
    const auto request = server.requests().front();
    EXPECT_EQ(request.body, "{app: \"2.1.0.0\"}") << "no About panel: bundle code 0";
    EXPECT_EQ(request.header("Authorization"), "Token 0a1b2c3d4e5f6g7h8i9j0k1l2m3");
    EXPECT_EQ(IndexOf("{app: \"2.1.0.0\"}"), 0);
    EXPECT_GE(IndexOf(server.url("/api/postreq")), 1);
    EXPECT_FALSE(log->Contains("0a1b2c3d4e5f6g7h8i9j0k1l2m3")) << "the token is never logged";
}

TEST_F(VersionPostTest, BundleCodeComesFromTheAboutPanelAndFailuresAreOnlyLogged) {
    engine.CreateObject("about").AddComponent<ui::VR_Gui_InfoPanel>().androidBundleVersionCode = "57";
    auto& post = Post("");
    post.address = server.url("/nothing/");
    Frame();
    ASSERT_TRUE(RunUntil([&] { return log->Contains("404 Not Found"); }));
    EXPECT_EQ(server.requests().front().body, "{app: \"2.1.0.57\"}");
    EXPECT_FALSE(server.requests().front().header("Authorization")) << "no token, no claim";
    const long url = IndexOf(server.url("/nothing/postreq"));
    ASSERT_GE(url, 0);
    EXPECT_EQ(IndexOf("404 Not Found"), url + 1) << "the address, then the error";
}

TEST_F(HarnessTest, PluginStartMarkerLineAndTokenRedaction) {
    auto& plugin = engine.CreateObject("PluginHost").AddComponent<devtools::ang>();
    auto& marker = engine.CreateObject("marker").AddComponent<devtools::crashtest>();
    (void)marker;
    Frame();
    EXPECT_EQ(IndexOf("HELLO THERE"), 0);
    for (const char* token : {"secret-token-123", "", "OnAccessToken"}) {
        plugin.SendMessage("OnAccessToken", token);
    }
    EXPECT_EQ(CountOf("OnAccessToken: [redacted]"), 3u);
    EXPECT_FALSE(log->Contains("secret-token-123"));
    For(9.8);
    EXPECT_FALSE(log->Contains("INITIALIZING CRASHYANALYTICS"));
    For(0.4);
    EXPECT_EQ(CountOf("INITIALIZING CRASHYANALYTICS"), 1u);
    For(20.0);
    EXPECT_EQ(CountOf("INITIALIZING CRASHYANALYTICS"), 1u);
}

TEST_F(HarnessTest, DeviceReportLogsThreeGroupsOnce) {
    engine.CreateObject("report").AddComponent<devtools::DeviceReport>();
    Frames(3);
    const auto lines = Lines();
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == devtools::DeviceReport::kSeparator) separators.push_back(i);
    }
    ASSERT_EQ(separators.size(), 2u);
    EXPECT_EQ(std::string(devtools::DeviceReport::kSeparator).size(), 59u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != devtools::DeviceReport::kSeparator) {
            EXPECT_NE(lines[i].find(" : "), std::string::npos) << lines[i];
        }
    }
    EXPECT_EQ(lines.size() - separators[1] - 1, 4u) << "bundle, reachability, language, version";
    EXPECT_EQ(lines.back(), "Version : 2.1.0");
}

}  // namespace
