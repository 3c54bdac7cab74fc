// The lobby from the real start-up, headless, against the local content
// service: a device is bound with five experiences whose thumbnails are solid
// colours, and the eye image is checked where each tile stands, then with the
// detail panel of one tile open.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "content/VRE.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "platform/ImageEncoder.h"
#include "render/GlRenderer.h"
#include "support/TempDir.h"
#include "ui/VRE_Button.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"
#include "viewer/VREMaster.h"

namespace {

using contentservice::Json;

struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 5> kColours{{{230, 30, 30}, {30, 200, 40}, {40, 60, 230}, {230, 210, 30}, {200, 40, 200}}};

// Counts the pixels of the eye image's middle third near each colour.
struct Census {
    std::array<int, 5> near{};
    int total = 0;
};

Census Count(const std::vector<std::uint8_t>& px, render::FrameSize size) {
    Census c;
    for (int y = size.height / 3; y < 2 * size.height / 3; ++y) {
        for (int x = size.width / 3; x < 2 * size.width / 3; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + x) * 4];
            ++c.total;
            for (std::size_t k = 0; k < kColours.size(); ++k) {
                if (std::abs(p[0] - kColours[k].r) < 24 && std::abs(p[1] - kColours[k].g) < 24 &&
                    std::abs(p[2] - kColours[k].b) < 24) {
                    ++c.near[k];
                }
            }
        }
    }
    return c;
}

// Drives the checks from inside the run, one step per frame: binding the
// device once it registered, then, with five tiles and their thumbnails,
// looking at each tile in turn, then opening the detail panel of the middle one.
class LobbyProbe : public engine::Component {
public:
    contentservice::ContentService* service = nullptr;
    app::Application* application = nullptr;
    std::vector<std::string> slugs;
    // Where the eye images go, when set.
    std::string shotDir;
    std::array<Census, 5> seen{};
    Census detail;
    std::vector<float> tileYaws;
    std::vector<float> tileDistances;
    bool bound = false;
    bool done = false;
    int frames = 0;

protected:
    void Update() override {
        if (++frames > 400) {
            application->RequestQuit();
            return;
        }
        if (!bound) {
            const Json devices = service->Devices();
            if (devices.empty()) return;
            const std::string code = devices[0]["code"];
            std::string error;
            bound = service->BindDevice(code, "owner@example.com", "Olive Owner") &&
                    service->SetDeviceVres(code, slugs, error);
            return;
        }
        auto* carousel = engine().FindObjectOfType<ui::VR_Gui_VRESlideshow>();
        auto* catalogue = viewer::VREMaster::instance();
        if (!carousel || !catalogue || !catalogue->vres || carousel->tiles().size() != 5 || step_ < 0) return;
        if (step_ == 0) {
            for (const auto& vre : *catalogue->vres) {
                if (!vre->thumbLoaded) return;
            }
        }
        auto rig = viewer::Link<viewer::CameraRig>::Find(engine());
        engine::Transform* root = rig ? rig->prefabTransform() : nullptr;
        if (!root) return;
        const auto tiles = carousel->tiles();
        // Even steps turn the rig towards a tile; odd steps read what the last frame drew.
        const int tile = step_ / 2;
        if (step_ < 10) {
            if (step_ % 2 == 0) {
                const engine::Vector3 at = tiles[static_cast<std::size_t>(tile)]->transform().position();
                tileYaws.push_back(engine::YawOf(at));
                tileDistances.push_back(glm::length(engine::Vector3(at.x, 0.0f, at.z)));
                root->SetRotation(engine::Quat::Euler(0.0f, engine::YawOf(at), 0.0f));
            } else {
                auto& r = application->presentation().renderer();
                const std::vector<std::uint8_t> px = r.ReadEyePixels(render::Eye::Left);
                seen[static_cast<std::size_t>(tile)] = Count(px, r.eyeSize());
                if (!shotDir.empty()) {
                    std::string error;
                    platform::ImageEncoder::WritePng(shotDir + "/eye-tile-" + std::to_string(tile) + ".png",
                                                     r.eyeSize().width, r.eyeSize().height, px, error);
                }
            }
            ++step_;
            return;
        }
        if (step_ == 10) {
            engine::SceneObject* child = tiles[2]->FindChild("Button_Activate");
            auto* panel = engine().FindObjectOfType<ui::VR_Gui_DetailPanel>();
            if (child && panel) panel->StartVREDetailPanel(*child->GetComponent<ui::VRE_Button>());
            root->SetRotation(engine::Quat::Euler(0.0f, tileYaws[2], 0.0f));
            ++step_;
            return;
        }
        if (step_ < 14) {  // the panel's thumbnail is read at once; a few frames for the backdrop
            ++step_;
            return;
        }
        auto& r = application->presentation().renderer();
        const std::vector<std::uint8_t> px = r.ReadEyePixels(render::Eye::Left);
        detail = Count(px, r.eyeSize());
        if (!shotDir.empty()) {
            std::string error;
            platform::ImageEncoder::WritePng(shotDir + "/eye-detail.png", r.eyeSize().width, r.eyeSize().height, px, error);
        }
        done = true;
        step_ = -1;
        application->RequestQuit();
    }

private:
    int step_ = 0;
};

