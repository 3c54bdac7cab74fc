/*
 * Drives a Segmentio::Client against a local HTTP server, a temporary folder and a clock that
 * moves when a test sets it. A tracked message joins the queue and the cache file, and leaves in a
 * batch once enough messages wait and the interval since the last send is over. The outcome of a
 * request is noticed in Poll, so tests call Settle before they read results that depend on the
 * reply. The checks then compare the recorded bodies, the queue in memory and the cache file.
 */
#include "analytics/SegmentioEventClient.h"
#include "analytics/SecretLogId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "platform/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace Segmentio = analytics::Segmentio;
using platform::OrderedJson;
using Segmentio::Model::Properties;

namespace {

std::string Numbered(int i) {
    std::string name = "m";
    name += std::to_string(i);
    return name;
}

class SegmentioClientTest : public ::testing::Test {
protected:
    SegmentioClientTest() {
        server.Route("POST", "/v1/import", [this](const testsupport::LocalHttpServer::RecordedRequest&) {
            testsupport::LocalHttpServer::Reply reply;
            reply.status = failing ? 500 : 200;
            reply.body = "{}";
            return reply;
        });
        options.Host = server.url();
        options.MinBatchSize = 2;
        options.MinSendBatchInterval = 60.0;
        options.DebugLogJson = true;
    }

    std::unique_ptr<Segmentio::Client> Make() {
        // The clock lambda reads now through this, so a client sees a new time at once but must
        // not outlive the fixture.
        return std::make_unique<Segmentio::Client>("KEY", options,
                                                   Segmentio::Client::Environment{&http, tmp.str(), [this] { return now; }});
    }
    // Runs the HTTP client and the per-frame poll until the request in flight has been noticed.
    void Settle(Segmentio::Client& client) {
        // requestInFlight stays true until Poll has seen the reply, which is why the condition
        // polls before it asks. ASSERT_TRUE returns from this helper alone, so after a timeout the
        // calling test still goes on.
        ASSERT_TRUE(http.PumpUntil(
            [&] {
                client.Poll();
                return !client.flushHandler().requestInFlight();
            },
            10000));
    }
    void Track(Segmentio::Client& client, const std::string& name) {
        Segmentio::Model::Context context;
        context.SetIp(std::nullopt).SetLocale("en-US");
        client.Track("U1", name, Properties().Put("category", "C").Put("label", "L").Put("value", 1), context);
    }
    OrderedJson CacheFile() const {
        std::ifstream in(tmp.file("seg_cache.idx"));
        // The false argument makes parse return a discarded value instead of throwing when the
        // file is missing or damaged. That value is not empty(), so a check for an empty cache
        // still needs a readable file.
        return OrderedJson::parse(in, nullptr, false);
    }
    std::vector<OrderedJson> Bodies() const {
        std::vector<OrderedJson> out;
        for (const auto& r : server.requests()) out.push_back(OrderedJson::parse(r.body));
        return out;
    }
    static std::vector<std::string> Events(const OrderedJson& messages) {
        std::vector<std::string> names;
        // A message without an event name, such as an identify, yields an empty string, so
        // positions here match those in the batch.
        for (const auto& m : messages) names.push_back(m.value("event", std::string()));
        return names;
    }

