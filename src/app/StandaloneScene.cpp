/*
 * Builds the viewer scene's objects and joins their components by pointers and links. The order
 * follows what each step needs: the canvases exist before the rig that takes them, the rig before
 * the link that the menu, panels, catalogue and masters share, and the menu before the points of
 * interest. The cursor comes last, since it hangs from the rig's UI camera and is then handed to
 * the menu controller. Panels made from templates may be missing, and the wiring passes over
 * those.
 */
#include "app/StandaloneScene.h"

#include <string>
#include <vector>

#include "app/LobbyScene.h"
#include "content/FprTexPtrReceiver.h"
#include "device/PhoneViewerRig.h"
#include "device/VRGazeInputModule.h"
#include "device/VRTouchControls.h"
#include "device/VR_TouchNavMaster.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "platform/AudioSource.h"
#include "poi/PoiTemplates.h"
#include "ui/PanelTemplates.h"
#include "standalone/StandaloneIntents.h"
#include "standalone/StandaloneTemplates.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "standalone/StandaloneViewMaster.h"
#include "standalone/StandaloneView_LoadingPanel.h"
#include "standalone/ViewerCollabHost.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/AmbientAudioMaster.h"
#include "viewer/CollabHeadRig.h"
#include "viewer/SDKWrapperRig.h"
#include "viewer/SkyMeshGeometry.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SkyMesh.h"

namespace app {

namespace {

using engine::Engine;
using engine::SceneObject;
using Gui = standalone::StandaloneViewGuiMaster;

constexpr int kSkySegments = 32;
// Sets the eye cameras' far plane and, through EyeSky, the size of the sky, so the two change
// together.
constexpr float kFarClip = 1000.0f;
constexpr float kUiFarClip = 200.0f;
// Seconds between the viewer's live-session checks: well inside the 5 s after
// which the viewer leaves a room its device record does not name, so a
// session joined by its code is named by the service before then.
constexpr float kCollabCheckPeriod = 2.0f;

// Makes an object on the UI layer that carries a canvas, a raycaster and a canvas group. The scene
// builder reads the canvas and group back without a null check, so these components have to stay.
SceneObject& CanvasObject(Engine& engine, SceneObject& parent, const std::string& name) {
    SceneObject& o = engine.CreateObject(name, &parent);
    o.SetLayer(engine::Layers::UI);
    o.AddComponent<engine::Canvas>();
    o.AddComponent<engine::GraphicRaycaster>();
    o.AddComponent<engine::CanvasGroup>();
    return o;
}

// Adds a button to the menu and, when an action is given, calls that method of the controller on a
// click. A null action leaves the button without a listener, for controls that are wired elsewhere
// or not at all here.
SceneObject& MenuButton(Engine& engine, SceneObject& menu, const std::string& name, Gui& gui, void (Gui::*action)()) {
    SceneObject& o = engine.CreateObject(name, &menu);
    o.SetLayer(engine::Layers::UI);
    o.AddComponent<engine::Image>();
    auto& button = o.AddComponent<engine::Button>();
    engine::Handle<Gui> target(gui);
    if (action) {
        // The listener is registered against the controller's lifetime and also looks the
        // controller up through a handle at each click, so a click that comes after the controller
        // is gone does nothing.
        button.onClick.AddPersistentListener(gui.lifetime(), [target, action] {
            if (auto* g = target.get()) (g->*action)();
        });
    }
    return o;
}

// Finds the button among the panel's direct children by name; deeper descendants are not searched.
// The loop does not stop at the first match, so two children of the same name would both be bound,
// and a name that is not there binds nothing.
void BindButton(SceneObject& panel, const char* child, Gui& gui, void (Gui::*action)()) {
    for (std::size_t i = 0; i < panel.transform().childCount(); ++i) {
        engine::Transform* t = panel.transform().GetChild(i);
        if (!t || t->gameObject().name() != child) continue;
        if (auto* button = t->gameObject().GetComponent<engine::Button>()) {
            engine::Handle<Gui> target(gui);
            button->onClick.AddPersistentListener(gui.lifetime(), [target, action] {
                if (auto* g = target.get()) (g->*action)();
            });
        }
    }
}

// Hangs a sky sphere under one eye's camera and returns its renderer, which the catalogue keeps
// for that eye. The layer passed in tells the left sky from the right one.
engine::MeshRenderer& EyeSky(Engine& engine, SceneObject& eye, const char* name, int layer) {
    SceneObject& sky = engine.CreateObject(name, &eye);
    sky.SetLayer(layer);
    // 0.95 * 1000 gives a scale of 950, so a mesh of radius 1 ends short of the eye cameras' far
    // plane at 1000 and is not clipped away.
    const float radius = 0.95f * kFarClip;
    sky.transform().SetLocalScale({radius, radius, radius});
    sky.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, kSkySegments));
    sky.AddComponent<viewer::VR_SkyMesh>();
    return sky.AddComponent<engine::MeshRenderer>();
}

}  // namespace

