/*
 * Builds the lobby's panels as scene objects. Each builder receives a root, adds the canvas and
 * its group, hangs images, labels and buttons below it, and stores them in the panel's own
 * component. Register() hands the builders to the engine by name, BuildLobbyPanels() instantiates
 * them and keeps a handle to each, and Wire() then finds the children by path and connects their
 * clicks to the panel master. The names given to children while building are therefore a contract
 * with those later lookups. A panel that could not be made is an empty handle, which the later
 * steps skip.
 */
#include "ui/PanelTemplates.h"

#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/LayoutElement.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/LayoutSentinel.h"
#include "ui/LayoutSentinelCollab.h"
#include "ui/MenuOpenFade.h"
#include "ui/UiGroups.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_Debug.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "ui/VR_Gui_Toast.h"
#include "ui/VR_Gui_WelcomePanel.h"

namespace ui::PanelTemplates {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using Mode = VR_Gui_ProjectedPanel::ProjectionMode;

// Panels are laid out in units of a quarter metre; texts in hundredths of a
// unit, so they rasterise sharply.
constexpr float kPanelScale = 0.25f;
constexpr float kTextScale = 0.01f;

const Color kPanelColour{0.09f, 0.13f, 0.2f, 0.96f};
const Color kButtonColour{0.2f, 0.32f, 0.48f, 1.0f};
const Color kTextColour{0.95f, 0.96f, 0.98f, 1.0f};
const Color kCodeColour{1.0f, 0.82f, 0.25f, 1.0f};
const Color kBackdropSide{0.0f, 0.0f, 0.0f, 0.4f};

// The layer is set on each object as it is made; every child the builders create comes through
// here, so none is left off the UI layer.
SceneObject& Child(SceneObject& parent, const std::string& name) {
    SceneObject& o = parent.engine().CreateObject(name, &parent);
    o.SetLayer(engine::Layers::UI);
    return o;
}

// Position is relative to the parent and is written even when left out, so calling this on a root
// also moves that root to its parent's origin.
engine::RectTransform& Rect(SceneObject& o, Vector2 size, Vector3 position = Vector3(0.0f)) {
    auto& rt = engine::RectTransform::Ensure(o);
    rt.sizeDelta = size;
    o.transform().SetLocalPosition(position);
    return rt;
}

// The root of a world-space panel: canvas, ray caster, group, rectangle.
void CanvasRoot(SceneObject& root, Vector2 size, float scale, int sortingOrder, bool shown) {
    root.SetLayer(engine::Layers::UI);
    Rect(root, size);
    // Size times scale gives metres under an unscaled parent: a 6.5 by 4.5 panel at 0.25 is about
    // 1.63 by 1.13 m, and the toast, 5.0 by 0.8 at 0.16, is 0.8 by 0.13 m.
    root.transform().SetLocalScale(Vector3(scale));
    root.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
    root.AddComponent<engine::GraphicRaycaster>();
    ShowGroup(&root.AddComponent<engine::CanvasGroup>(), shown);
}

// An image filling its parent's rectangle.
engine::Image& Fill(SceneObject& parent, const std::string& name, Color colour) {
    SceneObject& o = Child(parent, name);
    // With the anchors in opposite corners the size counts as a difference from the parent's, so
    // zero makes the image exactly as large as the parent.
    auto& rt = Rect(o, Vector2(0.0f));
    rt.anchorMin = {0.0f, 0.0f};
    rt.anchorMax = {1.0f, 1.0f};
    auto& image = o.AddComponent<engine::Image>();
    image.color = colour;
    return image;
}

// A text at `position` (panel units) in a box of `size` (text units).
engine::Text& Label(SceneObject& parent, const std::string& name, Vector3 position, Vector2 size, int fontSize,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, Color colour = kTextColour,
                    bool bold = false) {
    SceneObject& o = Child(parent, name);
    Rect(o, size, position);
    // The box shrinks together with the glyphs: 600 by 70 text units cover 6.0 by 0.7 panel units.
    // The position is not affected, as it is measured in the parent's units.
    o.transform().SetLocalScale(Vector3(kTextScale));
    auto& text = o.AddComponent<engine::Text>();
    // Without rich text, tags inside a name or message show as plain characters instead of
    // changing the look.
    text.SetSupportRichText(false);
    text.SetFontSize(fontSize);
    text.SetAlignment(alignment);
    if (bold) text.SetFontStyle(engine::FontStyle::Bold);
    text.color = colour;
    // A caption lies over its button, so it must let pointer rays through to the image below.
    text.raycastTarget = false;
    return text;
}

// Makes the button's look and caption but gives it no action. The caller adds a listener through
// the returned reference, or Wire() does so later after finding the button by its name.
engine::Button& ButtonChild(SceneObject& parent, const std::string& name, const std::string& caption,
                            Vector3 position, Vector2 size) {
    SceneObject& o = Child(parent, name);
    Rect(o, size, position);
    auto& image = o.AddComponent<engine::Image>();
    image.color = kButtonColour;
    auto& button = o.AddComponent<engine::Button>();
    button.targetGraphic = &image;
    // The caption's box is the button's own size in text units: 0.9 by 0.5 becomes 90 by 50, which
    // Label() scales back to 0.9 by 0.5.
    Label(o, "Caption", Vector3(0.0f), size / kTextScale, 24).SetText(caption);
    return button;
}

// Gives null when the root, the child or its button component is missing. The bind helpers skip a
// null button, so a missing panel only loses its actions.
engine::Button* ButtonAt(SceneObject* root, const char* path) {
    SceneObject* o = root ? root->FindChild(path) : nullptr;
    return o ? o->GetComponent<engine::Button>() : nullptr;
}

// A dimming box of six sides around the head, far behind every panel.
void BuildBackdrop(SceneObject& root) {
    constexpr float kHalf = 30.0f;
    root.SetLayer(engine::Layers::UI);
    root.transform().SetLocalPosition({0.0f, 1.4f, 0.0f});
    root.AddComponent<engine::Canvas>().sortingOrder = kBackdropOrder;
    auto& group = root.AddComponent<engine::CanvasGroup>();
    // The box is there but invisible until the group's alpha is raised, as
    // SG_GUIMaster::SetupPanels() does through VR_Gui_Background. It surrounds the user, so it
    // must not catch pointer rays meant for something else.
    group.SetAlpha(0.0f);
    group.interactable = false;
    group.blocksRaycasts = false;
    // Four sides by yaw, then two by pitch to close the top and bottom.
    const Vector3 yaws[] = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}, {0, 270, 0}, {-90, 0, 0}, {90, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        SceneObject& side = Child(root, "Side" + std::to_string(i));
        Rect(side, {2.0f * kHalf, 2.0f * kHalf});
        side.transform().SetLocalRotation(engine::Quat::Euler(yaws[i]));
        // The rotation has to be set first, because it is read back here to push the side 30 units
        // along its own z axis. With a yaw of 180 the offset (0, 0, 30) becomes (0, 0, -30). Sides
        // 60 wide at a distance of 30 meet at their edges, so the box has no gaps.
        side.transform().SetLocalPosition(side.transform().localRotation() * Vector3(0.0f, 0.0f, kHalf));
        auto& image = side.AddComponent<engine::Image>();
        image.color = kBackdropSide;
        image.raycastTarget = false;
    }
    root.AddComponent<VR_Gui_Background>();
}

