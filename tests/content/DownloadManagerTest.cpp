/*
 * Runs the DownloadManager queue against a local HTTP server, with frames and time stepped by the
 * test. Push only queues a request and Excute starts the run; files already stored complete inside
 * Excute, while transfers need frames until the finish event. Request callbacks and the OnError
 * and OnFinish subscribers append to one shared list, so the tests can check the order between
 * them. They also look at the files left in the data directory and at how many requests the server
 * saw.
 */
#include "content/DownloadManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "RuntimeFixture.h"
#include "support/LocalHttpServer.h"

using content::DownloadManager;
using testsupport::LocalHttpServer;

namespace {

LocalHttpServer::Reply Body(std::string body) {
    LocalHttpServer::Reply reply;
    reply.body = std::move(body);
    return reply;
}

// A reply that sends `first` bytes of a longer body and then holds.
LocalHttpServer::Reply Stalling(std::uint64_t first, std::uint64_t total = 100000) {
    // The body is generated because only its size matters. ReleaseStalls lets the rest through, so
    // Stalling(100, 300) ends as a 300-byte file.
    LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = total;
    reply.stallAfterBytes = first;
    return reply;
}

// Connects the manager to a real client and records what it reports as text in `events`.
class DownloadManagerTest : public contenttest::RuntimeTest {
protected:
    DownloadManagerTest() {
        http = &client;
        Install();
        engine.AddFrameService(client);
        dm = &DownloadManager::instance();
        // Subscribed before a test adds its own handlers, so "finish" or the error text is already
        // recorded when such a handler throws or starts another run.
        dm->OnFinish.Subscribe([this] { events.push_back("finish"); });
        dm->OnError.Subscribe([this](const std::string& text) { events.push_back("error: " + text); });
    }
    // Held replies are let go before the server is torn down. The client is a member of this class
    // and dies before the base's engine, so it has to leave the frame services here.
    ~DownloadManagerTest() override {
        server.ReleaseStalls();
        engine.RemoveFrameService(client);
    }

    // Builds a request whose callback records "stored" and the file name; it ignores the transfer
    // pointer.
    DownloadManager::Request Req(const std::string& path, const std::string& filename) {
        return {server.url(path), filename, [this, filename](platform::HttpRequest*) {
                    events.push_back("stored " + filename);
                }};
    }

    // Frames until `done` holds, waiting for socket activity in between (bounded; never decides an outcome).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 500) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            client.WaitForActivity(10);
            Frame();
        }
        // Asks once more, so false means that the frame limit ran out first.
        return done();
    }
    // Looks through the whole list, so a test that waits for a second run must clear `events`
    // first or the wait ends at once.
    bool Finished() const { return std::find(events.begin(), events.end(), "finish") != events.end(); }

    LocalHttpServer server;  // outlives the client's connections
    platform::HttpClient client{clock};
    DownloadManager* dm = nullptr;
    std::vector<std::string> events;
};

TEST_F(DownloadManagerTest, AnEmptyQueueOrAllCachedFilesFinishInsideExcute) {
    dm->Excute();
    EXPECT_EQ(events, (std::vector<std::string>{"finish"}));

    events.clear();
    // With the files in place beforehand, the run needs no transfer and no frames.
    contenttest::WriteText(DataFile("a.thumb"), "A");
    contenttest::WriteText(DataFile("b.logo"), "B");
    std::vector<platform::HttpRequest*> passed;
    dm->Push({server.url("/a"), "a.thumb", [&](platform::HttpRequest* r) {
                  passed.push_back(r);
                  events.push_back("stored a");
              }});
    dm->Push(Req("/b", "b.logo"));
    dm->Excute();
    EXPECT_EQ(events, (std::vector<std::string>{"stored a", "stored b.logo", "finish"}));
    EXPECT_EQ(passed, (std::vector<platform::HttpRequest*>{nullptr}));  // no transfer has run yet
    EXPECT_FALSE(dm->isDownloading);
    // The server has no routes here; zero requests shows that the stored files were used as they
    // are.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(contenttest::ReadText(DataFile("a.thumb")), "A");
}

