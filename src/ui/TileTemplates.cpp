/*
 * Builds the object trees that are cloned as lobby tiles and as the detail panel, and registers
 * their builders with the engine under the names the components use. Both builders start with a
 * canvas root sized in canvas units and scaled to metres, then add children through the ui::build
 * helpers. Object names matter, because VRE_Button looks up its siblings by them. Parts that
 * depend on hover or loading start hidden, by alpha, by a disabled component or by an inactive
 * object, and the components reveal them later.
 */
#include "ui/TileTemplates.h"

#include <memory>

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/Material.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RawImage.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/CircularSpinner.h"
#include "ui/UiBuild.h"
#include "ui/VRE_Button.h"
#include "ui/VRE_SubButtons.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "ui/VR_Gui_VRESlideshow.h"

namespace ui {

namespace {

using build::Child;
using build::Label;
using build::Panel;

// 1.5 m by 1.05 m at the carousel's 5 m: about 17 degrees wide, half the separation.
constexpr float kTileMetresPerUnit = 0.0015f;
// The 1400 by 1000 unit detail panel comes out 1.4 m by 1 m.
constexpr float kPanelMetresPerUnit = 0.001f;
constexpr engine::Vector2 kTileSize{1000.0f, 700.0f};
// Towards the viewer is -z on a tile.
constexpr float kFront = -4.0f;

// Builds one of the tile's sliding buttons with component T. T is added after the Image and
// CanvasGroup, so both exist by the time it starts. The button is left inactive; VRE_Button
// switches it on while the tile is active.
template <typename T>
engine::SceneObject& SubButton(engine::SceneObject& root, const char* name, const char* caption, float x) {
    engine::SceneObject& o = Child(root, name, {380.0f, 120.0f}, {x, -290.0f, kFront * 2.0f});
    o.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.45f, 0.8f, 1.0f};
    auto& group = o.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(VRE_SlidingSubButton::kAlphaRest);
    Label(o, "Text", caption, 56, {380.0f, 120.0f}, {0.0f, 0.0f, -1.0f});
    o.AddComponent<T>();
    o.SetActive(false);
    return o;
}

// The lobby's UI camera draws the default layer while no panel is open, and
// every other layer while one is: the tiles give way to the panels.
void OnDefaultLayer(engine::SceneObject& o) {
    // Child puts each new object on the UI layer, so this has to run after the whole tree is
    // built; an object added later would stay on the UI layer.
    o.SetLayer(engine::Layers::Default);
    for (engine::SceneObject* child : o.children()) OnDefaultLayer(*child);
}

}  // namespace

void BuildTileTemplate(engine::SceneObject& root) {
    build::MakeCanvas(root, kTileSize, kTileMetresPerUnit);

    // The thumbnail plane, just behind the tile's texts and buttons.
    engine::SceneObject& plane = Child(root, "Plane", kTileSize, {0.0f, 0.0f, 0.0f});
    // The quad mesh is 1 by 1, so this scale gives the picture its size: 960 by 600 units, or 1.44
    // m by 0.9 m. The rectangle size passed to Child does not affect the mesh.
    plane.transform().SetLocalScale({960.0f, 600.0f, 1.0f});
    plane.AddComponent<engine::MeshFilter>(build::Quad());
    plane.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Texture"));

    // Sits 2 units behind the thumbnail and reaches 30 units past the tile on every side. It
    // starts at alpha 0 and is raised by VRE_Button's fade.
    engine::Image& glow = Panel(root, "Glow", engine::Color{0.55f, 0.8f, 1.0f, 0.0f}, {1060.0f, 760.0f}, {0, 0, 2.0f});
    glow.raycastTarget = false;

    // The image size is kept in small numbers such as 0.6, the range LogoFit returns, and the
    // scale of 400 turns them into canvas units: 0.6 gives 240.
    engine::RawImage& logo = [&]() -> engine::RawImage& {
        engine::SceneObject& o = Child(root, "Logo", {0.6f, 0.6f}, {330.0f, 220.0f, kFront});
        o.transform().SetLocalScale(engine::Vector3(400.0f));
        return o.AddComponent<engine::RawImage>();
    }();
    logo.raycastTarget = false;
    // Stays off until VRE_Button has a logo to show.
    logo.SetEnabled(false);

    engine::Text& title = Label(root, "Text_Description", "", 60, {1000.0f, 120.0f}, {0.0f, 420.0f, kFront});
    // UiFade::Bind takes its starting value from the first graphic, which is this title, so alpha
    // 0 here makes the first fade start from clear.
    title.color.a = 0.0f;
    engine::Text& loading = Label(root, "Text_Loading", "", 48, {1000.0f, 90.0f}, {0.0f, -420.0f, kFront});
    loading.color.a = 0.0f;

    // The pointer target: clear, the size of the tile, grown while pointed at.
    engine::SceneObject& activate = Child(root, VRE_Button::kObjectName, kTileSize, {0.0f, 0.0f, kFront * 0.5f});
    activate.AddComponent<engine::Image>().color = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
    activate.AddComponent<VRE_Button>();

    // Buttons 380 wide at -220 and 220 span -410 to -30 and 30 to 410, which leaves a gap of 60.
    SubButton<VRE_ButtonOpen>(root, "Button_Open", "View", -220.0f);
    SubButton<VRE_ButtonDetails>(root, "Button_Details", "Details", 220.0f);
    engine::SceneObject& retry = Child(root, "Button_Retry", {380.0f, 120.0f}, {0.0f, -150.0f, kFront * 2.0f});
    retry.AddComponent<engine::Image>().color = engine::Color{0.8f, 0.3f, 0.2f, 1.0f};
    retry.AddComponent<VRE_ButtonRetry>();
    retry.SetActive(false);

    engine::SceneObject& spinner = Child(root, "Spinner", {160.0f, 160.0f}, {0.0f, 0.0f, kFront * 3.0f});
    engine::Image& ring = spinner.AddComponent<engine::Image>();
    ring.type = engine::ImageType::Filled;
    ring.fillMethod = engine::FillMethod::Radial360;
    ring.SetFillAmount(0.75f);
    ring.raycastTarget = false;
    // Clear until VRE_Button::Update finds that this tile's record is the one being downloaded and
    // calls FadeIn.
    spinner.AddComponent<engine::CanvasGroup>().SetAlpha(0.0f);
    spinner.AddComponent<CircularSpinner>();
    OnDefaultLayer(root);
}

