// The main road, headless, with the real application against the local
// content service: a new device pairs, its list downloads, the lobby shows the
// tiles, the user looks at a tile and holds the gaze on its View button, the
// render shows on both eye skies, a navigation hotspot takes the user to the
// next scene group, a text spot opens its panel and the menu's Close button
// takes the user back to the lobby. Then a live session: a link with the
// session code reaches the running viewer, which joins the session's room on
// a loopback mosquitto and waits; the host console joins, presents a render,
// moves on to the next one, opens a text spot and ends the session, and the
// viewer follows each move and returns to the lobby. Every click is a gaze
// dwell: the head turns to the control by head script and holds it there.
// Every wait is bounded in frames on the manual clock. Each step leaves a
// picture of both eyes in walkthrough/ under the test's working folder (or
// under $ZIRKO_WALKTHROUGH_DIR), with the walk's head script beside them.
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
#include <tuple>
#include <vector>

#include "app/Application.h"
#include "binding/BindingDeviceIdentifier.h"
#include "collab/VRCollabNetworkManager.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "content/VRE.h"
#include "device/VRGazeInputModule.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Image.h"
#include "platform/HttpClient.h"
#include "platform/ImageEncoder.h"
#include "platform/MqttRoomClient.h"
#include "platform/ScriptedHeadTracker.h"
#include "platform/Services.h"
#include "platform/SingleInstanceSocket.h"
#include "poi/AnnotationSpots.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_HotspotEvaluator.h"
#include "RigFixture.h"
#include "room-host/HostConsole.h"
#include "standalone/StandaloneIntents.h"
#include "standalone/StandaloneViewMaster.h"
#include "standalone/StandaloneViewUtils.h"
#include "standalone/StandaloneView_LoadingPanel.h"
#include "support/MosquittoBroker.h"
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
using ViewState = standalone::StandaloneViewMaster::StdlViewState;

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

// The share of an eye image in near white: text on a dark panel.
double WhiteShare(const Pixels& px) {
    std::size_t white = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) white += px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200;
    return px.empty() ? 0.0 : static_cast<double>(white) / static_cast<double>(px.size() / 4);
}

// What the user saw at one step of the road.
struct Sight {
    bool reached = false;
    int frame = 0;
    double pierLeft = 0, pierRight = 0, marketLeft = 0, marketRight = 0;
    double whiteLeft = 0, whiteRight = 0;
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
    enum Step { Pair, Lobby, Hover, View, Hotspot, Spot, Home, Join, Present, Follow, HostSpot, Ended, Done };
    static constexpr std::size_t kSteps = Done;
    static constexpr std::array<const char*, kSteps> kNames{"pair",  "lobby", "tile",    "render", "hotspot",   "spot",
                                                            "home",  "join",  "present", "follow", "host-spot", "ended"};
    static constexpr const char* kSessionCode = "LIVE42";
    static constexpr const char* kSessionRoom = "walk-session";

    contentservice::ContentService* service = nullptr;
    app::Application* application = nullptr;
    platform::ScriptedHeadTracker* head = nullptr;
    std::vector<std::string> slugs;
    std::filesystem::path shotDir;
    // The room server, and the host console's room client on it (same app id as the viewer's).
    int brokerPort = 0;

    std::array<Sight, kSteps> sights{};
    Step step = Pair;
    int frames = 0;
    std::string spotBody;
    std::string hoveredSlug;
    std::string openedSlug;
    // The live session as the viewer showed it.
    std::string waitingText;
    std::string liveRoom;
    std::string hostSpotBody;
    std::string recordRoom;
    std::vector<std::string> toasts;
    std::vector<std::string> hostSaw;
    bool leftRoom = false;
    // The head's moves so far, in the --head-script format; starts as the app loaded it.
    std::string headScript;
    // What the current step waits for.
    std::string waiting;

