/*
 * Runs the ZirkoAnalytics instance inside a test scene and checks what reaches a local server and
 * what stays in za_view_cache.idx. A visit goes out at once as a form post; one that fails joins
 * viewCacheList and the file, and a later dispatch sends the list as one JSON batch. The instance
 * loads the file when a test first asks for it, so tests that need old facts call WriteCache
 * before instance(). Replies are handled as frames run, so the helpers step the scene until a
 * condition holds.
 */
#include "analytics/ZirkoAnalytics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "AnalyticsTestSupport.h"
#include "content/Configuration.h"
#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/LocalHttpServer.h"

using analytics::ZAFprFact;
using analytics::ZAViewCache;
using analytics::ZirkoAnalytics;

namespace {

using Request = testsupport::LocalHttpServer::RecordedRequest;

// Undoes form encoding: "+" becomes a space and "%2F" a slash, while a percent sign with fewer
// than two characters after it stays as it is, as in "a%2". Each escape gives one raw byte, so
// "%C3%A9" yields the two bytes of one UTF-8 character. An escape without hex digits makes stoi
// throw.
std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && i + 2 <= text.size() - 1) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The map sorts the fields and keeps the last value of a repeated name, so it cannot show the
// order on the wire; FieldNames does that. A pair without "=" becomes a name with an empty value.
std::map<std::string, std::string> FormOf(const std::string& body) {
    std::map<std::string, std::string> out;
    std::stringstream in(body);
    std::string pair;
    while (std::getline(in, pair, '&')) {
        const auto eq = pair.find('=');
        out[pair.substr(0, eq)] = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
    }
    return out;
}

std::vector<std::string> FieldNames(const std::string& body) {
    std::vector<std::string> names;
    std::stringstream in(body);
    std::string pair;
    while (std::getline(in, pair, '&')) names.push_back(pair.substr(0, pair.find('=')));
    return names;
}

class ZirkoAnalyticsTest : public ::testing::Test {
protected:
    ZirkoAnalyticsTest() {
        // The content host is shared by the whole process, so the old one is kept for the
        // destructor to put back.
        previousHost = content::Configuration::ContentHost();
        content::Configuration::SetContentHost(server.url());
        server.Route("POST", "/api/v3/fpr-fact/", [this](const Request& r) {
            testsupport::LocalHttpServer::Reply reply;
            reply.status = failing ? 503 : 201;
            // JSON batches alone stall, held until ReleaseStalls. Form posts still get their
            // answer, so single facts can fail while a batch hangs.
            if (stallBatches && r.header("Content-Type") == "application/json") reply.stallAfterBytes = 0;
            reply.body = "ok";
            return reply;
        });
        ZirkoAnalytics::hooks().findDevice = [this] { return device; };
        ZirkoAnalytics::hooks().inCollabRoom = [this] { return collab; };
    }
    ~ZirkoAnalyticsTest() override {
        // The hooks capture this, so they must be cleared before the fixture is gone; its members
        // are still alive while this body runs.
        ZirkoAnalytics::hooks() = {};
        content::Configuration::SetContentHost(previousHost);
    }

    std::vector<Request> Facts() const { return server.requests(); }
    bool WaitForRequests(std::size_t n) {
        return scene.FramesUntil([&] { return server.requestCount() >= n; });
    }
    // Lets the posts in flight end and their routines resume.
    void Drain() {
        scene.FramesUntil([&] { return scene.http.activeCount() == 0; });
        scene.Frame();
    }
    std::string CacheText() const { return platform::AtomicFile::Read(scene.tmp.file("za_view_cache.idx")).bytes; }
    void WriteCache(const std::vector<ZAFprFact>& facts) {
        ZAViewCache cache;
        cache.viewCacheArray = facts;
        std::ofstream(scene.tmp.file("za_view_cache.idx")) << cache.ToJson();
    }
    static ZAFprFact Fact(const std::string& vre, const std::string& fpr) {
        // The session id has 40 characters like the generated ones. company_slug stays empty in a
        // cached fact, although the posts send "0".
        return {"view", "single", "AC", std::string(40, 'a'), "", vre, fpr};
    }

    std::string previousHost;
    testsupport::LocalHttpServer server;
    analyticstest::AnalyticsScene scene;
    std::atomic<bool> failing{false};
    std::atomic<bool> stallBatches{false};
    std::optional<ZirkoAnalytics::DeviceIdentity> device = ZirkoAnalytics::DeviceIdentity{"dev-slug", "LONG CODE/1"};
    bool collab = false;
};

