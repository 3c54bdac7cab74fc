/*
 * Drives the heatmap recorder through a simulated scene and checks what it samples, saves and
 * uploads. The fixture supplies a camera, a sky mesh, a catalogue state and a stream that holds
 * back uploads. A test picks a render and a gaze, then advances a simulated clock frame by frame,
 * letting the worker threads settle, so waits of many seconds need no real waiting. Samples gather
 * in the recorder's cache and go from there to a JSON file or, as CSV records, to the stream,
 * where the test plays the service by calling the stored callbacks.
 */
#include "analytics/ZAHeatmapAnalytics.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "AnalyticsTestSupport.h"
#include "analytics/ZirkoAnalytics.h"
#include "content/Configuration.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Layers.h"
#include "engine/MeshCollider.h"
#include "engine/Transform.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/LocalHttpServer.h"
#include "viewer/SkyMeshGeometry.h"

using analytics::DeliveryStream;
using analytics::HACache;
using analytics::HAFact;
using analytics::PutRecordBatchOutcome;
using analytics::PutRecordBatchResponse;
using analytics::ZAHeatmapAnalytics;
using analytics::ZirkoAnalytics;

namespace {

// Threads of this process with the given name.
int ThreadsNamed(const std::string& name) {
    // Linux lists one directory per thread here, with the thread's name in comm. The kernel cuts
    // names to 15 characters, so a longer argument finds no match.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++count;
    }
    return count;
}

// Stores each batch without answering it, so the test decides when, how and whether a callback
// runs. The lock covers batches that arrive from a worker thread while the test reads.
class FakeStream final : public DeliveryStream {
public:
    struct Put {
        std::string stream;
        std::vector<std::string> records;
        Callback callback;
    };
    void PutRecordBatch(const std::string& streamName, std::vector<std::string> records, Callback callback) override {
        std::lock_guard lock(mutex);
        puts.push_back({streamName, std::move(records), std::move(callback)});
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return puts.size();
    }
    // Returns a copy, so the test can run the callback without holding the lock and is not
    // affected when puts grows.
    Put at(std::size_t i) {
        std::lock_guard lock(mutex);
        return puts.at(i);
    }
    std::mutex mutex;
    std::vector<Put> puts;
};

// Each CSV row ends in a newline, so counting newlines counts rows.
std::size_t Rows(const std::string& record) { return static_cast<std::size_t>(std::count(record.begin(), record.end(), '\n')); }