    testsupport::TempDir tmp;
    testsupport::LocalHttpServer server;
    platform::HttpClient http;
    std::atomic<bool> failing{false};
    Segmentio::Options options;
    double now = 0.0;
};

// Walks the send rule along the clock. Sends fall at 1.0, at 61.5 (60.5 s after the first) and at
// 201.0 (139.5 s after the second), with two messages each.
TEST_F(SegmentioClientTest, SendRuleOverTheRun) {
    auto client = Make();
    Track(*client, "e1");  // alone: only saved
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(Events(CacheFile()), (std::vector<std::string>{"e1"}));

    now = 1.0;
    Track(*client, "e2");  // the second sends both
    Settle(*client);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(Events(Bodies()[0]["batch"]), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_TRUE(CacheFile().empty());

    now = 30.0;
    Track(*client, "e3");  // within 60 s of the send: saved
    EXPECT_EQ(server.requestCount(), 1u);

    now = 61.5;
    Track(*client, "e4");  // interval over: e3 and e4 go
    // There is no Settle between e4 and e5, so no poll has noticed the reply to e3 and e4 yet.
    now = 200.0;
    Track(*client, "e5");  // a request still in flight: only saved
    // The two messages in flight have already left the cache file, which holds just what still
    // waits.
    EXPECT_EQ(Events(CacheFile()), (std::vector<std::string>{"e5"}));
    Settle(*client);
    now = 201.0;
    Track(*client, "e6");
    Settle(*client);
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(Events(bodies[1]["batch"]), (std::vector<std::string>{"e3", "e4"}));
    EXPECT_EQ(Events(bodies[2]["batch"]), (std::vector<std::string>{"e5", "e6"}));
    // The statistics count messages, not requests: three requests carried these six.
    EXPECT_EQ(client->statistics().Submitted, 6);
    EXPECT_EQ(client->statistics().Succeeded, 6);
}

// Compares the body as text, so key order, number format and spacing all count. Identify queues
// one message and Track brings the queue to two, which sends both in one request.
TEST_F(SegmentioClientTest, ExactImportBodyAndHeaders) {
    auto client = Make();
    Segmentio::Model::Traits traits;
    traits.Put("DeviceName", "phone").Put("SystemLanguage ", "English");
    client->Identify("LC", traits, std::nullopt);
    Segmentio::Model::Context context;
    // The address set here does not reach the wire: the sent context starts with "direct":true in
    // its place. An empty build still leaves its brackets in the version, so "1.2.3" and "" give
    // "1.2.3 ()".
    context.SetIp(std::string("0.0.0.0"))
        .SetApp("1.2.3", "")
        .SetDevice("uid", "Maker", "X100")
        .SetOS("8.1.0")
        .SetScreen(1920, 1080, 420.0f)
        .SetLocale("en-US")
        .SetUserAgent("8.1.0", "en-US", "X100");
    engine::ScopedLogCapture log;
    client->Track("LC", "VREViewPressed",
                  Properties().Put("category", "Interaction").Put("label", "LobbyVRE").Put("value", 3), context);
    Settle(*client);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body,
              R"js({"context":{"library":"analytics-android"},"secret":"KEY","batch":[)js"
              R"js({"action":"identify","context":null,"userId":"LC","traits":{"DeviceName":"phone","SystemLanguage ":"English"}},)js"
              R"js({"action":"track","context":{"direct":true,"app":{"version":"1.2.3 ()","name":"Zirko Viewer","build":""},)js"
              R"js("device":{"id":"uid","manufacturer":"Maker","model":"X100","type":"android"},)js"
              R"js("os":{"version":"8.1.0","name":"Android"},"screen":{"width":1920,"height":1080,"density":420.0},)js"
              R"js("locale":"en-US","userAgent":"GoogleAnalytics/10.2.98 (Linux; U; Android 8.1.0;en-US; X100)"},)js"
              R"js("userId":"LC","event":"VREViewPressed","properties":{"category":"Interaction","label":"LobbyVRE","value":3}}]})js");
    // The logged body leaves the write key out, and the device code (the user
    // id) shows only as its short hash.
    EXPECT_TRUE(log->Contains(R"js({"context":{"library":"analytics-android"},"batch":[)js"));
    EXPECT_FALSE(log->Contains("KEY"));
    EXPECT_FALSE(log->Contains(R"js("userId":"LC")js"));
    EXPECT_TRUE(log->Contains("\"userId\":\"" + analytics::SecretLogId("LC") + "\""));
}

// Of 103 messages m0 to m100 stay, which makes 101, and m101 and m102 are dropped. A full queue
// keeps the oldest and refuses the newest.
TEST_F(SegmentioClientTest, QueueTakesOneBeyondItsCapacityThenDrops) {
    options.MinBatchSize = 1000;  // never sends
    auto client = Make();
    for (int i = 0; i < 103; ++i) Track(*client, Numbered(i));
    const auto& queue = client->flushHandler().actionQueue();
    ASSERT_EQ(queue.size(), 101u);
    EXPECT_EQ(queue.back()["event"], "m100");
    EXPECT_EQ(CacheFile().size(), 101u);
    // An unsent message keeps its address slot, null before it is known.
    EXPECT_EQ(queue.front()["context"].begin().key(), "ip");
    EXPECT_TRUE(queue.front()["context"]["ip"].is_null());
}

// Follows 27 messages through a restart and a failed send. The second client loads 24, m24 makes
// 25, a batch of 20 leaves and 5 wait. The failure puts the 20 back before the 5, m25 makes 26,
// and m26 triggers the retry.
TEST_F(SegmentioClientTest, RestartSendsTheQueueAndAFailedBatchReturnsInFront) {
    {
        options.MinBatchSize = 1000;
        auto first = Make();
        for (int i = 0; i < 24; ++i) Track(*first, Numbered(i));
    }
    options.MinBatchSize = 2;
    failing = true;
    auto client = Make();
    ASSERT_EQ(client->flushHandler().actionQueue().size(), 24u);
    Track(*client, "m24");  // the first enqueue of a run sends at once: 20 go
    Settle(*client);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(Bodies()[0]["batch"].size(), 20u);
    // Just 1.0 s has passed since the send at 0.0, so m25 is saved without a new request although
    // 26 messages wait.
    now = 1.0;
    Track(*client, "m25");  // the 20 went back in front when the poll saw the failure
    std::vector<std::string> expected;
    for (int i = 0; i < 26; ++i) expected.push_back(Numbered(i));
    const auto cached = CacheFile();
    EXPECT_EQ(Events(cached), expected);
    // A returned message keeps its sent form; the waiting ones keep theirs.
    EXPECT_EQ(cached[0]["context"].begin().key(), "direct");
    EXPECT_FALSE(cached[0]["context"].contains("ip"));
    EXPECT_EQ(cached[20]["context"].begin().key(), "ip");
    EXPECT_EQ(client->statistics().Failed, 20);

    failing = false;
    // The interval is over 62.0 s after the failed send, which started it just as a successful one
    // does.
    now = 62.0;
    Track(*client, "m26");
    Settle(*client);
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(Events(bodies[1]["batch"]).front(), "m0");  // the retried batch goes first, unchanged
    EXPECT_EQ(bodies[1]["batch"][0]["context"].begin().key(), "direct");
}

// Loading keeps the objects before the first element that is not one, so a and b load and the c
// after the 3 does not. Text that fails to parse gives nothing, even if its first element was
// complete.
TEST_F(SegmentioClientTest, DamagedCacheFilesLoadWhatTheyCanWithAWarning) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file
        std::size_t queued;
    };
    const Case cases[] = {
        {"missing", std::nullopt, 0},
        {"empty", "", 0},
        {"truncated", R"js([{"action":"track","event":"a"},{"act)js", 0},
        {"not an array", R"js({"action":"track"})js", 0},
        {"empty array", "[]", 0},
        {"stops at a non-object", R"js([{"event":"a"},{"event":"b"},3,{"event":"c"}])js", 2},
        {"invalid UTF-8", "[{\"event\":\"\xff\"}]", 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(tmp.file("seg_cache.idx"));
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // Make reads it.
        if (c.text) std::ofstream(tmp.file("seg_cache.idx"), std::ios::binary) << *c.text;
        engine::ScopedLogCapture log;
        auto client = Make();
        EXPECT_EQ(client->flushHandler().actionQueue().size(), c.queued) << c.name;
        EXPECT_EQ(log->Count(engine::LogLevel::Warning), c.queued == 0 || c.queued == 2 ? 1u : 0u) << c.name;
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "SEGMENTIO: Deserialize: ")) << c.name;
    }
}