// Six calls give five posts: views of r1 and r2, an end for r2 together with the view of r9, and
// an end for r9. A new session id comes with a new first slug, not with a new second one. An empty
// call with no visit open sends nothing.
TEST_F(ZirkoAnalyticsTest, VisitSequenceSharesOneSessionPerExperience) {
    ZirkoAnalytics& za = ZirkoAnalytics::instance();
    EXPECT_EQ(za.PrevSessionId(), "");
    za.LogAnalyticVREView("", "");  // the lobby without a visit: nothing
    za.LogAnalyticVREView("e", "r1");
    const std::string first = za.PrevSessionId();
    EXPECT_EQ(first.size(), 40u);
    // Waiting after each step fixes the arrival order, on which the comparison by index below
    // relies.
    ASSERT_TRUE(WaitForRequests(1));
    za.LogAnalyticVREView("e", "r2");
    EXPECT_EQ(za.PrevSessionId(), first);
    ASSERT_TRUE(WaitForRequests(2));
    // The mode is taken when a fact is made, so the "end" of e reports collaborate although its
    // views reported single.
    collab = true;
    za.LogAnalyticVREView("f", "r9");  // "end" and "view" go out together
    const std::string second = za.PrevSessionId();
    EXPECT_NE(second, first);
    ASSERT_TRUE(WaitForRequests(4));
    za.LogAnalyticVREView("", "");
    EXPECT_EQ(za.PrevSessionId(), "");
    za.LogAnalyticVREView("", "");
    ASSERT_TRUE(WaitForRequests(5));
    Drain();

    auto facts = Facts();
    ASSERT_EQ(facts.size(), 5u);
    // The pair sent together may arrive in either order.
    if (FormOf(facts[2].body).at("action") == "view") std::swap(facts[2], facts[3]);
    struct Expect {
        const char* action;
        const char* vre;
        const char* fpr;
        std::string session;
        const char* mode;
    };
    const Expect expected[] = {{"view", "e", "r1", first, "single"},
                               {"view", "e", "r2", first, "single"},
                               {"end", "e", "r2", first, "collaborate"},
                               {"view", "f", "r9", second, "collaborate"},
                               {"end", "f", "r9", second, "collaborate"}};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto form = FormOf(facts[i].body);
        EXPECT_EQ(facts[i].query, "device_code=LONG%20CODE%2F1");
        EXPECT_EQ(form.at("action"), expected[i].action) << i;
        EXPECT_EQ(form.at("vre_slug"), expected[i].vre) << i;
        EXPECT_EQ(form.at("fpr_slug"), expected[i].fpr) << i;
        EXPECT_EQ(form.at("vre_session_id"), expected[i].session) << i;
        EXPECT_EQ(form.at("mode"), expected[i].mode) << i;
        EXPECT_EQ(form.at("viewer_type"), "AC");
        EXPECT_EQ(form.at("company_slug"), "0");
        EXPECT_EQ(form.at("device_slug"), "dev-slug");
    }
    EXPECT_EQ(FieldNames(facts[0].body),
              (std::vector<std::string>{"vre_slug", "fpr_slug", "vre_session_id", "viewer_type", "action", "mode",
                                        "company_slug", "device_slug"}));
    // Saving an empty list would write {"viewCacheArray":[]}, so an empty text means that no save
    // took place.
    EXPECT_EQ(CacheText(), "");  // successes leave nothing behind
}