class HeatmapRecorderTest : public ::testing::Test {
protected:
    HeatmapRecorderTest() {
        previousHost = content::Configuration::ContentHost();
        // Requests to the content host go to the local server while the fixture lives; the
        // destructor puts the old host back.
        content::Configuration::SetContentHost(server.url());
        server.Route("POST", "/api/v3/fpr-fact/", testsupport::LocalHttpServer::Reply{});
        // The hook reads the member at each call, so a test changes the state in mid-run by
        // assigning catalogue. False means that there is no catalogue.
        ZAHeatmapAnalytics::hooks().findCatalogue = [this](ZAHeatmapAnalytics::CatalogueState& out) {
            if (catalogue) out = *catalogue;
            return catalogue.has_value();
        };
        // The recorder shares the stream that the test inspects, or gets null when uploads are
        // off.
        ZAHeatmapAnalytics::hooks().makeStream = [this] { return withStream ? stream : nullptr; };

        engine::SceneObject& rigObject = scene.engine.CreateObject("Rig");
        engine::SceneObject& cameraObject = scene.engine.CreateObject("UICamera", &rigObject);
        cameraObject.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        camera = &cameraObject.AddComponent<engine::Camera>();
        device::VR_SDKWrapper& rig = rigObject.AddComponent<device::VR_SDKWrapper>();
        rig.UI_Camera = camera;
        rig.CB_CenterAnchor = &cameraObject;

        engine::SceneObject& sky = scene.engine.CreateObject("LSkyMesh");
        sky.SetLayer(engine::Layers::LSky);
        // 24 x 24 cells of two triangles make 1152 per face, the block size by which a triangle
        // number is turned into a face.
        skyMesh = viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, 24);
        sky.AddComponent<engine::MeshCollider>(skyMesh);
    }
    ~HeatmapRecorderTest() override {
        // The hooks are static and capture this fixture, so they must be cleared before its
        // members are destroyed.
        ZAHeatmapAnalytics::hooks() = {};
        content::Configuration::SetContentHost(previousHost);
    }

    // A render of experience `vre` is shown, with a visit open.
    void ShowRender(const std::string& vre, const std::string& fpr, float rate = 4.0f) {
        // The first flag says that the render has loaded, the second that the place is the lobby.
        catalogue = ZAHeatmapAnalytics::CatalogueState{true, false, false, vre, fpr, rate};
        // Opens the visit whose session id the samples carry. Without a session the sampler stores
        // nothing.
        ZirkoAnalytics::instance().LogAnalyticVREView(vre, fpr);
    }
    void Look(const engine::Vector3& direction) {
        // A direction parallel to the up vector has no defined roll, which is why the up and down
        // cases add a z of 0.0001.
        camera->transform().SetRotation(engine::Quat::LookRotation(direction, {0.0f, 1.0f, 0.0f}));
    }
    // Frames of `dt` for `seconds`, letting the workers finish each frame's work.
    void Run(ZAHeatmapAnalytics& r, double seconds, double dt = 0.05) {
        // Rounded because a quotient such as 5.1 / 0.05 may fall just below 102, where truncation
        // would lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            scene.Frame(dt);
            // A failed ASSERT leaves Run but not the calling test, which continues with its next
            // line.
            ASSERT_TRUE(r.SettleWorkers());
        }
    }
    // Runs one frame and settles the workers before handing the recorder over. It uses EXPECT
    // because ASSERT cannot return from a function that has a result.
    ZAHeatmapAnalytics& Recorder() {
        ZAHeatmapAnalytics& r = ZAHeatmapAnalytics::instance();
        scene.Frame();
        EXPECT_TRUE(r.SettleWorkers());
        return r;
    }
    // A recorder whose uploads the test starts itself.
    ZAHeatmapAnalytics& Uploader() {
        // Set before the recorder is fetched, so it finds a stream from its first frame.
        withStream = true;
        ZAHeatmapAnalytics& r = Recorder();
        // Stops the repeating timer, which could otherwise add uploads during the runs of 10
        // seconds.
        r.CancelInvoke("StartDispatchingHeatmapData");
        return r;
    }
    // Timestamp and pixel both equal the position, so a sample shows its place in the cache and
    // with it the record it was sent in.
    static std::vector<HAFact> Samples(int n) {
        std::vector<HAFact> facts;
        for (int i = 0; i < n; ++i) facts.push_back({"r", "s", i, i, 1.0f, 2.0f});
        return facts;
    }

    std::string previousHost;
    // Declared before the scene and so destroyed after it: the server is still up while the scene
    // is taken down.
    testsupport::LocalHttpServer server;
    analyticstest::AnalyticsScene scene;
    std::optional<ZAHeatmapAnalytics::CatalogueState> catalogue;
    std::shared_ptr<FakeStream> stream = std::make_shared<FakeStream>();
    bool withStream = false;  // the sampling tests run without uploads
    engine::Camera* camera = nullptr;
    engine::MeshPtr skyMesh;
};

TEST_F(HeatmapRecorderTest, SkyMeshHasTheTrianglesTheIndexNeeds) {
    std::size_t triangles = 0;
    // The list holds three vertex indices per triangle.
    for (int i = 0; i < skyMesh->subMeshCount(); ++i) triangles += skyMesh->GetTriangles(i).size() / 3;
    EXPECT_EQ(triangles, 6u * 1152u);
}