    ~WalkProbe() override {
        // The host leaves before its client goes.
        if (hostClient_ && hostClient_->connected()) hostClient_->Disconnect();
    }

protected:
    void Update() override {
        if (platform::HttpClient* http = platform::Services::Current().http; http && http->activeCount() > 0) {
            http->WaitForActivity(5);
        }
        if (host_) host_->Service();
        WatchToasts();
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
        if (!sm || !vm || step >= Join) return;
        switch (step) {
            case Pair: StepPair(); break;
            case Lobby: StepLobby(*sm, *vm); break;
            case Hover: StepHover(); break;
            case View: StepView(*sm, *vm); break;
            case Hotspot: StepHotspot(*vm); break;
            case Spot: StepSpot(); break;
            case Home: StepHome(*sm); break;
            default: break;
        }
    }

    // The live half runs in whichever scene shows.
    void LateUpdate() override {
        switch (step) {
            case Join: StepJoin(); break;
            case Present: StepPresent(); break;
            case Follow: StepFollow(); break;
            case HostSpot: StepHostSpot(); break;
            case Ended: StepEnded(); break;
            default: break;
        }
    }

private:
    static constexpr int kFrameLimit = 3000;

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

    // A second launch with the session's link hands it to this running viewer,
    // which leaves the lobby, joins the session by its code and waits for the host.
    void StepJoin() {
        if (!linkSent_) {
            // Done with the menu, the user looks ahead again.
            TurnTo(yaw_, 0.0f, kTurnSeconds);
            service->SetLiveSession(kSessionCode, kSessionRoom, 0);
            std::string error;
            const std::string socket =
                application->folders().persistentDataPath() + "/" + platform::SingleInstanceSocket::kFileName;
            linkSent_ = platform::SingleInstanceSocket::Send(socket, standalone::kSchemeLsEntry,
                                                             std::string(kSessionCode) + "&name=Walker", error);
            waiting = "the link to reach the viewer (" + error + ")";
            return;
        }
        auto* master = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
        waiting = "the standalone viewer";
        if (!master) return;
        waiting = "the waiting state (state " + std::to_string(static_cast<int>(master->ViewState())) + ")";
        if (master->ViewState() != ViewState::LS_WAITING) return;
        waiting = "the session's room";
        if (!collab::VRCollabNetworkManager::HasInstance() || !collab::VRCollabNetworkManager::instance().inRoom())
            return;
        auto* panel = engine().FindObjectOfType<standalone::StandaloneView_LoadingPanel>();
        waiting = "the loading panel";
        if (!panel || !panel->txtStatus) return;
        if (++settle_ < 10) return;
        waitingText = panel->txtStatus->text();
        liveRoom = standalone::StandaloneViewUtils::lsRoomId;
        Reach(Join);
    }

    // The host console joins the room and presents the harbour's first render.
    void StepPresent() {
        if (!host_) {
            hostClient_ = std::make_shared<platform::MqttRoomClient>();
            hostClient_->settings().serverHost = "127.0.0.1";
            hostClient_->settings().serverPort = brokerPort;
            hostClient_->settings().appId = "zirko";
            host_ = std::make_unique<roomhost::HostConsole>(hostClient_, [](const std::string&) {});
            host_->Connect();
            host_->Run(std::string("join ") + kSessionRoom);
        }
        waiting = "the host in the room";
        if (!hostClient_->inRoom()) return;
        if (!presented_) {
            // Who the host finds in the room: the viewer, under the name its link carried.
            for (const platform::RoomPlayer& p : hostClient_->playerList()) {
                const platform::RoomValue* mode = p.properties.find_value("mode");
                const platform::RoomValue* name = p.properties.find_value("display_name");
                if (p.isLocal || !mode || !mode->text()) continue;
                hostSaw.push_back(*mode->text() + " " + (name && name->text() ? *name->text() : std::string("?")));
            }
            presented_ = host_->Run("set presenter=" + std::to_string(hostClient_->localActorNumber()) +
                                    ".0 cur_vre=demo-harbour cur_fpr=harbour-pier-1 nav_method=linear");
            return;
        }
        if (!Follows("harbour-pier-1", kPierColours)) return;
        Reach(Present);
    }

    // The host walks through the hotspot to the market; the viewer turns up there too.
    void StepFollow() {
        if (!moved_) {
            moved_ = host_->Run("set cur_vre=demo-harbour cur_fpr=harbour-market-1 nav_method=hotspot");
            return;
        }
        if (!Follows(kMarketRender, kMarketColours)) return;
        Reach(Follow);
    }