TEST_F(ZirkoAnalyticsTest, SlugsAreCutInSinglePostsAndWholeInBatches) {
    device.reset();  // no scene master: no device slug in a single post, empty in a batch
    failing = true;
    ZirkoAnalytics& za = ZirkoAnalytics::instance();
    const std::string eleven = "abcdefghijk";
    const std::string twelve = "abcdefghijkl";
    // Eleven two-byte characters and an x, 23 bytes in all. A cut after 11 bytes would split the
    // sixth character, while a cut after 11 characters keeps 22 bytes.
    const std::string wide = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x";
    za.LogAnalyticVREView(eleven, twelve);
    ASSERT_TRUE(scene.FramesUntil([&] { return za.viewCache.viewCacheList.size() == 1u; }));
    za.LogAnalyticVREView(eleven, wide);
    ASSERT_TRUE(scene.FramesUntil([&] { return za.viewCache.viewCacheList.size() == 2u; }));
    auto facts = Facts();
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(FormOf(facts[0].body).at("vre_slug"), eleven);
    EXPECT_EQ(FormOf(facts[0].body).at("fpr_slug"), "abcdefghijk");
    EXPECT_EQ(FormOf(facts[1].body).at("fpr_slug"), wide.substr(0, 22));  // eleven whole characters
    EXPECT_EQ(facts[0].query, "device_code=");
    EXPECT_FALSE(FormOf(facts[0].body).contains("device_slug"));
    EXPECT_EQ(za.viewCache.viewCacheList.size(), 2u);  // failed posts wait, uncut

    failing = false;
    za.StartDispatchAppFprViews();
    ASSERT_TRUE(WaitForRequests(3));
    Drain();
    facts = Facts();
    const std::string id = za.PrevSessionId();
    EXPECT_EQ(facts[2].header("Content-Type"), "application/json");
    EXPECT_EQ(facts[2].body, "[{\"action\": \"view\",\"mode\": \"single\",\"viewer_type\": \"AC\",\"vre_session_id\": \"" +
                                 id + "\",\"company_slug\": \"0\",\"device_slug\": \"\",\"vre_slug\": \"" + eleven +
                                 "\",\"fpr_slug\": \"" + twelve + "\"},{\"action\": \"view\",\"mode\": \"single\"," +
                                 "\"viewer_type\": \"AC\",\"vre_session_id\": \"" + id +
                                 "\",\"company_slug\": \"0\",\"device_slug\": \"\",\"vre_slug\": \"" + eleven +
                                 "\",\"fpr_slug\": \"" + wide + "\"}]");
    EXPECT_TRUE(za.viewCache.viewCacheList.empty());
    EXPECT_EQ(CacheText(), R"js({"viewCacheArray":[]})js");
}

// A cached fact has no device field, so BatchBody takes the device slug as its second argument and
// writes it into the objects. Quotes and backslashes are escaped: a\b goes out as a\\b.
TEST_F(ZirkoAnalyticsTest, BatchBodyEscapesSlugs) {
    ZAFprFact f = Fact("say \"hi\"", "a\\b");
    f.vre_session_id = "s";
    EXPECT_EQ(ZirkoAnalytics::BatchBody({f}, "d"),
              R"js([{"action": "view","mode": "single","viewer_type": "AC","vre_session_id": "s",)js"
              R"js("company_slug": "0","device_slug": "d","vre_slug": "say \"hi\"","fpr_slug": "a\\b"}])js");
    EXPECT_EQ(ZirkoAnalytics::BatchBody({}, "d"), "[]");
}

// The dispatch takes old1 and old2 out of the list, and the view and end of new1 fail and are
// cached while that batch hangs. When the batch then fails with 503, its two facts go in front, so
// the list and the file stay in the order of events.
TEST_F(ZirkoAnalyticsTest, AFailedBatchReturnsInFrontOfFactsCachedMeanwhile) {
    WriteCache({Fact("old1", "r"), Fact("old2", "r")});
    ZirkoAnalytics& za = ZirkoAnalytics::instance();
    ASSERT_EQ(za.viewCache.viewCacheList.size(), 2u);
    failing = true;
    stallBatches = true;
    za.StartDispatchAppFprViews();
    EXPECT_TRUE(za.dispatchQueued);
    EXPECT_TRUE(za.viewCache.viewCacheList.empty());  // emptied as the request starts
    za.StartDispatchAppFprViews();                      // one batch at a time
    za.LogAnalyticVREView("new1", "r");
    ASSERT_TRUE(scene.FramesUntil([&] { return za.viewCache.viewCacheList.size() == 1u; }));
    za.LogAnalyticVREView("", "");  // "end" new1
    ASSERT_TRUE(scene.FramesUntil([&] { return za.viewCache.viewCacheList.size() == 2u; }));
    server.ReleaseStalls();
    Drain();
    EXPECT_FALSE(za.dispatchQueued);
    std::vector<std::string> order;
    for (const auto& f : za.viewCache.viewCacheList) order.push_back(f.action + ":" + f.vre_slug);
    EXPECT_EQ(order, (std::vector<std::string>{"view:old1", "view:old2", "view:new1", "end:new1"}));
    const auto stored = ZAViewCache::FromJson(CacheText());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->viewCacheArray.size(), 4u);
    EXPECT_EQ(stored->viewCacheArray[0], Fact("old1", "r"));
}

