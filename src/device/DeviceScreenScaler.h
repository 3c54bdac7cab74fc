#pragma once
// The reticle canvas and the look-down menu are laid out for a screen 1920
// pixels wide. Once, before its first frame, on a narrower screen (half the
// width when the resolution was configured) this enlarges its own object and
// the HUD canvas by up to half again, lowers the menu and widens the first
// and third scroll trigger angles. At exactly 1920 nothing changes.
#include <optional>

#include "device/Neighbours.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

namespace device {

class DeviceSpecScaler : public engine::Component {
public:
    static constexpr int kDesignWidth = 1920;

    engine::Handle<ILookDownMenu> dragMenu;
    // The parent of the target reticle, found before the first frame.
    engine::Handle<engine::SceneObject> canvasHudRoot;
    engine::Vector3 canvasHudRootInitScale{1.0f};
    float canvasHudRootCurScale = 1.0f;

    // The scale applied to the HUD: 1 from 1920 pixels up.
    float CanvasScale() const { return canvasHudRootCurScale; }

    struct Adjustment {
        float scale;
        float menuOffset;
        float scrollTriggerAngle_w1;
        float scrollTriggerAngle_w3;
    };
    // What a screen of `width` pixels (already halved where configured) gets; empty from 1920 up.
    static std::optional<Adjustment> AdjustmentFor(int width);

protected:
    void Start() override;
};

// Keeps a world-space element at the same apparent size and angular place as
// its distance to the target (the main camera by default) changes: authored
// for 3.645 units away, twice as large and twice as far out at twice that.
class DepthConstantScale : public engine::Component {
public:
    static constexpr float kReferenceDistance = 3.645f;

    engine::Handle<engine::SceneObject> target;
    float initDistance = kReferenceDistance;
    float distance = 0.0f;
    engine::Vector2 initAnchor{0.0f};
    engine::Vector3 initScale{1.0f};
    engine::Vector3 scale{1.0f};
    engine::Vector3 dir{0.0f};

protected:
    void Start() override;
    void Update() override;
};

}  // namespace device