TEST(LobbyScreenshotTest, FiveExperiencesStandOnTheArcWithTheirThumbnailsAndOneOpensItsDetailPanel) {
    // Software GL draws on this thread: fewer threads alive when the process ends.
    ::setenv("LP_NUM_THREADS", "0", 0);
    testsupport::TempDir dir;
    contentservice::Options serviceOptions;
    serviceOptions.dataDir = dir.file("service");
    contentservice::ContentService service(serviceOptions);
    ASSERT_TRUE(service.Start()) << service.error();

    std::vector<std::string> slugs;
    for (std::size_t k = 0; k < kColours.size(); ++k) {
        const std::string slug = "tile-" + std::to_string(k);
        const std::filesystem::path thumb = std::filesystem::path(dir.file("service")) / "files" / slug / "r1.thumb.png";
        std::filesystem::create_directories(thumb.parent_path());
        std::vector<std::uint8_t> px(320 * 200 * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = static_cast<std::uint8_t>(kColours[k].r);
            px[i + 1] = static_cast<std::uint8_t>(kColours[k].g);
            px[i + 2] = static_cast<std::uint8_t>(kColours[k].b);
            px[i + 3] = 255;
        }
        std::string error;
        ASSERT_TRUE(platform::ImageEncoder::WritePng(thumb.string(), 320, 200, px, error)) << error;
        // The faces are never served: only the thumbnails matter here.
        Json ziview = Json::object();
        for (const char* eye : {"left_eye", "right_eye"}) {
            for (const char* face : {"right", "left", "top", "bottom", "front", "back"}) {
                ziview[eye][face] = Json{{"signed_url", "{base}/files/" + slug + "/" + eye + "_" + face + ".jpg"}};
            }
        }
        Json render = {{"slug", slug + "-r1"},
                       {"name", "Room"},
                       {"thumbnail", "{base}/files/" + slug + "/r1.thumb.png"},
                       {"ziview", std::move(ziview)}};
        Json doc = {{"slug", slug},
                    {"name", "Experience " + std::to_string(k)},
                    {"company_name", "Zirko <b>Demo</b>"},
                    {"status", "published"},
                    {"created", "2019-05-01T03:00:00Z"},
                    {"modified", "2026-01-02T00:00:00Z"},
                    {"groups", Json::array({Json{{"slug", slug + "-g"}, {"fprs", Json::array({render})}}})}};
        ASSERT_TRUE(service.PutExperience(doc, error)) << error;
        slugs.push_back(slug);
    }

    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.file("data");
    // Coarse steps: the bound check comes every 5 s of game time.
    options.fixedDt = 0.25;
    options.contentHost = service.BaseUrl();
    options.timeHost = service.BaseUrl();
    options.ntpHost = "127.0.0.1:9";
    options.screenshot = dir.file("lobby.png");
    std::string error;
    app::Application::FrameSizes sizes;
    sizes.frame = {320, 180};
    sizes.eye = {256, 256};
    auto application = app::Application::Create(options, sizes, error);
    if (!application && error.find("headless") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(application) << error;
    application->preferences().SetInt("isFirstLaunch", 0);  // a device past its first run
    application->DrawEveryFrame(true);  // the probe reads the eye views
    auto& probeObject = application->engine().CreateObject("probe");
    application->engine().DontDestroyOnLoad(probeObject);
    auto& probe = probeObject.AddComponent<LobbyProbe>();
    probe.service = &service;
    probe.application = application.get();
    probe.slugs = slugs;
    if (const char* keep = std::getenv("ZIRKO_KEEP_SCREENSHOTS")) probe.shotDir = keep;
    EXPECT_EQ(application->Run(), 0);
    const std::array<Census, 5> seen = probe.seen;
    const Census detail = probe.detail;
    const std::vector<float> yaws = probe.tileYaws;
    const std::vector<float> distances = probe.tileDistances;
    const bool done = probe.done;
    const int frames = probe.frames;
    // Every worker of the run (record savers, decoders, GL) ends before the service goes.
    application.reset();
    content::Configuration::SetContentHost(content::Configuration::DEFAULT_CONTENT_HOST);
    service.Stop();

    ASSERT_TRUE(done) << "the five tiles never showed their thumbnails (" << frames << " frames)";
    EXPECT_TRUE(std::filesystem::exists(dir.file("lobby.png")));
    // On the arc: 5 m out, 35 degrees apart, left to right.
    const float expected[5] = {-70.0f, -35.0f, 0.0f, 35.0f, 70.0f};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(yaws[k], expected[k], 0.5f) << "tile " << k;
        EXPECT_NEAR(distances[k], 5.0f, 0.05f) << "tile " << k;
        // Looking at tile k shows its own thumbnail colour, and no other tile's.
        const Census& c = seen[k];
        EXPECT_GT(c.near[k], c.total / 20) << "tile " << k << " shows its thumbnail";
        for (std::size_t o = 0; o < 5; ++o) {
            if (o == k) continue;
            EXPECT_LT(c.near[o], c.total / 100) << "tile " << k << " shows tile " << o << "'s colour";
        }
    }
    // The detail panel of the middle tile stands in front of it with the same picture, the backdrop dimming the rest.
    EXPECT_GT(detail.near[2], detail.total / 50);
}

}  // namespace