TEST_F(DownloadManagerTest, FetchesOneAtATimeThroughATempNameAndNeverFetchesAStoredFileAgain) {
    server.Route("GET", "/a", Body("alpha"));
    server.Route("GET", "/b", Body("beta"));
    dm->Push(Req("/a", "r1_ll"));
    dm->Push(Req("/b", "r1_lr"));
    dm->Excute();
    EXPECT_TRUE(dm->isDownloading);
    // Same address as the first request but another file name. It is fetched again, which makes
    // three requests: a stored file is recognised by its name, not by its address.
    dm->Push(Req("/a", "r2_ll"));  // joins the running queue
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"stored r1_ll", "stored r1_lr", "stored r2_ll", "finish"}));
    EXPECT_EQ(contenttest::ReadText(DataFile("r1_ll")), "alpha");
    EXPECT_EQ(contenttest::ReadText(DataFile("r1_lr")), "beta");
    EXPECT_FALSE(Exists("r1_ll.temp"));
    EXPECT_FALSE(dm->isDownloading);
    EXPECT_EQ(server.requestCount(), 3u);

    events.clear();
    // The reverse case: a stored name with a new address. "/elsewhere" has no route, so a fetch
    // would show up as an error and a fourth request.
    dm->Push({server.url("/elsewhere"), "r1_ll", [&](platform::HttpRequest*) { events.push_back("cached"); }});
    dm->Excute();
    EXPECT_EQ(events, (std::vector<std::string>{"cached", "finish"}));
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(DownloadManagerTest, AFailedTransferReportsWithoutTheSignatureStoresNothingAndIsFetchedAnewLater) {
    server.Route("GET", "/ok", Body("fine"));
    // No route exists for this path yet, so the server answers 404.
    dm->Push(Req("/missing?X-Amz-Signature=secret&Expires=1#part", "m.thumb"));
    dm->Push(Req("/ok", "ok.thumb"));
    dm->Excute();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    ASSERT_EQ(events.size(), 3u);
    // The address follows the status text directly, without its query and fragment.
    EXPECT_EQ(events[0], "error: DownloadManager: Error: m.thumb | 404 Not Found" + server.url("/missing"));
    EXPECT_EQ(events[1], "stored ok.thumb");  // the run goes on, the failed one gets no callback
    EXPECT_EQ(events[2], "finish");
    EXPECT_FALSE(Exists("m.thumb"));
    EXPECT_FALSE(Exists("m.thumb.temp"));  // the error page is never kept

    events.clear();
    server.Route("GET", "/missing", Body("now here"));
    // Another signature but the same file name. The failure isn't remembered, so the path is
    // requested a second time.
    dm->Push(Req("/missing?X-Amz-Signature=other", "m.thumb"));
    dm->Excute();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"stored m.thumb", "finish"}));
    EXPECT_EQ(contenttest::ReadText(DataFile("m.thumb")), "now here");
    EXPECT_EQ(server.requestCount("/missing"), 2u);
}

TEST_F(DownloadManagerTest, NamesThatAreNoPlainFileNameWriteNothing) {
    server.Route("GET", "/x", Body("payload"));
    // The last entry is built with its length, so that the NUL stays inside the name.
    const std::vector<std::string> names = {"../escaped", "", "sub/x", ".", "..", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        events.clear();
        dm->Push(Req("/x", name));
        // A valid request follows each refused one, to show that the refusal doesn't end the run.
        dm->Push(Req("/x", "good"));
        dm->Excute();
        ASSERT_TRUE(RunUntil([&] { return Finished(); })) << name;
        ASSERT_EQ(events.size(), 3u) << name;
        EXPECT_EQ(events[0], "error: DownloadManager: Error: " + name + " | not a safe file name" + server.url("/x"));
        EXPECT_EQ(events[1], "stored good");
        // Without this the next round would find "good" stored and skip the fetch, and the count
        // below would be 1 and not 6.
        std::filesystem::remove(DataFile("good"));
    }
    EXPECT_EQ(server.requestCount(), 6u);  // only the good ones
    // This is where "../escaped" would end up if it were joined to the data directory unchecked.
    EXPECT_FALSE(std::filesystem::exists(data.path().parent_path() / "escaped"));
}

TEST_F(DownloadManagerTest, AbortDuringATransferCallsNothingAndLeavesNoPartialFile) {
    server.Route("GET", "/slow", Stalling(5000));
    dm->Push(Req("/slow", "big.vab"));
    dm->Push(Req("/slow", "next.vab"));
    dm->Excute();
    // Progress above zero means that some of the 5000 bytes have arrived; the other 95000 are
    // held, so the transfer is still open when Abort comes.
    ASSERT_TRUE(RunUntil([&] { return dm->CurrentProgress() > 0.0f; }));
    // The bytes go to a temporary of the transfer's ".temp" file.
    auto partial = [&] {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
            n += platform::AtomicFile::IsTempOf(DataFile("big.vab.temp"), entry.path().filename().string()) ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(partial(), 1u);
    dm->Abort();
    EXPECT_FALSE(dm->isDownloading);
    EXPECT_EQ(dm->QueuedCount(), 0u);
    // Gives a late completion the chance to show up; neither a callback nor an event may follow an
    // abort.
    Frames(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(partial(), 0u);
    EXPECT_FALSE(Exists("big.vab.temp"));
    EXPECT_FALSE(Exists("big.vab"));

    // The subscribers stayed.
    dm->Excute();
    EXPECT_EQ(events, (std::vector<std::string>{"finish"}));
}

TEST_F(DownloadManagerTest, FlushDuringARunKeepsTheCurrentFileAndDropsTheRest) {
    // Holds the first file at 100 of 300 bytes, so that the flush surely falls within its
    // transfer.
    server.Route("GET", "/slow", Stalling(100, 300));
    server.Route("GET", "/b", Body("b"));
    dm->Push(Req("/slow", "first"));
    dm->Push(Req("/b", "second"));
    dm->Push(Req("/b", "third"));
    dm->Excute();
    ASSERT_TRUE(RunUntil([&] { return dm->CurrentProgress() > 0.0f; }));
    dm->FlushRequests();
    server.ReleaseStalls();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"stored first", "finish"}));
    // The full size shows that the flush didn't cut the running transfer short.
    EXPECT_EQ(contenttest::ReadText(DataFile("first")).size(), 300u);
    EXPECT_EQ(server.requestCount("/b"), 0u);
}