TEST_F(HeatmapRecorderTest, PixelIndexOfTheSixFaceCentresThroughTheRayCast) {
    ZAHeatmapAnalytics& r = Recorder();
    struct Case {
        engine::Vector3 direction;
        int code;
    };
    // Mesh faces front, right, back, left, up, down.
    const Case cases[] = {{{0, 0, 1}, 5}, {{1, 0, 0}, 0}, {{0, 0, -1}, 4}, {{-1, 0, 0}, 1}, {{0, 1, 0.0001f}, 2},
                          {{0, -1, 0.0001f}, 3}};
    for (const Case& c : cases) {
        Look(c.direction);
        const std::int32_t index = r.GetCubemapIndex();
        ASSERT_GE(index, 0);
        // Undoes x + 1536 * (y + 1536 * code). The centre of image 5 is 768 + 1536 * (768 + 1536 *
        // 5) = 12976896; dividing by 1536 * 1536 gives 5, and both remainders give 768.
        const int code = index / (1536 * 1536);
        const int y = (index / 1536) % 1536;
        const int x = index % 1536;
        EXPECT_EQ(code, c.code) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
        EXPECT_NEAR(x, 768, 2);
        EXPECT_NEAR(y, 768, 2);
    }
    // Without the left sky (another layer) the gaze hits nothing.
    scene.engine.Find("LSkyMesh")->SetLayer(engine::Layers::RSky);
    EXPECT_EQ(r.GetCubemapIndex(), -1);
}

TEST_F(HeatmapRecorderTest, SamplerTakesSamplesAfterItsStartWaitAndSavesEvery49) {
    ShowRender("exp-1", "126373_-_render-one");
    Look({0, 0, 1});
    ZAHeatmapAnalytics& r = Recorder();
    EXPECT_EQ(ThreadsNamed("log_heatmap"), 1);
    double firstSampleAt = -1.0;
    // 200 frames of 0.05 s allow 10 s, twice the start wait. If no sample comes, the time stays at
    // -1 and the check after the loop fails.
    for (int i = 0; i < 200 && firstSampleAt < 0; ++i) {
        scene.Frame(0.05);
        ASSERT_TRUE(r.SettleWorkers());
        if (!r.haCache().Empty()) firstSampleAt = scene.clock.RealSeconds();
    }
    EXPECT_GE(firstSampleAt, 5.0);
    const auto samples = r.haCache().TrimAndCopy(1000);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].fpr_slug, "render-one");
    EXPECT_EQ(samples[0].session_id, ZirkoAnalytics::instance().PrevSessionId());
    EXPECT_EQ(samples[0].pixel_idx / (1536 * 1536), 5);
    EXPECT_EQ(samples[0].timestamp, scene.clock.UtcMilliseconds() - 50);  // stamped a frame before it was stored

    engine::ScopedLogCapture log;
    // A cycle is 0.25 s of sleep plus a frame of 0.05 s, so 12 s bring about 40 samples. The count
    // must not pass 12 x 4 = 48 yet, because the save is due as soon as it does.
    Run(r, 12.0);
    const std::size_t count = r.haCache().Count();
    EXPECT_GE(count, 38u);  // each 0.25 s, plus the frame of its main-thread step
    EXPECT_LE(count, 48u);
    EXPECT_FALSE(std::filesystem::exists(scene.tmp.file("ha_cache.idx")));
    // Another 3 s add about 10 samples. Sampling goes on after the save, so the cache ends up with
    // more than the 49 in the file.
    Run(r, 3.0);
    ASSERT_GT(r.haCache().Count(), 49u);
    EXPECT_TRUE(std::filesystem::exists(scene.tmp.file("ha_cache.idx")));
    const auto saved = HACache::FromJson(platform::AtomicFile::Read(scene.tmp.file("ha_cache.idx")).bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 49u);  // saved when the count passed 12 x rate
}

