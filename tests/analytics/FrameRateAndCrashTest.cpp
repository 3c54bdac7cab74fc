/*
 * Checks the frame-rate counter, the start-up of the crash reporting kit, and the local crash
 * reporter. The counter is driven both directly and by engine frames, and its report is read from
 * the tracked events. The kit's start-up runs against a fake whose answer comes from another
 * thread. The reporter is tested by letting a forked child die of a signal and reading the report
 * it leaves.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <thread>

#include "AnalyticsTestSupport.h"
#include "analytics/CrashReporting.h"
#include "analytics/FPS.h"
#include "engine/Debug.h"

using analytics::CrashReportingKit;
using analytics::FPS;
using analytics::LocalCrashReporter;
using analytics::ZFireBaseSetup;

namespace {

TEST(FPSTest, SmoothingFollowsTheFrameLength) {
    analyticstest::AnalyticsScene scene;
    FPS& counter = scene.engine.CreateObject("FPS").AddComponent<FPS>();
    // At 1/30 s a frame closes about 6 % of the gap to 30.
    float previous = counter.fps;
    for (int i = 0; i < 5; ++i) {
        counter.AddFrame(1.0 / 30.0);
        // The share of the distance to 30 that this frame covered: a step from 60 to 58.125 gives
        // 1.875 / 30 = 0.0625. The previous value must differ from 30, or this would divide by
        // zero.
        const float closed = (previous - counter.fps) / (previous - 30.0f);
        EXPECT_NEAR(closed, 0.0625f, 0.0005f);
        previous = counter.fps;
    }
    // Frames of no length or no number change nothing and never make it NaN.
    for (double bad : {0.0, -0.01, std::nan(""), static_cast<double>(INFINITY)}) {
        counter.AddFrame(bad);
        EXPECT_FLOAT_EQ(counter.fps, previous) << bad;
    }
    // The frame's own rate is 0.001, so the bound of 0.05 leaves room for a small rest of the old
    // value.
    counter.AddFrame(1000.0);  // a very long frame moves it almost all the way
    EXPECT_LT(counter.fps, 0.05f);
    EXPECT_TRUE(std::isfinite(counter.fps));
}

TEST(FPSTest, RunsAfterEachFrameAndReportsTheRoundedRate) {
    analyticstest::AnalyticsScene scene;
    FPS& counter = scene.engine.CreateObject("FPS").AddComponent<FPS>();
    // Smoothing approaches 20 only gradually, so many frames of 0.05 s are needed to come within
    // the tolerance.
    for (int i = 0; i < 200; ++i) scene.Frame(0.05);
    EXPECT_NEAR(counter.fps, 20.0f, 0.05f);
    scene.Frame(0.0);  // a zero-length frame from the clock
    EXPECT_TRUE(std::isfinite(counter.fps));
    counter.LogFPStoGA();
    ASSERT_FALSE(scene.events->names.empty());
    EXPECT_EQ(scene.events->names.back(), "FPS Update");
    // The value is the whole number 20 although the smoothed rate is only near it.
    EXPECT_EQ(scene.events->bodies.back(), R"js({"category":"Performance","label":"10","value":20})js");
}

class FakeKit final : public CrashReportingKit {
public:
    explicit FakeKit(DependencyStatus s) : status(s) {}
    void SetLogLevel(LogLevel l) override { level = l; }
    void CheckDependencies(std::function<void(DependencyStatus)> done) override {
        // The join means the callback has finished when this returns, so the test need not wait,
        // while the code under test still receives its answer on a foreign thread.
        std::thread([done, s = status] { done(s); }).join();  // completes on another thread
    }
    App DefaultApp() const override { return {"zirko-viewer", "proj-7"}; }
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting = enabled; }
    DependencyStatus status;
    // Starts at a level other than Debug, so the test can see that the setup changed it.
    LogLevel level = LogLevel::Info;
    bool collecting = false;
};

TEST(ZFireBaseSetupTest, ReadyOnlyWhenTheKitIsAvailable) {
    struct Case {
        std::shared_ptr<FakeKit> kit;
        bool ready;
        const char* line;
    };
    // A missing kit is reported like an unavailable one, with the status UnavailableMissing.
    const Case cases[] = {
        {std::make_shared<FakeKit>(CrashReportingKit::DependencyStatus::UnavailablePermission), false,
         "ZFireBaseSetup: Could not resolve all dependencies: UnavailablePermission"},
        {nullptr, false, "ZFireBaseSetup: Could not resolve all dependencies: UnavailableMissing"},
        {std::make_shared<FakeKit>(CrashReportingKit::DependencyStatus::Available), true,
         "ZFireBaseSetup: READY FOR ACTION: zirko-viewer | proj-7"},
    };
    for (const Case& c : cases) {
        // The flag and the current kit are static and survive from case to case, so both are set
        // before the scene starts and reset after the loop.
        ZFireBaseSetup::zFBRready = false;
        CrashReportingKit::Current() = c.kit;
        analyticstest::AnalyticsScene scene;
        // The capture begins before the component exists, so its start-up lines are caught.
        engine::ScopedLogCapture log;
        ZFireBaseSetup& setup = scene.engine.CreateObject("Setup").AddComponent<ZFireBaseSetup>();
        scene.Frame();
        EXPECT_EQ(ZFireBaseSetup::zFBRready.load(), c.ready) << c.line;
        EXPECT_TRUE(log->Contains(c.line)) << c.line;
        EXPECT_EQ(setup.app().has_value(), c.ready);
        if (c.kit) {
            EXPECT_EQ(c.kit->level, CrashReportingKit::LogLevel::Debug);
            // Collection may be switched on only after the kit has reported itself available.
            EXPECT_EQ(c.kit->collecting, c.ready);
        }
    }
    CrashReportingKit::Current().reset();
    ZFireBaseSetup::zFBRready = false;
}

TEST(LocalCrashReporterTest, AFatalSignalLeavesAReportInTheDataFolder) {
    testsupport::TempDir tmp;
    LocalCrashReporter reporter(tmp.str(), {"zirko-viewer", "proj-7"});
    // Starts at a different status, so the check below passes only if the callback has really run.
    CrashReportingKit::DependencyStatus status = CrashReportingKit::DependencyStatus::UnavailableOther;
    reporter.CheckDependencies([&](CrashReportingKit::DependencyStatus s) { status = s; });
    EXPECT_EQ(status, CrashReportingKit::DependencyStatus::Available);
    // A report cannot be written into a folder that does not exist, so this reporter must not call
    // itself available.
    LocalCrashReporter nowhere(tmp.file("missing-folder"), {});
    nowhere.CheckDependencies([&](CrashReportingKit::DependencyStatus s) { status = s; });
    EXPECT_NE(status, CrashReportingKit::DependencyStatus::Available);

    reporter.SetAnalyticsCollectionEnabled(true);
    ASSERT_TRUE(reporter.installed());
    // The signal is raised in a child, which inherits the installed handlers, so the test process
    // itself survives.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::raise(SIGABRT);
        // Reached only if the signal did not end the child; the parent then sees a normal exit and
        // the check fails. _exit keeps the child from running the test program's own exit
        // handlers.
        _exit(0);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    reporter.SetAnalyticsCollectionEnabled(false);
    // After writing its report the handler must still let the signal end the process, so the
    // parent sees a death by SIGABRT.
    EXPECT_TRUE(WIFSIGNALED(wstatus));
    if (WIFSIGNALED(wstatus)) {
        EXPECT_EQ(WTERMSIG(wstatus), SIGABRT);
    }
    // The child has been waited for, so the report is complete by now.
    std::ifstream in(reporter.reportPath());
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "crash report: zirko-viewer | proj-7");
    EXPECT_EQ(second, "signal " + std::to_string(SIGABRT));
}

}  // namespace
