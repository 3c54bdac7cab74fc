/*
 * Builds the lobby's tutorial and scene-group panels in code and wires their components together.
 * ProjectedCanvas makes a hidden root canvas and records it in the result; ActionButton makes a
 * button bound to a method of a component. Both builders create that component before its buttons,
 * since the click handlers hold a handle to it, and fill in its references as the parts come into
 * being. Depth is set by local z, with smaller values nearer the viewer.
 */
#include "ui/LobbyPanels.h"

#include <memory>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/SG_GUIMaster.h"
#include "ui/SG_Panel.h"
#include "ui/UiBuild.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "ui/VR_Gui_TutorialPanels.h"
#include "ui/VR_Gui_VREFPRName.h"
#include "ui/VR_Gui_VRELoadProgressBar.h"

namespace ui {

namespace {

using build::Child;
using build::Label;
using build::Panel;
using Mode = VR_Gui_ProjectedPanel::ProjectionMode;
// Local z of panel contents, in front of the background that ProjectedCanvas puts at +1.
constexpr float kFront = -4.0f;

// Returns the root of a canvas that starts invisible and without input; showing it means raising
// the alpha and setting both flags again.
engine::SceneObject& ProjectedCanvas(engine::SceneObject& uiRoot, const char* name, engine::Vector2 size, Mode mode,
                                     BuiltPanels& out) {
    engine::SceneObject& root = uiRoot.engine().CreateObject(name, &uiRoot);
    build::MakeCanvas(root, size, 0.001f);
    // Relies on build::MakeCanvas leaving a CanvasGroup on the root.
    auto& group = *root.GetComponent<engine::CanvasGroup>();
    group.SetAlpha(0.0f);
    group.interactable = false;
    group.blocksRaycasts = false;
    root.AddComponent<VR_Gui_ProjectedPanel>().projectionMode = mode;
    Panel(root, "Background", engine::Color{0.08f, 0.09f, 0.11f, 0.95f}, size, {0, 0, 1.0f});
    out.canvases.push_back(root.GetComponent<engine::Canvas>());
    out.projected.push_back(&root);
    return root;
}

// A button whose click runs `action` on the component behind `target`.
template <typename T>
engine::SceneObject& ActionButton(engine::SceneObject& parent, const char* name, const char* caption,
                                  engine::Vector3 at, engine::Handle<T> target, void (T::*action)(),
                                  engine::Vector2 size = {420.0f, 120.0f}) {
    engine::SceneObject& o = Child(parent, name, size, at);
    o.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.45f, 0.8f, 1.0f};
    auto& button = o.AddComponent<engine::Button>();
    // The handle is captured by value and resolved at the click, so a target that is gone by then
    // makes the click do nothing.
    button.onClick.AddPersistentListener([target, action] {
        if (T* t = target.get()) (t->*action)();
    });
    // BuildTutorialPanels finds the caption through the child name "Text", so the two must agree.
    Label(o, "Text", caption, 52, size, {0.0f, 0.0f, -1.0f});
    return o;
}

}  // namespace

