#pragma once
// A branding preview panel: each press of the primary pointer button cycles
// six combinations of logo and backdrop-circle opacity.
#include <array>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Image;
}

namespace viewer {

class VR_Gui_BrandingPanel : public engine::Component {
public:
    enum class BrandToggleModes : std::int32_t {
        LOGO_ONLY = 0,
        LOGO_WITH_CIRCLE = 1,
        LOGO_WITH_CIRCLE_75 = 2,
        LOGO_75_WITH_CIRCLE_75 = 3,
        LOGO_WITH_CIRCLE_50 = 4,
        LOGO_50_WITH_CIRCLE_50 = 5,
    };
    struct ModeAlphas {
        float circle;
        float logo;
    };
    static constexpr std::array<ModeAlphas, 6> kModes = {
        {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.75f}, {0.5f, 1.0f}, {0.5f, 0.5f}}};

    std::string TypeName() const override { return "VR_Gui_BrandingPanel"; }

    engine::Handle<engine::Image> imgBackground;
    engine::Handle<engine::Image> imgLogo;
    std::int32_t idx = 0;
    bool initialized = false;

    // One press of the primary pointer button (a screen touch counts); the
    // input layer calls it.
    void OnPrimaryButtonDown();

protected:
    void Update() override;
};

}  // namespace viewer