TEST_F(HeatmapRecorderTest, NoSessionOrNoHitGivesNoSample) {
    // Set directly and not through ShowRender, so a render is shown but no visit is open.
    catalogue = ZAHeatmapAnalytics::CatalogueState{true, false, false, "e", "r", 4.0f};
    Look({0, 0, 1});
    engine::ScopedLogCapture log;
    ZAHeatmapAnalytics& r = Recorder();
    // Covers the 5 s start wait and about a second of attempts.
    Run(r, 6.0);
    EXPECT_TRUE(r.haCache().Empty());
    EXPECT_TRUE(log->Contains("LogHeatmapData: SESSION ID NOT ASSIGNED"));

    // Now a session exists, but the moved sky leaves the ray nothing to hit. One second is enough
    // because the sampler is past its start wait.
    ZirkoAnalytics::instance().LogAnalyticVREView("e", "r");
    scene.engine.Find("LSkyMesh")->SetLayer(engine::Layers::RSky);
    Run(r, 1.0);
    EXPECT_TRUE(r.haCache().Empty());
    EXPECT_TRUE(log->Contains("LogHeatmapData: Pixel mapping fail"));
}

TEST_F(HeatmapRecorderTest, LobbySavesOncePerStay) {
    catalogue = ZAHeatmapAnalytics::CatalogueState{true, true, false, "", "", 4.0f};
    engine::ScopedLogCapture log;
    ZAHeatmapAnalytics& r = Recorder();
    Run(r, 8.0);
    // Counts the log lines of SaveCache; each comparison adds 0 or 1.
    auto saves = [&] {
        std::size_t n = 0;
        for (const auto& e : log.sink().Entries()) n += e.text == "ZAHeatmapAnalytics:SaveCache";
        return n;
    };
    // 8 s are 160 frames in the lobby, yet there is one save: it belongs to the arrival and not to
    // the frame.
    EXPECT_EQ(saves(), 1u);
    EXPECT_EQ(std::filesystem::file_size(scene.tmp.file("ha_cache.idx")), std::string(R"js({"cacheArray":[]})js").size());
    // Being away for a second makes the return a new stay, which brings the second save.
    catalogue->isLobby = false;
    catalogue->hasLoaded = false;
    Run(r, 1.0);
    catalogue->isLobby = true;
    catalogue->hasLoaded = true;
    Run(r, 2.0);
    EXPECT_EQ(saves(), 2u);
}

TEST_F(HeatmapRecorderTest, RatePerExperienceKeepsOneSampler) {
    ShowRender("a", "r");
    Look({0, 0, 1});
    ZAHeatmapAnalytics& r = Recorder();
    Run(r, 0.2);
    engine::ScopedLogCapture log;
    // A render of experience b (rate 2.9) starts loading.
    catalogue = ZAHeatmapAnalytics::CatalogueState{false, false, false, "b", "r2", 2.9f};
    Run(r, 0.1);
    // 2.9 is cut to 2, so the pause between samples becomes 1 / 2 = 0.5 s, the second number in
    // the log line.
    EXPECT_EQ(r.dispatchRate, 2);
    EXPECT_TRUE(log->Contains("<color=YELLOW>ZAHeatmapAnalytics:UpdateDispatchRate: 2 | 0.5</color>"));
    EXPECT_EQ(ThreadsNamed("log_heatmap"), 1);
    catalogue->hasLoaded = true;
    ZirkoAnalytics::instance().LogAnalyticVREView("b", "r2");
    Run(r, 0.1);

    // Rates the service gets wrong leave the sampler as it is.
    int n = 0;
    for (float bad : {0.5f, std::numeric_limits<float>::quiet_NaN(), 1e12f}) {
        // A new slug on each pass (c0, c1, c2) makes the recorder look at the rate again. The
        // three bad rates convert to 0, and the old rate stays.
        catalogue = ZAHeatmapAnalytics::CatalogueState{false, false, false, "c" + std::to_string(n++), "r", bad};
        Run(r, 0.1);
        catalogue->hasLoaded = true;
        Run(r, 0.1);
        EXPECT_EQ(r.dispatchRate, 2);
    }
    // The same experience again does not restart it.
    catalogue = ZAHeatmapAnalytics::CatalogueState{false, false, false, "c2", "r", 8.0f};
    Run(r, 0.1);
    // c2 was the last slug seen and is remembered although its rate was refused, so the 8 is not
    // taken up.
    EXPECT_EQ(r.dispatchRate, 2);

    catalogue = ZAHeatmapAnalytics::CatalogueState{true, false, false, "b", "r2", 2.0f};
    Run(r, 6.0);  // the replaced sampler had not finished its start wait, so this one waits 5 s too
    const std::size_t before = r.haCache().Count();
    EXPECT_GT(before, 0u);
    // A cycle is 0.5 s plus a frame of 0.05 s, so 11 s give about 20 samples.
    Run(r, 11.0);
    const std::size_t taken = r.haCache().Count() - before;
    EXPECT_GE(taken, 19u);  // one each 0.5 s, plus the frame of its main-thread step
    EXPECT_LE(taken, 22u);
    EXPECT_EQ(ThreadsNamed("log_heatmap"), 1);
}

