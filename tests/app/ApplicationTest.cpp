/*
 * Runs whole applications headless in temporary folders and checks how they start, how long they
 * run, what they log, which settings win and which frames they draw. The usual path is to build
 * options, call Create, add probe components to the engine, call Run and then compare the exit
 * status, the engine's clock and the files left behind. Probes are added between Create and Run
 * and marked to survive scene loads, because the first scene is loaded inside Run. Some state
 * belongs to the process and not to one application, such as the content host, the stereo kit and
 * the probes' static counters, so tests that touch it reset it.
 */
#include "app/Application.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/Configuration.h"
#include "engine/Routine.h"
#include "platform/ImageDecoder.h"
#include "platform/StereoDevice.h"
#include "platform/StereoKit.h"
#include "platform/ViewerProfileFile.h"
#include "support/TempDir.h"

namespace {

// Counts in statics, so the totals can be read without holding on to the component; a test must
// zero them before its run.
class QuitProbe : public engine::Component {
public:
    static inline int quits = 0;
    static inline int sceneLoads = 0;

protected:
    void OnApplicationQuit() override { ++quits; }
    void OnSceneLoaded(int index) override {
        if (index == 0) ++sceneLoads;
    }
};

// The frames that were drawn, each read at the start of the frame after it.
class DrawProbe : public engine::Component {
public:
    app::Application* application = nullptr;
    std::vector<std::uint64_t> drawn;

protected:
    // Update comes before this frame's drawing, so the flag still speaks of the frame before. In
    // frame 11 it tells about frame 10, and 10 is stored. The last frame of a run has no Update
    // after it and is never stored.
    void Update() override {
        if (application->presentation().scene().drewLastFrame()) drawn.push_back(engine().frameTime().frameCount - 1);
    }
};

// Asks to quit after the Render phase of frame 5, as a signal may.
class LateQuitProbe : public engine::Component {
public:
    app::Application* application = nullptr;

protected:
    void Start() override { StartCoroutine(QuitLate()); }

private:
    engine::Routine QuitLate() {
        while (engine().frameTime().frameCount < 5) co_await engine::NextFrame{};
        // By the time this resumes, frame 5 has already been drawn or left undrawn, so the quit
        // request cannot change that choice.
        co_await engine::WaitForEndOfFrame{};
        application->RequestQuit();
    }
};

// Gives the options the tests share, for them to adjust. The paths lie inside dir, so dir has to
// outlive the application.
app::AppOptions Headless(const testsupport::TempDir& dir) {
    app::AppOptions o;
    o.headless = true;
    o.dataDir = dir.file("data");
    o.fixedDt = 0.0166;
    return o;
}

}  // namespace

TEST(ApplicationTest, FixedStepRunEndsAfterTheFramesAndQuitsCleanly) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    options.frames = 120;
    std::string error;
    auto application = app::Application::Create(options, error);
    ASSERT_TRUE(application) << error;
    QuitProbe::quits = 0;
    QuitProbe::sceneLoads = 0;
    auto& probe = application->engine().CreateObject("probe");
    probe.AddComponent<QuitProbe>();
    // Without this the scene load inside Run would remove the probe, and both counters would stay
    // at zero.
    application->engine().DontDestroyOnLoad(probe);
    EXPECT_EQ(application->Run(), 0);
    EXPECT_EQ(application->engine().frameTime().frameCount, 120u);
    // 120 steps of 0.0166 make 1.992 seconds; the tolerance takes up the rounding of the repeated
    // sum.
    EXPECT_NEAR(application->engine().frameTime().unscaledTime, 120 * 0.0166, 1e-6);
    EXPECT_EQ(application->engine().activeSceneName(), "MainLobby");
    EXPECT_EQ(QuitProbe::sceneLoads, 1);
    EXPECT_EQ(QuitProbe::quits, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/prefs.db")));
}

TEST(ApplicationTest, SecondsCountEngineTime) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    // A quarter is exact in binary, so eight steps add up to exactly 2.0. The limit of nine frames
    // below leaves room for one more step before the run notices the time.
    options.fixedDt = 0.25;
    options.seconds = 2.0;
    std::string error;
    auto application = app::Application::Create(options, error);
    ASSERT_TRUE(application) << error;
    EXPECT_EQ(application->Run(), 0);
    EXPECT_GE(application->engine().frameTime().unscaledTime, 2.0);
    EXPECT_LE(application->engine().frameTime().frameCount, 9u);
}