// A row of buttons that leaves the layout while all of them are hidden.
SceneObject& ButtonRow(SceneObject& layout, LayoutSentinelMaster& master, const std::string& name,
                       std::initializer_list<std::pair<const char*, const char*>> buttons) {
    SceneObject& row = Child(layout, name);
    // Allows 1.1 for each button: three buttons get 3.3, which holds three widths of 1.0 and the
    // two gaps of 0.1 between them.
    Rect(row, {1.1f * static_cast<float>(buttons.size()), 1.0f});
    auto& group = row.AddComponent<engine::HorizontalLayoutGroup>();
    group.spacing = 0.1f;
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    group.childAlignment = engine::TextAnchor::MiddleCenter;
    auto& element = row.AddComponent<engine::LayoutElement>();
    auto& sentinel = row.AddComponent<LayoutSentinel>();
    sentinel.layoutEle = &element;
    for (const auto& [buttonName, caption] : buttons) {
        // The sentinel knows only the buttons listed here. One added to the row by other means
        // would not be among its children.
        sentinel.children.emplace_back(&ButtonChild(row, buttonName, caption, Vector3(0.0f), {1.0f, 0.8f}).gameObject());
    }
    master.layoutSentinels.emplace_back(&sentinel);
    return row;
}

void BuildMenu(SceneObject& root) {
    // Closed at first: it shows once the user looks down.
    CanvasRoot(root, {8.0f, 2.4f}, 0.12f, kPanelOrder, false);
    root.AddComponent<engine::Animator>(MenuOpenFade::Controller());
    auto& menu = root.AddComponent<VR_Gui_GazeToggledDragMenu>();
    // The drag menu and the fade work on the same group, the one CanvasRoot() has just added, so
    // that call has to come before these lines.
    menu.canvasGroup = root.GetComponent<engine::CanvasGroup>();
    root.AddComponent<MenuOpenFade>().group = menu.canvasGroup;
    auto& master = root.AddComponent<LayoutSentinelMaster>();
    root.AddComponent<LayoutSentinelCollab>().master = &master;

    SceneObject& layout = Child(root, kMenuLayout);
    Rect(layout, {8.0f, 1.0f}, {0.0f, -0.6f, 0.0f});
    auto& row = layout.AddComponent<engine::HorizontalLayoutGroup>();
    row.spacing = 0.2f;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    row.childAlignment = engine::TextAnchor::MiddleCenter;
    menu.canvasGroupLayout = &layout.AddComponent<engine::CanvasGroup>();
    // Row and button names must agree with the kBtn paths in the header: the lookups at the end of
    // this function and those in Wire() go by these paths.
    ButtonRow(layout, master, "LayoutLobby", {{"Btn_About", "About"}, {"Btn_Help", "Help"}, {"Btn_Connect", "Connect"}});
    ButtonRow(layout, master, "LayoutFPRNav", {{"Btn_Prev", "Prev"}, {"Btn_Home", "Home"}, {"Btn_Next", "Next"}});
    ButtonRow(layout, master, "LayoutVRENav", {{"Btn_Floorplan", "Floorplan"}, {"Btn_Close", "Close"}});
    // The Home button dims through a group of its own.
    root.FindChild(kBtnHome)->AddComponent<engine::CanvasGroup>();
    // Only the lobby row starts with active buttons. With all their buttons off, the two
    // navigation rows start as rows that their sentinels can take out of the layout.
    for (const char* path : {kBtnPrev, kBtnHome, kBtnNext, kBtnFloorplan, kBtnClose}) root.FindChild(path)->SetActive(false);
}