void BuildStandaloneScene(Engine& engine) {
    standalone::StandaloneTemplates::Register(engine);
    // A store to a volatile cannot be optimised away, so this keeps a reference to the method
    // although nothing in this function calls it.
    [[maybe_unused]] volatile auto receiverMethod = &content::FprTexPtrReceiver::OnTexPtrReceived;
    engine.CreateObject(kFaceTextureReceiver).AddComponent<content::FprTexPtrReceiver>();

    // ---- the world-space UI ----
    SceneObject& uiRoot = engine.CreateObject("UI");
    uiRoot.SetLayer(engine::Layers::UI);
    SceneObject& background = CanvasObject(engine, uiRoot, ui::VR_Gui_Background::kObjectName);
    // The backdrop starts fully transparent and lets raycasts through, so its six sides neither
    // show nor take the pointer from the controls.
    background.GetComponent<engine::CanvasGroup>()->SetAlpha(0.0f);
    background.GetComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    for (int i = 0; i < 6; ++i) {
        SceneObject& side = engine.CreateObject("Side" + std::to_string(i), &background);
        side.SetLayer(engine::Layers::UI);
        side.AddComponent<engine::Image>().color = engine::Color{0, 0, 0, 0.4f};
    }
    background.AddComponent<ui::VR_Gui_Background>();
    SceneObject& menuCanvas = CanvasObject(engine, uiRoot, "Canvas_DragMenu");
    auto& menu = menuCanvas.AddComponent<ui::VR_Gui_GazeToggledDragMenu>();
    // Instantiate may give null for this panel and the two after it. Later steps test each pointer
    // before use, so the scene is still built without that panel.
    SceneObject* loadingObject = engine.Instantiate(standalone::StandaloneTemplates::kLoadingPanel, &uiRoot);
    SceneObject* confirmObject = engine.Instantiate(standalone::StandaloneTemplates::kConfirmExitPanel, &uiRoot);
    // The live session's notices ("Host has ended the session") show here too.
    ui::PanelTemplates::Register(engine);
    SceneObject* toastObject = engine.Instantiate(ui::PanelTemplates::kToast, &uiRoot);

    // ---- the camera rig and the eye skies ----
    std::vector<engine::Canvas*> canvases = {background.GetComponent<engine::Canvas>(),
                                             menuCanvas.GetComponent<engine::Canvas>()};
    // The rig takes its canvases as one list when it is built, so a new world-space canvas has to
    // be added before that call. With all three panels present the list holds five.
    for (SceneObject* p : {loadingObject, confirmObject, toastObject}) {
        if (p) canvases.push_back(p->GetComponent<engine::Canvas>());
    }
    device::PhoneViewerRig rig = device::PhoneViewerRig::Build(engine, canvases);
    auto& cameraRig = rig.root->AddComponent<viewer::SDKWrapperRig>();
    cameraRig.wrapper = rig.wrapper;
    rig.root->AddComponent<viewer::CollabHeadRig>().wrapper = rig.wrapper;
    // The eyes see out to 1000 to take in the sky at 950, while the UI camera stops at 200.
    for (engine::Camera* eye : {rig.leftCamera, rig.rightCamera}) eye->farClipPlane = kFarClip;
    rig.uiCamera->farClipPlane = kUiFarClip;
    engine::MeshRenderer& leftSky = EyeSky(engine, rig.leftCamera->gameObject(), "LSkyMesh", engine::Layers::LSky);
    engine::MeshRenderer& rightSky = EyeSky(engine, rig.rightCamera->gameObject(), "RSkyMesh", engine::Layers::RSky);
    // One link to the rig component serves the menu, the panels, the catalogue, the master, its
    // controller and the points of interest, so all of them follow the same head.
    const viewer::Link<viewer::CameraRig> rigLink(cameraRig);
    menu.VR_CameraRig = rigLink;
    for (SceneObject* p : {loadingObject, confirmObject, toastObject}) {
        // A panel without the projected-panel component is passed over and gets no rig.
        if (auto* panel = p ? p->GetComponent<ui::VR_Gui_ProjectedPanel>() : nullptr) panel->VR_CameraRig = rigLink;
    }

    // ---- the ambient audio, found by the catalogue ----
    SceneObject& ambientObject = engine.CreateObject("AmbientAudio");
    ambientObject.AddComponent<platform::AudioSource>();
    auto& ambient = ambientObject.AddComponent<viewer::AmbientAudioMaster>();

    // ---- the catalogue, started before the master hands it an experience ----
    auto& catalogue = engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
    catalogue.VR_CameraRig = rigLink;
    catalogue.LSkyMesh = &leftSky;
    catalogue.RSkyMesh = &rightSky;
    // The audio object is made before the catalogue, so its pointer back can be set only now.
    ambient.vreMaster = &catalogue;

    // ---- the master and the menu controller ----
    SceneObject& scripts = engine.CreateObject(standalone::kIntentObjectName);
    // The master, the live-session host and the menu controller share this one object. Master and
    // controller point at each other, so both are added before their links are filled in.
    auto& master = scripts.AddComponent<standalone::StandaloneViewMaster>();
    scripts.AddComponent<standalone::ViewerCollabHost>().master = &master;
    standalone::StandaloneTemplates::ConnectMenu(master);
    auto& gui = scripts.AddComponent<Gui>();
    master.vreMaster = &catalogue;
    master.guiMaster = &gui;
    master.VR_CameraRig = rigLink;
    master.collabCheckPeriod = kCollabCheckPeriod;
    gui.viewMaster = &master;
    gui.vreMaster = &catalogue;
    gui.VR_CameraRig = rigLink;
    gui.dragMenu = &menuCanvas;
    // About, Connect and the floorplan button are made without an action, while the other four
    // call the controller directly.
    gui.menuBtnAbout = &MenuButton(engine, menuCanvas, "Btn_About", gui, nullptr);
    gui.menuBtnConnect = &MenuButton(engine, menuCanvas, "Btn_Connect", gui, nullptr);
    gui.menuBtnPrev = &MenuButton(engine, menuCanvas, "Btn_Prev", gui, &Gui::PrevFpr);
    gui.menuBtnNext = &MenuButton(engine, menuCanvas, "Btn_Next", gui, &Gui::NextFPR);
    gui.btnHome = &MenuButton(engine, menuCanvas, "Btn_Home", gui, &Gui::HomeFPR);
    // Home has a canvas group of its own, so it can be faded apart from the menu canvas around it.
    gui.cg_menuBtnHome = &gui.btnHome->AddComponent<engine::CanvasGroup>();
    gui.menuBtnClose = &MenuButton(engine, menuCanvas, "Btn_Close", gui, &Gui::Exit);
    gui.menuBtnFloorplan = &MenuButton(engine, menuCanvas, "Btn_Floorplan", gui, nullptr);
    // These five start hidden, which leaves About and Connect as the buttons active at the start.
    for (SceneObject* b : {gui.menuBtnPrev.get(), gui.menuBtnNext.get(), gui.btnHome.get(), gui.menuBtnClose.get(),
                           gui.menuBtnFloorplan.get()}) {
        b->SetActive(false);
    }
    // ---- the points of interest, their panels and the spotlight, handed to the catalogue; after the menu,
    // whose floorplan button they wire ----
    poi::BuildPointsOfInterest(engine, {&uiRoot, &catalogue, rigLink, rig.uiCamera, &menuCanvas, nullptr, nullptr});
    if (loadingObject) gui.loadingPanel = loadingObject->GetComponent<standalone::StandaloneView_LoadingPanel>();
    // Without the confirm panel the controller's group pointer stays as it was constructed and
    // neither answer is bound.
    if (confirmObject) {
        gui.cgConfirmExitPanel = confirmObject->GetComponent<engine::CanvasGroup>();
        BindButton(*confirmObject, standalone::StandaloneTemplates::kConfirmButton, gui,
                   &Gui::ConfirmSessionExitPanelConfirmClicked);
        BindButton(*confirmObject, standalone::StandaloneTemplates::kCancelButton, gui,
                   &Gui::ConfirmSessionExitPanelCancelClicked);
    }

    // ---- input ----
    SceneObject& eventSystem = engine.CreateObject("EventSystem");
    eventSystem.AddComponent<engine::EventSystem>();
    // A phone in a viewer has no button: holding the gaze on a control clicks it.
    eventSystem.AddComponent<device::VRGazeInputModule>().mode = device::VRGazeInputModule::Mode::Gaze;
    SceneObject& input = engine.CreateObject("Input");
    input.AddComponent<device::VRTouchControls>();
    input.AddComponent<device::VR_TouchNavMaster>();
    // As a child of the UI camera the cursor moves with the view.
    SceneObject& cursor = engine.CreateObject("Cursor", &rig.uiCamera->gameObject());
    cursor.SetLayer(engine::Layers::UI);
    auto& cursorFade = cursor.AddComponent<device::VR_UI_CursorFade>();
    cursorFade.cgCursor = &cursor.AddComponent<engine::CanvasGroup>();
    gui.cursorFade = &cursorFade;
}

}  // namespace app