TEST_F(HeatmapRecorderTest, RateChangeWithAPumpedStepPendingDoesNotDeadlock) {
    ShowRender("a", "r");
    Look({0, 0, 1});
    ZAHeatmapAnalytics& r = Recorder();
    // Gets the sampler past its 5 s start wait and into its regular cycle.
    Run(r, 5.1);
    // The next frame ends the cycle's sleep: the worker posts its main-thread step and waits.
    scene.Frame(0.3);
    ASSERT_TRUE(r.SettleWorkers());
    const std::size_t before = r.haCache().Count();
    // This runs on the thread that would carry out the posted step. The join can return only if
    // stopping also releases the worker from its wait; otherwise the two threads would wait for
    // each other.
    r.UpdateDispatchRate(10);  // joins the waiting sampler
    EXPECT_EQ(r.dispatchRate, 10);
    Run(r, 0.2);
    EXPECT_EQ(r.haCache().Count(), before);  // the stopped sampler took no further sample
    EXPECT_EQ(ThreadsNamed("log_heatmap"), 1);
}

TEST_F(HeatmapRecorderTest, SceneLoadStopsSamplingUntilTheNextRenderLoads) {
    // Scenes are numbered from 0 in the order they are added, so LoadScene(1) below loads
    // Standalone.
    scene.engine.AddScene("Lobby", [](engine::Engine& e) { e.CreateObject("LobbyRoot"); });
    scene.engine.AddScene("Standalone", [](engine::Engine& e) { e.CreateObject("StandaloneRoot"); });
    bool standalone = false;
    ZAHeatmapAnalytics::hooks().standaloneSceneLoaded = [&] { standalone = true; };
    ShowRender("a", "r");
    ZAHeatmapAnalytics& r = Recorder();
    scene.engine.LoadScene(1);
    scene.Frame();
    ASSERT_TRUE(r.SettleWorkers());
    EXPECT_TRUE(standalone);
    EXPECT_FALSE(r.samplerRunning());
    EXPECT_TRUE(r.isFirstLaunch());
    // With the remembered slug reset, render a counts as new when it comes back, although it was
    // the last one shown before the load.
    EXPECT_EQ(r.prevVreSlug, "-1");
    // The scene's rig and sky went with the load; the recorder and its cache stayed.
    EXPECT_EQ(&ZAHeatmapAnalytics::instance(), &r);
    catalogue = ZAHeatmapAnalytics::CatalogueState{false, false, false, "a", "r", 4.0f};
    scene.Frame();
    EXPECT_TRUE(r.samplerRunning());
}