// The common start of the welcome, info and debug panels. The root comes back with its rectangle
// and canvas group in place, and the builders fetch these with GetComponent() to fill their
// component's fields.
SceneObject& PanelRoot(SceneObject& root, Vector2 size, Mode mode, float offset) {
    CanvasRoot(root, size, kPanelScale, kPanelOrder, false);
    auto& projected = root.AddComponent<VR_Gui_ProjectedPanel>();
    projected.projectionMode = mode;
    projected.projectedOffset = offset;
    Fill(root, "Background", kPanelColour);
    return root;
}

void BuildWelcome(SceneObject& root) {
    PanelRoot(root, {6.5f, 4.5f}, Mode::CONSTANT_DRAG, 4.0f);
    auto& welcome = root.AddComponent<VR_Gui_WelcomePanel>();
    welcome.recTrans = root.GetComponent<engine::RectTransform>();
    welcome.txtTitle = &Label(root, "Title", {0.0f, 1.75f, 0.0f}, {600.0f, 70.0f}, 56, engine::TextAnchor::MiddleCenter,
                              kTextColour, true);
    welcome.txtMessage1 = &Label(root, "Message1", {0.0f, 0.75f, 0.0f}, {580.0f, 120.0f}, 26);
    welcome.txtShortCode = &Label(root, "ShortCode", {1.5f, -0.62f, 0.0f}, {330.0f, 90.0f}, 60,
                                  engine::TextAnchor::MiddleLeft, kCodeColour, true);
    welcome.txtMessage2 = &Label(root, "Message2", {0.0f, -1.5f, 0.0f}, {580.0f, 50.0f}, 22);
    SceneObject& plug = Child(root, "Plug");
    // Plug and short code share one line. The code's box is 3.3 wide around 1.5 and so begins at
    // -0.15, while the plug ends at -0.26, which leaves a gap of 0.11.
    Rect(plug, {0.5f, 0.5f}, {-0.51f, -0.62f, 0.0f});
    auto& plugImage = plug.AddComponent<engine::Image>();
    plugImage.color = kCodeColour;
    plugImage.raycastTarget = false;
    welcome.imgPlugTrans = &plug;
    // Gets its action in Wire(), which looks for this name under the welcome panel.
    ButtonChild(root, "Btn_Close", "Close", {2.7f, 1.85f, 0.0f}, {0.9f, 0.5f});
}

