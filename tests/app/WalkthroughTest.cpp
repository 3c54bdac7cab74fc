// The main road, headless, with the real application against the local
// content service: a new device pairs, its list downloads, the lobby shows the
// tiles, the user looks at a tile and holds the gaze on its View button, the
// render shows on both eye skies, a navigation hotspot takes the user to the
// next scene group, a text spot opens its panel and the menu's Close button
// takes the user back to the lobby. Every click is a gaze dwell: a probe turns
// the head towards the control and holds it there. Each step leaves a picture
// of both eyes in walkthrough/ under the test's working folder (or under
// $ZIRKO_WALKTHROUGH_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "content/VRE.h"
#include "device/VRGazeInputModule.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Image.h"
#include "platform/HttpClient.h"
#include "platform/ImageEncoder.h"
#include "platform/ScriptedHeadTracker.h"
#include "platform/Services.h"
#include "poi/AnnotationSpots.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_HotspotEvaluator.h"
#include "RigFixture.h"
#include "support/TempDir.h"
#include "engine/Button.h"
#include "ui/PanelTemplates.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VRE_Button.h"
#include "ui/VRE_SubButtons.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace {

using contentservice::Json;
using Pixels = std::vector<std::uint8_t>;
using SceneState = device::VRSceneState;

struct Rgb {
    int r, g, b;
};

// Each face of the two renders the road visits has its own solid colour, the
// same in both eyes; no colour of one render is near one of the other.
constexpr std::array<Rgb, 6> kPierColours{{{220, 40, 40}, {40, 200, 60}, {50, 70, 220}, {230, 210, 40}, {200, 50, 200}, {40, 200, 210}}};
constexpr std::array<Rgb, 6> kMarketColours{{{255, 140, 0}, {120, 60, 20}, {20, 90, 40}, {90, 20, 120}, {250, 170, 190}, {140, 200, 40}}};

bool Near(const std::uint8_t* p, Rgb c, int tolerance) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// The share of the middle third of an eye image in one of the colours.
double Share(const Pixels& px, render::FrameSize size, const std::array<Rgb, 6>& colours) {
    int total = 0, matching = 0;
    for (int y = size.height / 3; y < 2 * size.height / 3; ++y) {
        for (int x = size.width / 3; x < 2 * size.width / 3; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + x) * 4];
            ++total;
            matching += std::any_of(colours.begin(), colours.end(), [p](Rgb c) { return Near(p, c, 28); }) ? 1 : 0;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(matching) / total;
}

// What the user saw at one step of the road.
struct Sight {
    bool reached = false;
    int frame = 0;
    double pierLeft = 0, pierRight = 0, marketLeft = 0, marketRight = 0;
    std::string fpr;
};