// Unlike the tile, this tree stays on the UI layer given by MakeCanvas and Child, so it is drawn
// when the tiles are not.
void BuildDetailPanelTemplate(engine::SceneObject& root) {
    build::MakeCanvas(root, {1400.0f, 1000.0f}, kPanelMetresPerUnit);
    Panel(root, "Background", engine::Color{0.08f, 0.09f, 0.11f, 0.95f}, {1400.0f, 1000.0f}, {0, 0, 1.0f});
    Label(root, "Txt_VREName", "", 64, {1300.0f, 100.0f}, {0.0f, 420.0f, kFront});
    Label(root, "Txt_Added", "", 40, {600.0f, 60.0f}, {320.0f, 300.0f, kFront});
    Label(root, "Txt_From", "", 40, {600.0f, 60.0f}, {320.0f, 220.0f, kFront});
    Label(root, "Txt_Author", "", 40, {600.0f, 60.0f}, {320.0f, 140.0f, kFront});

    engine::SceneObject& thumb = Child(root, "Img_Thumb", {640.0f, 400.0f}, {-330.0f, 160.0f, kFront});
    thumb.AddComponent<engine::RawImage>().raycastTarget = false;
    // A child of the thumbnail, so its position counts from the thumbnail's centre: (200, -140)
    // there is (-130, 20) on the panel.
    engine::SceneObject& logo = Child(thumb, "Img_Logo", {0.6f, 0.6f}, {200.0f, -140.0f, kFront});
    logo.transform().SetLocalScale(engine::Vector3(200.0f));
    logo.AddComponent<engine::RawImage>().raycastTarget = false;

    auto button = [&](const char* name, const char* caption, engine::Vector3 at, engine::Color color) {
        engine::SceneObject& o = Child(root, name, {360.0f, 120.0f}, at);
        o.AddComponent<engine::Image>().color = color;
        o.AddComponent<engine::Button>();
        o.AddComponent<engine::CanvasGroup>();
        Label(o, "Text", caption, 52, {360.0f, 120.0f}, {0.0f, 0.0f, -1.0f});
    };
    button("Btn_View", "View", {-420.0f, -360.0f, kFront}, engine::Color{0.1f, 0.45f, 0.8f, 1.0f});
    button("Btn_Retry", "Retry", {0.0f, -360.0f, kFront}, engine::Color{0.8f, 0.4f, 0.1f, 1.0f});
    button("Btn_Close", "Close", {420.0f, -360.0f, kFront}, engine::Color{0.35f, 0.35f, 0.38f, 1.0f});
    // Both status lines occupy the same rectangle and start at alpha 0, so showing both at once
    // would overlay their texts.
    for (const char* name : {"Txt_StatusFail", "Txt_StatusLoading"}) {
        // The std::string makes this a comparison of characters; two const char* would compare
        // addresses.
        engine::Text& t = Label(root, name, name == std::string("Txt_StatusLoading") ? "Loading..." : "", 44,
                                {1300.0f, 70.0f}, {0.0f, -200.0f, kFront});
        t.gameObject().AddComponent<engine::CanvasGroup>().SetAlpha(0.0f);
    }
}

// The two names are checked separately, so a template already registered under one of them is kept
// and the other is still added.
void RegisterTileTemplates(engine::Engine& engine) {
    if (!engine.HasTemplate(VR_Gui_VRESlideshow::kTemplateName)) {
        engine.RegisterTemplate(VR_Gui_VRESlideshow::kTemplateName, BuildTileTemplate);
    }
    if (!engine.HasTemplate(VR_Gui_DetailPanel::kTemplateName)) {
        engine.RegisterTemplate(VR_Gui_DetailPanel::kTemplateName, BuildDetailPanelTemplate);
    }
}

}  // namespace ui