TEST(ApplicationTest, FailedStartGivesOneLineReason) {
    testsupport::TempDir dir;
    { std::FILE* f = std::fopen(dir.file("blocker").c_str(), "w"); std::fclose(f); }
    auto options = Headless(dir);
    // A plain file stands where a parent folder is needed, so the data folder cannot be created.
    options.dataDir = dir.file("blocker/data");
    std::string error;
    EXPECT_FALSE(app::Application::Create(options, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);

    // Fresh options with a usable data folder, so that the log file is the one thing left to fail.
    options = Headless(dir);
    options.logFile = dir.file("blocker/log.txt");
    EXPECT_FALSE(app::Application::Create(options, error));
    EXPECT_NE(error.find("log file"), std::string::npos);
}

TEST(ApplicationTest, LogFileReceivesLinesWithLevels) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    options.frames = 1;
    options.logFile = dir.file("log.txt");
    {
        std::string error;
        auto application = app::Application::Create(options, error);
        ASSERT_TRUE(application) << error;
        // Logged before Run, so the log file has to be connected by the time Create returns.
        engine::Debug::LogWarning("ApplicationTest: a warning");
        application->Run();
    }
    std::FILE* f = std::fopen(dir.file("log.txt").c_str(), "r");
    ASSERT_TRUE(f);
    char buf[4096] = {};
    // Reads at most 4095 bytes, so the warning has to appear near the start of the log.
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_NE(std::string(buf, n).find("[warning] ApplicationTest: a warning"), std::string::npos);
}

TEST(ApplicationTest, DevtoolsArePlacedInTheFirstScene) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    options.frames = 3;
    options.logFile = dir.file("log.txt");
    options.devtools = {"device-report", "marker-line"};
    {
        std::string error;
        auto application = app::Application::Create(options, error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(application->Run(), 0);
    }
    std::FILE* f = std::fopen(dir.file("log.txt").c_str(), "r");
    ASSERT_TRUE(f);
    std::string text;
    char buf[4096];
    // The whole log is read, since the last check is for a text that must be absent.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    EXPECT_NE(text.find("[log] Bundle identifier : zirko-viewer"), std::string::npos);
    // Three steps of 0.0166 are about 0.05 seconds of engine time, far short of ten.
    EXPECT_EQ(text.find("INITIALIZING CRASHYANALYTICS"), std::string::npos) << "ten seconds away";
}

