/*
 * Turns navigation gestures into calls on whichever masters the scene holds, guarded by the scene
 * state and by open panels. Awake keeps the masters used for stepping through renders, while the
 * carousel, the scene master and the panels are looked up at the time of the call. Return2Lobby
 * and RotateSlideshow both move the carousel's offset first and then hand its target angle to
 * TurnCarouselTo. That method replaces the running Rotation routine, which turns the slideshow
 * parent frame by frame towards targetQuat.
 */
#include "device/VR_TouchNavMaster.h"

#include <algorithm>
#include <cmath>

#include "device/NeighbourHooks.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace device {

using engine::Debug;

namespace {

// AudioMaster.getInstance: the scene's audio master, or an error line.
IAudioMaster* AudioMasterOf(engine::Engine& e) {
    IAudioMaster* audio = e.FindObjectOfType<IAudioMaster>();
    if (!audio) Debug::LogError("No AudioMaster instance");
    return audio;
}

}  // namespace

void VR_TouchNavMaster::Awake() {
    engine::Engine& e = engine();
    vreMaster = e.FindObjectOfType<ICatalogue>();
    guiMaster = e.FindObjectOfType<ILobbyGuiMaster>();
    stdlGuiMaster = e.FindObjectOfType<IStandaloneGuiMaster>();
}

void VR_TouchNavMaster::NextFpr() { Step(true); }
void VR_TouchNavMaster::PrevFpr() { Step(false); }

void VR_TouchNavMaster::Step(bool next) {
    if (NeighbourHooks::Current().HotspotsHidden()) return;
    ILobbyGuiMaster* gui = guiMaster.get();
    const ICatalogue* catalogue = vreMaster.get();
    // The lobby's master takes the step only while the catalogue says a render is open. In every
    // other case the step goes to the standalone master, or nowhere if there is none.
    if (gui && catalogue && !catalogue->IsLobby()) {
        next ? gui->NextFPR() : gui->PrevFpr();
    } else if (IStandaloneGuiMaster* stdl = stdlGuiMaster.get()) {
        next ? stdl->NextFPR() : stdl->PrevFpr();
    }
}

void VR_TouchNavMaster::CloseTutorial() {
    if (ITutorialPanels* tutorial = engine().FindObjectOfType<ITutorialPanels>()) {
        tutorial->CloseTutorial(/*cleanUp*/ true, /*clearFirstLaunch*/ false, /*setStateClosed*/ true);
    }
}

void VR_TouchNavMaster::Return2Lobby() {
    Debug::Log("THE RETURN");
    engine::Engine& e = engine();
    ISceneMaster* scene = e.FindObjectOfType<ISceneMaster>();
    const IStandaloneViewMaster* viewer = e.FindObjectOfType<IStandaloneViewMaster>();
    const NeighbourHooks& hooks = NeighbourHooks::Current();
    // Without a scene master the gesture can only close the tutorial, and only when a standalone
    // view master exists and is not in transition.
    if (!scene) {
        if (viewer && !viewer->IsTransitioning() && hooks.TutorialOpen()) CloseTutorial();
        return;
    }
    const VRSceneState state = scene->SceneState();
    const bool transitioning = scene->isTransitioning();
    // Leaving a render comes before closing panels. During a transition this branch is passed
    // over, so an open tutorial or update panel can still be closed below.
    if (state == VRSceneState::VRE_FPR && !transitioning) {
        if (ILobbyGuiMaster* gui = scene->guiMaster()) gui->DisableFPRMode();
        return;
    }
    // Each branch returns, so one gesture closes one thing: with the tutorial and the update panel
    // both open, the first call closes the tutorial and the next one the update panel.
    if (hooks.TutorialOpen()) {
        CloseTutorial();
        return;
    }
    if (hooks.UpdatePanelOpen()) {
        if (IUpdatePanel* notice = e.FindObjectOfType<IUpdatePanel>()) notice->CloseUpdatePanel();
        return;
    }
    if (transitioning) return;
    ILobbyGuiMaster* gui = guiMaster ? guiMaster.get() : scene->guiMaster();
    switch (state) {
        case VRSceneState::VR_LOBBY: {
            ICarousel* carousel = e.FindObjectOfType<ICarousel>();
            // At offset 0 the carousel is already at its start, so there is neither a sound nor a
            // turn.
            if (!carousel || carousel->offset() == 0) return;
            if (IAudioMaster* audio = AudioMasterOf(e)) audio->PlayOnSwipeSound();
            carousel->GoFirst();
            TurnCarouselTo(carousel->GetOffsetTargetAngle());
            return;
        }
        case VRSceneState::VR_PANEL_INFO:
            if (gui) gui->PanelInfoCloseClicked();
            return;
        case VRSceneState::VR_PANEL_BIND:
            if (gui) gui->PanelBindingCloseClicked();
            return;
        case VRSceneState::VR_PANEL_DETAIL:
            if (IDetailPanel* detail = e.FindObjectOfType<IDetailPanel>()) detail->CloseDetailPanel(true);
            return;
        case VRSceneState::STARTUP:
        case VRSceneState::VR_PANEL_WELCOME:
        // Not reached in practice: a render at rest was left further up, and one in transition
        // stopped at the transition check. The case keeps the switch complete.
        case VRSceneState::VRE_FPR:
            return;
    }
}