BuiltPanels BuildTutorialPanels(engine::SceneObject& uiRoot, VR_Gui_GazeToggledDragMenu* menu) {
    BuiltPanels out;
    engine::Engine& engine = uiRoot.engine();
    engine::SceneObject& p1 = ProjectedCanvas(uiRoot, "Canvas_Tutorial1", {1400.0f, 900.0f}, Mode::CONSTANT_DRAG, out);
    engine::SceneObject& p2 = ProjectedCanvas(uiRoot, "Canvas_Tutorial2", {1400.0f, 900.0f}, Mode::CONSTANT_DRAG, out);
    // Has to exist before the buttons below, whose handlers take the handle t.
    auto& tutorial = engine.CreateObject("Tutorials", &uiRoot).AddComponent<VR_Gui_TutorialPanels>();
    const engine::Handle<VR_Gui_TutorialPanels> t(tutorial);
    tutorial.cgTutorialPanel1 = p1.GetComponent<engine::CanvasGroup>();
    tutorial.cgTutorialPanel2 = p2.GetComponent<engine::CanvasGroup>();
    tutorial.dragMenu = menu;

    Label(p1, "Title", "Look around", 72, {1300.0f, 120.0f}, {0.0f, 330.0f, kFront});
    Label(p1, "Body", "Hold your gaze on a button to select it.", 48, {1300.0f, 200.0f}, {0.0f, 150.0f, kFront});
    engine::SceneObject& practice = ActionButton(p1, "Btn_Toggle", VR_Gui_TutorialPanels::kCaptionStare,
                                                 {0.0f, -60.0f, kFront}, t, &VR_Gui_TutorialPanels::TutorialPanel1ToggleClicked,
                                                 {600.0f, 140.0f});
    tutorial.txtBtnTut1Toggle = practice.FindChild("Text")->GetComponent<engine::Text>();
    ActionButton(p1, "Btn_Next", "Next", {0.0f, -300.0f, kFront}, t, &VR_Gui_TutorialPanels::TutorialPanel1NextClicked);

    Label(p2, "Title", "You are ready", 72, {1300.0f, 120.0f}, {0.0f, 330.0f, kFront});
    Label(p2, "Body", "Look down at any time to open the menu.", 48, {1300.0f, 200.0f}, {0.0f, 150.0f, kFront});
    ActionButton(p2, "Btn_Next", "Done", {-250.0f, -300.0f, kFront}, t, &VR_Gui_TutorialPanels::TutorialPanel2NextClicked);
    engine::SceneObject& plug = ActionButton(p2, "Btn_Plug", "Connect", {250.0f, -300.0f, kFront}, t,
                                             &VR_Gui_TutorialPanels::TutorialPanel2PlugClicked);
    // A group of its own lets this button be dimmed or blocked apart from the rest of the second
    // panel.
    tutorial.cgTP2_BtnPlug = &plug.AddComponent<engine::CanvasGroup>();
    return out;
}

