/*
 * Holds two scaling components. DeviceSpecScaler works once in Start: it derives an adjustment
 * from the display width and writes it to its own transform, the menu, the HUD canvas and the
 * shared scroll angles. DepthConstantScale records its start layout, then rescales it every frame
 * by distance.
 */
#include "device/DeviceScreenScaler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/DeviceConfiguration.h"
#include "device/FloatText.h"
#include "device/VR_TargetReticle.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"

namespace device {

// The enlargement a above 1 drives the other values. Width 1280 gives s = 1.5 and a = 0.5, hence a
// menu offset of -1.125 and angles of 7 and 18 degrees. As s stops at 1.5, narrower screens get
// the same result.
std::optional<DeviceSpecScaler::Adjustment> DeviceSpecScaler::AdjustmentFor(int width) {
    if (width >= kDesignWidth) return std::nullopt;
    // A width of 0 gives an infinite ratio: the largest scale.
    const float ratio = width != 0 ? static_cast<float>(kDesignWidth) / static_cast<float>(width)
                                   : std::numeric_limits<float>::infinity();
    const float s = std::clamp(ratio, 1.0f, 1.5f);
    const float a = s - 1.0f;
    return Adjustment{s, std::clamp(a * 0.75f, 0.0f, 0.75f) - 1.5f, std::clamp(a * 2.0f, 0.0f, 2.0f) + 6.0f,
                      std::clamp(a * 12.0f, 0.0f, 12.0f) + 12.0f};
}

void DeviceSpecScaler::Start() {
    if (const VR_TargetReticle* reticle = engine().FindObjectOfType<VR_TargetReticle>()) {
        // Without a reticle, a root that was already assigned stays in use.
        canvasHudRoot = reticle->gameObject().parent();
    }
    // Must be read before the HUD is scaled below, since the new scale is a multiple of it.
    if (const engine::SceneObject* hud = canvasHudRoot.get()) canvasHudRootInitScale = hud->transform().localScale();

    DeviceConfiguration& config = DeviceConfiguration::Current();
    const platform::Display* display = platform::DeviceServices::Current().display;
    int width = display ? display->width : platform::Display{}.width;
    // Halved before the lookup, so a configured 2560 is treated as 1280.
    if (config.screenResolutionConfigured()) width /= 2;
    const auto adjustment = AdjustmentFor(width);
    if (!adjustment) return;
    const float s = adjustment->scale;
    engine::Debug::Log("AdjustScale:newScale:\u00A0" + FloatText(s));
    // Replaces this object's scale with a uniform one, whereas the HUD keeps its proportions and
    // is multiplied.
    transform().SetLocalScale(engine::Vector3(s));
    if (ILookDownMenu* menu = dragMenu.get()) menu->SetVerticalOffset(adjustment->menuOffset);
    config.SetScrollTriggerAngle_w1(adjustment->scrollTriggerAngle_w1);
    config.SetScrollTriggerAngle_w3(adjustment->scrollTriggerAngle_w3);
    if (engine::SceneObject* hud = canvasHudRoot.get()) hud->transform().SetLocalScale(canvasHudRootInitScale * s);
    canvasHudRootCurScale = s;
}

void DepthConstantScale::Start() {
    // A target assigned beforehand wins over the main camera.
    if (!target) {
        if (engine::Camera* main = engine::Camera::main(engine())) target = main->gameObject();
    }
    initDistance = kReferenceDistance;
    if (const auto* rt = GetComponent<engine::RectTransform>()) initAnchor = rt->anchoredPosition();
    initScale = transform().localScale();
}

void DepthConstantScale::Update() {
    const engine::SceneObject* t = target.get();
    if (!t) return;
    dir = transform().position() - t->transform().position();
    distance = glm::length(dir);
    // At 7.29 units r is 2. Scale and anchor are both computed from the values saved in Start, so
    // nothing accumulates between frames.
    const float r = std::fabs(distance / initDistance);
    // Only the x of the start scale is used, so the result is uniform on all axes.
    transform().SetLocalScale(engine::Vector3(r * initScale.x));
    if (auto* rt = GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(initAnchor * r);
}

}  // namespace device