TEST_F(HeatmapRecorderTest, UploadSplitsIntoRecordsOfAtMost5000) {
    ZAHeatmapAnalytics& r = Uploader();
    struct Case {
        int cached;
        std::vector<std::size_t> rows;
        std::size_t left;
    };
    // One upload takes at most 4 records of 5000 samples. Of 25000 samples 20000 go out, and 5000
    // stay in the cache for a later upload.
    const Case cases[] = {{12000, {5000, 5000, 2000}, 0}, {25000, {5000, 5000, 5000, 5000}, 5000}};
    std::size_t puts = 0;
    for (const Case& c : cases) {
        r.haCache().Replace(Samples(c.cached));
        r.StartDispatchingHeatmapData();
        ASSERT_TRUE(r.SettleWorkers());
        ASSERT_EQ(stream->count(), ++puts);
        const auto put = stream->at(puts - 1);
        EXPECT_EQ(put.stream, "heatmap-firehose-prod");
        std::vector<std::size_t> rows;
        for (const auto& record : put.records) rows.push_back(Rows(record));
        EXPECT_EQ(rows, c.rows);
        // The first row is 12 characters with its newline, so 16 show that row and the start of
        // the second.
        EXPECT_EQ(put.records[0].substr(0, 16), "r,s,0,0,1,2\nr,s,");
        // Checked before the answer: the samples leave the cache when the upload starts, not when
        // it succeeds.
        EXPECT_EQ(r.haCache().Count(), c.left);
        put.callback(PutRecordBatchOutcome{});
        // Runs just past the 10 s that an upload waits for its answer, so a wrong requeue at that
        // limit would show in the count.
        Run(r, 10.05);
        EXPECT_EQ(r.haCache().Count(), c.left);
        EXPECT_FALSE(r.dispatchQueued());
    }
    // The save after the answer leaves the sent samples out of the file.
    const auto saved = HACache::FromJson(platform::AtomicFile::Read(scene.tmp.file("ha_cache.idx")).bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 5000u);
}

TEST_F(HeatmapRecorderTest, AnswersRequeueExactlyTheFailedRecords) {
    struct Case {
        const char* name;
        PutRecordBatchOutcome outcome;
        std::vector<int> requeued;  // record positions, in order
    };
    // An outcome is an error text and a response with a failure count and one code per record,
    // where an empty code means accepted. The codes decide when there is a response, even next to
    // an error; an error without one fails all records.
    const Case cases[] = {
        {"error with per-record codes",
         {std::string("Service unavailable"), PutRecordBatchResponse{2, {"ServiceUnavailableException", "", "InternalFailure"}}},
         {0, 2}},
        {"error without results", {std::string("connection reset"), std::nullopt}, {0, 1, 2}},
        {"success with a rejected record", {std::nullopt, PutRecordBatchResponse{1, {"", "ServiceUnavailableException", ""}}},
         {1}},
        {"success", {std::nullopt, PutRecordBatchResponse{0, {"", "", ""}}}, {}},
    };
    ZAHeatmapAnalytics& r = Uploader();
    std::size_t puts = 0;
    for (const Case& c : cases) {
        r.haCache().Replace(Samples(12000));
        r.StartDispatchingHeatmapData();
        ASSERT_TRUE(r.SettleWorkers());
        ASSERT_EQ(stream->count(), ++puts) << c.name;
        r.haCache().Append({"new", "s", 99999, 1, 0, 0});  // stored while the upload waits
        engine::ScopedLogCapture log;
        // The requeue happens inside the callback, so the cache can be read with no frame in
        // between.
        stream->at(puts - 1).callback(c.outcome);
        auto left = r.haCache().TakeOldest(100000);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front().fpr_slug, "new") << c.name;  // requeued samples go behind it
        std::vector<int> records;
        for (std::size_t i = 1; i < left.size(); i += 1) {
            // The 12000 samples were sent as 0 to 4999, 5000 to 9999 and 10000 to 11999, so
            // timestamp / 5000 is the record number. The loop starts at 1 to pass over the new
            // sample.
            const int record = static_cast<int>(left[i].timestamp / 5000);
            if (records.empty() || records.back() != record) records.push_back(record);
        }
        EXPECT_EQ(records, c.requeued) << c.name;
        std::size_t expectedCount = 1;
        // Record 2 is the short one. For {0, 2} the total is 1 + 5000 + 2000 = 7001.
        for (int rec : c.requeued) expectedCount += rec == 2 ? 2000 : 5000;
        EXPECT_EQ(left.size(), expectedCount) << c.name;
        if (c.outcome.error) {
            EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, *c.outcome.error)) << c.name;
        }
        // Lets this upload's 10 s wait run out before the next case refills the cache.
        Run(r, 10.05);
    }
}