float Wrap(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// Plays the user, one step of the road after the other; each step waits for
// what the user would wait for, and gives up (ending the run) when it never comes.
class WalkProbe : public engine::Component {
public:
    enum Step { Pair, Lobby, Hover, View, Hotspot, Spot, Home, Done };
    static constexpr std::array<const char*, 7> kNames{"pair", "lobby", "tile", "render", "hotspot", "spot", "home"};

    contentservice::ContentService* service = nullptr;
    app::Application* application = nullptr;
    platform::ScriptedHeadTracker* head = nullptr;
    std::vector<std::string> slugs;
    std::filesystem::path shotDir;

    std::array<Sight, 7> sights{};
    Step step = Pair;
    int frames = 0;
    std::string spotBody;
    std::string hoveredSlug;
    std::string openedSlug;
    // What the current step waits for.
    std::string waiting;

protected:
    void Update() override {
        if (platform::HttpClient* http = platform::Services::Current().http; http && http->activeCount() > 0) {
            http->WaitForActivity(5);
        }
        if (++frames > kFrameLimit || step == Done) {
            // Where a stuck run ended, for the person reading the failure.
            if (step != Done) {
                auto& r = application->presentation().renderer();
                WriteShot("99-stuck.png", r.eyeSize(), r.ReadEyePixels(render::Eye::Left),
                          r.ReadEyePixels(render::Eye::Right));
            }
            application->RequestQuit();
            return;
        }
        auto* sm = engine().FindObjectOfType<viewer::VR_SceneMaster>();
        auto* vm = viewer::VREMaster::instance();
        if (!sm || !vm) return;
        switch (step) {
            case Pair: StepPair(); break;
            case Lobby: StepLobby(*sm, *vm); break;
            case Hover: StepHover(); break;
            case View: StepView(*sm, *vm); break;
            case Hotspot: StepHotspot(*vm); break;
            case Spot: StepSpot(); break;
            case Home: StepHome(*sm); break;
            case Done: break;
        }
    }

private:
    static constexpr int kFrameLimit = 1800;

    // The device registers by itself; the owner binds it on the admin side and gives it its list.
    void StepPair() {
        const Json devices = service->Devices();
        if (devices.empty()) return;
        const std::string code = devices[0]["code"];
        std::string error;
        if (service->BindDevice(code, "owner@example.com", "Olive Owner") && service->SetDeviceVres(code, slugs, error)) {
            Reach(Pair);
        }
    }

    // The list arrived, the tiles stand with their thumbnails.
    void StepLobby(viewer::VR_SceneMaster& sm, viewer::VREMaster& vm) {
        auto* carousel = engine().FindObjectOfType<ui::VR_Gui_VRESlideshow>();
        waiting = "the tiles (" + std::to_string(carousel ? carousel->tiles().size() : 0) + " tiles, " +
                  std::to_string(vm.vres ? vm.vres->size() : 0) + " in the list)";
        if (!carousel || !vm.vres || carousel->tiles().size() != slugs.size()) return;
        waiting = "the lobby state";
        if (sm.SceneState() != SceneState::VR_LOBBY) return;
        waiting = "the thumbnails";
        for (const auto& vre : *vm.vres) {
            if (!vre->thumbLoaded) return;
        }
        if (++settle_ < 10) return;
        Reach(Lobby);
    }

    ui::VRE_Button* Tile(const std::string& slug) {
        auto* carousel = engine().FindObjectOfType<ui::VR_Gui_VRESlideshow>();
        if (!carousel) return nullptr;
        for (engine::SceneObject* tile : carousel->tiles()) {
            engine::SceneObject* child = tile->FindChild(ui::VRE_Button::kObjectName);
            auto* button = child ? child->GetComponent<ui::VRE_Button>() : nullptr;
            if (button && button->MyVRE() && button->MyVRE()->slug == slug) return button;
        }
        return nullptr;
    }

    // Looking at the first tile shows its View button.
    void StepHover() {
        ui::VRE_Button* tile = Tile(slugs[0]);
        if (!tile) return;
        Aim(tile->gameObject().transform().position());
        ui::VRE_ButtonOpen* view = tile->m_VREButtonOpen.get();
        if (!tile->isHovering || !view || !view->gameObject().activeInHierarchy()) return;
        if (++settle_ < 20) return;  // the sub-button slides out
        hoveredSlug = tile->MyVRE()->slug;
        Reach(Hover);
    }

    // Holding the gaze on View opens the experience; its first render shows once the fade is over.
    void StepView(viewer::VR_SceneMaster& sm, viewer::VREMaster& vm) {
        if (sm.SceneState() != SceneState::VRE_FPR) {
            ui::VRE_Button* tile = Tile(slugs[0]);
            ui::VRE_ButtonOpen* view = tile ? tile->m_VREButtonOpen.get() : nullptr;
            if (view && view->gameObject().activeInHierarchy()) Aim(view->transform().position());
            return;
        }
        if (!vm.HasLoaded()) return;
        // The view fades in once the faces are on the skies.
        if (!ShowsOnBothEyes(kPierColours) && ++settle_ < 200) return;
        openedSlug = vm.CurVRESlug();
        Reach(View);
    }

    // The navigation hotspot of the next scene group, where the placement put it.
    void StepHotspot(viewer::VREMaster& vm) {
        if (vm.CurFPRSlug() != kMarketRender) {
            waiting = "the market hotspot (markers:";
            for (poi::VR_HotspotIndicator* marker : engine().FindObjectsOfType<poi::VR_HotspotIndicator>()) {
                const engine::Vector3 at = marker->transform().position();
                waiting += " '" + marker->myId + (marker->gameObject().activeInHierarchy() ? "' on" : "' off") + " at " +
                           std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) + " hover " +
                           std::to_string(marker->isHovering);
            }
            waiting += ", render " + vm.CurFPRSlug() + ", loading " + std::to_string(vm.IsLoading());
            if (auto* gaze = engine().FindObjectOfType<device::VRGazeInputModule>()) {
                engine::SceneObject* on = gaze->currentLookAtHandler.get();
                waiting += ", gaze on " + (on ? on->name() : std::string("nothing")) +
                           (gaze->currentLookAtHandlerClickTime == device::VRGazeInputModule::kFired ? " clicked" : "");
            }
            waiting += ")";
            for (poi::VR_HotspotIndicator* marker : engine().FindObjectsOfType<poi::VR_HotspotIndicator>()) {
                if (marker->myId == kMarketGroup && marker->gameObject().activeInHierarchy()) {
                    Aim(marker->transform().position());
                    break;
                }
            }
            return;
        }
        if (!vm.HasLoaded()) return;
        if (!ShowsOnBothEyes(kMarketColours) && ++settle_ < 200) return;
        Reach(Hotspot);
    }

    void StepSpot() {
        auto* panel = engine().FindObjectOfType<poi::VR_Gui_TextAnnotation>();
        if (!panel || !panel->IsOpen()) {
            for (poi::VR_TextspotIndicator* marker : engine().FindObjectsOfType<poi::VR_TextspotIndicator>()) {
                if (!marker->myId.empty() && marker->gameObject().activeInHierarchy()) {
                    Aim(marker->transform().position());
                    break;
                }
            }
            return;
        }
        if (++settle_ < 20) return;
        spotBody = panel->txtBody ? panel->txtBody->text() : "";
        Reach(Spot);
    }

    // The menu's Close button, looked at until it clicks.
    void StepHome(viewer::VR_SceneMaster& sm) {
        if (sm.SceneState() != SceneState::VR_LOBBY) {
            // The open spot panel first: it keeps the menu shut.
            auto* panel = engine().FindObjectOfType<poi::VR_Gui_TextAnnotation>();
            if (panel && panel->IsOpen()) {
                waiting = "the spot panel to close";
                if (engine::Button* b = panel->btnClose.get()) Aim(b->transform().position());
                return;
            }
            auto* menu = engine().FindObjectOfType<ui::VR_Gui_GazeToggledDragMenu>();
            engine::SceneObject* menuObject = engine().Find(ui::PanelTemplates::kMenu);
            engine::SceneObject* close = menuObject ? menuObject->FindChild(ui::PanelTemplates::kBtnClose) : nullptr;
            if (menu && menu->isMenuOpen && close && close->activeInHierarchy()) {
                waiting = "the menu's Close button";
                Aim(close->transform().position());
            } else {
                waiting = "the look-down menu to open";
                LookDown();
            }
            return;
        }
        waiting = "the lobby faces";
        auto* vm = viewer::VREMaster::instance();
        if (!vm || !vm->HasLoaded() || ++settle_ < 30) return;
        Reach(Home);
    }

    bool ShowsOnBothEyes(const std::array<Rgb, 6>& colours) {
        auto& r = application->presentation().renderer();
        return Share(r.ReadEyePixels(render::Eye::Left), r.eyeSize(), colours) > 0.6 &&
               Share(r.ReadEyePixels(render::Eye::Right), r.eyeSize(), colours) > 0.6;
    }

    // Turns the head a step towards `target`: the error between where the UI camera
    // looks and where the target lies goes onto the tracked angles.
    void Aim(const engine::Vector3& target) {
        auto* rig = engine().FindObjectOfType<device::VR_SDKWrapper>();
        engine::Camera* camera = rig ? rig->UI_Camera.get() : nullptr;
        if (!camera) return;
        const engine::Transform& t = camera->transform();
        const engine::Vector3 to = target - t.position();
        yaw_ += Wrap(engine::YawOf(to) - engine::YawOf(t.forward()));
        pitch_ += engine::PitchOf(to) - engine::PitchOf(t.forward());
        pitch_ = std::clamp(pitch_, -85.0f, 85.0f);
        head->Set(yaw_, pitch_);
    }

    void LookDown() {
        pitch_ = std::min(pitch_ + 3.0f, 70.0f);
        head->Set(yaw_, pitch_);
    }

    void Reach(Step reached) {
        Sight& s = sights[static_cast<std::size_t>(reached)];
        s.reached = true;
        s.frame = frames;
        auto& r = application->presentation().renderer();
        const render::FrameSize size = r.eyeSize();
        const Pixels left = r.ReadEyePixels(render::Eye::Left);
        const Pixels right = r.ReadEyePixels(render::Eye::Right);
        s.pierLeft = Share(left, size, kPierColours);
        s.pierRight = Share(right, size, kPierColours);
        s.marketLeft = Share(left, size, kMarketColours);
        s.marketRight = Share(right, size, kMarketColours);
        if (auto* vm = viewer::VREMaster::instance()) s.fpr = vm->CurFPRSlug();
        char name[64];
        std::snprintf(name, sizeof name, "%02d-%s.png", static_cast<int>(reached) + 1, kNames[reached]);
        WriteShot(name, size, left, right);
        settle_ = 0;
        step = static_cast<Step>(reached + 1);
    }

    // Both eyes side by side.
    void WriteShot(const std::string& name, render::FrameSize size, const Pixels& left, const Pixels& right) {
        if (shotDir.empty()) return;
        const auto w = static_cast<std::size_t>(size.width);
        Pixels both(left.size() * 2);
        for (std::size_t y = 0; y < static_cast<std::size_t>(size.height); ++y) {
            std::copy_n(&left[y * w * 4], w * 4, &both[y * w * 8]);
            std::copy_n(&right[y * w * 4], w * 4, &both[y * w * 8 + w * 4]);
        }
        std::string error;
        platform::ImageEncoder::WritePng((shotDir / name).string(), size.width * 2, size.height, both, error);
    }

    static constexpr const char* kMarketGroup = "harbour-market";
    static constexpr const char* kMarketRender = "harbour-market-1";
    int settle_ = 0;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

void WriteSolidFaces(const std::filesystem::path& dir, const std::string& render, const std::array<Rgb, 6>& colours) {
    for (auto eye : imagegen::kEyes) {
        for (std::size_t f = 0; f < imagegen::kFaces.size(); ++f) {
            const Rgb c = colours[f];
            const imagegen::Image face(64, 64, 3,
                                       imagegen::Color{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                       static_cast<std::uint8_t>(c.b), 255});
            imagegen::WriteFileAtomic(dir / (render + imagegen::FaceSuffix(eye, imagegen::kFaces[f]) + ".jpg"),
                                      imagegen::EncodeJpeg(face));
        }
    }
}

constexpr const char* kNoteBody = "Fish is sold here every morning from six.";

// The market render of the harbour walk gets a text spot a little to the left of straight ahead.
bool AddMarketNote(contentservice::ContentService& service, std::string& error) {
    std::ifstream in(service.dataDir() / "vres" / "demo-harbour.json");
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = "the harbour walk's document does not read";
        return false;
    }
    doc["text_annotations"] = Json::array({Json{{"slug", "market-note"}, {"title", "Fish Market"},
                                                          {"body", kNoteBody},
                                                          {"created", "2026-01-05T09:00:00.000000Z"},
                                                          {"modified", "2026-01-05T09:00:00.000000Z"}}});
    for (auto& group : doc["groups"]) {
        for (auto& render : group["fprs"]) {
            if (render["slug"] != "harbour-market-1") continue;
            render["text_annotation_hotspots"] = Json::array(
                {Json{{"id", "market-note"}, {"x", -300.0}, {"y", 30.0}, {"z", 80.0}, {"label_output", "Fish Market"}}});
        }
    }
    return service.PutExperience(doc, error);
}