TEST_F(DownloadManagerTest, AStalledQueueIsGivenUpAfterAThousandSeconds) {
    // Not one body byte is sent, so the progress stays at zero for the whole run.
    server.Route("GET", "/stuck", Stalling(0));
    dm->Push(Req("/stuck", "stuck.vab"));
    dm->Push(Req("/stuck", "never.vab"));
    dm->Excute();
    // Time may only jump once the request has reached the server; otherwise the test wouldn't
    // cover a transfer under way.
    ASSERT_TRUE(RunUntil([&] { return server.requestCount("/stuck") == 1; }));
    Frames(3);
    Frame(990.0);  // the progress has not moved, but not for long enough
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(dm->isDownloading);
    // 990 + 11 = 1001 seconds without progress, just past the limit of a thousand.
    Frame(11.0);
    EXPECT_EQ(events, (std::vector<std::string>{"error: Timeout 0", "finish"}));
    EXPECT_FALSE(dm->isDownloading);
    // The second request is dropped with the stalled one and not started in its place.
    EXPECT_EQ(dm->QueuedCount(), 0u);
    EXPECT_FALSE(Exists("stuck.vab.temp"));
    Frames(3);
    EXPECT_EQ(events.size(), 2u);  // raised once
    EXPECT_FALSE(dm->enabled());   // the watchdog idles
}

TEST_F(DownloadManagerTest, MovingProgressKeepsTheWatchdogQuiet) {
    server.Route("GET", "/slow", Stalling(10, 20));
    dm->Push(Req("/slow", "slow"));
    dm->Excute();
    ASSERT_TRUE(RunUntil([&] { return dm->CurrentProgress() > 0.0f; }));
    // 600 seconds pass with 10 of 20 bytes received, which is still below the limit.
    Frame(600.0);
    server.ReleaseStalls();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    Frame(600.0);  // 1200 s after the run began, but progress changed in between
    EXPECT_EQ(events, (std::vector<std::string>{"stored slow", "finish"}));
}

TEST_F(DownloadManagerTest, AThrowingCallbackCostsOnlyItself) {
    // All three files are stored already, so the whole run takes place inside Excute and needs no
    // waiting.
    for (const char* name : {"c1", "c2", "c3"}) contenttest::WriteText(DataFile(name), name);
    engine::ScopedLogCapture log;
    dm->Push(Req("/c1", "c1"));
    dm->Push({server.url("/c2"), "c2", [](platform::HttpRequest*) { throw std::runtime_error("tile gone"); }});
    dm->Push(Req("/c3", "c3"));
    dm->Excute();
    // An exception from a callback is reported in the same form as a failed transfer, with its
    // text in place of the HTTP status.
    const std::string error = "error: DownloadManager: Error: c2 | tile gone" + server.url("/c2");
    EXPECT_EQ(events, (std::vector<std::string>{"stored c1", error, "stored c3", "finish"}));
    EXPECT_FALSE(dm->isDownloading);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "DownloadManager:Download: tile gone"));
}

