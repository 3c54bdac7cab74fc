/*
 * Runs the lobby scene from a per-frame switch on sceneState: Update does the current state's
 * work, and SetSceneState is where the state changes. Owner and session data come from the binding
 * driver's device record, which also hands its render list to the VREMaster at start-up. Entering
 * or leaving viewing goes through FadeTransitionToSceneState, which loads or unloads first, waits
 * fadeTime and then switches the camera masks. isTransitioning_ and pendingFade_ keep two fades
 * from overlapping. Links are tested before use, so steps whose link is missing are skipped.
 */
#include "viewer/VR_SceneMaster.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analytics/SegmentIOMaster.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/Configuration.h"
#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "content/FPRCacheManager.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "standalone/StandaloneViewMaster.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/RepeatingEventCaller.h"
#include "viewer/VREMaster.h"

namespace viewer {

namespace {

const char* StateName(device::VRSceneState state) {
    switch (state) {
        case device::VRSceneState::STARTUP: return "STARTUP";
        case device::VRSceneState::VR_LOBBY: return "VR_LOBBY";
        case device::VRSceneState::VR_PANEL_WELCOME: return "VR_PANEL_WELCOME";
        case device::VRSceneState::VR_PANEL_INFO: return "VR_PANEL_INFO";
        case device::VRSceneState::VR_PANEL_BIND: return "VR_PANEL_BIND";
        case device::VRSceneState::VR_PANEL_DETAIL: return "VR_PANEL_DETAIL";
        case device::VRSceneState::VRE_FPR: return "VRE_FPR";
    }
    // Reached only by a value outside the listed states; with no default label, compilers can warn
    // when a new state lacks a name here.
    return "UNKNOWN";
}

engine::Camera* CameraOn(engine::Transform* anchor) {
    return anchor ? anchor->gameObject().GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

// Combines the bits of the named layers with OR, so order and repeats make no difference and an
// empty list gives 0, a mask that draws nothing.
std::uint32_t VR_SceneMaster::LayerMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) mask |= engine::Layers::MaskOf(engine::Layers::NameToLayer(name));
    return mask;
}

// Built as a complement: a layer added later is drawn by the UI camera in the panel states unless
// it is named here.
std::uint32_t VR_SceneMaster::PanelMask() { return ~LayerMask({"Default", "LSky", "RSky"}); }

// The span points into the VREMaster's own list and owns nothing. Don't keep it across frames,
// since StartUpState can put another list in its place. Empty without a master or a list.
std::span<const std::shared_ptr<content::VRE>> VR_SceneMaster::VresInUse() const {
    const VREMaster* vm = vreMaster.get();
    if (!vm || !vm->vres) return {};
    return {vm->vres->data(), vm->vres->size()};
}

// Null without a driver, and possibly with one, so callers test the result. They ask again on each
// use rather than store it, which lets a record that appears during start-up be picked up.
std::shared_ptr<binding::BindingDeviceIdentifier> VR_SceneMaster::DeviceRecord() const {
    BindingDriverPort* driver = bindingHandshake.get();
    return driver ? driver->GetDeviceIdentifier() : nullptr;
}

void VR_SceneMaster::Start() {
    // The eye cameras are looked up once, here. Without a rig or an anchor the handles stay as
    // they were, and the fade routine tests each one before setting its mask.
    if (CameraRig* rig = VR_CameraRig.get()) {
        leftEyeCamera = CameraOn(rig->leftEyeAnchor());
        rightEyeCamera = CameraOn(rig->rightEyeAnchor());
        centerEyeCamera = CameraOn(rig->centerEyeAnchor());
    }
    slideshow = engine().FindObjectOfType<ui::VR_Gui_VRESlideshow>();
    segmentAnalytics = &analytics::SegmentIOMaster::getInstance();
    engine::Debug::Log("ZirkoViewer v" + content::Configuration::AppVersion());
    // A link already set on the scene object wins; the search is only the fallback.
    if (!cursorFade) cursorFade = engine().FindObjectOfType<device::VR_UI_CursorFade>(true);
    if (!handshakeMaster) handshakeMaster = GetComponent<binding::BindingHandshakeMasterV2>();
    SetCursorFade(false);
}

// Like the setters below, does nothing when its link is missing, so a state change can call it
// without a test.
void VR_SceneMaster::SetCursorFade(bool on) {
    if (auto* fade = cursorFade.get()) fade->SetEnabled(on);
}

void VR_SceneMaster::SetPeriod(float seconds) {
    if (auto* caller = repeatEventCaller.get()) caller->frequencyInSeconds = seconds;
}

void VR_SceneMaster::SetUiMask(std::uint32_t mask) {
    CameraRig* rig = VR_CameraRig.get();
    if (engine::Camera* ui = rig ? rig->UI_Camera() : nullptr) ui->cullingMask = mask;
}

void VR_SceneMaster::ReportScreen(const char* name) {
    if (auto* tracker = segmentAnalytics.get()) tracker->screen(name, true);
}

// A record alone is not enough: a device can be known, and even report BOUND, while its owner is
// still empty. Update tells these cases apart for the binding panel.
bool VR_SceneMaster::IsBound2Owner() const {
    auto record = DeviceRecord();
    return record && !record->owner.empty();
}

// ---- state changes ----

void VR_SceneMaster::SetSceneState(VRSceneState state) {
    // Viewing is entered through a fade from whatever state; the lobby needs one only when coming
    // from viewing. Going from a panel or start-up to the lobby is a plain switch and passes even
    // while a transition runs.
    const bool fadeRequest = state == VRSceneState::VRE_FPR ||
                             (state == VRSceneState::VR_LOBBY && sceneState == VRSceneState::VRE_FPR);
    if (fadeRequest && isTransitioning_) {
        // Storing it would leave the state out of step with what is shown.
        pendingFade_ = state;
        return;
    }
    BindingDriverPort* driver = bindingHandshake.get();
    switch (state) {
        case VRSceneState::VR_LOBBY:
            if (sceneState == VRSceneState::VRE_FPR) {
                // The mask and the binding request of the plain switch below are left to the
                // routine's second step here, so they change when the fade time is over and not at
                // its start.
                StartCoroutine(FadeTransitionToSceneState(VRSceneState::VR_LOBBY));
            } else {
                SetUiMask(LayerMask({"Default"}));
                if (driver) driver->InitiateBind(true);
            }
            // Only the lobby (5 s) and the welcome panel (2 s) set a period. Other states keep the
            // last one: the info panel opened from the lobby still runs at 5 s, opened from the
            // welcome panel at 2 s.
            SetPeriod(kLobbyPeriod);
            break;
        case VRSceneState::VR_PANEL_WELCOME:
            SetUiMask(PanelMask());
            SetPeriod(kWelcomePeriod);
            if (driver) driver->InitiateRebind();
            ReportScreen("Welcome");
            break;
        case VRSceneState::VR_PANEL_INFO:
            SetUiMask(PanelMask());
            ReportScreen("Info");
            break;
        case VRSceneState::VR_PANEL_BIND:
            SetUiMask(PanelMask());
            // Starts the binding afresh: the old attempt and the panel are reset before the new
            // request. CheckBindings later repeats only the last call, with the same false, while
            // this panel is up.
            if (driver) {
                driver->InitiateRebind();
                driver->ResetBindingPanel();
                driver->InitiateBind(false);
            }
            ReportScreen("Binding");
            break;
        case VRSceneState::VR_PANEL_DETAIL:
            SetUiMask(PanelMask());
            ReportScreen("Detail");
            break;
        case VRSceneState::VRE_FPR:
            StartCoroutine(FadeTransitionToSceneState(VRSceneState::VRE_FPR));
            break;
        default:
            break;
    }
    // Stored after the switch because the lobby case needs the state being left to choose between
    // fading and switching at once.
    sceneState = state;
}

// Lowers the transition flag after fadeTime, independently of the routine that raised it.
engine::Routine VR_SceneMaster::ClearTransition() {
    co_await engine::WaitForSeconds(fadeTime);
    isTransitioning_ = false;
}

// Works in two steps around a wait of fadeTime: the content is loaded or unloaded first, then
// masks, rig and cursor follow. The state itself is stored by SetSceneState, so a direct call
// moves the view but not sceneState.
engine::Routine VR_SceneMaster::FadeTransitionToSceneState(VRSceneState target) {
    engine::Debug::Log(std::string("VR_SceneMaster:FadeTransitionToSceneState: ") + StateName(target));
    if (isTransitioning_) co_return;
    isTransitioning_ = true;
    // Runs as a routine of its own, so the flag also falls when this one returns early for a
    // target that is neither viewing nor the lobby.
    StartCoroutine(ClearTransition(), "ClearTransition");
    VREMaster* vm = vreMaster.get();
    if (target == VRSceneState::VRE_FPR) {
        if (vm) vm->LoadFPRCubemap(true, ViewType::DEFAULT);
    } else if (target == VRSceneState::VR_LOBBY) {
        if (vm) vm->UnloadFPRCubemap(true, false);
    } else {
        co_return;
    }
    co_await engine::WaitForSeconds(fadeTime);

    // Fetched again because the object behind the handle may have gone during the wait.
    vm = vreMaster.get();
    if (target == VRSceneState::VRE_FPR) {
        SetUiMask(PanelMask());
        if (auto* centre = centerEyeCamera.get()) centre->cullingMask = LayerMask({"UI", "LSky", "RSky"});
        // The current render decides; a missing one counts as a cube.
        auto vre = vm ? vm->CurrentVRE() : nullptr;
        auto fpr = vre ? vre->GetCurFPR() : nullptr;
        if (!fpr || fpr->ab_url.empty()) {
            // Each eye gets only its own sky layer, which is what gives the two eyes different
            // pictures. For a render with a bundle the eye masks stay as they are; after an
            // earlier return to the lobby, that is everything but the other eye's sky.
            if (auto* left = leftEyeCamera.get()) left->cullingMask = LayerMask({"UI", "LSky"});
            if (auto* right = rightEyeCamera.get()) right->cullingMask = LayerMask({"UI", "RSky"});
        } else {
            engine::Debug::Log("VR_SceneMaster: Video detected, skipping manual camera culling masks");
        }
        SetCursorFade(true);
    } else {
        // A panel opened meanwhile keeps its own mask.
        if (sceneState == VRSceneState::VR_LOBBY) SetUiMask(LayerMask({"Default"}));
        // Undoes the viewing masks. The eyes go back to all layers except the sky of the other
        // eye, so the lobby objects show again and the skies stay separated.
        if (auto* centre = centerEyeCamera.get()) centre->cullingMask = engine::Layers::Everything;
        if (auto* left = leftEyeCamera.get()) left->cullingMask = ~LayerMask({"RSky"});
        if (auto* right = rightEyeCamera.get()) right->cullingMask = ~LayerMask({"LSky"});
        // The rig is turned before the recentring, the same order as in RecenterToVre.
        TurnRigTowardsCurrentTile();
        if (CameraRig* rig = VR_CameraRig.get()) rig->Recenter();
        if (auto* gui = guiMaster()) gui->SwitchDragMenuToSelectionMode();
        SetCursorFade(false);
        if (BindingDriverPort* driver = bindingHandshake.get()) driver->InitiateBind(true);
    }
    if (pendingFade_) {
        const VRSceneState next = *pendingFade_;
        // Emptied before the replay, because SetSceneState may store a new request. Example:
        // viewing is being entered and the lobby is asked for; sceneState is VRE_FPR, the kept
        // request is VR_LOBBY, so they differ and the way back starts. Had viewing been asked for
        // once more after that, both would be VRE_FPR and nothing would run.
        pendingFade_.reset();
        if (next != sceneState) SetSceneState(next);
    }
}

// Repeats the binding request that fits the current state: true for the lobby, welcome and info
// panels, false for the binding panel. While a render is viewed only the collaboration mode is
// checked; start-up and the detail panel do nothing.
void VR_SceneMaster::CheckBindings() {
    BindingDriverPort* driver = bindingHandshake.get();
    if (!driver) return;
    switch (sceneState) {
        case VRSceneState::VR_LOBBY:
        case VRSceneState::VR_PANEL_WELCOME:
        case VRSceneState::VR_PANEL_INFO: driver->InitiateBind(true); break;
        case VRSceneState::VR_PANEL_BIND: driver->InitiateBind(false); break;
        case VRSceneState::VRE_FPR: driver->CheckIsCollabMode(); break;
        default: break;
    }
}

// Sends just the head tracker message; opening the panel is the work of
// ShowWelcomeOnIdleAndNotBound.
void VR_SceneMaster::OnIdleShowWelcome() { collab::VRCollabNetworkManager::instance().SendHeadTrackerMessage(false); }

void VR_SceneMaster::OnActiveEvent() { collab::VRCollabNetworkManager::instance().SendHeadTrackerMessage(true); }

// Brings an ownerless device back to the welcome panel. Start-up, viewing and the welcome panel
// itself are left alone; an open info, binding or detail panel is closed first, and from the lobby
// the panel opens directly.
void VR_SceneMaster::ShowWelcomeOnIdleAndNotBound(ProjectionMode projMode) {
    if (IsBound2Owner()) return;
    ui::VR_GuiMaster* gui = guiMaster();
    switch (sceneState) {
        case VRSceneState::STARTUP:
        case VRSceneState::VR_PANEL_WELCOME:
        case VRSceneState::VRE_FPR: return;
        case VRSceneState::VR_PANEL_INFO:
            if (gui) gui->PanelInfoCloseClicked();
            break;
        case VRSceneState::VR_PANEL_BIND:
            if (gui) gui->PanelBindingCloseClicked();
            break;
        case VRSceneState::VR_PANEL_DETAIL:
            if (auto* detail = engine().FindObjectOfType<ui::VR_Gui_DetailPanel>()) detail->CloseDetailPanel(false);
            break;
        default: break;
    }
    if (gui) gui->ShowWelcomePanel(projMode);
}

// Turns the rig's root so that it faces the carousel button of the current render, as seen from
// the head. Leaves the rotation alone if the rig, the carousel or the VREMaster is missing.
void VR_SceneMaster::TurnRigTowardsCurrentTile() {
    CameraRig* rig = VR_CameraRig.get();
    ui::VR_Gui_VRESlideshow* carousel = slideshow.get();
    VREMaster* vm = vreMaster.get();
    engine::Transform* root = rig ? rig->prefabTransform() : nullptr;
    engine::Transform* head = rig ? rig->headPose() : nullptr;
    if (!root || !head || !carousel || !vm) return;
    const engine::Vector3 along = carousel->GetButtonPositionAtVREIndex(vm->VreIdx()) - head->position();
    // A look along nothing or straight up has no heading: keep the one there is.
    const engine::Vector3 flat(along.x, 0.0f, along.z);
    // With the head at (0, 1.6, 0), a button at (0, 1.6, 3) gives a flat length of 3 and a turn;
    // one at (0, 2.6, 0) gives 0 and none. The finite test is needed as well, since a NaN length
    // compares false with the limit and would get through.
    if (glm::length(flat) < 1e-6f || !std::isfinite(along.x + along.y + along.z)) return;
    root->SetRotation(engine::Quat::LookRotation(along, engine::Vec3::Up));
}

void VR_SceneMaster::RecenterToVre() {
    TurnRigTowardsCurrentTile();
    if (CameraRig* rig = VR_CameraRig.get()) rig->Recenter();
}

void VR_SceneMaster::OnApplicationPause(bool paused) {
    collab::VRCollabNetworkManager::instance().SendHeadTrackerMessage(!paused);
    // Set again on each resume; pausing leaves the brightness alone.
    if (!paused) content::DruxUtils::SetScreenBrightness(0.8f);
}

// ---- per frame ----

void VR_SceneMaster::Update() {
    auto record = DeviceRecord();
    ui::VR_GuiMaster* gui = guiMaster();
    BindingDriverPort* driver = bindingHandshake.get();
    switch (sceneState) {
        case VRSceneState::STARTUP: StartUpState(); break;
        case VRSceneState::VR_LOBBY: LobbyState(); break;
        case VRSceneState::VR_PANEL_WELCOME:
            // The short code is shown only once the driver has left UNASSIGNED. The owner is
            // tested separately below, so the panel can close even when there is no code to show.
            if (gui && record && driver && driver->GetBindingState() != binding::VRBH_State::UNASSIGNED) {
                gui->UpdatePanelWelcome(record->shortCode);
            }
            if (gui && IsBound2Owner()) gui->CloseWelcomePanel();
            break;
        case VRSceneState::VR_PANEL_INFO:
            if (gui && record) {
                // The friendly model name is preferred, with the plain model as fallback when it
                // is empty.
                gui->UpdatePanelInfo(record->friendly_model.empty() ? record->model : record->friendly_model,
                                     record->name);
            }
            break;
        case VRSceneState::VR_PANEL_BIND:
            // Bound but without an owner: the binding panel has done its part, and the welcome
            // panel takes over until an owner appears.
            if (gui && driver && driver->GetBindingState() == binding::VRBH_State::BOUND && !IsBound2Owner()) {
                gui->ClosePanelBinding();
                gui->ShowWelcomePanel(ProjectionMode::CONSTANT_DRAG);
            }
            break;
        default: break;
    }
    // Runs in all states and after their work, fetching the record itself, so a record created by
    // StartUpState is already used in that same frame.
    RoomUpkeep();
}

// Does the start-up work in one frame: driver first, then the record it provides, then the render
// list and the carousel built from it. The SetSceneState call near the end leaves STARTUP, which
// keeps Update from running this again on the next frame.
void VR_SceneMaster::StartUpState() {
    BindingDriverPort* driver = bindingHandshake.get();
    if (driver) driver->StartUp();
    auto record = DeviceRecord();
    VREMaster* vm = vreMaster.get();
    if (vm && record) {
        vm->vres = record->vres;
        vm->brandedLobby = record->brandedLobby;
    }
    // Counted after the record's list was taken over but before any showcase retrieval.
    const std::size_t count = vm && vm->vres ? vm->vres->size() : 0;
    // The showcase is also fetched when renders are present but the device has never been bound: a
    // record with 4 renders and hasBeenBound false still gets here.
    if (vm && (count == 0 || !record || !record->hasBeenBound)) {
        engine::Debug::Log("<color=green>UNBOUND RETRIEVE SHOWCASE</color>");
        vm->RetrieveShowcaseVREs();
    }
    if (auto* carousel = slideshow.get()) {
        // Keeps between 1 and 5 buttons: 0 renders give 1, 3 give 3 and 8 give 5.
        carousel->SetButtonsQuantity(std::clamp(static_cast<int>(count), 1, 5));
        carousel->UpdateButtonsPositions();
        carousel->RefreshButtons();
    }
    TurnRigTowardsCurrentTile();
    SetSceneState(VRSceneState::VR_LOBBY);
    if (firstLoad) {
        if (vm) vm->UnloadFPRCubemap(false, true);
        if (auto* tracker = segmentAnalytics.get()) {
            analytics::Segmentio::Model::Properties properties;
            // Seconds to whole milliseconds, rounded to the nearest: 3.2476 s is reported as 3248.
            const auto millis = static_cast<std::int64_t>(std::llround(engine().RealtimeSinceStartup() * 1000.0));
            properties.Put("category", "Loading").Put("label", "Startup").Put("value", millis);
            tracker->track("FirstLoad", properties, true);
        }
    }
    firstLoad = false;
}

void VR_SceneMaster::LobbyState() {
    auto record = DeviceRecord();
    VREMaster* vm = vreMaster.get();
    // The dirty flag is cleared only when one of the two cases below applies. Until then it stays
    // set and the comparison is repeated on each lobby frame, which is how a lobby still loading
    // is waited for.
    if (record && record->LobbyIsDirty() && vm) {
        const auto& c = vm->brandedLobby;
        const auto& r = record->brandedLobby;
        // A custom lobby counts as ready when slug and modification mark both agree with the
        // record and it has loaded; the same slug with another mark is not enough.
        if (c && r && c->slug == r->slug && c->modified == r->modified && c->hasLoaded) {
            engine::Debug::Log("BrandedLobby: Custom");
            record->SetLobbyIsDirty(false);
            vm->UnloadFPRCubemap(true, false);
        } else if (c && r && r->slug.empty() && c->slug == r->slug) {
            engine::Debug::Log("BrandedLobby: Default");
            record->SetLobbyIsDirty(false);
            vm->UnloadFPRCubemap(true, false);
        }
    }
    if (!stdlVreCacheProcessed) ProcessStandaloneLeftover();
}

void VR_SceneMaster::ProcessStandaloneLeftover() {
    engine::Debug::Log("stdlVreCacheProcessed");
    // Set before any work, so each early return below still counts as done and the file is looked
    // for once per scene object.
    stdlVreCacheProcessed = true;
    const std::string path =
        content::ContentServices::Current().persistentDataPath + standalone::StandaloneViewMaster::STDL_CACHE_PATH;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    engine::Debug::Log("stdlVreCacheProcessed:exists");
    platform::FileRead read = platform::AtomicFile::Read(path);
    content::VRE leftover;
    std::string error;
    bool parsed = false;
    if (read) {
        if (auto json = platform::JsonText::Parse(read.bytes, platform::JsonDuplicateKeys::KeepFirst, &error)) {
            parsed = leftover.FromJson(*json, error);
        }
    } else {
        error = read.error;
    }
    if (parsed) {
        const VREMaster* vm = vreMaster.get();
        // The renders in use go along with the delete request as the list to keep; it stays empty
        // when there is no list.
        std::span<const std::shared_ptr<content::VRE>> keep;
        if (vm && vm->vres) keep = {vm->vres->data(), vm->vres->size()};
        content::FPRCacheManager::instance().EnqueueVRE2Delete(leftover, keep, true);
    } else {
        // Not readable as an experience: nothing to queue, and no retry each frame.
        engine::Debug::LogWarning("stdlVreCacheProcessed: unreadable leftover " + path + ": " + error);
    }
    // Removed whether or not it could be read. The error code overload is used so that a failed
    // removal does not throw.
    std::filesystem::remove(path, ec);
}

// Passes the record's room, key and kiosk mode on with the frame time; without a record the
// network manager is not called at all.
void VR_SceneMaster::RoomUpkeep() {
    auto record = DeviceRecord();
    if (!record) return;
    collab::VRCollabNetworkManager::instance().KeepInRoom(record->ziview, record->ziview_api_key,
                                                          record->session_mode == kKioskMode, collabCurTimeout,
                                                          collabTimeout, engine().frameTime().deltaTime, "VR_SceneMaster: no room named, disconnecting the collaboration client");
}

}  // namespace viewer
