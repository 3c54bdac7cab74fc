// What a run shows: headless or in a window (SDL's offscreen driver, so no
// display is needed), the screenshot, closing the window, the head script.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "platform/ImageDecoder.h"
#include "render/EglHeadlessContext.h"
#include "RigFixture.h"
#include "support/TempDir.h"

namespace {

// The first pair is the size of the screenshots, as the tests below check; small frames keep
// drawing and comparing cheap.
const app::Application::FrameSizes kSmall{{192, 108}, {96, 96}};

// Runs a callback in the Update of a chosen frame.
class FrameProbe : public engine::Component {
public:
    // Matched against frameCount, which is 1 during the first Update, so leaving it at 0 means the
    // action does not run.
    std::uint64_t frame = 0;
    std::function<void()> action;
    // Static, so it spans the tests in a process and must be zeroed before a run that checks it.
    static inline int quits = 0;

protected:
    void Update() override {
        if (action && engine().frameTime().frameCount == frame) action();
    }
    void OnApplicationQuit() override { ++quits; }
};

// Turns its object further each frame, so every frame shows a view of its own.
class Turner : public engine::Component {
protected:
    void Update() override {
        // The angle is set from the frame number and not added up, so two runs agree at the same
        // frame: 175 degrees in frame 7, 200 in frame 8.
        const auto frame = static_cast<float>(engine().frameTime().frameCount);
        transform().SetLocalEulerAngles({0.0f, 25.0f * frame, 0.0f});
    }
};

// A kept scene of a head camera, a sky of six colours and a half-transparent
// panel with a text, so the frames have something to tell apart; with
// `turning`, the sky turns from frame to frame.
void BuildProbeScene(engine::Engine& e, bool turning = false) {
    auto& root = e.CreateObject("ProbeScene");
    // The scene is built before Run loads the first one, and this keeps it through that load.
    e.DontDestroyOnLoad(root);
    auto& head = e.CreateObject("Head", &root);
    head.transform().SetLocalEulerAngles({10.0f, 30.0f, 0.0f});
    head.AddComponent<engine::Camera>();
    auto& sky = e.CreateObject("Sky", &root);
    sky.transform().SetLocalScale(engine::Vector3(50.0f));
    sky.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Cube, 2));
    std::vector<engine::MaterialPtr> materials;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
        // Red climbs from 0 to 200 and green falls from 200 to 50 over the six faces, so both stay
        // within a byte and no two faces look alike.
        m->SetMainTexture(engine::Texture::Solid(2, 2, static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(200 - 30 * i), 90));
        m->SetFloat("_Rotation", 180.0f);
        materials.push_back(m);
    }
    sky.AddComponent<engine::MeshRenderer>().sharedMaterials = materials;
    if (turning) sky.AddComponent<Turner>();
    auto& canvas = e.CreateObject("Canvas", &root);
    canvas.transform().SetPosition({0.5f, 0.0f, 3.0f});
    // Scales the canvas of 200 by 100 units down to 2 by 1 in the scene.
    canvas.transform().SetLocalScale(engine::Vector3(0.01f));
    canvas.AddComponent<engine::RectTransform>().sizeDelta = {200.0f, 100.0f};
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasGroup>().SetAlpha(0.6f);
    auto& panel = e.CreateObject("Panel", &canvas);
    panel.AddComponent<engine::RectTransform>().sizeDelta = {200.0f, 100.0f};
    panel.AddComponent<engine::Image>().color = engine::Color{1.0f, 1.0f, 1.0f, 0.5f};
    auto& label = e.CreateObject("Label", &canvas);
    label.AddComponent<engine::RectTransform>().sizeDelta = {200.0f, 100.0f};
    auto& text = label.AddComponent<engine::Text>();
    text.SetText("<b>Zirko</b> Viewer");
    text.SetFontSize(30);
    text.color = engine::Color{0.0f, 0.0f, 0.3f, 1.0f};
}

class ApplicationWindowTest : public ::testing::Test {
protected:
    // Reset on both sides of a test, so it starts without devices from an earlier test and leaves
    // none to a later one.
    ApplicationWindowTest() { apptest::ResetDeviceLayer(); }
    ~ApplicationWindowTest() override {
        // The variable belongs to the process; later tests would otherwise inherit the offscreen
        // driver.
        unsetenv("SDL_VIDEODRIVER");
        apptest::ResetDeviceLayer();
    }