void BuildInfo(SceneObject& root) {
    PanelRoot(root, {6.5f, 5.25f}, Mode::LOCKED_Y_FORWARD, 4.0f);
    auto& info = root.AddComponent<VR_Gui_InfoPanel>();
    info.rtRoot = root.GetComponent<engine::RectTransform>();
    info.txtTitle = &Label(root, "Title", {0.0f, 2.0f, 0.0f}, {600.0f, 70.0f}, 56, engine::TextAnchor::MiddleCenter,
                           kTextColour, true);
    SceneObject& lines = Child(root, "LayoutInfo");
    // The four device lines are children of this rectangle, so their positions count from its
    // centre and they move with it as one block.
    info.rtLayoutInfo = &Rect(lines, {6.0f, 3.0f});
    info.txtDeviceName = &Label(lines, "DeviceName", {0.0f, 0.9f, 0.0f}, {580.0f, 50.0f}, 32);
    info.txtDeviceInfo = &Label(lines, "DeviceInfo", {0.0f, 0.3f, 0.0f}, {580.0f, 40.0f}, 26);
    info.txtAppVersion = &Label(lines, "AppVersion", {0.0f, -0.3f, 0.0f}, {580.0f, 40.0f}, 26);
    info.txtDevEnv = &Label(lines, "DevEnv", {0.0f, -0.8f, 0.0f}, {580.0f, 36.0f}, 20);
    SceneObject& notice = Child(root, "LayoutNotifUpdate");
    Rect(notice, {6.0f, 0.6f}, {0.0f, -1.9f, 0.0f});
    notice.AddComponent<engine::Image>().color = kButtonColour;
    // The notice starts inactive; the handle stored next is what the info panel has for switching
    // it on.
    notice.SetActive(false);
    info.layoutNotifUpdate = &notice;
    ButtonChild(root, "Btn_Close", "Close", {2.7f, 2.1f, 0.0f}, {0.9f, 0.5f});
}

void BuildDebug(SceneObject& root) {
    PanelRoot(root, {6.5f, 4.5f}, Mode::LOCKED_Y_FORWARD, 4.0f);
    auto& debug = root.AddComponent<VR_Gui_Debug>();
    debug.cg = root.GetComponent<engine::CanvasGroup>();
    debug.txtRenderScale = &Label(root, "RenderScale", {0.0f, 1.2f, 0.0f}, {200.0f, 60.0f}, 44);
    debug.btnNeg = &ButtonChild(root, "Btn_ScaleNeg", "-", {-1.5f, 1.2f, 0.0f}, {0.8f, 0.6f});
    debug.btnPos = &ButtonChild(root, "Btn_ScalePos", "+", {1.5f, 1.2f, 0.0f}, {0.8f, 0.6f});
    debug.btn60Hz = &ButtonChild(root, "Btn_60Hz", "60 Hz", {-0.9f, 0.2f, 0.0f}, {1.4f, 0.6f});
    debug.btn72Hz = &ButtonChild(root, "Btn_72Hz", "72 Hz", {0.9f, 0.2f, 0.0f}, {1.4f, 0.6f});
    // Four buttons 1.3 wide stand 1.5 apart, which leaves gaps of 0.2. The row reaches from -2.9
    // to 2.9, inside the panel's half width of 3.25.
    debug.btnFFVOff = &ButtonChild(root, "Btn_FFVOff", "Off", {-2.25f, -0.8f, 0.0f}, {1.3f, 0.6f});
    debug.btnFFVLow = &ButtonChild(root, "Btn_FFVLow", "Low", {-0.75f, -0.8f, 0.0f}, {1.3f, 0.6f});
    debug.btnFFVMed = &ButtonChild(root, "Btn_FFVMed", "Medium", {0.75f, -0.8f, 0.0f}, {1.3f, 0.6f});
    debug.btnFFVHigh = &ButtonChild(root, "Btn_FFVHigh", "High", {2.25f, -0.8f, 0.0f}, {1.3f, 0.6f});
    ButtonChild(root, "Btn_Apply", "Apply", {-1.0f, -1.8f, 0.0f}, {1.6f, 0.6f});
    // Not bound below with the others: closing is an action of the panel master, so Wire()
    // connects it.
    ButtonChild(root, "Btn_Close", "Close", {1.0f, -1.8f, 0.0f}, {1.6f, 0.6f});
    // The listeners copy this handle instead of a reference to the component. It is resolved at
    // each click, so a click that comes after the component is gone does nothing.
    engine::Handle<VR_Gui_Debug> target(debug);
    auto bind = [&](engine::Button* button, void (VR_Gui_Debug::*action)()) {
        if (!button) return;
        button->onClick.AddPersistentListener(debug.lifetime(), [target, action] {
            if (auto* d = target.get()) (d->*action)();
        });
    };
    bind(debug.btnNeg.get(), &VR_Gui_Debug::RenderScaleDecrease);
    bind(debug.btnPos.get(), &VR_Gui_Debug::RenderScaleIncrease);
    bind(debug.btn60Hz.get(), &VR_Gui_Debug::DisplayFrequency60);
    bind(debug.btn72Hz.get(), &VR_Gui_Debug::DisplayFrequency72);
    bind(ButtonAt(&root, "Btn_Apply"), &VR_Gui_Debug::ApplyChanges);
    // SetFFR() needs an argument, which bind() cannot pass on, so these four get listeners that
    // capture their level: "Off" sends 0, "High" sends 3.
    const std::pair<engine::Button*, int> levels[] = {
        {debug.btnFFVOff.get(), 0}, {debug.btnFFVLow.get(), 1}, {debug.btnFFVMed.get(), 2}, {debug.btnFFVHigh.get(), 3}};
    for (const auto& [button, level] : levels) {
        button->onClick.AddPersistentListener(debug.lifetime(), [target, level] {
            if (auto* d = target.get()) d->SetFFR(level);
        });
    }
}

