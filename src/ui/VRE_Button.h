#pragma once
// A lobby tile's component, on the tile's child "Button_Activate". This form
// carries what the carousel and the navigation actions use: the experience
// index the tile shows, putting the tile back to rest, and loading its
// thumbnail from the cache.
#include <cstdint>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class CanvasGroup;
class RawImage;
}  // namespace engine

namespace ui {

class CircularSpinner;

class VRE_Button : public device::ITileButton {
public:
    static constexpr const char* kObjectName = "Button_Activate";
    static constexpr float kFadeSeconds = 0.5f;

    std::string TypeName() const override { return "VRE_Button"; }

    std::int32_t MyIndex = 0;
    bool isActive = false;
    bool thumbsDownloaded = false;
    engine::Vector3 initialScale{1.0f};
    engine::Handle<engine::CanvasGroup> cgInfo;
    engine::Handle<engine::CanvasGroup> cgLoading;
    engine::Handle<engine::CanvasGroup> cgGlow;
    engine::Handle<engine::SceneObject> btnView;
    engine::Handle<engine::SceneObject> btnRetry;
    engine::Handle<engine::SceneObject> btnDetails;
    engine::Handle<CircularSpinner> spinner;
    engine::Handle<engine::RawImage> imgThumbnail;
    bool hoverView = false;
    bool hoverRetry = false;
    bool hoverDetails = false;

    void InitiaizeVREButton();
    void Deactivate() override;
    // Shows the cached thumbnail of the experience at MyIndex, when there is one.
    engine::Routine PopulateVREButtonThumbnail();

private:
    engine::Routine FadeOutGroups();
};

// The tile buttons and the scene-group browser's buttons: an object that
// carries one of them counts as a dwell-ring target.
class VRE_ButtonOpen : public device::IDwellRingTarget {};
class VRE_ButtonRetry : public device::IDwellRingTarget {};
class VRE_ButtonDetails : public device::IDwellRingTarget {};
class SG_ButtonOpen : public device::IDwellRingTarget {};
class SG_ButtonMenu : public device::IDwellRingTarget {};

}  // namespace ui