    // The name keeps the data folder and screenshot of each run apart, since several runs of one
    // test share the same temporary folder.
    app::AppOptions Options(const std::string& name) const {
        app::AppOptions o;
        o.headless = true;
        o.dataDir = dir.file(name + "-data");
        o.fixedDt = 0.02;
        o.frames = 6;
        o.screenshot = dir.file(name + ".png");
        return o;
    }
    // A window run on SDL's offscreen driver; skipped where SDL cannot make one.
    std::unique_ptr<app::Application> Windowed(app::AppOptions o) {
        // Has to be set before Create, because SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL unloads Mesa's driver when its video ends, which hides the
        // driver's own allocations from the leak checker; a surfaceless
        // display made first keeps the driver loaded.
        std::string error;
        // Made once per test and held by the fixture, so it outlasts the applications, which are
        // locals of the test body.
        if (!keepDriver_) keepDriver_ = render::EglHeadlessContext::Create(error);
        o.headless = false;
        auto application = app::Application::Create(o, kSmall, error);
        if (!application) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded here and the null result has to stop the caller.
            ADD_FAILURE() << error;
        } else {
            EXPECT_TRUE(application->presentation().windowed());
        }
        return application;
    }
    // A file that cannot be decoded records a failure and gives null, so callers check the pointer
    // before they read pixels.
    static engine::TexturePtr Shot(const std::string& path) {
        std::string error;
        auto t = platform::ImageDecoder::DecodeFile(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    testsupport::TempDir dir;
    std::unique_ptr<render::EglHeadlessContext> keepDriver_;
};

}  // namespace