    // The host opens the market's text spot: the same panel opens in front of the viewer.
    void StepHostSpot() {
        if (!spotSent_) {
            spotSent_ = host_->Run("event 48 slug=market-note hs_id={type=text type_id=market-note}");
            return;
        }
        auto* panel = engine().FindObjectOfType<poi::VR_Gui_TextAnnotation>();
        waiting = "the host's spot panel";
        if (!panel || !panel->IsOpen()) return;
        // By now the viewer's live-session check has heard from the service which room the device is in.
        auto* master = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
        auto record = master ? master->GetDeviceIdentifier() : nullptr;
        waiting = "the device record to name the session's room";
        if (!record || record->ziview.empty()) return;
        if (++settle_ < 20) return;
        recordRoom = record->ziview;
        hostSpotBody = panel->txtBody ? panel->txtBody->text() : "";
        Reach(HostSpot);
    }
    // The host closes the panel and ends the session: the viewer goes back to the lobby.
    void StepEnded() {
        auto* panel = engine().FindObjectOfType<poi::VR_Gui_TextAnnotation>();
        if (!closeSent_) {
            closeSent_ = host_->Run("event 49 slug=\"\" hs_id={type=text type_id=\"\"}");
            return;
        }
        if (!endSent_) {
            waiting = "the host to close the spot panel";
            if (panel && panel->IsOpen()) return;
            // The host ends the session in the room and on the service.
            endSent_ = host_->Run("set ended=true");
            service->EndLiveSession(kSessionCode);
            return;
        }
        auto* sm = engine().FindObjectOfType<viewer::VR_SceneMaster>();
        auto* vm = viewer::VREMaster::instance();
        waiting = "the lobby after the session";
        if (!sm || sm->SceneState() != SceneState::VR_LOBBY || !vm || !vm->HasLoaded()) return;
        if (++settle_ < 30) return;
        leftRoom = collab::VRCollabNetworkManager::HasInstance() && !collab::VRCollabNetworkManager::instance().inRoom();
        Reach(Ended);
    }

    // The standalone viewer shows the presenter's render on both eyes.
    bool Follows(const std::string& fpr, const std::array<Rgb, 6>& colours) {
        auto* master = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
        auto* vm = viewer::VREMaster::instance();
        waiting = "the viewer to show " + fpr + " (render " + (vm ? vm->CurFPRSlug() : std::string("none")) +
                  ", state " + (master ? std::to_string(static_cast<int>(master->ViewState())) : std::string("none")) +
                  ")";
        if (!master || master->ViewState() != ViewState::VRE_VIEWING || !vm || vm->CurFPRSlug() != fpr ||
            !vm->HasLoaded())
            return false;
        return ShowsOnBothEyes(colours) || ++settle_ >= 200;
    }

    // The collaboration client's notices, as the user reads them.
    void WatchToasts() {
        if (toastsHooked_ || !collab::VRCollabNetworkManager::HasInstance()) return;
        auto& net = collab::VRCollabNetworkManager::instance();
        net.toast = [this, shown = net.toast](const std::string& text) {
            toasts.push_back(text);
            if (shown) shown(text);
        };
        toastsHooked_ = true;
    }

    bool ShowsOnBothEyes(const std::array<Rgb, 6>& colours) {
        auto& r = application->presentation().renderer();
        return Share(r.ReadEyePixels(render::Eye::Left), r.eyeSize(), colours) > 0.6 &&
               Share(r.ReadEyePixels(render::Eye::Right), r.eyeSize(), colours) > 0.6;
    }