TEST(WalkthroughTest, ANewDeviceWalksFromPairingThroughAnExperienceAndBackToTheLobby) {
    ::setenv("LP_NUM_THREADS", "0", 0);
    apptest::ResetDeviceLayer();
    testsupport::TempDir dir;
    contentservice::Options serviceOptions;
    serviceOptions.dataDir = dir.path() / "service";
    serviceOptions.generate = true;
    serviceOptions.faceSize = 64;
    contentservice::ContentService service(serviceOptions);
    ASSERT_TRUE(service.Start()) << service.error();
    WriteSolidFaces(service.dataDir() / "files" / "demo-harbour", "harbour-pier-1", kPierColours);
    WriteSolidFaces(service.dataDir() / "files" / "demo-harbour", "harbour-market-1", kMarketColours);
    std::string error;
    ASSERT_TRUE(AddMarketNote(service, error)) << error;

    std::filesystem::path shotDir = std::filesystem::current_path() / "walkthrough";
    if (const char* d = std::getenv("ZIRKO_WALKTHROUGH_DIR")) shotDir = d;
    std::filesystem::create_directories(shotDir);

    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.file("data");
    options.fixedDt = 0.05;
    options.contentHost = service.BaseUrl();
    options.timeHost = service.BaseUrl();
    options.ntpHost = "127.0.0.1:9";
    app::Application::FrameSizes sizes;
    sizes.frame = {320, 180};
    sizes.eye = {192, 192};
    auto application = app::Application::Create(options, sizes, error);
    if (!application && error.find("headless") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(application) << error;
    application->preferences().SetInt("isFirstLaunch", 0);
    application->DrawEveryFrame(true);  // the probe reads the eye views
    auto* head = dynamic_cast<platform::ScriptedHeadTracker*>(&application->headTracker());
    ASSERT_NE(head, nullptr);
    auto& probeObject = application->engine().CreateObject("WalkProbe");
    application->engine().DontDestroyOnLoad(probeObject);
    auto& probe = probeObject.AddComponent<WalkProbe>();
    probe.service = &service;
    probe.application = application.get();
    probe.head = head;
    probe.slugs = {"demo-harbour", "demo-studio", "demo-gallery"};
    probe.shotDir = shotDir;
    EXPECT_EQ(application->Run(), 0);
    const auto sights = probe.sights;
    const int frames = probe.frames;
    const WalkProbe::Step last = probe.step;
    const std::string spotBody = probe.spotBody;
    const std::string hovered = probe.hoveredSlug;
    const std::string opened = probe.openedSlug;
    const std::string waiting = probe.waiting;
    application.reset();
    content::Configuration::SetContentHost(content::Configuration::DEFAULT_CONTENT_HOST);
    service.Stop();
    apptest::ResetDeviceLayer();

    for (std::size_t k = 0; k < sights.size(); ++k) {
        EXPECT_TRUE(sights[k].reached) << "step " << WalkProbe::kNames[k] << " never came (" << frames
                                       << " frames, stuck at " << WalkProbe::kNames[std::min<std::size_t>(last, 6)]
                                       << ", waiting for " << waiting << ")";
    }
    // The lobby and the hovered tile: no render on the skies yet (a thumbnail may come near a face colour).
    for (auto k : {WalkProbe::Lobby, WalkProbe::Hover}) {
        EXPECT_LT(sights[k].pierLeft, 0.2) << WalkProbe::kNames[k];
        EXPECT_LT(sights[k].marketLeft, 0.2) << WalkProbe::kNames[k];
    }
    EXPECT_EQ(hovered, "demo-harbour");
    EXPECT_EQ(opened, "demo-harbour");
    // The first render fills both eyes, the next group's render after the hotspot.
    const Sight& render = sights[WalkProbe::View];
    if (render.reached) {
        EXPECT_EQ(render.fpr, "harbour-pier-1");
        EXPECT_GT(render.pierLeft, 0.6);
        EXPECT_GT(render.pierRight, 0.6);
        EXPECT_LT(render.marketLeft + render.marketRight, 0.05);
    }
    const Sight& market = sights[WalkProbe::Hotspot];
    if (market.reached) {
        EXPECT_EQ(market.fpr, "harbour-market-1");
        EXPECT_GT(market.marketLeft, 0.6);
        EXPECT_GT(market.marketRight, 0.6);
        EXPECT_LT(market.pierLeft + market.pierRight, 0.05);
    }
    if (sights[WalkProbe::Spot].reached) {
        EXPECT_EQ(spotBody, kNoteBody);
    }
    // Back in the lobby the skies show no render.
    const Sight& home = sights[WalkProbe::Home];
    if (home.reached) {
        EXPECT_LT(home.pierLeft + home.marketLeft, 0.2);
    }
}

}  // namespace