// The folder does not exist, so saving fails, yet the queue in memory still brings e1 and e2 to
// the server in order.
TEST_F(SegmentioClientTest, AnUnwritableCacheLosesNothingAndThrowsNothing) {
    auto client = std::make_unique<Segmentio::Client>(
        "KEY", options,
        Segmentio::Client::Environment{&http, tmp.file("no-such-folder"), [this] { return now; }});
    engine::ScopedLogCapture log;
    EXPECT_NO_THROW(Track(*client, "e1"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "SEGMENTIO: Save: "));
    now = 1.0;
    EXPECT_NO_THROW(Track(*client, "e2"));
    Settle(*client);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(Events(Bodies()[0]["batch"]), (std::vector<std::string>{"e1", "e2"}));
}

// Bad arguments throw and leave the queue empty, while a factory that lacks a host or an HTTP
// client returns null instead of throwing.
TEST_F(SegmentioClientTest, RefusalsAndConfiguration) {
    EXPECT_THROW(Segmentio::Client("", options, {}), std::invalid_argument);
    auto client = Make();
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Properties none;
    const Case cases[] = {
        {[&] { client->Identify("", {}, std::nullopt); }, "Please supply a valid userId to Identify."},
        {[&] { client->Track("", "e", none, std::nullopt); }, "Please supply a valid userId to Track."},
        {[&] { client->Track("u", "", none, std::nullopt); }, "Please supply a valid eventName to Track."},
        {[&] { client->Screen("", "s", none, std::nullopt); }, "Please supply a valid userId to Screen."},
        {[&] { client->Screen("u", "", none, std::nullopt); }, "Please supply a valid name to Screen."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no refusal: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_TRUE(client->flushHandler().actionQueue().empty());

    // Without a host (the default setting) or an HTTP client the factory makes no client.
    auto factory = Segmentio::Client::MakeFactory([&] { return Segmentio::Client::Environment{&http, tmp.str(), {}}; });
    Segmentio::Options unconfigured;
    unconfigured.Host.clear();
    EXPECT_EQ(factory("KEY", unconfigured), nullptr);
    // An empty clock function in the environment does not keep the factory from making a client.
    EXPECT_NE(factory("KEY", options), nullptr);
    auto noHttp = Segmentio::Client::MakeFactory([] { return Segmentio::Client::Environment{}; });
    EXPECT_EQ(noHttp("KEY", options), nullptr);
}

}  // namespace