TEST_F(HeatmapRecorderTest, UnansweredUploadRequeuesOnceDespiteALateAnswer) {
    ZAHeatmapAnalytics& r = Uploader();
    r.haCache().Replace(Samples(7000));
    r.StartDispatchingHeatmapData();
    ASSERT_TRUE(r.SettleWorkers());
    EXPECT_TRUE(r.haCache().Empty());
    r.StartDispatchingHeatmapData();  // the timer while the first still waits: it is replaced, its samples kept
    ASSERT_TRUE(r.SettleWorkers());
    EXPECT_EQ(r.haCache().Count(), 0u);  // requeued by the stopped upload, then taken by the new one
    ASSERT_EQ(stream->count(), 2u);
    stream->at(0).callback(PutRecordBatchOutcome{});  // too late: the stopped upload has claimed it
    EXPECT_EQ(r.haCache().Count(), 0u);

    engine::ScopedLogCapture log;
    // 9.9 s stay just short of the 10 s limit, and the next 0.2 s pass it. The time counts from
    // the second upload.
    Run(r, 9.9);
    EXPECT_EQ(r.haCache().Count(), 0u);
    Run(r, 0.2);
    EXPECT_EQ(r.haCache().Count(), 7000u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "connection failed"));
    EXPECT_TRUE(log->Contains("ZAHeatmapAnalytics:DispatchHeatmapData: Dispatch complete"));
    // An error without results would requeue all its records, so if this late answer still
    // counted, the cache would hold 14000.
    stream->at(1).callback(PutRecordBatchOutcome{std::string("late"), std::nullopt});
    EXPECT_EQ(r.haCache().Count(), 7000u);
}

TEST_F(HeatmapRecorderTest, UploadTimerAndEmptyCache) {
    withStream = true;
    // Recorder and not Uploader, so the repeating timer stays active and starts the uploads
    // itself.
    ZAHeatmapAnalytics& r = Recorder();
    engine::ScopedLogCapture log;
    // The two runs end at 9.8 s and 10.2 s, so the timer's first call must fall between them.
    Run(r, 9.8, 0.2);
    EXPECT_FALSE(log->Contains("ZAHeatmapAnalytics: Nothing to dispatch"));
    Run(r, 0.4, 0.2);
    EXPECT_TRUE(log->Contains("ZAHeatmapAnalytics: Nothing to dispatch"));
    r.haCache().Replace(Samples(3));
    Run(r, 30.0, 0.5);
    EXPECT_EQ(stream->count(), 1u);
}

TEST_F(HeatmapRecorderTest, CacheSurvivesARestartAndAFailedSaveIsTracked) {
    {
        ZAHeatmapAnalytics& r = Recorder();
        r.haCache().Replace(Samples(3));
        r.cacheSizeLimit = 2;
        // The save trims the cache to the limit before it writes: sample 0 goes, 1 and 2 stay.
        r.SaveCache();
        // r refers to a destroyed object from here on; the braces keep it out of the code below.
        // The next recorder has to get its samples from the file.
        scene.engine.DestroyImmediate(r.gameObject());
    }
    ZAHeatmapAnalytics& again = Recorder();
    const auto kept = again.haCache().TrimAndCopy(100);
    ASSERT_EQ(kept.size(), 2u);  // the oldest went at the save
    EXPECT_EQ(kept[0].timestamp, 1);

    engine::ScopedLogCapture log;
    {
        // The limit ends with this block, so later file writes are not affected.
        testsupport::FileSizeLimit diskFull(8);  // the disk is full
        again.SaveCache();
    }
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "ZAHeatmapAnalytics:SaveCache: "));
    ASSERT_FALSE(scene.events->names.empty());
    // rfind from position 0 can match only at the beginning, so this tests the prefix and leaves
    // the error text after it open.
    EXPECT_EQ(scene.events->names.back().rfind("ZAHeatmapAnalytics:SaveCache: ", 0), 0u);
    // A failed save leaves the samples in memory, where a later save can still write them.
    EXPECT_EQ(again.haCache().Count(), 2u);
}

}  // namespace