// Places three small widgets on the menu canvas and builds the browser as a canvas of its own. The
// result lists the browser alone, because the menu canvas comes from the caller. The master
// receives the groups of the label and of the button that share one place, so it can show one
// instead of the other.
BuiltPanels BuildSceneGroupBrowser(engine::SceneObject& uiRoot, engine::SceneObject& menuCanvas) {
    BuiltPanels out;

    // ---- on the menu: the label, the button in its place, the progress bar ----
    engine::SceneObject& label = Child(menuCanvas, "VREFPRName", {1.6f, 0.3f}, {0.0f, 0.55f, 0.0f});
    auto& labelGroup = label.AddComponent<engine::CanvasGroup>();
    engine::Image& labelBackground = Panel(label, "Background", engine::Color{0.0f, 0.0f, 0.0f, 0.5f}, {1.6f, 0.3f},
                                           {0.0f, 0.0f, 0.01f});
    // Decoration, so it must not catch rays meant for the menu.
    labelBackground.raycastTarget = false;
    engine::SceneObject& lines = Child(label, "Lines", {160.0f, 30.0f}, {0.0f, 0.0f, -0.01f});
    // The text is laid out in units 100 times finer: 160 x 30 scaled by 0.01 fills the 1.6 x 0.3
    // label, and font size 11 becomes 0.11.
    lines.transform().SetLocalScale(engine::Vector3(0.01f));
    engine::Text& vreLine = Label(lines, "Txt_VRE", "", 11, {160.0f, 14.0f}, {0.0f, 7.0f, 0.0f});
    engine::Text& fprLine = Label(lines, "Txt_FPR", "", 9, {160.0f, 12.0f}, {0.0f, -7.0f, 0.0f});
    auto& name = label.AddComponent<VR_Gui_VREFPRName>();
    name.rtBackground = &labelBackground.rectTransform();
    name.txt_vre = &vreLine;
    name.txt_fpr = &fprLine;

    engine::SceneObject& sgButton = Child(menuCanvas, "SGButton", {1.6f, 0.3f}, {0.0f, 0.55f, -0.02f});
    auto& sgButtonGroup = sgButton.AddComponent<engine::CanvasGroup>();
    sgButtonGroup.SetAlpha(0.0f);
    // The button lies 0.02 in front of the label at the same place, so while invisible it must let
    // rays through.
    sgButtonGroup.blocksRaycasts = false;
    engine::SceneObject& sgBackground = Child(sgButton, "Background", {1.6f, 0.3f}, {0.0f, 0.0f, 0.01f});
    sgBackground.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.45f, 0.8f, 1.0f};
    // Nested inside the button's group, so the blue fill can fade separately from the caption.
    auto& sgBackgroundGroup = sgBackground.AddComponent<engine::CanvasGroup>();
    sgBackgroundGroup.SetAlpha(0.0f);
    engine::SceneObject& sgLines = Child(sgButton, "Lines", {160.0f, 30.0f}, {0.0f, 0.0f, -0.01f});
    sgLines.transform().SetLocalScale(engine::Vector3(0.01f));
    engine::Text& sgText = Label(sgLines, "Txt_SG", "", 10, {160.0f, 30.0f}, {0.0f, 0.0f, 0.0f});
    // The click target: the whole button.
    sgButton.AddComponent<engine::Image>().color = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
    auto& sgMenu = sgButton.AddComponent<SG_ButtonMenu>();
    // The same text object as name.txt_fpr: what either component writes there, the other sees.
    sgMenu.txtFpr = &fprLine;
    sgMenu.txtSG = &sgText;
    sgMenu.cgBackground = &sgBackgroundGroup;

    engine::SceneObject& bar = Child(menuCanvas, "LoadProgressBar", {1.6f, 0.04f}, {0.0f, 0.36f, 0.0f});
    auto& barGroup = bar.AddComponent<engine::CanvasGroup>();
    barGroup.SetAlpha(0.0f);
    engine::Image& barBackground = Panel(bar, "Background", engine::Color{0.2f, 0.2f, 0.2f, 0.8f}, {1.6f, 0.04f},
                                         {0.0f, 0.0f, 0.01f});
    barBackground.raycastTarget = false;
    engine::Image& slider = Panel(bar, "Slider", engine::Color{0.2f, 0.7f, 1.0f, 1.0f}, {1.6f, 0.04f}, {0, 0, 0});
    // The bar grows by its fill amount, not its width, so the rectangle keeps the background's
    // full 1.6.
    slider.type = engine::ImageType::Filled;
    slider.fillMethod = engine::FillMethod::Horizontal;
    slider.raycastTarget = false;
    auto& progress = bar.AddComponent<VR_Gui_VRELoadProgressBar>();
    progress.imgSlider = &slider;
    progress.imgBackgroud = &barBackground;

    // ---- the browser ----
    engine::SceneObject& browser =
        ProjectedCanvas(uiRoot, "Canvas_SGBrowser", {4000.0f, 1500.0f}, Mode::LOCKED_Y_FORWARD, out);
    auto& master = browser.AddComponent<SG_GUIMaster>();
    const engine::Handle<SG_GUIMaster> m(master);
    master.cgRoot = browser.GetComponent<engine::CanvasGroup>();
    master.cgFprName = &labelGroup;
    master.cgSGButton = &sgButtonGroup;
    master.dragMenu = &menuCanvas;
    master.txtCanvasGroupName = &Label(browser, "Txt_GroupName", "", 80, {3800.0f, 140.0f}, {0.0f, 620.0f, kFront});
    master.txtCanvasGroupName->SetSupportRichText(false);
    master.txtPagination = &Label(browser, "Txt_Pagination", "", 56, {1200.0f, 100.0f}, {0.0f, -620.0f, kFront});
    // Returns a group added to the page button, so that the master can dim or block each arrow
    // separately.
    auto pageButton = [&](const char* objectName, const char* caption, float x, void (SG_GUIMaster::*action)()) {
        engine::SceneObject& o = ActionButton(browser, objectName, caption, {x, -620.0f, kFront}, m, action,
                                              {300.0f, 110.0f});
        return &o.AddComponent<engine::CanvasGroup>();
    };
    master.cgBtnPrevPage = pageButton("Btn_PrevPage", "<", -800.0f, &SG_GUIMaster::PrevPage);
    master.cgBtnNextPage = pageButton("Btn_NextPage", ">", 800.0f, &SG_GUIMaster::NextPage);
    ActionButton(browser, "Btn_Close", "Close", {1650.0f, 620.0f, kFront}, m, &SG_GUIMaster::ClosePressed,
                 {400.0f, 110.0f});

    // Tile centres fall at x = -1300, 0 and 1300. With a width of 1000 this leaves gaps of 300,
    // and the outer edges at 1800 stay inside the canvas's half-width of 2000.
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& tile = Child(browser, "SG_Panel" + std::to_string(i), {1000.0f, 700.0f},
                                          {(static_cast<float>(i) - 1.0f) * 1300.0f, 0.0f, kFront});
        tile.AddComponent<engine::CanvasGroup>();
        // Behind the tile but still in front of the canvas background: -4 + 2 = -2 against +1. It
        // overhangs the tile by 30 on each side and the glow by 15, so a rim of it can show around
        // the glow.
        engine::Image& highlight =
            Panel(tile, "Highlight", engine::Color{1.0f, 0.8f, 0.2f, 0.0f}, {1060.0f, 760.0f}, {0, 0, 2.0f});
        highlight.raycastTarget = false;
        engine::Image& glow = Panel(tile, "Glow", engine::Color{0.55f, 0.8f, 1.0f, 0.0f}, {1030.0f, 730.0f}, {0, 0, 1.5f});
        glow.raycastTarget = false;
        engine::SceneObject& plane = Child(tile, "Plane", {1000.0f, 700.0f}, {0.0f, 0.0f, 0.0f});
        plane.transform().SetLocalScale({960.0f, 600.0f, 1.0f});
        plane.AddComponent<engine::MeshFilter>(build::Quad());
        // A material per tile, so a thumbnail set on one does not appear on the others.
        auto& renderer = plane.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Texture"));
        engine::Text& tileName = Label(tile, "Txt_FprName", "", 52, {1000.0f, 100.0f}, {0.0f, 400.0f, kFront});
        // Starts transparent; both the hover component and SG_Panel get this text.
        tileName.color.a = 0.0f;

        // A transparent image over the whole tile that takes the pointer; at z -2 it lies in front
        // of the thumbnail but behind the open button at -8, which stays reachable where they
        // overlap.
        engine::SceneObject& hover = Child(tile, "ButtonPanel", {1000.0f, 700.0f}, {0.0f, 0.0f, kFront * 0.5f});
        hover.AddComponent<engine::Image>().color = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
        engine::SceneObject& open = Child(tile, "Btn_Open", {380.0f, 120.0f}, {0.0f, -280.0f, kFront * 2.0f});
        open.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.45f, 0.8f, 1.0f};
        open.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
        Label(open, "Text", "Open", 52, {380.0f, 120.0f}, {0.0f, 0.0f, -1.0f});
        auto& openButton = open.AddComponent<SG_ButtonOpen>();
        // Switched off after its parts are in place; the hover component and SG_Panel hold its
        // SG_ButtonOpen and can still reach it.
        open.SetActive(false);

        auto& hoverLook = hover.AddComponent<SG_ButtonPanel>();
        hoverLook.btnSGButtonOpen = &openButton;
        hoverLook.txtFprName = &tileName;
        hoverLook.imgGlow = &glow;
        hoverLook.imgHighlight = &highlight;

        auto& panel = tile.AddComponent<SG_Panel>();
        panel.txtFprName = &tileName;
        panel.btnOpen = &openButton;
        panel.btnPnl = &hoverLook;
        panel.mr_Thumbnail = &renderer;
        // Appended from left to right, so an index into panels is the tile's position.
        master.panels.emplace_back(panel);
    }
    return out;
}

}  // namespace ui