TEST(ApplicationTest, ContentHostComesFromTheCommandLineThenTheSettingsFile) {
    testsupport::TempDir dir;
    {
        std::FILE* f = std::fopen(dir.file("settings.json").c_str(), "w");
        std::fputs(R"({"content_host": "http://127.0.0.1:9"})", f);
        std::fclose(f);
    }
    auto options = Headless(dir);
    options.settings = dir.file("settings.json");
    std::string error;
    {
        auto application = app::Application::Create(options, error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(content::Configuration::ContentHost(), "http://127.0.0.1:9");
    }
    // The settings file is still named in the options, so port 8 winning over port 9 shows which
    // source comes first.
    options.contentHost = "http://127.0.0.1:8";
    {
        auto application = app::Application::Create(options, error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(content::Configuration::ContentHost(), "http://127.0.0.1:8");
    }
    // The host is static and outlives the application; left as it is, it would carry over into
    // later tests.
    content::Configuration::SetContentHost(content::Configuration::DEFAULT_CONTENT_HOST);

    {
        std::FILE* f = std::fopen(dir.file("bad.json").c_str(), "w");
        // Valid JSON with a number where a string belongs: Create refuses it and names the key.
        // The host given on the command line is still set and does not rescue the start.
        std::fputs(R"({"content_host": 5})", f);
        std::fclose(f);
    }
    options.settings = dir.file("bad.json");
    EXPECT_FALSE(app::Application::Create(options, error));
    EXPECT_NE(error.find("content_host"), std::string::npos);
    // A settings file that was asked for but does not exist is an error too, not a reason to fall
    // back on defaults.
    options.settings = dir.file("missing.json");
    EXPECT_FALSE(app::Application::Create(options, error));
}

TEST(ApplicationTest, TheViewerProfileInTheDataFolderDescribesTheLenses) {
    platform::ViewerParameters viewer;
    viewer.screenToLensDistance = 0.045f;
    viewer.interLensDistance = 0.066f;
    viewer.trayToLensDistance = 0.036f;
    viewer.verticalAlignment = 0;
    viewer.leftEyeFieldOfViewAngles = {45.0f, 45.0f, 45.0f, 45.0f};
    viewer.distortionCoefficients = {0.3f, 0.1f};
    // The second pass is the control: without the file the separation must differ from 0.066,
    // which shows that the first pass really read its value from the file.
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "with a profile file" : "without one");
        testsupport::TempDir dir;
        // The folder is made ahead of Create, because the profile has to be in place before the
        // application starts.
        std::filesystem::create_directories(dir.file("data"));
        if (withFile) {
            std::FILE* f = std::fopen(dir.file("data/viewer_profile.json").c_str(), "w");
            std::fputs(platform::ViewerProfileFile::Write(viewer).c_str(), f);
            std::fclose(f);
        }
        // The kit keeps its device for the process; each run here is a process of its own.
        platform::StereoKit::ResetForTests();
        auto options = Headless(dir);
        options.frames = 3;
        std::string error;
        auto application = app::Application::Create(options, error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(application->Run(), 0);
        ASSERT_TRUE(platform::StereoKit::Instance().hasDevice());
        const platform::ViewerProfile& profile = platform::StereoKit::Instance().Device()->Profile();
        if (withFile) {
            EXPECT_FLOAT_EQ(profile.lenses.separation, 0.066f);
            EXPECT_FLOAT_EQ(profile.lenses.screenDistance, 0.045f);
        } else {
            EXPECT_NE(profile.lenses.separation, 0.066f);
        }
    }
}

TEST(ApplicationTest, HeadlessDrawsOnlyTheFramesItWritesOut) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    options.fixedDt = 0.1;
    // 35 steps of 0.1 give 3.5 seconds, which hold three whole screenshot intervals and end
    // between two of them.
    options.frames = 35;
    options.screenshot = dir.file("last.png");
    options.screenshotEvery = 1.0;
    options.screenshotDir = dir.file("shots");
    std::string error;
    auto application = app::Application::Create(options, {{320, 180}, {256, 256}}, error);
    // A machine that cannot draw headless skips the test; a start that fails for another reason
    // still fails at the next line.
    if (!application && error.find("headless") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(application) << error;
    auto& probeObject = application->engine().CreateObject("probe");
    application->engine().DontDestroyOnLoad(probeObject);
    auto& probe = probeObject.AddComponent<DrawProbe>();
    probe.application = application.get();
    EXPECT_EQ(application->Run(), 0);

    // Whole seconds of engine time (summed from tenths, so a little short) and the last frame.
    EXPECT_EQ(probe.drawn, (std::vector<std::uint64_t>{10, 20, 30}));
    // Frame 35 has no later Update to record it, so the flag is read directly after the run.
    EXPECT_TRUE(application->presentation().scene().drewLastFrame());
    for (const char* name : {"shots/shot-00001.png", "shots/shot-00002.png", "shots/shot-00003.png", "last.png"}) {
        auto shot = platform::ImageDecoder::DecodeFile(dir.file(name), error);
        ASSERT_TRUE(shot) << name << ": " << error;
        EXPECT_EQ(shot->width(), 320) << name;
        EXPECT_EQ(shot->height(), 180) << name;
    }
    // The last frame goes to last.png and does not count as a fourth interval.
    EXPECT_FALSE(std::filesystem::exists(dir.file("shots/shot-00004.png")));
}

TEST(ApplicationTest, ACallerThatReadsTheEyeViewsCanHaveEveryFrameDrawn) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    options.frames = 4;
    std::string error;
    auto application = app::Application::Create(options, {{320, 180}, {256, 256}}, error);
    if (!application && error.find("headless") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(application) << error;
    // No screenshot is asked for here, so without this call the run would leave its frames
    // undrawn.
    application->DrawEveryFrame(true);
    auto& probeObject = application->engine().CreateObject("probe");
    application->engine().DontDestroyOnLoad(probeObject);
    auto& probe = probeObject.AddComponent<DrawProbe>();
    probe.application = application.get();
    EXPECT_EQ(application->Run(), 0);
    // Frames 2, 3 and 4 each record the one before; frame 4 itself is drawn after the last Update.
    EXPECT_EQ(probe.drawn, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(ApplicationTest, AStopThatComesAfterTheFrameWasLeftUndrawnDrawsOneFrameMoreForTheScreenshot) {
    testsupport::TempDir dir;
    auto options = Headless(dir);
    // Well above the expected end, so stopping at frame 6 can only come from the quit request.
    options.frames = 100;
    options.screenshot = dir.file("last.png");
    std::string error;
    auto application = app::Application::Create(options, {{320, 180}, {256, 256}}, error);
    if (!application && error.find("headless") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(application) << error;
    auto& probeObject = application->engine().CreateObject("probe");
    application->engine().DontDestroyOnLoad(probeObject);
    probeObject.AddComponent<LateQuitProbe>().application = application.get();
    EXPECT_EQ(application->Run(), 0);
    // The request arrives at the end of frame 5, which was left undrawn, so frame 6 is run to have
    // something to write out.
    EXPECT_EQ(application->engine().frameTime().frameCount, 6u);
    EXPECT_TRUE(application->presentation().scene().drewLastFrame());
    auto shot = platform::ImageDecoder::DecodeFile(dir.file("last.png"), error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->width(), 320);
}
