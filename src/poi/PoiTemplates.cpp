/*
 * Builds the scene objects for the spot markers, annotation panels, floorplan navigator and
 * spotlight, and wires their components together with pointers and handles. RegisterPoiTemplates
 * hands eight marker builders to the engine under the names the evaluators define, so a marker can
 * later be made from its name. BuildPointsOfInterest calls it first, then creates the evaluators,
 * then the panels, which it stores back into the evaluators. The order matters: the link
 * confirmation has to exist before the panels that point at it, and the listeners and the layer
 * sweep need finished panels.
 */
#include "poi/PoiTemplates.h"

#include <string>

#include "device/VR_UI_CursorFade.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/LayoutElement.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/AspectRatioFitter.h"
#include "engine/Text.h"
#include "platform/AudioClipLoader.h"
#include "platform/AudioSource.h"
#include "platform/VideoPlayer.h"
#include "poi/AngleFade.h"
#include "poi/AnnotationSpots.h"
#include "poi/MarkupEvaluator.h"
#include "poi/PoiCollabEffects.h"
#include "poi/PoiCollabMarkups.h"
#include "poi/PoiCollabPanels.h"
#include "poi/PoiViewingPanels.h"
#include "poi/VR_AudspotEvaluator.h"
#include "poi/VR_AudspotIndicator.h"
#include "poi/VR_Gui_ImageAnnotation.h"
#include "poi/VR_Gui_OpenURL.h"
#include "poi/VR_Gui_PloorplanNav.h"
#include "poi/VR_Gui_Spotlight.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_Gui_TextMarkup.h"
#include "poi/VR_Gui_VideoAnnotation.h"
#include "poi/VR_HotspotEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/VREMaster.h"
#include "viewer/VideoHotspotPlayer.h"

