// zirko-viewer with --headless --vre SLUG against the local content service:
// the lobby hands the request to the standalone viewer, which fetches,
// downloads and shows the experience; its first render is checked in the
// frame by the colours of its faces, and the viewer quits back through the
// lobby without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/Application.h"
#include "content-service/ContentService.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Generator.h"
#include "platform/HttpClient.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewMaster.h"
#include "support/TempDir.h"
#include "viewer/VREMaster.h"

namespace {

using State = standalone::StandaloneViewMaster::StdlViewState;

// The test render's faces are drawn half-way round the colour wheel from the
// lobby's, so a frame of the lobby can never pass for one of the render.
constexpr float kRenderHueShift = 180.0f;

// Drives the run as a user would: once the viewer shows its render, takes the
// frame and leaves; back in the lobby, quits.
class FlowProbe : public engine::Component {
public:
    app::Application* app = nullptr;
    std::vector<std::uint8_t> frame;
    render::FrameSize size;
    int viewerLoads = 0;
    int lobbyLoads = 0;
    std::string shownSlug;

protected:
    void OnSceneLoaded(int index) override {
        if (index == 1) ++viewerLoads;
        if (index == 0) ++lobbyLoads;
    }
    void Update() override {
        // The loopback answers belong to the frame that waits for them.
        if (platform::HttpClient* http = platform::Services::Current().http; http && http->activeCount() > 0) {
            http->WaitForActivity(5);
        }
        if (engine().activeSceneIndex() == 1 && frame.empty() && !capturing_) {
            auto* master = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
            auto* vm = engine().FindObjectOfType<viewer::VREMaster>();
            if (master && vm && master->ViewState() == State::VRE_VIEWING && vm->HasLoaded() && ++shownFrames_ > 20) {
                capturing_ = true;
                shownSlug = vm->CurVRESlug();
                StartCoroutine(Capture());
            }
        }
        if (lobbyLoads == 2 && ++lobbyFrames_ > 30) app->RequestQuit();
    }

private:
    engine::Routine Capture() {
        co_await engine::WaitForEndOfFrame{};
        frame = app->presentation().ReadFrame();
        size = app->presentation().frameSize();
        if (auto* master = engine().FindObjectOfType<standalone::StandaloneViewMaster>()) {
            master->StartCoroutine(master->Exit(0.0f), "Exit");
        }
    }
    bool capturing_ = false;
    int shownFrames_ = 0;
    int lobbyFrames_ = 0;
};

float HueOf(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8, float& saturation) {
    const float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    saturation = hi > 0 ? (hi - lo) / hi : 0;
    if (hi - lo < 1e-6f) return 0;
    float h = 0;
    if (hi == r) h = 60 * std::fmod((g - b) / (hi - lo), 6.0f);
    else if (hi == g) h = 60 * ((b - r) / (hi - lo) + 2);
    else h = 60 * ((r - g) / (hi - lo) + 4);
    return h < 0 ? h + 360 : h;
}

float HueDistance(float a, float b) {
    const float d = std::fabs(std::fmod(a - b + 720.0f, 360.0f));
    return std::min(d, 360.0f - d);
}

// The share of coloured pixels around an eye's centre whose hue is one of the render's faces'.
double RenderShare(const std::vector<std::uint8_t>& rgba, render::FrameSize size, int centreX) {
    std::array<float, 6> hues{};
    for (std::size_t i = 0; i < imagegen::kFaces.size(); ++i) {
        hues[i] = std::fmod(imagegen::Generator::FaceHue(imagegen::kFaces[i]) + kRenderHueShift, 360.0f);
    }
    int coloured = 0, matching = 0;
    const int half = size.height / 4;
    for (int y = size.height / 2 - half; y < size.height / 2 + half; ++y) {
        for (int x = centreX - half; x < centreX + half; ++x) {
            const std::size_t i = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                                       static_cast<std::size_t>(x));
            float saturation = 0;
            const float hue = HueOf(rgba[i], rgba[i + 1], rgba[i + 2], saturation);
            if (saturation < 0.3f) continue;
            ++coloured;
            for (float h : hues) {
                if (HueDistance(hue, h) < 12.0f) {
                    ++matching;
                    break;
                }
            }
        }
    }
    return coloured == 0 ? 0.0 : static_cast<double>(matching) / coloured;
}

TEST(StandaloneIntegrationTest, AnExperienceFromTheCommandLineShowsInTheViewerAndTheRunReturnsThroughTheLobby) {
    testsupport::TempDir tmp;
    contentservice::Options serviceOptions;
    serviceOptions.dataDir = tmp.path() / "service";
    serviceOptions.generate = true;
    serviceOptions.faceSize = 64;
    contentservice::ContentService service(serviceOptions);
    ASSERT_TRUE(service.Start()) << service.error();
    std::string error;
    ASSERT_TRUE(service.SetShowcase({}, error)) << error;
    // The studio's one render, redrawn in the shifted colours.
    imagegen::Generator generator;
    imagegen::FaceOptions faceOptions;
    faceOptions.size = 64;
    faceOptions.hueShift = kRenderHueShift;
    for (auto eye : imagegen::kEyes) {
        for (auto face : imagegen::kFaces) {
            imagegen::WriteFileAtomic(service.dataDir() / "files" / "demo-studio" /
                                          ("studio-main-1" + imagegen::FaceSuffix(eye, face) + ".jpg"),
                                      imagegen::EncodeJpeg(generator.DrawFace(eye, face, faceOptions)));
        }
    }

    app::AppOptions options;
    options.headless = true;
    options.dataDir = tmp.file("data");
    options.fixedDt = 0.02;
    options.seconds = 120.0;
    options.contentHost = service.BaseUrl();
    options.vre = "demo-studio";
    app::Application::FrameSizes sizes;
    sizes.frame = {320, 180};
    sizes.eye = {160, 160};
    engine::ScopedLogCapture log;
    auto application = app::Application::Create(options, sizes, error);
    ASSERT_TRUE(application) << error;
    application->DrawEveryFrame(true);  // the probe reads the frame
    auto& probeObject = application->engine().CreateObject("FlowProbe");
    application->engine().DontDestroyOnLoad(probeObject);
    auto& probe = probeObject.AddComponent<FlowProbe>();
    probe.app = application.get();

    EXPECT_EQ(application->Run(), 0);
    EXPECT_EQ(probe.viewerLoads, 1);
    EXPECT_EQ(probe.lobbyLoads, 2);
    EXPECT_EQ(application->engine().activeSceneName(), "MainLobby");
    EXPECT_EQ(probe.shownSlug, "demo-studio");
    ASSERT_FALSE(probe.frame.empty()) << "the viewer never showed the render";
    // Both eyes of the side-by-side frame look into the render.
    EXPECT_GT(RenderShare(probe.frame, probe.size, probe.size.width / 4), 0.8);
    EXPECT_GT(RenderShare(probe.frame, probe.size, 3 * probe.size.width / 4), 0.8);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);

    bool viewVre = false;
    for (const auto& r : service.Requests()) viewVre = viewVre || r.route == "view_vre";
    EXPECT_TRUE(viewVre);
    service.Stop();
}

}  // namespace
