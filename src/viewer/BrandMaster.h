#pragma once
// The company logo intro: when a render of a different experience than the
// last one has loaded, the experience's opening logo is loaded onto a quad in
// front of the user, the world dims behind the backdrop, and the logo fades
// in, holds and fades out (about 2.4 s). The catalogue steps it every frame.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class MeshRenderer;
}  // namespace engine
namespace ui {
class VR_Gui_Background;
class VR_Gui_ProjectedPanel;
}  // namespace ui

namespace viewer {

class VREMaster;

class BrandMaster : public engine::Component {
public:
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kDelay = 0.25f;
    static constexpr float kHold = 1.125f;

    std::string TypeName() const override { return "BrandMaster"; }

    engine::Handle<VREMaster> vreMaster;
    engine::Handle<ui::VR_Gui_Background> guiBackground;
    bool vmStateLoaded = false;
    std::string prevVreSlug;
    engine::Handle<engine::MeshRenderer> debugMRBrandLogo;
    engine::MaterialPtr debugMatBrandLogo;
    engine::Handle<engine::Image> debugImgBrandLogo;
    engine::Handle<ui::VR_Gui_ProjectedPanel> panel;

    void CustomUpdate();
    engine::Routine BrandingTransition();

    // The logo quad's local scale for a picture of w x h pixels.
    static engine::Vector3 LogoScale(int width, int height);
    // How many intros have started; a test's view of the latch.
    int introsStarted() const { return introsStarted_; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::MaterialPtr QuadMaterial() const;
    void ApplyLogoColor(const engine::Color& color);
    void SetBackdrop(float groupAlpha, std::optional<engine::Color> color);
    int introsStarted_ = 0;
};

}  // namespace viewer
