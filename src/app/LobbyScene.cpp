/*
 * Builds the lobby as engine objects and ties them together with explicit references.
 * BuildLobbyScene makes the panels first, since their canvases must be gathered before the camera
 * rig takes them. The rig then yields one link that is handed to the panels, the catalogue, the
 * carousel and the scene master. Components that point at each other are created first and linked
 * afterwards, so a field may be filled far below the line that made its owner. Sound, input and
 * points of interest follow because they use the catalogue, the rig or the scene master.
 */
#include "app/LobbyScene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/InterfaceSounds.h"
#include "app/LobbyVideoRig.h"
#include "binding/BindingHandshakeMasterV2.h"
#include "binding/BindingServiceClientV2.h"
#include "binding/TimeManager.h"
#include "binding/VR_Gui_BindingPanel.h"
#include "content/BackgroundDownloader.h"
#include "content/FprTexPtrReceiver.h"
#include "device/NeighbourHooks.h"
#include "device/PhoneViewerRig.h"
#include "device/VRGazeInputModule.h"
#include "device/VRTouchControls.h"
#include "device/VR_OVROnIdleEventCaller.h"
#include "device/VR_TouchNavMaster.h"
#include "device/VR_UI_CursorFade.h"
#include "device/ZirkoCardboardManager.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "poi/PoiTemplates.h"
#include "standalone/StandaloneTemplates.h"
#include "standalone/StandaloneViewUtils.h"
#include "analytics/SegmentIOMaster.h"
#include "app/AnalyticsAssembly.h"
#include "ui/CircularSpinner.h"
#include "ui/LobbyPanels.h"
#include "ui/PanelTemplates.h"
#include "ui/TileTemplates.h"
#include "ui/UiBuild.h"
#include "ui/VRE_Button.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "ui/VR_Gui_Toaster.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "ui/VR_Gui_WelcomePanel.h"
#include "platform/AudioSource.h"
#include "viewer/AmbientAudioMaster.h"
#include "viewer/AudioMaster.h"
#include "viewer/BrandMaster.h"
#include "viewer/CatalogueHandOff.h"
#include "viewer/HandshakeDriverLink.h"
#include "viewer/RepeatingEventCaller.h"
#include "viewer/CollabHeadRig.h"
#include "viewer/LobbyCollabHost.h"
#include "viewer/SDKWrapperRig.h"
#include "viewer/SkyMeshGeometry.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_Gui_Watermark.h"
#include "viewer/VR_SceneMaster.h"
#include "viewer/VR_SkyMesh.h"

namespace app {

namespace {

using engine::Engine;
using engine::SceneObject;

// Used by the right sky only. Counted as for the left sky (24 x 24 x 2 = 1152), 32 segments give
// 32 x 32 x 2 = 2048 triangles per face.
constexpr int kSkySegments = 32;
// The gaze heatmap reads pixels off the left sky: 24 segments give its 1152 triangles per face.
constexpr int kLeftSkySegments = 24;
// Far clip of both eye cameras and the base for the sky and video radii, so those follow when it
// changes. kUiFarClip does not, and has to stay well below 0.9 of this value.
constexpr float kFarClip = 1000.0f;
// The panels, markers and watermarks lie within a few tens of metres. The UI
// camera stops far short of the video sphere (on "UI" too, at 0.9 of the eye
// cameras' far clip), even at the corners of its view, where the flat far
// plane comes nearest: drawn again by the UI camera, after the eyes, the
// video would cover their screen fades.
constexpr float kUiFarClip = 200.0f;

SceneObject& Child(Engine& engine, SceneObject& parent, const std::string& name) {
    return engine.CreateObject(name, &parent);
}

// A world-space canvas under "UI" with its group and ray caster.
SceneObject& CanvasObject(Engine& engine, SceneObject& parent, const std::string& name) {
    SceneObject& o = Child(engine, parent, name);
    o.SetLayer(engine::Layers::UI);
    o.AddComponent<engine::Canvas>();
    o.AddComponent<engine::GraphicRaycaster>();
    o.AddComponent<engine::CanvasGroup>();
    return o;
}

engine::Text& TextChild(Engine& engine, SceneObject& parent, const std::string& name) {
    SceneObject& o = Child(engine, parent, name);
    o.SetLayer(engine::Layers::UI);
    return o.AddComponent<engine::Text>();
}

// An interface sound of the sound arbiter, on a child of its object.
engine::Handle<platform::AudioSource> InterfaceSound(Engine& engine, SceneObject& parent, const std::string& name,
                                                     platform::AudioClipPtr clip, float volume) {
    auto& source = Child(engine, parent, name).AddComponent<platform::AudioSource>();
    source.SetClip(std::move(clip));
    source.SetVolume(volume);
    return &source;
}

// One eye's sky: the six-face sphere on the eye's layer, following the eye
// anchor but never turning, just inside the far plane.
engine::MeshRenderer& EyeSky(Engine& engine, SceneObject& eye, const char* name, int layer, int segments) {
    SceneObject& sky = Child(engine, eye, name);
    sky.SetLayer(layer);
    // 0.95 x 1000 gives a radius of 950, which leaves a margin of 50 before the far plane would
    // start to clip the sphere.
    const float radius = 0.95f * kFarClip;
    sky.transform().SetLocalScale({radius, radius, radius});
    sky.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, segments));
    sky.AddComponent<viewer::VR_SkyMesh>();
    return sky.AddComponent<engine::MeshRenderer>();
}

