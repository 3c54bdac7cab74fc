/*
 * Builds the standalone viewer's world-space panels as engine templates and connects lobby and
 * viewer objects to one another. Register stores one builder function per template name, and
 * AddToLobby runs it first so that the Instantiate after it finds the live-session panel. The
 * builders start from PanelRoot, which leaves a panel unseen and closed to rays; LoadingPanel then
 * turns its own alpha up. The click and menu handlers keep just the engine pointer and look up
 * their targets when they run, so a target may appear after the wiring is done.
 */
#include "standalone/StandaloneTemplates.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "standalone/Branchy.h"
#include "standalone/StandaloneIntents.h"
#include "standalone/StandaloneViewMaster.h"
#include "standalone/StandaloneViewSceneLoader.h"
#include "standalone/StandaloneView_LoadingPanel.h"
#include "standalone/VRCollabAutojoin.h"
#include "standalone/VR_Gui_LSSessionPanel.h"
#include "ui/CircularSpinner.h"
#include "ui/LayoutSentinel.h"
#include "ui/ViewingPanels.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace standalone {

namespace {

using engine::SceneObject;

// Panels stand a metre away (the placement's offset); their units are metres
// and a text's box is in text units, this many metres each.
constexpr float kTextScale = 0.002f;

// A hidden world-space panel: canvas, ray caster, group at alpha 0 and the placement.
void PanelRoot(SceneObject& root, ui::VR_Gui_ProjectedPanel::ProjectionMode mode) {
    root.SetLayer(engine::Layers::UI);
    root.AddComponent<engine::RectTransform>().sizeDelta = {1.2f, 0.5f};
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::GraphicRaycaster>();
    auto& group = root.AddComponent<engine::CanvasGroup>();
    // The three settings go together: alpha alone would leave an unseen panel still catching rays
    // and clicks.
    group.SetAlpha(0.0f);
    group.interactable = false;
    group.blocksRaycasts = false;
    root.AddComponent<ui::VR_Gui_ProjectedPanel>().projectionMode = mode;
}

// A line of text `y` metres above the panel's centre; without a box of its
// own nothing of it would be drawn.
engine::Text& PlainText(SceneObject& parent, const char* name, float y = 0.0f) {
    SceneObject& o = parent.engine().CreateObject(name, &parent);
    o.SetLayer(engine::Layers::UI);
    // 550 by 60 text units at 0.002 m each give a box of 1.1 m by 0.12 m, which fits the 1.2 m
    // wide panel. Lines placed 0.12 m apart, as in LSSessionPanel, therefore touch without
    // overlapping.
    o.AddComponent<engine::RectTransform>().sizeDelta = {550.0f, 60.0f};
    o.transform().SetLocalPosition({0.0f, y, 0.0f});
    o.transform().SetLocalScale(engine::Vector3(kTextScale));
    auto& text = o.AddComponent<engine::Text>();
    text.SetFontSize(36);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.raycastTarget = false;
    // Codes, rooms and names come from outside: shown as they are, never as markup.
    text.SetSupportRichText(false);
    return text;
}

// The name is how the button is found again: AddToLobby passes the same constant to FindChild. No
// listener is attached here.
SceneObject& ButtonChild(SceneObject& parent, const char* name) {
    SceneObject& o = parent.engine().CreateObject(name, &parent);
    o.SetLayer(engine::Layers::UI);
    o.AddComponent<engine::Image>();
    o.AddComponent<engine::Button>();
    return o;
}

void LoadingPanel(SceneObject& root) {
    PanelRoot(root, ui::VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD);
    // Shown over the view, never a ray target.
    root.GetComponent<engine::CanvasGroup>()->SetAlpha(1.0f);
    auto& panel = root.AddComponent<StandaloneView_LoadingPanel>();
    panel.txtStatus = &PlainText(root, "Status");
    SceneObject& spinner = root.engine().CreateObject("Spinner", &root);
    spinner.SetLayer(engine::Layers::UI);
    panel.spinner = &spinner.AddComponent<ui::CircularSpinner>();
}

// Stays at alpha 0 with two unconnected buttons; whoever instantiates the panel finds them by
// their name constants and adds the click handlers.
void ConfirmExitPanel(SceneObject& root) {
    PanelRoot(root, ui::VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD);
    PlainText(root, "Message", 0.1f).SetText("Leave the live session?");
    ButtonChild(root, StandaloneTemplates::kConfirmButton);
    ButtonChild(root, StandaloneTemplates::kCancelButton);
}

void LSSessionPanel(SceneObject& root) {
    PanelRoot(root, ui::VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD);
    auto& panel = root.AddComponent<VR_Gui_LSSessionPanel>();
    panel.txtSessionCode = &PlainText(root, "SessionCode", 0.12f);
    panel.txtRoomId = &PlainText(root, "RoomId", 0.0f);
    ButtonChild(root, StandaloneTemplates::kJoinButton);
}

}  // namespace

