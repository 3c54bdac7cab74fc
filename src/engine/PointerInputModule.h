#pragma once
// An input module for one pointer: the gaze (the event camera's centre
// ray) or a controller's laser (a world ray set each frame). Each update it
// casts the pointer, keeps this update's hits nearest first for readers
// (raycastResults), moves the hover to the first hit, then carries out the
// press, release and click the device asked for since the last update.
// Modules with rules of their own (dwell clicks) derive from it, override
// Process() and combine the steps.
#include <optional>
#include <vector>

#include "engine/BaseInputModule.h"
#include "engine/Handle.h"
#include "engine/PointerEventData.h"
#include "engine/Ray.h"
#include "engine/RaycastResult.h"

namespace engine {

class Camera;
class SceneObject;

class PointerInputModule : public BaseInputModule {
public:
    PointerInputModule();

    // The gaze comes from this camera; from the main camera when empty.
    Handle<Camera> eventCamera;

    // Cast this ray instead of the gaze until ClearLaser().
    void SetLaser(const Ray& ray) { laser_ = ray; }
    void ClearLaser() { laser_.reset(); }
    bool hasLaser() const { return laser_.has_value(); }

    // Asks for a click (and a press or release) at the next update.
    void RequestClick() { clickRequested_ = true; }
    void RequestPress() { pressRequested_ = true; }
    void RequestRelease() { releaseRequested_ = true; }

    // This update's hits, nearest first. Read them; never change them.
    const std::vector<RaycastResult>& raycastResults() const { return raycastResults_; }
    PointerEventData& pointerEventData() { return pointer_; }
    const PointerEventData& pointerEventData() const { return pointer_; }
    // The nearest click handler from the entered object upwards, or nullptr.
    SceneObject* currentClickHandler() const;

    void Process() override;

protected:
    // Aims the pointer (laser or gaze) and fills raycastResults; false, with
    // no hits, when there is nothing to cast from.
    bool CastPointer();
    // The first hit naming an object becomes the current hit; the hover
    // moves to it (exit before enter).
    void ProcessMove();
    // The click to the entered object's handler; the object that got it.
    SceneObject* Click();
    void Press();
    void Release();

    std::vector<RaycastResult> raycastResults_;
    PointerEventData pointer_;

private:
    std::optional<Ray> laser_;
    bool clickRequested_ = false;
    bool pressRequested_ = false;
    bool releaseRequested_ = false;
};

}  // namespace engine