// The process-wide flags and services of the panels that the input layer reads.
void FillNeighbourHooks() {
    // The lambdas capture nothing and look up the flag or the instance when they are called, so
    // they hold no object of this scene, and building a lobby again just replaces them with equal
    // ones.
    device::NeighbourHooks& hooks = device::NeighbourHooks::Current();
    hooks.isTutorialOpen = [] { return standalone::StandaloneViewUtils::isTutorialOpen; };
    hooks.isUpdatePanelOpen = [] { return standalone::StandaloneViewUtils::isUpdatePanelOpen; };
    hooks.toast = [](const std::string& message, const std::string& iconName) {
        ui::VR_Gui_Toaster::instance().Toast(message, iconName);
    };
    // Translates the device layer's own event type into analytics properties; the name and
    // incContext travel as separate arguments, outside the properties.
    hooks.track = [](const device::UsageEvent& event) {
        analytics::Segmentio::Model::Properties properties;
        properties.Put("category", event.category).Put("label", event.label).Put("value", event.value);
        analytics::SegmentIOMaster::getInstance().track(event.name, properties, event.incContext);
    };
}

}  // namespace

// BuildLobbyScene calls this first, so code that builds the lobby must not register the templates
// on the same engine as well.
void RegisterLobbyTemplates(Engine& engine) {
    ui::RegisterTileTemplates(engine);
    poi::RegisterPoiTemplates(engine);
}