void VR_TouchNavMaster::RotateSlideshowLeft() { RotateSlideshow(true); }
void VR_TouchNavMaster::RotateSlideshowRight() { RotateSlideshow(false); }

void VR_TouchNavMaster::RotateSlideshow(bool left) {
    Debug::Log(left ? "RotateSlideshowLeft" : "RotateSlideshowRight");
    engine::Engine& e = engine();
    const ICatalogue* catalogue = vreMaster.get();
    const ISceneMaster* scene = e.FindObjectOfType<ISceneMaster>();
    const NeighbourHooks& hooks = NeighbourHooks::Current();
    // A turn needs the catalogue and the scene state to agree on the lobby, with no panel open
    // over it.
    if (!catalogue || !catalogue->IsLobby() || !scene || scene->SceneState() != VRSceneState::VR_LOBBY ||
        hooks.TutorialOpen() || hooks.UpdatePanelOpen()) {
        return;
    }
    ICarousel* carousel = e.FindObjectOfType<ICarousel>();
    if (!carousel) return;
    // With 5 buttons a left turn is refused at offset 4 and a right turn at offset 0.
    const bool atEdge = left ? carousel->offset() == carousel->buttonsQuantity() - 1 : carousel->offset() == 0;
    if (atEdge) {
        Debug::Log("AT EDGE");
        return;
    }
    if (IAudioMaster* audio = AudioMasterOf(e)) audio->PlayOnSwipeSound();
    left ? carousel->GoLeft() : carousel->GoRight();
    // The angle is read after the move so that it belongs to the new offset.
    TurnCarouselTo(carousel->GetOffsetTargetAngle());
}

void VR_TouchNavMaster::TurnCarouselTo(float angle) {
    targetQuat = engine::Quat::Euler(0.0f, angle, 0.0f);
    // The old routine has to stop first, or two of them would turn the same parent in one frame
    // and use up the angle faster than the curve intends.
    StopCoroutine(rotator);
    rotator = StartCoroutine(Rotation());
}

void VR_TouchNavMaster::StopRotator() { StopCoroutine(rotator); }

engine::Routine VR_TouchNavMaster::Rotation() {
    Debug::Log("RotateSlideshow");
    ICarousel* found = engine().FindObjectOfType<ICarousel>();
    if (!found) co_return;
    // The activate buttons are switched off once, before the turn begins; tiles without such a
    // child or component are passed over.
    for (engine::SceneObject* tile : found->tiles()) {
        engine::SceneObject* activate = tile ? tile->FindChild("Button_Activate") : nullptr;
        if (ITileButton* button = activate ? activate->GetComponent<ITileButton>() : nullptr) button->Deactivate();
    }
    // The parent may be destroyed between frames, so it is held by handle and resolved again on
    // each pass; the routine ends once it is gone.
    const engine::Handle<engine::SceneObject> parent(found->slideshowParent());
    float t = 0.0f;
    do {
        t += engine().frameTime().deltaTime;
        engine::SceneObject* p = parent.get();
        if (!p) co_return;
        const float eased = ac.Evaluate(t);
        const float fraction = std::isnan(eased) ? 0.0f : std::clamp(eased, 0.0f, 1.0f);
        // Slerp starts from the current rotation, not from where the turn began, so the fraction
        // applies to the angle still left: with 40 degrees to go, a fraction of 0.5 leaves 20, and
        // 0.6 in the next frame leaves 8.
        p->transform().SetRotation(engine::Quat::Slerp(p->transform().rotation(), targetQuat, fraction));
        co_await engine::NextFrame{};
    } while (t <= 1.0f);
}

}  // namespace device