namespace poi {

namespace {

using engine::SceneObject;

// Everything over a render sits on "UI": while a render is shown the eye
// cameras draw only "UI" and their sky. The UI camera draws "UI" again over
// them, so a panel shows over the dimming backdrop (which sorts below every
// panel) and not under it.
constexpr int kPoiLayer = engine::Layers::UI;
// Equal to kPoiLayer, but read only by OnPanelLayer: another value here would move the panels and
// the floorplan markers, and leave the other markers and the spotlight where they are.
constexpr int kPanelLayer = kPoiLayer;

// Recurses through the whole subtree as it stands at the time of the call. Objects added
// afterwards keep the layer they were made with, so call it once the tree is complete.
void OnPanelLayer(SceneObject& o) {
    o.SetLayer(kPanelLayer);
    for (SceneObject* child : o.children()) OnPanelLayer(*child);
}

// The size is in the parent's local units, so the parent's scale applies to it as well. The
// RectTransform is added here; callers look it up instead of adding another.
SceneObject& UiChild(SceneObject& parent, const std::string& name, engine::Vector2 size) {
    SceneObject& o = parent.engine().CreateObject(name, &parent);
    o.SetLayer(kPoiLayer);
    o.AddComponent<engine::RectTransform>().sizeDelta = size;
    return o;
}

// Texts are laid out in text units of this many metres, so a label's box
// holds enough pixels for its glyphs: the body's 7 units stand 5 cm tall, a
// title's "<size=9>" a little taller.
constexpr float kTextScale = 0.007f;
constexpr int kTextSize = 7;

// A box of `size` metres laid out in text units.
SceneObject& TextBox(SceneObject& parent, const std::string& name, engine::Vector2 size) {
    // Dividing by the scale cancels it out in the parent's space: a 1.4 m wide box becomes 200
    // text units, and 200 x 0.007 is 1.4 m again. Anything parented to such a box is measured in
    // text units, not metres.
    SceneObject& o = UiChild(parent, name, size / kTextScale);
    o.transform().SetLocalScale(engine::Vector3(kTextScale));
    return o;
}

// A text in a box of `size` metres, `y` metres above its parent's centre.
engine::Text& Label(SceneObject& parent, const std::string& name, engine::Vector2 size, float y) {
    SceneObject& o = TextBox(parent, name, size);
    o.transform().SetLocalPosition({0.0f, y, 0.0f});
    auto& t = o.AddComponent<engine::Text>();
    t.SetFontSize(kTextSize);
    // Keeps the text out of pointer raycasts, so a label lying over a button does not take the
    // button's hits.
    t.raycastTarget = false;
    o.AddComponent<TextOutline>();
    return t;
}

// The names describe the text, not the background: "light" is white text with a black outline,
// "dark" is near-black text with a white one.
std::vector<VRHotspotTheme> Themes() {
    VRHotspotTheme light;
    light.name = "light";
    light.colText = engine::Color::White();
    light.colOutline = engine::Color{0, 0, 0, 1};
    VRHotspotTheme dark;
    dark.name = "dark";
    dark.colText = engine::Color{0.1f, 0.1f, 0.1f, 1};
    dark.colOutline = engine::Color{1, 1, 1, 1};
    return {light, dark};
}

// A world-space marker: canvas, group, button with the inner picture, outer
// ring, label, two angle fades; `Indicator` wired to them.
template <class Indicator>
Indicator& MarkerBody(SceneObject& root, const engine::Color& colour) {
    // Indicator can be any component type that has the fields assigned below; a missing one fails
    // to compile. The parts are created first and the indicator is added last, then pointed at
    // them.
    root.SetLayer(kPoiLayer);
    root.AddComponent<engine::RectTransform>().sizeDelta = {kMarkerSize, kMarkerSize};
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::GraphicRaycaster>();
    auto& group = root.AddComponent<engine::CanvasGroup>();
    // A fifth larger than the inner picture and centred on it like a frame, so a rim of a tenth of
    // kMarkerSize shows on each side. It ignores raycasts, which leaves the inner square as the
    // marker's hit area.
    SceneObject& outer = UiChild(root, "Outer", {kMarkerSize * 1.2f, kMarkerSize * 1.2f});
    auto& outerImage = outer.AddComponent<engine::Image>();
    outerImage.color = engine::Color{colour.r, colour.g, colour.b, 0.35f};
    outerImage.raycastTarget = false;
    SceneObject& inner = UiChild(root, "Inner", {kMarkerSize, kMarkerSize});
    auto& innerImage = inner.AddComponent<engine::Image>();
    innerImage.color = colour;
    auto& button = inner.AddComponent<engine::Button>();
    engine::Text& label = Label(root, "Label", {kMarkerSize * 4, kMarkerSize * 0.5f}, -kMarkerSize);
    // Two components of the same type on one object, so a lookup by type could not tell them
    // apart; the indicator gets each by address. The first keeps its default thresholds. By the
    // AngleFadeAlpha formula the second pair gives 1 at 10 degrees, 0.5 at 17.5 and 0 at 25.
    auto& fade1 = root.AddComponent<AngleFade>();
    auto& fade2 = root.AddComponent<AngleFade>();
    fade2.minThres = 10.0f;
    fade2.maxThres = 25.0f;
    auto& indicator = root.AddComponent<Indicator>();
    indicator.cg = &group;
    indicator.btn = &button;
    indicator.txtLabel = &label;
    indicator.olText = label.gameObject().GetComponent<TextOutline>();
    indicator.imgInner = &innerImage;
    indicator.imgOuter = &outerImage;
    indicator.themes = Themes();
    indicator.angleFade1 = &fade1;
    indicator.angleFade2 = &fade2;
    return indicator;
}

// Extends the common marker body with two more texts, each under its own canvas group so that they
// can be shown and hidden separately. Both boxes have the same size and stay at the marker's
// centre, so they would overlap if shown together.
void AudspotMarker(SceneObject& root) {
    auto& indicator = MarkerBody<VR_AudspotIndicator>(root, MarkerColours::kAudspot);
    auto& anim = root.AddComponent<VR_AudspotAnimCallback>();
    anim.imgInnerIcon = indicator.imgInner;
    SceneObject& stop = TextBox(root, "StopLabel", {kMarkerSize * 3, kMarkerSize * 0.4f});
    anim.txtStopPlayback = &stop.AddComponent<engine::CanvasGroup>();
    indicator.txtStopLabel = &stop.AddComponent<engine::Text>();
    indicator.txtStopLabel->SetFontSize(kTextSize);
    indicator.txtStopLabel->SetText("Stop");
    SceneObject& show = TextBox(root, "PlaybackLabel", {kMarkerSize * 3, kMarkerSize * 0.4f});
    anim.txtShowPlayback = &show.AddComponent<engine::CanvasGroup>();
    indicator.txtProgLabel = &show.AddComponent<engine::Text>();
    indicator.txtProgLabel->SetFontSize(kTextSize);
    // Comes after both groups are assigned, since the call works on the labels that the callback
    // holds.
    anim.HideAllLblPlayback();
    indicator.animCallback = &anim;
}

// A 1 x 1 square in the xy plane, centred on the origin, so an object's local scale is its size.
// The corners run lower left, upper left, upper right, lower right, which is clockwise seen from
// negative z; the texture coordinates follow the same order, and changing one list means changing
// the other.
engine::MeshPtr Quad() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Quad";
    mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

// The floorplan plane: local x across the image, local z up it.
engine::MeshPtr FloorPlane() {
    // The square is 10 units a side, so a local scale of 0.12 makes it 1.2 m. Texture u follows x
    // and v follows z, and the triangles run clockwise seen from above, which makes +y the visible
    // side under the usual left-handed winding.
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "FloorPlane";
    mesh->SetVertices({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

// Grown inside the floorplan panel, so on the panels' layer.
void FloorplanMarker(SceneObject& root) {
    root.transform().SetLocalScale({0.05f, 0.05f, 0.25f});
    root.AddComponent<engine::RectTransform>().sizeDelta = {1, 1};
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::GraphicRaycaster>();
    SceneObject& b = UiChild(root, "Button", {1, 1});
    auto& image = b.AddComponent<engine::Image>();
    // The button and the indicator are given the same label and badge image, so a change made
    // through either one shows on the same object.
    auto& button = b.AddComponent<FpHS_Button>();
    button.img = &image;
    auto& indicator = root.AddComponent<VR_FloorplanHotspotIndicator>();
    indicator.btn = &button;
    indicator.txtLabel = &Label(b, "Label", {4, 0.6f}, -1.0f);
    button.txt = indicator.txtLabel;
    SceneObject& cone = UiChild(root, "Fov", {1, 1});
    indicator.imgFov = &cone.AddComponent<engine::Image>();
    indicator.imgFov->raycastTarget = false;
    // The badge object carries both an image and a text. Its 0.4 box is about 57 text units wide
    // and the font is 21 units, so a glyph takes a little over a third of the box.
    SceneObject& badge = TextBox(b, "Badge", {0.4f, 0.4f});
    indicator.imgSG = &badge.AddComponent<engine::Image>();
    button.imgSG = indicator.imgSG;
    indicator.txtSG = &badge.AddComponent<engine::Text>();
    indicator.txtSG->SetFontSize(3 * kTextSize);
    // The root's own layer is not set above, and UiChild puts the children on kPoiLayer; this
    // call, after the last child is added, brings them all to one layer.
    OnPanelLayer(root);
}

void MarkupMarker(SceneObject& root) {
    root.SetLayer(kPoiLayer);
    // 720 canvas units make 14.4 m at 20 m.
    root.transform().SetLocalScale({0.02f, 0.02f, 0.02f});
    auto& rt = root.AddComponent<engine::RectTransform>();
    // The width serves as the height too, so the canvas starts out square; the aspect fitter is
    // handed to the markup below.
    rt.sizeDelta = {MarkupEvaluator::kScreenWidth, MarkupEvaluator::kScreenWidth};
    auto& canvas = root.AddComponent<engine::Canvas>();
    auto& fitter = root.AddComponent<engine::AspectRatioFitter>();
    SceneObject& image = UiChild(root, "Drawing", {1, 1});
    auto& irt = *image.GetComponent<engine::RectTransform>();
    // With both anchors and the pivot at the top left corner, the drawing's position is an offset
    // from that corner and its sizeDelta is its actual size. Other anchors would make the same
    // numbers place and stretch the drawing differently.
    irt.anchorMin = irt.anchorMax = irt.pivot = {0.0f, 1.0f};
    auto& img = image.AddComponent<engine::Image>();
    img.raycastTarget = false;
    auto& markup = root.AddComponent<VR_Markup>();
    markup.rtCanvas = &rt;
    markup.aspectFitter = &fitter;
    markup.rtMarkup = &irt;
    markup.imgMarkup = &img;
    markup.canvas = &canvas;
}

// Simpler than MarkerBody: there is no ring, label or angle fade, and the coloured square itself
// is the button.
void TextMarkupMarker(SceneObject& root) {
    root.SetLayer(kPoiLayer);
    root.AddComponent<engine::RectTransform>().sizeDelta = {kMarkerSize, kMarkerSize};
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::GraphicRaycaster>();
    SceneObject& b = UiChild(root, "Note", {kMarkerSize, kMarkerSize});
    b.AddComponent<engine::Image>().color = engine::Color{1.0f, 0.95f, 0.6f, 1.0f};
    auto& note = root.AddComponent<VR_TextMarkup>();
    note.btn = &b.AddComponent<engine::Button>();
}

// The builder is a template argument, so it has to be a plain function taking a SceneObject& and
// returning void.
template <void (*Build)(SceneObject&)>
void Register(engine::Engine& engine, const char* name) {
    // The first registration of a name stays in force, which makes repeated calls harmless. It
    // also means that a template registered earlier under the same name is kept in place of this
    // one.
    if (!engine.HasTemplate(name)) engine.RegisterTemplate(name, Build);
}

// These four differ in indicator type and colour alone, so a change to MarkerBody reaches all of
// them and the audio marker too. The wrappers give Register the signature it needs, since
// MarkerBody takes a colour and returns a reference.
void HotspotMarker(SceneObject& r) { MarkerBody<VR_HotspotIndicator>(r, MarkerColours::kHotspot); }
void TextspotMarker(SceneObject& r) { MarkerBody<VR_TextspotIndicator>(r, MarkerColours::kTextspot); }
void ImagespotMarker(SceneObject& r) { MarkerBody<VR_ImagespotIndicator>(r, MarkerColours::kImagespot); }
void VideospotMarker(SceneObject& r) { MarkerBody<VR_VideospotIndicator>(r, MarkerColours::kVideospot); }

// A panel canvas under the UI root: hidden group, projected panel when the UI has one.
SceneObject& PanelCanvas(engine::Engine& engine, const PoiSceneLinks& links, const std::string& name,
                         engine::Vector2 size) {
    // The root is used without a check here; BuildPointsOfInterest returns before its first panel
    // when there is none.
    SceneObject& p = engine.CreateObject(name, links.uiRoot);
    p.SetLayer(kPoiLayer);
    p.AddComponent<engine::RectTransform>().sizeDelta = size;
    auto& canvas = p.AddComponent<engine::Canvas>();
    if (links.uiCamera) canvas.worldCamera = links.uiCamera;
    p.AddComponent<engine::GraphicRaycaster>();
    auto& group = p.AddComponent<engine::CanvasGroup>();
    // Panels start hidden through their group while the object itself stays active, so opening one
    // is a matter of showing the group.
    ShowGroup(&group, false);
    auto& projected = p.AddComponent<ui::VR_Gui_ProjectedPanel>();
    projected.projectionMode = ui::VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD;
    projected.VR_CameraRig = links.rig;
    return p;
}

// Builds the link row shared in form by the text, image and video panels; each panel gets its own
// copy. Opening the address is not wired here but in BuildPointsOfInterest, once the owning panel
// is complete.
VR_Gui_BtnLink& LinkButton(SceneObject& panel) {
    SceneObject& holder = UiChild(panel, "Link", {1.2f, 0.15f});
    holder.transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
    holder.AddComponent<engine::CanvasGroup>();
    auto& link = holder.AddComponent<VR_Gui_BtnLink>();
    // Almost transparent, yet it gives the button a hit area over the full 1.2 x 0.15 m, which the
    // labels cannot do because they ignore raycasts.
    holder.AddComponent<engine::Image>().color = engine::Color{1, 1, 1, 0.05f};
    link.btnLink = &holder.AddComponent<engine::Button>();
    link.cgBtnLink = holder.GetComponent<engine::CanvasGroup>();
    link.txtUrl = &Label(holder, "Url", {1.2f, 0.1f}, 0.0f);
    // The underline is a second text with the same box, 2 cm lower. Its helper component is given
    // the address text and that text's rectangle to follow.
    engine::Text& underline = Label(holder, "Underline", {1.2f, 0.1f}, -0.02f);
    auto& u = underline.gameObject().AddComponent<VR_Gui_TextUnderline>();
    u.targetText = link.txtUrl;
    u.targetRecTrans = link.txtUrl->gameObject().GetComponent<engine::RectTransform>();
    link.txtUrlUnderline = &underline;
    // Switched off after the wiring is done, so a panel without a link shows no empty row; the
    // holder has to be activated before the link can be seen or clicked.
    holder.SetActive(false);
    return link;
}

// Makes the button and its picture but attaches no click handler; whoever receives the reference
// has to see to that.
engine::Button& CloseButton(SceneObject& panel, const std::string& name) {
    SceneObject& b = UiChild(panel, name, {0.12f, 0.12f});
    b.transform().SetLocalPosition({0.7f, 0.5f, 0.0f});
    b.AddComponent<engine::Image>();
    return b.AddComponent<engine::Button>();
}

// The video spot's player inside its panel: one screen showing the player's
// picture, its sound, and the play, not-available and loading overlays.
viewer::VideoHotspotPlayer& VideoSpotPlayer(engine::Engine& engine, SceneObject& panel) {
    SceneObject& object = engine.CreateObject("VideoSpotPlayer", &panel);
    object.SetLayer(kPoiLayer);
    // Inactive while the components are added and the fields filled in, so that code run on
    // activation does not meet a half-wired player. The matching SetActive(true) has to stay after
    // the last assignment.
    object.SetActive(false);
    auto& player = object.AddComponent<viewer::VideoHotspotPlayer>();
    SceneObject& screen = engine.CreateObject("Screen", &object);
    screen.SetLayer(kPoiLayer);
    screen.transform().SetLocalScale({1.44f, 0.81f, 1.0f});
    // One texture is shared by the player and the screen's material, so what is drawn into it
    // appears on the screen. Its 640 x 360 pixels and the screen's 1.44 x 0.81 m are both 16:9;
    // changing one shape without the other would stretch the picture.
    player.rt = std::make_shared<engine::Texture>(640, 360);
    auto material = std::make_shared<engine::Material>("UI/Default");
    material->SetMainTexture(player.rt);
    screen.AddComponent<engine::MeshFilter>(Quad());
    screen.AddComponent<engine::MeshRenderer>(material);
    player.videoPlayer = &screen.AddComponent<platform::VideoPlayer>();
    player.audSource = &screen.AddComponent<platform::AudioSource>();
    player.meshPanels.emplace_back(&screen);
    // The title hangs from the panel, unlike the progress text, so it does not disappear when the
    // player's object is deactivated.
    player.txtTitle = &Label(panel, "VideoTitle", {1.4f, 0.12f}, 0.5f);
    player.txtProgress = &Label(object, "Progress", {1.4f, 0.1f}, -0.45f);
    // Each pair joins an object name with the address of the player field that receives its group,
    // and the loop writes through that address. The overlays share one spot at the centre and
    // start at alpha 0, so none is seen until the player raises it.
    for (auto [name, group] : {std::pair{"Play", &player.cgPlay}, std::pair{"NotAvailable", &player.cgNA},
                               std::pair{"Loading", &player.cgLoading}}) {
        SceneObject& o = UiChild(object, name, {0.3f, 0.3f});
        *group = &o.AddComponent<engine::CanvasGroup>();
        o.AddComponent<engine::Image>().raycastTarget = false;
        (*group)->SetAlpha(0.0f);
    }
    object.SetActive(true);
    return player;
}

// A template because it needs just these three field names, not a common base class. The four
// annotation panels and the floorplan navigator use it; the link confirmation does not.
template <class Panel>
void Common(Panel& panel, const PoiSceneLinks& links) {
    panel.dragMenu = links.dragMenu;
    panel.cursorFade = links.cursorFade;
    panel.vreMaster = links.catalogue;
}

}  // namespace

// The names come from the classes that use the templates, so builder and user cannot drift apart.
// It has to run before a marker is created from one of these names.
void RegisterPoiTemplates(engine::Engine& engine) {
    Register<HotspotMarker>(engine, VR_HotspotEvaluator::kTemplateName);
    Register<AudspotMarker>(engine, VR_AudspotEvaluator::kTemplateName);
    Register<TextspotMarker>(engine, VR_TextspotEvaluator::kTemplateName);
    Register<ImagespotMarker>(engine, VR_ImagespotEvaluator::kTemplateName);
    Register<VideospotMarker>(engine, VR_VideospotEvaluator::kTemplateName);
    Register<FloorplanMarker>(engine, VR_FloorplanHotspotEvaluator::kTemplateName);
    Register<MarkupMarker>(engine, MarkupEvaluator::kMarkupTemplate);
    Register<TextMarkupMarker>(engine, MarkupEvaluator::kTextMarkupTemplate);
}

namespace {

// Depth first, and the root's own name is not tested. A child's whole subtree is searched before
// its next sibling, so with duplicates the nearest one need not win: given children A, which holds
// an X, and then X, the X inside A is returned. Null when nothing matches.
SceneObject* FindDescendant(SceneObject& root, const std::string& name) {
    for (std::size_t i = 0; i < root.transform().childCount(); ++i) {
        engine::Transform* t = root.transform().GetChild(i);
        if (!t) continue;
        if (t->gameObject().name() == name) return &t->gameObject();
        if (SceneObject* found = FindDescendant(t->gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

void BuildPointsOfInterest(engine::Engine& engine, const PoiSceneLinks& links) {
    RegisterPoiTemplates(engine);
    // The catalogue may be null, which is why its fields are written only behind a check further
    // down.
    engine::Handle<viewer::VREMaster> catalogue(links.catalogue);

    // ---- the markers' evaluators and their manager ----
    SceneObject& spots = engine.CreateObject("PointsOfInterest");
    spots.AddComponent<VR_HotspotEvaluator>().vreMaster = catalogue;
    auto& audio = spots.AddComponent<VR_AudspotEvaluator>();
    audio.vreMaster = catalogue;
    // The evaluator gets a pool of two sources, each on its own child object, so two clips can
    // sound at once.
    for (int i = 0; i < 2; ++i) {
        audio.asPool.emplace_back(&engine.CreateObject("AudspotSource" + std::to_string(i), &spots)
                                       .AddComponent<platform::AudioSource>());
    }
    // The lambda keeps the bare pointer, so the loader has to outlive the evaluator. Without a
    // loader, loadClip stays as the evaluator set it up.
    if (platform::AudioClipLoader* loader = links.clipLoader) {
        audio.loadClip = [loader](const std::string& path) { return loader->Load(path); };
    }
    auto& text = spots.AddComponent<VR_TextspotEvaluator>();
    text.vreMaster = catalogue;
    auto& image = spots.AddComponent<VR_ImagespotEvaluator>();
    image.vreMaster = catalogue;
    auto& video = spots.AddComponent<VR_VideospotEvaluator>();
    video.vreMaster = catalogue;
    auto& manager = engine.CreateObject("HotspotManager").AddComponent<VR_HotspotManager>();

    SceneObject& markupObject = engine.CreateObject("MarkupEvaluator");
    markupObject.AddComponent<engine::CanvasGroup>();
    auto& markups = markupObject.AddComponent<MarkupEvaluator>();
    markups.vreMaster = catalogue;
    markups.VR_CameraRig = links.rig;
    // The link runs both ways: the evaluators hold a handle to the catalogue, and the catalogue
    // gets the addresses of the manager and the markup evaluator.
    if (links.catalogue) {
        links.catalogue->hotspotMgr = &manager;
        links.catalogue->markupEvalr = &markups;
    }
    auto& liveMarkups = markupObject.AddComponent<PoiCollabMarkups>();
    liveMarkups.evaluator = &markups;
    liveMarkups.catalogue = catalogue;
    spots.AddComponent<PoiCollabAudio>().evaluator = &audio;
    // Without a UI root the work ends here: templates, evaluators and markups exist, but there are
    // no panels, listeners or spotlight, and the evaluators' panel pointers keep their defaults.
    if (!links.uiRoot) return;

    // ---- the link confirmation ----
    SceneObject& confirmObject = PanelCanvas(engine, links, "Canvas_OpenURL", {1.2f, 0.6f});
    // Built ahead of the other panels because the text, image and video panels all store the
    // address of this one confirmation.
    auto& confirm = confirmObject.AddComponent<VR_Gui_OpenURL>();
    confirm.cgPanel = confirmObject.GetComponent<engine::CanvasGroup>();
    confirm.btnOpenURL = &CloseButton(confirmObject, "Btn_Open");
    confirm.btnCancel = &CloseButton(confirmObject, "Btn_Cancel");

    // ---- the annotation panels ----
    SceneObject& textObject = PanelCanvas(engine, links, "Canvas_TextAnnotation", {1.5f, 1.0f});
    auto& textPanel = textObject.AddComponent<VR_Gui_TextAnnotation>();
    Common(textPanel, links);
    textPanel.cgTextPanel = textObject.GetComponent<engine::CanvasGroup>();
    SceneObject& textBody = UiChild(textObject, "Texts", {1.4f, 0.9f});
    textPanel.txtTitle = &Label(textBody, "Title", {1.4f, 0.15f}, 0.35f);
    textPanel.txtBody = &Label(textBody, "Body", {1.4f, 0.6f}, 0.0f);
    // The layout elements sit on the labels' own objects, because a layout element describes the
    // object it is attached to.
    textPanel.layEleTitle = &textPanel.txtTitle->gameObject().AddComponent<engine::LayoutElement>();
    textPanel.layEleBody = &textPanel.txtBody->gameObject().AddComponent<engine::LayoutElement>();
    textPanel.btnClose = &CloseButton(textObject, "Btn_Close");
    textPanel.vrGuiBtnLink = &LinkButton(textObject);
    textPanel.guiOpenURL = &confirm;
    text.textAnnotation = &textPanel;

    SceneObject& imageObject = PanelCanvas(engine, links, "Canvas_ImageAnnotation", {1.5f, 1.2f});
    auto& imagePanel = imageObject.AddComponent<VR_Gui_ImageAnnotation>();
    Common(imagePanel, links);
    imagePanel.cgImagePanel = imageObject.GetComponent<engine::CanvasGroup>();
    imagePanel.txtTitle = &Label(imageObject, "Title", {1.4f, 0.15f}, 0.5f);
    imagePanel.btnClose = &CloseButton(imageObject, "Btn_Close");
    imagePanel.vrGuiBtnLink = &LinkButton(imageObject);
    imagePanel.guiOpenURL = &confirm;
    SceneObject& plane = engine.CreateObject("ImagePlane", &imageObject);
    plane.SetLayer(kPoiLayer);
    // The plane's local x and z span the image; it stands up facing the viewer.
    plane.transform().SetLocalRotation(engine::Quat::Euler(-90, 0, 0));
    plane.AddComponent<engine::MeshFilter>(FloorPlane());
    // The image plane and the floorplan plane each get a material of their own, so a texture set
    // on one does not show on the other.
    auto& planeRenderer = plane.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("UI/Default"));
    // Nothing is drawn until the renderer is enabled, so the panel does not show a blank square
    // before it has a picture.
    planeRenderer.SetEnabled(false);
    imagePanel.mrImageAnnot = &planeRenderer;
    image.imageAnnotation = &imagePanel;

    SceneObject& videoObject = PanelCanvas(engine, links, "Canvas_VideoAnnotation", {1.6f, 1.0f});
    auto& videoPanel = videoObject.AddComponent<VR_Gui_VideoAnnotation>();
    Common(videoPanel, links);
    videoPanel.cgVideoPanel = videoObject.GetComponent<engine::CanvasGroup>();
    videoPanel.btnClose = &CloseButton(videoObject, "Btn_Close");
    videoPanel.vrGuiBtnLink = &LinkButton(videoObject);
    videoPanel.guiOpenURL = &confirm;
    video.videoAnnotation = &videoPanel;
    videoPanel.videoHotspotPlayer = &VideoSpotPlayer(engine, videoObject);

    SceneObject& noteObject = PanelCanvas(engine, links, "Canvas_TextMarkup", {1.5f, 1.0f});
    auto& notePanel = noteObject.AddComponent<VR_Gui_TextMarkup>();
    Common(notePanel, links);
    notePanel.cgTextMarkupPanel = noteObject.GetComponent<engine::CanvasGroup>();
    SceneObject& noteTexts = UiChild(noteObject, "Texts", {1.4f, 0.9f});
    notePanel.txtTitle = &Label(noteTexts, "Title", {1.4f, 0.15f}, 0.35f);
    notePanel.txtBody = &Label(noteTexts, "Body", {1.4f, 0.6f}, 0.0f);
    notePanel.btnClose = &CloseButton(noteObject, "Btn_Close");
    notePanel.markupEval = &markups;
    // Closes the circle: the note panel knows the markup evaluator, and the evaluator knows the
    // panel.
    markups.textMarkupPanel = &notePanel;

    // ---- the floorplan navigator ----
    SceneObject& floorObject = PanelCanvas(engine, links, "Canvas_Floorplan", {1.5f, 1.5f});
    auto& nav = floorObject.AddComponent<VR_Gui_PloorplanNav>();
    Common(nav, links);
    nav.cgFloorplanPanel = floorObject.GetComponent<engine::CanvasGroup>();
    nav.txtTitle = &Label(floorObject, "Title", {1.4f, 0.15f}, 0.7f);
    nav.btnClose = &CloseButton(floorObject, "Btn_Close");
    SceneObject& floorPlane = engine.CreateObject("FloorplanPlane", &floorObject);
    floorPlane.SetLayer(kPoiLayer);
    // Turning by -90 degrees about x carries the plane's local z to up and its +y side towards
    // negative z, so the plan stands upright and faces the viewer.
    floorPlane.transform().SetLocalRotation(engine::Quat::Euler(-90, 0, 0));
    floorPlane.transform().SetLocalScale({0.12f, 0.12f, 0.12f});
    floorPlane.AddComponent<engine::MeshFilter>(FloorPlane());
    auto& floorRenderer =
        floorPlane.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("UI/Default"));
    floorRenderer.SetEnabled(false);
    nav.mrFloorplan = &floorRenderer;
    nav.fphsEvaluator = &floorPlane.AddComponent<VR_FloorplanHotspotEvaluator>();
    // The listeners capture a handle instead of a reference. The menu button below is not part of
    // this panel and may outlive it; the handle then gives null and the click does nothing.
    engine::Handle<VR_Gui_PloorplanNav> navHandle(nav);
    nav.btnClose->onClick.AddPersistentListener(nav.lifetime(), [navHandle] {
        if (auto* n = navHandle.get()) n->CloseFloorplan();
    });
    // The lobby's menu nests its buttons in rows; the viewer's holds them directly.
    if (SceneObject* menuButton = links.dragMenu ? FindDescendant(*links.dragMenu, "Btn_Floorplan") : nullptr) {
        // A missing menu, a missing "Btn_Floorplan" or an object without a Button just leaves the
        // floorplan without a menu entry; the rest of the build goes on.
        if (auto* b = menuButton->GetComponent<engine::Button>()) {
            b->onClick.AddPersistentListener(nav.lifetime(), [navHandle] {
                if (auto* n = navHandle.get()) n->OpenFloorplan(false);
            });
        }
    }
    floorObject.AddComponent<FloorplanViewingPanel>().nav = &nav;
    textObject.AddComponent<AnnotationViewingPanel>().textPanel = &textPanel;
    imageObject.AddComponent<AnnotationViewingPanel>().imagePanel = &imagePanel;
    auto& livePanels = floorObject.AddComponent<PoiCollabPanels>();
    livePanels.catalogue = catalogue;
    livePanels.floorplan = &nav;
    livePanels.textPanel = &textPanel;
    livePanels.imagePanel = &imagePanel;
    livePanels.videoPanel = &videoPanel;
    livePanels.notePanel = &notePanel;
    // One loop attaches the close handlers of four panel types, and the handler finds the concrete
    // type at click time. A further panel added to the list needs its own cast below, or its close
    // button would do nothing. The floorplan is absent because its button was wired above.
    for (auto* p : std::initializer_list<AnnotationPanel*>{&textPanel, &imagePanel, &videoPanel, &notePanel}) {
        engine::Handle<engine::Component> h(p);
        p->btnClose->onClick.AddPersistentListener(p->lifetime(), [h] {
            if (auto* c = h.get()) {
                if (auto* t = dynamic_cast<VR_Gui_TextAnnotation*>(c)) t->ClosePanel();
                if (auto* i = dynamic_cast<VR_Gui_ImageAnnotation*>(c)) i->ClosePanel();
                if (auto* v = dynamic_cast<VR_Gui_VideoAnnotation*>(c)) v->ClosePanel();
                if (auto* n = dynamic_cast<VR_Gui_TextMarkup*>(c)) n->ClosePanel();
            }
        });
    }
    // The note panel is left out because it has no link row. The choice of link below ends in the
    // video panel as its default, so a fourth panel added here without its own case would be
    // attached to the video panel's button.
    for (auto* p : std::initializer_list<LinkedAnnotationPanel*>{&textPanel, &imagePanel, &videoPanel}) {
        engine::Handle<LinkedAnnotationPanel> h(*p);
        // Each panel's link was built with it above.
        VR_Gui_BtnLink& link = p == &textPanel ? *textPanel.vrGuiBtnLink
                               : p == &imagePanel ? *imagePanel.vrGuiBtnLink
                                                  : *videoPanel.vrGuiBtnLink;
        link.btnLink->onClick.AddPersistentListener(p->lifetime(), [h] {
            if (auto* panel = h.get()) panel->OpenURL();
        });
    }
    // Runs after all children are in place, including the inactive link rows and the video player,
    // so a whole panel ends up on one layer.
    for (SceneObject* p : {&confirmObject, &textObject, &imageObject, &videoObject, &noteObject, &floorObject}) {
        OnPanelLayer(*p);
    }

    // ---- the presenter spotlight ----
    SceneObject& spotlightObject = engine.CreateObject("Spotlight", links.uiRoot);
    spotlightObject.SetLayer(kPoiLayer);
    // Hangs straight from the UI root with no canvas or group of its own, unlike the panels, and
    // is not part of the layer sweep above.
    auto& spotlight = spotlightObject.AddComponent<VR_Gui_Spotlight>();
    spotlight.VR_CameraRig = links.rig;
    spotlight.SpotlightFocus = std::make_shared<engine::Material>("UI/Default");
    spotlight.SpotlightBlack = std::make_shared<engine::Material>("UI/Default");
    SceneObject& face = engine.CreateObject("SpotlightFace", &spotlightObject);
    face.SetLayer(kPoiLayer);
    // A quad 3 units wide, 5 units ahead of the spotlight object, spans about 33 degrees seen from
    // that object's origin: twice the arctangent of 1.5 / 5.
    face.transform().SetLocalPosition({0, 0, 5});
    face.transform().SetLocalScale({3, 3, 3});
    face.AddComponent<engine::MeshFilter>(Quad());
    // The renderer shares the focus material with the spotlight component, so a change the
    // component makes to that material shows on the face directly.
    face.AddComponent<engine::MeshRenderer>(spotlight.SpotlightFocus);
    // The face starts switched off; the spotlight reaches it through faceRoot, which has to be
    // activated before anything is seen.
    face.SetActive(false);
    spotlight.faceRoot = &face;
    spotlightObject.AddComponent<PoiCollabSpotlight>().spotlight = &spotlight;
}

}  // namespace poi