void BuildLobbyScene(Engine& engine) {
    RegisterLobbyTemplates(engine);
    FillNeighbourHooks();
    // The receiver's answer method registers itself in its own object file;
    // naming it here makes sure that file is part of the program.
    [[maybe_unused]] volatile auto receiverMethod = &content::FprTexPtrReceiver::OnTexPtrReceived;
    engine.CreateObject(kFaceTextureReceiver).AddComponent<content::FprTexPtrReceiver>();
    AnalyticsAssembly::Build(engine);

    // ---- the world-space UI ----
    SceneObject& uiRoot = engine.CreateObject("UI");
    uiRoot.SetLayer(engine::Layers::UI);

    // Used down to the end of the function: the menu goes to the tutorial and browser builders and
    // the points of interest, the canvases to the rig, and the whole set to the panel master in
    // Wire.
    const ui::PanelTemplates::LobbyPanels panels = ui::PanelTemplates::BuildLobbyPanels(engine, uiRoot);

    // Makes a projected panel that starts unseen and out of reach: alpha 0 only hides it, while
    // the two flags keep it from reacting to the gaze or stopping the ray on its way to a panel
    // behind. Its VR_CameraRig stays unset until the rig exists, so a panel made here has to be
    // added to the canvases and projected lists below as well.
    auto panel = [&](const std::string& name, ui::VR_Gui_ProjectedPanel::ProjectionMode mode) -> SceneObject& {
        SceneObject& p = CanvasObject(engine, uiRoot, name);
        auto& group = *p.GetComponent<engine::CanvasGroup>();
        group.SetAlpha(0.0f);
        group.interactable = false;
        group.blocksRaycasts = false;
        p.AddComponent<ui::VR_Gui_ProjectedPanel>().projectionMode = mode;
        return p;
    };
    using Mode = ui::VR_Gui_ProjectedPanel::ProjectionMode;
    SceneObject& bindingObject = panel("Canvas_PanelBinding", Mode::LOCKED_Y_FORWARD);
    auto& bindingPanel = bindingObject.AddComponent<binding::VR_Gui_BindingPanel>();
    bindingPanel.txtTitle = &TextChild(engine, bindingObject, "Title");
    bindingPanel.txtMessage = &TextChild(engine, bindingObject, "Message");
    bindingPanel.txtShortCode = &TextChild(engine, bindingObject, "ShortCode");
    bindingPanel.txtEmail = &TextChild(engine, bindingObject, "Email");
    bindingPanel.txtAccount = &TextChild(engine, bindingObject, "Account");
    bindingPanel.txtOwner = &TextChild(engine, bindingObject, "Owner");
    bindingPanel.txtName = &TextChild(engine, bindingObject, "Name");
    bindingPanel.txtDeviceName = &TextChild(engine, bindingObject, "DeviceName");
    SceneObject& bindingSpinner = Child(engine, bindingObject, "Spinner");
    // The binding code knows the spinner only as its own ISpinner interface; the SeamRef carries
    // the ui component across.
    bindingPanel.spinner = binding::SeamRef<binding::ISpinner>::Of(bindingSpinner.AddComponent<ui::CircularSpinner>());

    auto& detail = uiRoot.AddComponent<ui::VR_Gui_DetailPanel>();
    const ui::BuiltPanels tutorialPanels =
        ui::BuildTutorialPanels(uiRoot, panels.menu->GetComponent<ui::VR_Gui_GazeToggledDragMenu>());
    const ui::BuiltPanels browserPanels = ui::BuildSceneGroupBrowser(uiRoot, *panels.menu);

    // The company logo intro: a quad in front of the user, faded by "_Color".
    SceneObject& logoPanel = CanvasObject(engine, uiRoot, "Canvas_BrandLogo");
    logoPanel.AddComponent<ui::VR_Gui_ProjectedPanel>().projectionMode = Mode::LOCKED_Y_FORWARD;
    SceneObject& logoQuad = Child(engine, logoPanel, "LogoQuad");
    logoQuad.SetLayer(engine::Layers::UI);
    logoQuad.AddComponent<engine::MeshFilter>(ui::build::Quad());
    auto logoMaterial = std::make_shared<engine::Material>("UI/Default");
    // White leaves the picture's own colours unchanged, and alpha 0 keeps the quad unseen until a
    // fade raises it.
    logoMaterial->SetColor(engine::Color{1, 1, 1, 0});
    auto& logoRenderer = logoQuad.AddComponent<engine::MeshRenderer>(logoMaterial);
    auto& logoImage = Child(engine, logoPanel, "LogoImage").AddComponent<engine::Image>();
    // Only shown, never pointed at: as a ray target it would stand in front of every button and tile.
    logoImage.raycastTarget = false;
    logoQuad.SetActive(false);
    auto& brand = logoPanel.AddComponent<viewer::BrandMaster>();
    brand.debugMRBrandLogo = &logoRenderer;
    brand.debugImgBrandLogo = &logoImage;

    SceneObject& watermarkRoot = Child(engine, uiRoot, "Watermarks");
    auto& watermark = watermarkRoot.AddComponent<viewer::VR_Gui_Watermark>();
    // One material is shared by the four quads, so a change to its texture or colour shows on all
    // of them at once.
    watermark.matWm = std::make_shared<engine::Material>("UI/Default");
    for (auto* quadHandle : {&watermark.wmL, &watermark.wmR, &watermark.wmF, &watermark.wmB}) {
        SceneObject& q = Child(engine, watermarkRoot, "Watermark");
        q.SetLayer(engine::Layers::UI);
        q.AddComponent<engine::MeshFilter>(ui::build::Quad());
        q.AddComponent<engine::MeshRenderer>(watermark.matWm);
        *quadHandle = &q;
    }

    // ---- the camera rig and the eye skies ----
    std::vector<engine::Canvas*> canvases = panels.canvases();
    // The binding and logo canvases are not part of the LobbyPanels set, so they are added by
    // hand. The list has to be complete before the rig is built from it; a canvas made later must
    // be joined to the rig separately, as LobbyVideoRig does for the video button.
    for (SceneObject* o : {&bindingObject, &logoPanel}) canvases.push_back(o->GetComponent<engine::Canvas>());
    for (const ui::BuiltPanels* built : {&tutorialPanels, &browserPanels}) {
        canvases.insert(canvases.end(), built->canvases.begin(), built->canvases.end());
    }
    device::PhoneViewerRig rig = device::PhoneViewerRig::Build(engine, canvases);
    // Adapts the device wrapper to viewer::CameraRig. The link made from it below is what the
    // panels, catalogue, carousel and scene master receive, while the idle caller, itself device
    // code, takes rig.wrapper directly.
    auto& cameraRig = rig.root->AddComponent<viewer::SDKWrapperRig>();
    cameraRig.wrapper = rig.wrapper;
    rig.root->AddComponent<viewer::CollabHeadRig>().wrapper = rig.wrapper;
    for (engine::Camera* eye : {rig.leftCamera, rig.rightCamera}) eye->farClipPlane = kFarClip;
    rig.uiCamera->farClipPlane = kUiFarClip;
    engine::MeshRenderer& leftSky =
        EyeSky(engine, rig.leftCamera->gameObject(), "LSkyMesh", engine::Layers::LSky, kLeftSkySegments);
    leftSky.gameObject().AddComponent<engine::MeshCollider>();  // the heatmap's gaze ray
    engine::MeshRenderer& rightSky =
        EyeSky(engine, rig.rightCamera->gameObject(), "RSkyMesh", engine::Layers::RSky, kSkySegments);
    const viewer::Link<viewer::CameraRig> rigLink(cameraRig);
    LobbyVideoRig::Build(engine, rig, kFarClip);
    std::vector<SceneObject*> projected = {&bindingObject, &logoPanel};
    for (const ui::BuiltPanels* built : {&tutorialPanels, &browserPanels}) {
        projected.insert(projected.end(), built->projected.begin(), built->projected.end());
    }
    // An object in a built set need not carry a projected panel, and one without it is passed
    // over. The LobbyPanels set hands the link to its own panels in SetRig.
    for (SceneObject* p : projected) {
        if (auto* projectedPanel = p->GetComponent<ui::VR_Gui_ProjectedPanel>()) projectedPanel->VR_CameraRig = rigLink;
    }
    panels.SetRig(rigLink);

    // ---- the catalogue ----
    SceneObject& catalogueObject = engine.CreateObject("VREMaster");
    auto& catalogue = catalogueObject.AddComponent<viewer::VREMaster>();
    catalogue.VR_CameraRig = rigLink;
    catalogue.LSkyMesh = &leftSky;
    catalogue.RSkyMesh = &rightSky;
    // The handshake driver gets this component as its IExperienceCatalogue instead of the
    // VREMaster itself, so what the driver asks of the catalogue goes through here.
    auto& handOff = catalogueObject.AddComponent<viewer::CatalogueHandOff>();
    handOff.catalogue = &catalogue;
    // The logo and the watermarks were built with the UI, before the catalogue existed, so their
    // references are filled only now.
    brand.vreMaster = &catalogue;
    watermark.vreMaster = &catalogue;

    auto& carousel = Child(engine, uiRoot, "Slideshow").AddComponent<ui::VR_Gui_VRESlideshow>();
    carousel.sdkWrapper = rigLink;

    // ---- "_Scripts" ----
    SceneObject& scripts = engine.CreateObject(viewer::VR_SceneMaster::kObjectName);
    scripts.AddComponent<binding::BindingServiceClientV2>();
    auto& driver = scripts.AddComponent<binding::BindingHandshakeMasterV2>();
    driver.vreMaster = binding::SeamRef<binding::IExperienceCatalogue>::Of(handOff);
    driver.bindingPanel = &bindingPanel;
    // Presents the binding driver as a viewer::BindingDriverPort. The scene master holds both this
    // link and a direct reference to the driver, so replacing the driver means changing both
    // places.
    auto& driverLink = scripts.AddComponent<viewer::HandshakeDriverLink>();
    driverLink.driver = &driver;
    auto& caller = scripts.AddComponent<viewer::RepeatingEventCaller>();
    auto& sceneMaster = scripts.AddComponent<viewer::VR_SceneMaster>();
    scripts.AddComponent<viewer::LobbyCollabHost>().sceneMaster = &sceneMaster;
    auto& gui = scripts.AddComponent<ui::VR_GuiMaster>();
    sceneMaster.VR_CameraRig = rigLink;
    sceneMaster.bindingHandshake = viewer::Link<viewer::BindingDriverPort>(driverLink);
    sceneMaster.handshakeMaster = &driver;
    sceneMaster.guiMasterLink = &gui;
    sceneMaster.vreMaster = &catalogue;
    sceneMaster.repeatEventCaller = &caller;
    // The callbacks capture this handle and not a reference: the subscriptions are tied to the
    // scene master's lifetime, and the null check covers a call that would still arrive once it is
    // gone.
    engine::Handle<viewer::VR_SceneMaster> sceneMasterHandle(sceneMaster);
    caller.repeatingEvent.Subscribe(sceneMaster.lifetime(), [sceneMasterHandle] {
        if (auto* s = sceneMasterHandle.get()) s->CheckBindings();
    });
    detail.sceneMaster = &sceneMaster;

    // The scene master and the panel master point at each other, so both had to be created before
    // the two links could be set.
    gui.sceneMaster = &sceneMaster;
    ui::PanelTemplates::Wire(gui, panels);
    // The binding panel is not in the set given to Wire, so it is linked here together with the
    // canvas group that hides it.
    gui.panelBinding = &bindingObject;
    gui.cgPanelBinding = bindingObject.GetComponent<engine::CanvasGroup>();

    // ---- sound: the render's ambient audio and the sound arbiter with its interface sounds ----
    SceneObject& ambientObject = engine.CreateObject("AmbientAudio");
    ambientObject.AddComponent<platform::AudioSource>();
    ambientObject.AddComponent<viewer::AmbientAudioMaster>().vreMaster = &catalogue;
    SceneObject& audioObject = engine.CreateObject("AudioMaster");
    auto& audio = audioObject.AddComponent<viewer::AudioMaster>();
    audio.soundOnSwipe =
        InterfaceSound(engine, audioObject, "SoundOnSwipe", InterfaceSounds::Swipe(), InterfaceSounds::kSwipeVolume);
    audio.soundOnHover =
        InterfaceSound(engine, audioObject, "SoundOnHover", InterfaceSounds::Hover(), InterfaceSounds::kHoverVolume);
    audio.soundOnInteract = InterfaceSound(engine, audioObject, "SoundOnInteract", InterfaceSounds::Interact(),
                                           InterfaceSounds::kInteractVolume);

    // ---- input ----
    SceneObject& eventSystem = engine.CreateObject("EventSystem");
    eventSystem.AddComponent<engine::EventSystem>();
    // A phone in a viewer has no button: holding the gaze on a control clicks it.
    eventSystem.AddComponent<device::VRGazeInputModule>().mode = device::VRGazeInputModule::Mode::Gaze;
    SceneObject& input = engine.CreateObject("Input");
    input.AddComponent<device::VRTouchControls>();
    input.AddComponent<device::VR_TouchNavMaster>();
    auto& idle = input.AddComponent<device::VR_OVROnIdleEventCaller>();
    idle.VR_CameraRig = rig.wrapper;
    // Going idle leads to OnIdleShowWelcome and renewed activity to OnActiveEvent; both go through
    // the same guarded handle as the repeating check.
    idle.onIdleEvent.AddPersistentListener(sceneMaster.lifetime(), [sceneMasterHandle] {
        if (auto* s = sceneMasterHandle.get()) s->OnIdleShowWelcome();
    });
    idle.onActiveEvent.AddPersistentListener(sceneMaster.lifetime(), [sceneMasterHandle] {
        if (auto* s = sceneMasterHandle.get()) s->OnActiveEvent();
    });
    input.AddComponent<device::ZirkoCardboardManager>();
    // As a child of the UI camera, the cursor keeps its place in that camera's view however the
    // head turns.
    SceneObject& cursor = Child(engine, rig.uiCamera->gameObject(), "Cursor");
    cursor.SetLayer(engine::Layers::UI);
    // One fade is shared: the scene master and the points of interest both receive it, and it
    // works on the canvas group placed on the cursor itself.
    auto& cursorFade = cursor.AddComponent<device::VR_UI_CursorFade>();
    cursorFade.cgCursor = &cursor.AddComponent<engine::CanvasGroup>();
    sceneMaster.cursorFade = &cursorFade;

    // ---- points of interest ----
    poi::BuildPointsOfInterest(engine, {&uiRoot, &catalogue, rigLink, rig.uiCamera, panels.menu.get(), &cursorFade, nullptr});
    // Needs the finished rig link and the UI camera, so it cannot move up beside the other
    // template registrations.
    standalone::StandaloneTemplates::AddToLobby(engine, uiRoot, rigLink, rig.uiCamera);

    // ---- kept objects that live in a scene ----
    engine.CreateObject("TimeManager").AddComponent<binding::TimeManager>();
    engine.CreateObject("BackgroundDownloader").AddComponent<content::BackgroundDownloader>();
}

}  // namespace app