// The file starts full with v0 to v249. The failed post of v250 would make 251, so the oldest, v0,
// goes and v1 becomes the first.
TEST_F(ZirkoAnalyticsTest, CacheKeepsTheNewest250) {
    std::vector<ZAFprFact> facts;
    for (int i = 0; i < 250; ++i) facts.push_back(Fact("v" + std::to_string(i), "r"));
    WriteCache(facts);
    failing = true;
    ZirkoAnalytics& za = ZirkoAnalytics::instance();
    za.LogAnalyticVREView("v250", "r");
    ASSERT_TRUE(WaitForRequests(1));
    Drain();
    const auto stored = ZAViewCache::FromJson(CacheText());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->viewCacheArray.size(), 250u);
    EXPECT_EQ(stored->viewCacheArray.front().vre_slug, "v1");
    EXPECT_EQ(stored->viewCacheArray.back().vre_slug, "v250");
}

TEST_F(ZirkoAnalyticsTest, CacheFileFormAndDamagedFiles) {
    ZAViewCache cache;
    cache.viewCacheArray = {{"view", "single", "AC", "sid", "", "e", "r"}};
    EXPECT_EQ(cache.ToJson(), R"js({"viewCacheArray":[{"action":"view","mode":"single","viewer_type":"AC",)js"
                              R"js("vre_session_id":"sid","company_slug":"","vre_slug":"e","fpr_slug":"r"}]})js");
    const auto back = ZAViewCache::FromJson(cache.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->viewCacheArray, cache.viewCacheArray);
    // One bad element refuses the whole text, so FromJson gives either a full cache or none.
    for (const char* damaged : {"", "{\"viewCacheArray\":[{\"action\":", "[]", "{\"viewCacheArray\":3}",
                                "{\"viewCacheArray\":[1]}"}) {
        EXPECT_FALSE(ZAViewCache::FromJson(damaged)) << damaged;
    }
    std::ofstream(scene.tmp.file("za_view_cache.idx")) << "{\"viewCacheArray\":[{\"act";
    EXPECT_TRUE(ZirkoAnalytics::instance().viewCache.viewCacheList.empty());
}

TEST_F(ZirkoAnalyticsTest, AFailedSaveKeepsTheOldFileAndIsTracked) {
    WriteCache({Fact("kept", "r")});
    const std::string before = CacheText();
    ZirkoAnalytics& za = ZirkoAnalytics::instance();
    engine::ScopedLogCapture log;
    za.viewCache.viewCacheList.push_back(Fact("more", "r"));
    {
        // The limit ends with this block, so it covers SaveCache alone and not the checks of the
        // log and the file after it.
        testsupport::FileSizeLimit diskFull(8);  // a full disk makes the write fail
        za.SaveCache();
    }
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "ZirkoAnalytics:SaveCache: "));
    EXPECT_EQ(CacheText(), before);
    ASSERT_FALSE(scene.events->names.empty());
    // With a start of 0, rfind tries just the first position, so a result of 0 means the name
    // begins with this text.
    EXPECT_EQ(scene.events->names.back().rfind("ZirkoAnalytics:SaveCache: ", 0), 0u);
    EXPECT_EQ(scene.events->bodies.back(), R"js({"category":"Exception","label":"Debug","value":0})js");
    EXPECT_EQ(za.viewCache.viewCacheList.size(), 2u);  // kept in memory for the next save
}

TEST_F(ZirkoAnalyticsTest, RepeatingBatchStartsTenSecondsAfterTheFirstFrame) {
    WriteCache({Fact("old", "r")});
    ZirkoAnalytics::instance();
    scene.Frame();
    scene.Frame(9.0);
    EXPECT_EQ(server.requestCount(), 0u);
    scene.Frame(1.5);
    ASSERT_TRUE(WaitForRequests(1));
    Drain();
    WriteCache({});
    // The first batch emptied the list, so the next round gets a fact put straight into memory.
    ZirkoAnalytics::instance().viewCache.viewCacheList.push_back(Fact("later", "r"));
    scene.Frame(59.0);
    Drain();
    EXPECT_EQ(server.requestCount(), 1u);
    scene.Frame(1.5);
    EXPECT_TRUE(WaitForRequests(2));
}

}  // namespace