void BuildToast(SceneObject& root) {
    CanvasRoot(root, {5.0f, 0.8f}, 0.16f, kToastOrder, false);
    // Shown or hidden by its alpha only; it never takes pointer rays.
    auto* group = root.GetComponent<engine::CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    auto& projected = root.AddComponent<VR_Gui_ProjectedPanel>();
    projected.projectionMode = Mode::CONSTANT_DRAG;
    projected.projectedOffset = 3.0f;
    projected.verticalOffset = -0.35f;
    Fill(root, "Background", kPanelColour).raycastTarget = false;
    auto& toast = root.AddComponent<VR_Gui_Toast>();
    toast.cg_Panel = group;
    toast.txtMessage = &Label(root, "Message", {0.35f, 0.0f, 0.0f}, {400.0f, 60.0f}, 30, engine::TextAnchor::MiddleLeft);
    SceneObject& icon = Child(root, "Icon_controller_sleep");
    // The icon ends at -1.775 and the message box, 4.0 wide around 0.35, begins at -1.65, so
    // left-aligned text starts just beside the icon.
    Rect(icon, {0.55f, 0.55f}, {-2.05f, 0.0f, 0.0f});
    auto& iconImage = icon.AddComponent<engine::Image>();
    iconImage.color = kCodeColour;
    iconImage.raycastTarget = false;
    icon.SetActive(false);
    // Keys and values are two parallel lists. A further icon needs its name and its object added
    // at the same index in both.
    toast.iconDictKey.emplace_back(kIconControllerSleep);
    toast.iconDictValue.emplace_back(&icon);
}

// Names the new object after its template. When the engine gives no object, null is passed on and
// the matching handle in LobbyPanels stays empty.
SceneObject* Make(engine::Engine& engine, const char* name, SceneObject& parent) {
    SceneObject* o = engine.Instantiate(name, &parent);
    if (o) o->SetName(name);
    return o;
}

}  // namespace

void Register(engine::Engine& engine) {
    const std::pair<const char*, void (*)(SceneObject&)> builders[] = {
        {kBackdrop, BuildBackdrop}, {kMenu, BuildMenu},   {kWelcome, BuildWelcome},
        {kInfo, BuildInfo},         {kDebug, BuildDebug}, {kToast, BuildToast}};
    for (const auto& [name, build] : builders) {
        // A name that is already known keeps its template, so Register() can be called again for
        // the same engine, as happens with each BuildLobbyPanels().
        if (!engine.HasTemplate(name)) engine.RegisterTemplate(name, build);
    }
}

// Goes from backdrop to toast and leaves out panels that are gone, so the result can be shorter
// than six and an index does not identify a panel.
std::vector<engine::Canvas*> LobbyPanels::canvases() const {
    std::vector<engine::Canvas*> out;
    for (const auto* h : {&backdrop, &menu, &welcome, &info, &debug, &toast}) {
        if (auto* o = h->get()) {
            if (auto* c = o->GetComponent<engine::Canvas>()) out.push_back(c);
        }
    }
    return out;
}