// An error subscriber that throws must neither end a run (the queue would sit
// until the watchdog) nor keep the watchdog from stopping a stalled one.
TEST_F(DownloadManagerTest, AThrowingErrorSubscriberNeitherEndsARunNorBlocksTheWatchdog) {
    server.Route("GET", "/ok", Body("fine"));
    server.Route("GET", "/stuck", Stalling(0));
    // Runs after the fixture's own subscriber, so the error text is still recorded before this one
    // throws.
    dm->OnError.Subscribe([](const std::string&) { throw std::runtime_error("panel gone"); });
    engine::ScopedLogCapture log;

    dm->Push(Req("/missing", "m.thumb"));
    dm->Push(Req("/ok", "ok.thumb"));
    dm->Excute();
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], "stored ok.thumb");
    EXPECT_EQ(events[2], "finish");
    EXPECT_FALSE(dm->isDownloading);
    // The exception ends up in the log, with a prefix that tells where it was caught: Download
    // here, FixedUpdate for the watchdog below.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "DownloadManager:Download: panel gone"));

    // The throwing subscriber is still in place for this second run, which ends through the
    // watchdog.
    events.clear();
    dm->Push(Req("/stuck", "stuck.vab"));
    dm->Excute();
    ASSERT_TRUE(RunUntil([&] { return server.requestCount("/stuck") == 1; }));
    Frames(3);
    // A single step past the thousand seconds is enough.
    Frame(1001.0);
    EXPECT_EQ(events, (std::vector<std::string>{"error: Timeout 0", "finish"}));
    EXPECT_FALSE(dm->isDownloading);
    EXPECT_FALSE(Exists("stuck.vab.temp"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "DownloadManager:FixedUpdate: panel gone"));
}

TEST_F(DownloadManagerTest, AnOnFinishHandlerMayStartTheNextRun) {
    contenttest::WriteText(DataFile("e1.thumb"), "1");
    contenttest::WriteText(DataFile("e2.thumb"), "2");
    server.Route("GET", "/e3", Body("3"));
    int finishes = 0;
    // Calls Excute from within the OnFinish of the run that is just ending, so the manager must
    // already be ready for a new run when it raises the event.
    dm->OnFinish.Subscribe([&] {
        ++finishes;
        if (finishes == 1) {
            dm->Push(Req("/e2", "e2.thumb"));
            dm->Excute();
        } else if (finishes == 2) {
            dm->Push(Req("/e3", "e3.thumb"));
            dm->Excute();
        }
    });
    dm->Push(Req("/e1", "e1.thumb"));
    // The first finish starts the e2 run inside this call, and its finish starts the e3 run. That
    // one needs a transfer, so Excute returns with two finishes counted.
    dm->Excute();
    EXPECT_EQ(finishes, 2);  // both cached runs end inside the first Excute
    ASSERT_TRUE(RunUntil([&] { return finishes == 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"stored e1.thumb", "finish", "stored e2.thumb", "finish",
                                                "stored e3.thumb", "finish"}));
    EXPECT_FALSE(dm->isDownloading);
}

TEST_F(DownloadManagerTest, AbortFromACallbackEndsTheRunQuietly) {
    for (const char* name : {"d1", "d2"}) contenttest::WriteText(DataFile(name), name);
    dm->Push({server.url("/d1"), "d1", [&](platform::HttpRequest*) {
                  events.push_back("stored d1");
                  // Aborts while the manager is still inside this callback. d2 is stored too and
                  // would complete in the same Excute if the run went on, yet neither it nor
                  // "finish" may follow.
                  dm->Abort();
              }});
    dm->Push(Req("/d2", "d2"));
    dm->Excute();
    EXPECT_EQ(events, (std::vector<std::string>{"stored d1"}));
    EXPECT_FALSE(dm->isDownloading);
}

TEST_F(DownloadManagerTest, DisposeDropsSubscribersAndDeadSubscribersAreNeverCalled) {
    int called = 0;
    {
        auto& holder = engine.CreateObject("Catalogue").AddComponent<contenttest::Host>();
        // This subscription is tied to the component's lifetime, unlike the fixture's, which stays
        // until Dispose.
        dm->OnFinish.Subscribe(holder.lifetime(), [&] { ++called; });
        // Destroys the owner before the run, so the finish event must pass over its handler.
        engine.DestroyImmediate(holder.gameObject());
    }
    dm->Excute();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"finish"}));

    dm->Dispose();
    events.clear();
    // An empty run would record "finish" if the fixture's subscriber were still attached.
    dm->Excute();
    EXPECT_TRUE(events.empty());
}

TEST_F(DownloadManagerTest, TheQueueIsKeptAcrossSceneLoads) {
    engine.AddScene("Lobby", [](engine::Engine& e) { e.CreateObject("LobbyRoot"); });
    engine.AddScene("Standalone", [](engine::Engine& e) { e.CreateObject("StandaloneRoot"); });
    // Loads the two scenes one after the other, with a frame after each, so the manager has to
    // outlast a real scene change.
    engine.LoadScene(0);
    Frame();
    engine.LoadScene(1);
    Frame();
    // The same instance, and an object still found by name, show that the manager wasn't destroyed
    // with a scene and created anew.
    EXPECT_EQ(&DownloadManager::instance(), dm);
    EXPECT_NE(engine.Find("DownloadManager"), nullptr);
}

}  // namespace