TEST_F(ApplicationWindowTest, HeadlessAndWindowRunsGiveTheSamePixels) {
    std::string error;
    {
        // Each run has a block of its own, so the headless application is gone before the windowed
        // one starts.
        auto headless = app::Application::Create(Options("headless"), kSmall, error);
        ASSERT_TRUE(headless) << error;
        EXPECT_FALSE(headless->presentation().windowed());
        BuildProbeScene(headless->engine());
        EXPECT_EQ(headless->Run(), 0);
    }
    {
        auto window = Windowed(Options("window"));
        ASSERT_TRUE(window);
        BuildProbeScene(window->engine());
        EXPECT_EQ(window->Run(), 0);
    }
    auto a = Shot(dir.file("headless.png"));
    auto b = Shot(dir.file("window.png"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width(), 192);
    EXPECT_EQ(a->height(), 108);
    EXPECT_EQ(b->width(), 192);
    EXPECT_EQ(b->height(), 108);
    // Something was drawn (the eye views cover a good part of the frame), and the same in both.
    std::size_t lit = 0;
    // Pixels are four bytes apart and the alpha byte is left out. The three colours must add up to
    // more than 30, so a pixel of 10, 10, 10 still counts as dark.
    for (std::size_t i = 0; i < a->pixels().size(); i += 4) {
        if (a->pixels()[i] + a->pixels()[i + 1] + a->pixels()[i + 2] > 30) ++lit;
    }
    // A fifth of 192 by 108 pixels is 4147, and more than that must be lit. Without this check two
    // black frames would pass as equal.
    EXPECT_GT(lit, a->pixels().size() / 4 / 5);
    EXPECT_TRUE(a->pixels() == b->pixels());
}

TEST_F(ApplicationWindowTest, ClosingTheWindowQuitsCleanlyWithTheLastFrame) {
    // What the eighth and the seventh frame of the turning scene look like.
    std::string error;
    // Each reference run stops at the wanted frame, so its closing screenshot is exactly that
    // frame.
    for (int frames : {7, 8}) {
        auto o = Options("frame" + std::to_string(frames));
        o.frames = frames;
        auto headless = app::Application::Create(o, kSmall, error);
        ASSERT_TRUE(headless) << error;
        BuildProbeScene(headless->engine(), true);
        ASSERT_EQ(headless->Run(), 0);
    }
    auto options = Options("closed");
    // High enough that the run can end at frame 8 only because of the quit event.
    options.frames = 1000;
    auto application = Windowed(options);
    ASSERT_TRUE(application);
    BuildProbeScene(application->engine(), true);
    FrameProbe::quits = 0;
    auto& probe = application->engine().CreateObject("probe");
    application->engine().DontDestroyOnLoad(probe);
    auto& p = probe.AddComponent<FrameProbe>();
    p.frame = 8;
    // Pushed during the Update of frame 8. The frame count stays at 8, so the event is taken up
    // before a ninth frame begins.
    p.action = [] {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    };
    EXPECT_EQ(application->Run(), 0);
    EXPECT_EQ(application->engine().frameTime().frameCount, 8u);
    EXPECT_EQ(FrameProbe::quits, 1);
    // The screenshot is the frame in which the window closed, not an earlier one.
    auto closed = Shot(dir.file("closed.png"));
    auto last = Shot(dir.file("frame8.png"));
    auto before = Shot(dir.file("frame7.png"));
    ASSERT_TRUE(closed && last && before);
    // A windowed run is compared with a headless one here, which relies on both giving the same
    // pixels and on the fixed time step.
    EXPECT_TRUE(closed->pixels() == last->pixels());
    EXPECT_FALSE(before->pixels() == last->pixels()) << "the frames must differ for this to show anything";
}

TEST_F(ApplicationWindowTest, ScreenshotNeedsAFrameAndAWritablePlace) {
    std::string error;
    {
        auto o = Options("none");
        // Zero means no frame at all. Create still succeeds, and the screenshot that cannot be
        // made turns the exit status to 1.
        o.frames = 0;
        // Set up before Create, so that messages from the start as well as from the run are
        // caught.
        engine::ScopedLogCapture logs;
        auto application = app::Application::Create(o, kSmall, error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(application->Run(), 1);
        EXPECT_FALSE(std::filesystem::exists(o.screenshot));
        EXPECT_TRUE(logs->Contains(engine::LogLevel::Error, "no frame was drawn"));
    }
    {
        auto o = Options("blocked");
        // The folder does not exist and is not created for the screenshot. This shows up when the
        // file is written, in Run's status, and not in Create.
        o.screenshot = dir.file("missing-folder/shot.png");
        engine::ScopedLogCapture logs;
        auto application = app::Application::Create(o, kSmall, error);
        ASSERT_TRUE(application) << error;
        EXPECT_EQ(application->Run(), 1);
        EXPECT_TRUE(logs->Contains(engine::LogLevel::Error, "cannot write the screenshot"));
    }
}

TEST_F(ApplicationWindowTest, HeadScriptTurnsTheRigsHeadAndTheDeviceFacilitiesAreInPlace) {
    {
        std::ofstream script(dir.file("head.txt"));
        // The first line is a comment; the second holds yaw 90, pitch 20 and roll 0 from time 0
        // on.
        script << "# time yaw pitch roll\n0 90 20 0\n";
    }
    auto options = Options("script");
    options.headScript = dir.file("head.txt");
    options.frames = 3;
    std::string error;
    auto application = app::Application::Create(options, kSmall, error);
    ASSERT_TRUE(application) << error;
    const auto& devices = platform::DeviceServices::Current();
    // The shared services point at the application's own keyboard, which is why they must let go
    // of it when the application ends.
    EXPECT_EQ(devices.keyboard, &application->keyboard());
    ASSERT_TRUE(devices.display && devices.headset && devices.xr);
    EXPECT_EQ(devices.headset->productName(), "Phone Viewer");
    EXPECT_GT(devices.display->dpi, 0.0f);

    auto rig = device::PhoneViewerRig::Build(application->engine());
    application->engine().DontDestroyOnLoad(*rig.root);
    // Starts unturned, so a probe that never ran, or found no wrapper, fails the angle checks
    // below.
    engine::Quaternion head{1, 0, 0, 0};
    auto& p = rig.root->AddComponent<FrameProbe>();
    // Frame 3 is the last of the run, so the pose is read while the engine is still stepping.
    p.frame = 3;
    // The local head is captured by reference and outlives Run. The wrapper is held through a
    // handle, so it can be tested before use.
    p.action = [&head, wrapper = engine::Handle<device::VR_SDKWrapper>(rig.wrapper)] {
        if (wrapper) head = wrapper->headPose()->rotation();
    };
    EXPECT_EQ(application->Run(), 0);
    // Compares the direction looked in and not the quaternions, since a quaternion and its
    // negative stand for the same rotation.
    const engine::Vector3 forward = head * engine::Vec3::Forward;
    EXPECT_NEAR(engine::YawOf(forward), 90.0f, 0.5f);
    EXPECT_NEAR(engine::PitchOf(forward), 20.0f, 0.5f);

    // Ends the application early to see the services restored; the rig and the probe lived in its
    // engine and must not be used from here on.
    application.reset();
    EXPECT_EQ(platform::DeviceServices::Current().keyboard, nullptr) << "put back with the run";

    {
        std::ofstream script(dir.file("bad.txt"));
        // A word stands where the pitch belongs, and Create has to refuse the script with a
        // message of one line.
        script << "0 90 zero 0\n";
    }
    options.headScript = dir.file("bad.txt");
    EXPECT_FALSE(app::Application::Create(options, kSmall, error));
    EXPECT_NE(error.find("head script"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
}