    // Turns the head towards `target` and holds it there. The head follows the
    // app's head script: each turn is a segment added from now on (a short
    // turn, then the pose held), so the whole walk's head moves are one script
    // a person can replay with --head-script. Only where the target lies is
    // found at run time: the error between where the UI camera looks and the
    // target, taken once a turn has ended, gives the next segment.
    void Aim(const engine::Vector3& target) {
        auto* rig = engine().FindObjectOfType<device::VR_SDKWrapper>();
        engine::Camera* camera = rig ? rig->UI_Camera.get() : nullptr;
        if (!camera || Now() < turnEnds_) return;
        const engine::Transform& t = camera->transform();
        const engine::Vector3 to = target - t.position();
        const float yaw = Wrap(engine::YawOf(to) - engine::YawOf(t.forward()));
        const float pitch = engine::PitchOf(to) - engine::PitchOf(t.forward());
        if (std::abs(yaw) < 0.5f && std::abs(pitch) < 0.5f) return;
        TurnTo(yaw_ + yaw, std::clamp(pitch_ + pitch, -85.0f, 85.0f), kTurnSeconds);
    }

    // Down into the band of pitch where the look-down menu stays open.
    void LookDown() {
        if (Now() < turnEnds_ || pitch_ >= kLookDownPitch) return;
        TurnTo(yaw_, kLookDownPitch, 1.0);
    }

    double Now() const { return engine::Time::unscaledTime(); }

