#pragma once
// The viewer's navigation gestures as operations that input events are bound
// to: next and previous render, the return action, and turning the lobby
// carousel a tile left or right with an eased rotation. It works in both
// scenes and tells them apart by which masters exist.
#include "device/AnimationCurve.h"
#include "device/Neighbours.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace device {

class VR_TouchNavMaster : public engine::Component {
public:
    // The easing of the carousel turn: the fraction of the remaining angle per time.
    AnimationCurve ac = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    engine::Handle<ICatalogue> vreMaster;
    engine::Handle<ILobbyGuiMaster> guiMaster;
    engine::Handle<IStandaloneGuiMaster> stdlGuiMaster;
    engine::RoutineHandle rotator;
    engine::Quaternion targetQuat{1.0f, 0.0f, 0.0f, 0.0f};

    void NextFpr();
    void PrevFpr();
    void Return2Lobby();
    void RotateSlideshowLeft();
    void RotateSlideshowRight();
    void StopRotator();

protected:
    void Awake() override;

private:
    void Step(bool next);
    void RotateSlideshow(bool left);
    void TurnCarouselTo(float angle);
    void CloseTutorial();
    engine::Routine Rotation();
};

}  // namespace device