// The menu takes the rig through its drag component and the other four through their projection
// component. The backdrop is not given one.
void LobbyPanels::SetRig(const viewer::Link<viewer::CameraRig>& rig) const {
    if (auto* m = menu.get()) {
        if (auto* dragMenu = m->GetComponent<VR_Gui_GazeToggledDragMenu>()) dragMenu->VR_CameraRig = rig;
    }
    for (const auto* h : {&welcome, &info, &debug, &toast}) {
        if (auto* o = h->get()) {
            if (auto* projected = o->GetComponent<VR_Gui_ProjectedPanel>()) projected->VR_CameraRig = rig;
        }
    }
}

LobbyPanels BuildLobbyPanels(engine::Engine& engine, SceneObject& uiRoot) {
    Register(engine);
    LobbyPanels out;
    out.backdrop = Make(engine, kBackdrop, uiRoot);
    out.menu = Make(engine, kMenu, uiRoot);
    out.welcome = Make(engine, kWelcome, uiRoot);
    out.info = Make(engine, kInfo, uiRoot);
    out.debug = Make(engine, kDebug, uiRoot);
    out.toast = Make(engine, kToast, uiRoot);
    return out;
}

// Expects panels from BuildLobbyPanels(). Without a menu every lookup below gives null, so the
// master's button fields are emptied and no menu action is bound.
void Wire(VR_GuiMaster& gui, const LobbyPanels& panels) {
    SceneObject* menu = panels.menu.get();
    auto find = [menu](const char* path) -> SceneObject* { return menu ? menu->FindChild(path) : nullptr; };
    gui.dragMenu = menu;
    gui.panelWelcome = panels.welcome.get();
    gui.panelInfo = panels.info.get();
    // A missing panel leaves the master's group field as it was, unlike the panel fields above,
    // which are set to null.
    for (auto [group, panel] : {std::pair{&gui.cgPanelWelcome, panels.welcome.get()}, std::pair{&gui.cgPanelInfo, panels.info.get()}}) {
        if (panel) *group = panel->GetComponent<engine::CanvasGroup>();
    }
    gui.menuBtnAbout = find(kBtnAbout);
    gui.menuBtnHelp = find(kBtnHelp);
    gui.menuBtnConnect = find(kBtnConnect);
    gui.menuBtnPrev = find(kBtnPrev);
    gui.menuBtnNext = find(kBtnNext);
    gui.menuBtnHome = find(kBtnHome);
    if (auto* home = gui.menuBtnHome.get()) gui.cg_menuBtnHome = home->GetComponent<engine::CanvasGroup>();
    gui.menuBtnClose = find(kBtnClose);
    gui.menuBtnFloorplan = find(kBtnFloorplan);

    // The same scheme as in BuildDebug(): each listener holds a handle and asks it for the master
    // at the moment of the click.
    engine::Handle<VR_GuiMaster> target(gui);
    auto bind = [&](engine::Button* button, void (VR_GuiMaster::*action)()) {
        if (!button) return;
        button->onClick.AddPersistentListener(gui.lifetime(), [target, action] {
            if (auto* g = target.get()) (g->*action)();
        });
    };
    bind(ButtonAt(menu, kBtnAbout), &VR_GuiMaster::MenuInfoClicked);
    bind(ButtonAt(menu, kBtnConnect), &VR_GuiMaster::MenuConnectClicked);
    bind(ButtonAt(menu, kBtnPrev), &VR_GuiMaster::PrevFpr);
    bind(ButtonAt(menu, kBtnNext), &VR_GuiMaster::NextFPR);
    bind(ButtonAt(menu, kBtnHome), &VR_GuiMaster::HomeFPR);
    bind(ButtonAt(menu, kBtnClose), &VR_GuiMaster::DisableFPRMode);
    // The panels use the same child name for their close buttons, so each lookup has to start from
    // its own panel's root.
    bind(ButtonAt(panels.welcome.get(), "Btn_Close"), &VR_GuiMaster::CloseWelcomePanel);
    bind(ButtonAt(panels.info.get(), "Btn_Close"), &VR_GuiMaster::PanelInfoCloseClicked);
    bind(ButtonAt(panels.debug.get(), "Btn_Close"), &VR_GuiMaster::PanelDebugCloseClicked);
}

}  // namespace ui::PanelTemplates