void StandaloneTemplates::Register(engine::Engine& engine) {
    // Each name is checked on its own, so a repeated call is harmless and a builder registered
    // earlier under the same name stays in place.
    if (!engine.HasTemplate(kLoadingPanel)) engine.RegisterTemplate(kLoadingPanel, LoadingPanel);
    if (!engine.HasTemplate(kConfirmExitPanel)) engine.RegisterTemplate(kConfirmExitPanel, ConfirmExitPanel);
    if (!engine.HasTemplate(kLSSessionPanel)) engine.RegisterTemplate(kLSSessionPanel, LSSessionPanel);
}

void StandaloneTemplates::AddToLobby(engine::Engine& engine, SceneObject& uiRoot, viewer::Link<viewer::CameraRig> rig,
                                     engine::Camera* uiCamera) {
    Register(engine);
    // A null panel skips only this block; the intent object and the deep-link wrapper below are
    // still created.
    if (SceneObject* panel = engine.Instantiate(kLSSessionPanel, &uiRoot)) {
        if (auto* canvas = panel->GetComponent<engine::Canvas>()) canvas->worldCamera = uiCamera;
        if (auto* projected = panel->GetComponent<ui::VR_Gui_ProjectedPanel>()) projected->VR_CameraRig = rig;
        // The join goes through the lobby's panel master, found when pressed.
        SceneObject* join = panel->FindChild(kJoinButton);
        auto* button = join ? join->GetComponent<engine::Button>() : nullptr;
        if (auto* owner = panel->GetComponent<VR_Gui_LSSessionPanel>(); button && owner) {
            engine::Engine* e = &engine;
            // The listener is bound to the panel component's lifetime, while the engine is
            // captured as a plain pointer and so has to outlive the panel.
            button->onClick.AddPersistentListener(owner->lifetime(), [e] {
                if (auto* gui = e->FindObjectOfType<ui::VR_GuiMaster>()) gui->PanelLiveStreamJoinClicked();
            });
        }
    }
    SceneObject& intents = engine.CreateObject(kIntentObjectName);
    intents.AddComponent<StandaloneViewSceneLoader>().VR_CameraRig = rig;
    intents.AddComponent<VRCollabAutojoin>();
    if (!engine.FindObjectOfType<Branchy>(true)) engine.CreateObject("Branchy").AddComponent<Branchy>();
}

void StandaloneTemplates::ConnectMenu(StandaloneViewMaster& master) {
    engine::Engine* e = &master.engine();
    // LayoutUpkeep raises this from the frame update, so the handler runs very often; with no
    // layout master in the scene the request is simply dropped.
    master.layoutSetActive.Subscribe(master.lifetime(), [e](std::string layout, bool active) {
        if (auto* layouts = e->FindObjectOfType<ui::LayoutSentinelMaster>()) layouts->LayoutSetActive(layout, active);
    });
    master.closeFloorplan.Subscribe(master.lifetime(), [e] {
        // Handles are collected before anything is closed, because CloseFloorplan may run code
        // that destroys another panel in the list. Such a panel then reads as null in the second
        // loop instead of leaving a dangling pointer.
        std::vector<engine::Handle<ui::IFloorplanPanel>> panels;
        for (auto* p : e->FindObjectsOfType<ui::IFloorplanPanel>(true)) panels.emplace_back(p);
        for (const auto& h : panels) {
            if (auto* p = h.get(); p && p->IsOpen()) p->CloseFloorplan();
        }
    });
}

}  // namespace standalone