    void TurnTo(float yaw, float pitch, double seconds) {
        const double now = Now();
        char line[96];
        std::snprintf(line, sizeof line, "%.3f %.2f %.2f 0\n%.3f %.2f %.2f 0\n", now, yaw_, pitch_, now + seconds, yaw,
                      pitch);
        headScript += line;
        if (auto why = head->LoadScript(headScript)) ADD_FAILURE() << "the head script: " << *why;
        yaw_ = yaw;
        pitch_ = pitch;
        turnEnds_ = now + seconds + kSettleSeconds;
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
        s.whiteLeft = WhiteShare(left);
        s.whiteRight = WhiteShare(right);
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
    bool linkSent_ = false, presented_ = false, moved_ = false, spotSent_ = false, closeSent_ = false,
         endSent_ = false, toastsHooked_ = false;
    std::shared_ptr<platform::MqttRoomClient> hostClient_;
    std::unique_ptr<roomhost::HostConsole> host_;
    static constexpr double kTurnSeconds = 0.4;
    static constexpr double kSettleSeconds = 0.1;
    static constexpr float kLookDownPitch = 20.0f;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    double turnEnds_ = 0.0;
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

TEST(WalkthroughTest, ANewDeviceWalksFromPairingThroughAnExperienceAndBackToTheLobbyThenFollowsALiveSession) {
    ::setenv("LP_NUM_THREADS", "0", 0);
    // The room server of the live session, on a free loopback port (scripts/setup installs mosquitto).
    ASSERT_TRUE(testsupport::MosquittoBroker::Installed()) << "mosquitto is not installed";
    testsupport::MosquittoBroker broker;
    ASSERT_TRUE(broker.started()) << broker.log();
    apptest::ResetDeviceLayer();
    standalone::StandaloneViewUtils::ResetForTests();
    collab::VRCollabNetworkManager::ResetForTests();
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
    options.broker = "127.0.0.1:" + std::to_string(broker.port());
    // The head looks straight ahead until the walk turns it; the probe adds each turn to this script.
    const std::string startScript = "# time yaw pitch roll\n0 0 0 0\n";
    options.headScript = dir.file("head-script.txt");
    std::ofstream(options.headScript) << startScript;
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
    probe.brokerPort = broker.port();
    probe.headScript = startScript;
    EXPECT_EQ(application->Run(), 0);
    const auto sights = probe.sights;
    const int frames = probe.frames;
    const WalkProbe::Step last = probe.step;
    const std::string spotBody = probe.spotBody;
    const std::string hovered = probe.hoveredSlug;
    const std::string opened = probe.openedSlug;
    const std::string waiting = probe.waiting;
    const std::string waitingText = probe.waitingText;
    const std::string liveRoom = probe.liveRoom;
    const std::string hostSpotBody = probe.hostSpotBody;
    const std::string recordRoom = probe.recordRoom;
    const std::vector<std::string> toasts = probe.toasts;
    const std::vector<std::string> hostSaw = probe.hostSaw;
    const bool leftRoom = probe.leftRoom;
    // The walk's head moves, to replay with --head-script.
    std::ofstream(shotDir / "head-script.txt") << probe.headScript;
    std::vector<contentservice::RecordedRequest> joins;
    for (auto& r : service.Requests())
        if (r.route == "join_livestream") joins.push_back(r);
    application.reset();
    content::Configuration::SetContentHost(content::Configuration::DEFAULT_CONTENT_HOST);
    service.Stop();
    collab::VRCollabNetworkManager::ResetForTests();
    standalone::StandaloneViewUtils::ResetForTests();
    apptest::ResetDeviceLayer();

    for (std::size_t k = 0; k < sights.size(); ++k) {
        EXPECT_TRUE(sights[k].reached) << "step " << WalkProbe::kNames[k] << " never came (" << frames
                                       << " frames, stuck at "
                                       << WalkProbe::kNames[std::min<std::size_t>(last, WalkProbe::kSteps - 1)]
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
    // The open panel's white text shows in both eyes, in the lobby's viewing over the dimming backdrop
    // and in the standalone viewer.
    for (auto k : {WalkProbe::Spot, WalkProbe::HostSpot}) {
        if (!sights[k].reached) continue;
        EXPECT_GT(sights[k].whiteLeft, 0.002) << WalkProbe::kNames[k];
        EXPECT_GT(sights[k].whiteRight, 0.002) << WalkProbe::kNames[k];
    }
    if (sights[WalkProbe::Spot].reached) {
        EXPECT_EQ(spotBody, kNoteBody);
    }
    // Back in the lobby the skies show no render.
    const Sight& home = sights[WalkProbe::Home];
    if (home.reached) {
        EXPECT_LT(home.pierLeft + home.marketLeft, 0.2);
    }

    // The link's code went to the service, which named the room; the viewer waits there for the host.
    ASSERT_FALSE(joins.empty());
    EXPECT_EQ(joins.front().FormParams(), (contentservice::Params{{"session_code", WalkProbe::kSessionCode}}));
    if (sights[WalkProbe::Join].reached) {
        EXPECT_EQ(waitingText, "Waiting for host...");
        // The text stands in front of both eyes, white on the dark of no render yet.
        EXPECT_GT(sights[WalkProbe::Join].whiteLeft, 0.002);
        EXPECT_GT(sights[WalkProbe::Join].whiteRight, 0.002);
        EXPECT_EQ(liveRoom, WalkProbe::kSessionRoom);
        EXPECT_LT(sights[WalkProbe::Join].pierLeft + sights[WalkProbe::Join].marketLeft, 0.2);
    }
    // The viewer shows, on both eyes, the render the host presents, and then the one it moves to.
    for (auto [k, fpr, pier] : {std::tuple{WalkProbe::Present, "harbour-pier-1", true},
                                std::tuple{WalkProbe::Follow, "harbour-market-1", false}}) {
        const Sight& s = sights[k];
        if (!s.reached) continue;
        EXPECT_EQ(s.fpr, fpr) << WalkProbe::kNames[k];
        EXPECT_GT(pier ? s.pierLeft : s.marketLeft, 0.6) << WalkProbe::kNames[k];
        EXPECT_GT(pier ? s.pierRight : s.marketRight, 0.6) << WalkProbe::kNames[k];
        EXPECT_LT(pier ? s.marketLeft + s.marketRight : s.pierLeft + s.pierRight, 0.05) << WalkProbe::kNames[k];
    }
    if (sights[WalkProbe::HostSpot].reached) {
        EXPECT_EQ(hostSpotBody, kNoteBody);
        EXPECT_EQ(recordRoom, WalkProbe::kSessionRoom);
    }
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "Host is now the Presenter"), toasts.end());
    // The end of the session: its notice, the room left, the lobby with no render on the skies.
    if (sights[WalkProbe::Ended].reached) {
        EXPECT_NE(std::find(toasts.begin(), toasts.end(), "Host has ended the session"), toasts.end());
        EXPECT_TRUE(leftRoom);
        EXPECT_LT(sights[WalkProbe::Ended].pierLeft + sights[WalkProbe::Ended].marketLeft, 0.2);
    }
    // The host found the viewer in the room, named as its link said.
    EXPECT_EQ(hostSaw, std::vector<std::string>{"ziview_mode_participant Walker"});
}

}  // namespace
