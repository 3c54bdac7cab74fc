/*
 * Runs the detail panel from the press on a tile to the choice made there. StartVREDetailPanel
 * sets the viewer state and remembers the tile; SetupVREDetailPanel then looks up the experience,
 * fills and places the panel, and shows it with the backdrop. Filling starts the picture loads and
 * wires the buttons, while Update keeps choosing the status line and buttons from the experience's
 * load state. Closing hides panel and backdrop, and goes back to the lobby state only when asked
 * to. A fill counter ties pictures that arrive late to the fill that requested them.
 */
#include "ui/VR_Gui_DetailPanel.h"

#include <chrono>

#include "analytics/SegmentIOMaster.h"
#include "binding/TimeMaster.h"
#include "content/ContentServices.h"
#include "content/DateTime.h"
#include "content/DruxUtils.h"
#include "content/VRE.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EventTrigger.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/TileTextures.h"
#include "ui/UiGroups.h"
#include "ui/VRE_Button.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "viewer/AudioMaster.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// A missing root, child or component all give null, so each widget of the template is optional and
// every use of one checks it first.
template <typename T>
T* Named(engine::SceneObject* root, const char* name) {
    engine::SceneObject* o = root ? root->FindChild(name) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}

engine::CanvasGroup* GroupOf(engine::Component* c) {
    return c ? c->GetComponent<engine::CanvasGroup>() : nullptr;
}

// Alpha alone would leave an invisible button able to catch the pointer, so ray blocking and
// interaction are switched along with it. The status lines pass false even when shown, since they
// are only read.
void SetGroup(engine::Component* c, float alpha, bool rays) {
    if (engine::CanvasGroup* g = GroupOf(c)) {
        g->SetAlpha(alpha);
        g->blocksRaycasts = rays;
        g->interactable = rays;
    }
}

void TrackDetails(const char* eventName) {
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", "Interaction").Put("label", "Details").Put("value", std::int32_t{0});
    analytics::SegmentIOMaster::getInstance().track(eventName, properties, true);
}

void InteractSound() {
    if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnInteractSound();
}

void SetBackdropAlpha(float alpha) {
    if (auto* bg = VR_Gui_Background::Instance()) bg->SetGroupAlpha(alpha);
}

}  // namespace

std::optional<std::string> VR_Gui_DetailPanel::AddedText(const std::string& created) {
    const std::optional<content::DateTime> parsed = content::ParseDateTime(created);
    if (!parsed) return std::nullopt;
    // The hours come off before the time is cut to a day, so the date itself can change: with no
    // network correction, 02:00 on the 1st becomes 21:00 on the last day of the previous month,
    // and that day is shown.
    const content::DateTime shifted = binding::TimeMaster::ActualTime(*parsed - std::chrono::hours(5));
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(shifted)};
    if (!ymd.ok()) return std::nullopt;
    // Months count from 1 and the table from 0, so March, month 3, reads entry 2. The ok() check
    // above keeps the index within 0 to 11.
    return std::string(kMonths[static_cast<unsigned>(ymd.month()) - 1]) + " " +
           std::to_string(static_cast<unsigned>(ymd.day())) + ", " + std::to_string(static_cast<int>(ymd.year()));
}

void VR_Gui_DetailPanel::Start() { InitializeDetailPanel(); }

// Links that are already set are kept, and an existing panel ends the call early, so running this
// again neither replaces links nor makes a second panel.
void VR_Gui_DetailPanel::InitializeDetailPanel() {
    if (engine::SceneObject* scripts = engine().Find(viewer::VR_SceneMaster::kObjectName)) {
        if (!sceneMaster) sceneMaster = scripts->GetComponent<viewer::VR_SceneMaster>();
        if (!guiMaster) guiMaster = scripts->GetComponent<VR_GuiMaster>();
    }
    if (theDetailPanelGO) return;
    engine::SceneObject* panel = engine().Instantiate(kTemplateName);
    if (!panel) return;  // the engine warns about the missing template
    panel->transform().SetPosition({0.0f, -20.0f, 0.0f});
    panel->transform().SetRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (engine::SceneObject* uiRoot = engine().Find("UI")) panel->SetParent(uiRoot, true);
    theDetailPanelGO = panel;
    if (auto* canvas = panel->GetComponent<engine::Canvas>()) {
        auto rig = viewer::Link<viewer::CameraRig>::Find(engine());
        if (auto* r = rig.get()) canvas->worldCamera = r->UI_Camera();
    }
    Txt_VREName = Named<engine::Text>(panel, "Txt_VREName");
    Txt_Added = Named<engine::Text>(panel, "Txt_Added");
    Txt_From = Named<engine::Text>(panel, "Txt_From");
    Txt_Author = Named<engine::Text>(panel, "Txt_Author");
    Img_Thumb = Named<engine::RawImage>(panel, "Img_Thumb");
    // The logo is looked up beneath the thumbnail, not beneath the panel, so a template without
    // the thumbnail has no logo either.
    Img_Logo = Img_Thumb ? Named<engine::RawImage>(&Img_Thumb->gameObject(), "Img_Logo") : nullptr;
    Btn_View = Named<engine::Button>(panel, "Btn_View");
    Btn_Close = Named<engine::Button>(panel, "Btn_Close");
    Txt_StatusFail = Named<engine::Text>(panel, "Txt_StatusFail");
    Txt_StatusLoading = Named<engine::Text>(panel, "Txt_StatusLoading");
    Btn_Retry = Named<engine::Button>(panel, "Btn_Retry");
    for (engine::Text* t : {Txt_VREName.get(), Txt_From.get(), Txt_Author.get()}) {
        if (t) t->SetSupportRichText(false);  // names from the service show as written
    }
    // The panel stays inactive until SetupVREDetailPanel shows it; isOpen reads this same flag and
    // so reports it closed until then.
    panel->SetActive(false);
}

bool VR_Gui_DetailPanel::isOpen() const {
    engine::SceneObject* panel = theDetailPanelGO.get();
    return panel && panel->activeSelf();
}

void VR_Gui_DetailPanel::StartVREDetailPanel(VRE_Button& myButton) {
    // ShowStatus does nothing outside this state, so without it the status line and the View and
    // Retry buttons would never be updated.
    if (auto* sm = sceneMaster.get()) sm->SetSceneState(device::VRSceneState::VR_PANEL_DETAIL);
    if (auto* gui = guiMaster.get()) gui->VREButtonDetailsClick();
    // The index must be stored before the setup call, which looks the experience up by it. View
    // and Retry read it again when they are pressed.
    currVREIndex = myButton.MyIndex;
    currentButtonTransform = &myButton.gameObject();
    SetupVREDetailPanel();
}

void VR_Gui_DetailPanel::SetupVREDetailPanel() {
    GetVRE(currVREIndex);
    // Filling and placing come before activation, so the panel does not appear with the last
    // tile's texts or at the last tile's position.
    PopulateDetailPanelInfo(currentVRE);
    if (engine::SceneObject* button = currentButtonTransform.get()) {
        PositionDetailPanel(GetDetailPanelPosition(button->transform()));
    }
    if (engine::SceneObject* panel = theDetailPanelGO.get()) panel->SetActive(true);
    SetBackdropAlpha(1.0f);
}

// Passing false leaves the viewer state alone, for a caller such as LoadVRE that moves on to
// something other than the lobby.
void VR_Gui_DetailPanel::CloseDetailPanel(bool backToLobby) {
    if (auto* gui = guiMaster.get()) gui->VREButtonCloseClick();
    if (engine::SceneObject* panel = theDetailPanelGO.get()) panel->SetActive(false);
    SetBackdropAlpha(0.0f);
    if (backToLobby) {
        if (auto* sm = sceneMaster.get()) sm->SetSceneState(device::VRSceneState::VR_LOBBY);
    }
}

void VR_Gui_DetailPanel::LoadVRE() {
    // Closing leaves currVREIndex untouched, so the index is still valid for the call that
    // follows.
    CloseDetailPanel(false);
    if (auto* gui = guiMaster.get()) gui->LoadVRE(currVREIndex);
}

void VR_Gui_DetailPanel::GetVRE(std::int32_t index) {
    // When there is a scene master its own link decides, even if that link is empty; the shared
    // instance is used only when there is no scene master.
    viewer::VREMaster* vm = sceneMaster ? sceneMaster->vreMaster.get() : viewer::VREMaster::instance();
    currentVRE = vm ? vm->CurrentVREAt(index) : nullptr;
}

// Tries the main camera, then the rig's centre eye, and finally a fixed point 1.4 above the
// origin, so placement always has a viewpoint to work from.
engine::Vector3 VR_Gui_DetailPanel::CameraPosition() const {
    if (engine::Camera* cam = engine::Camera::main(engine())) return cam->transform().position();
    auto rig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (auto* r = rig.get()) {
        if (engine::Transform* eye = r->centerEyeAnchor()) return eye->position();
    }
    return {0.0f, 1.4f, 0.0f};
}

engine::Vector3 VR_Gui_DetailPanel::GetDetailPanelPosition(const engine::Transform& theButton) const {
    const engine::Vector3 c = CameraPosition();
    const engine::Vector3 b = theButton.position();
    const engine::Vector3 d = b - c;
    const float length = glm::length(d);
    // Walks from the camera towards the tile and stops distanceOffset short of it. With the
    // default offsets, a camera at (0, 1.4, 0) and a tile at (0, 1.4, 3) give a length of 3, a
    // point at (0, 1.4, 2) and, after the height offset, (0, 0.9, 2). A tile exactly at the camera
    // has no direction, and the test avoids dividing by zero.
    engine::Vector3 point = length > 0.0f ? c + d / length * (length - distanceOffset) : c;
    point.y += heightOffset;
    return point;
}

void VR_Gui_DetailPanel::PositionDetailPanel(const engine::Vector3& thePos) {
    engine::SceneObject* panel = theDetailPanelGO.get();
    if (!panel) return;
    engine::Transform& t = panel->transform();
    // The position has to be set before LookAt, which works out the turn from where the transform
    // stands.
    t.SetPosition(thePos);
    const engine::Vector3 toCamera = CameraPosition() - thePos;
    // A camera straight above or on the point gives no direction: keep the turn.
    if (glm::length(engine::Vector3(toCamera.x, 0.0f, toCamera.z)) < 1e-6f) return;
    t.LookAt(CameraPosition(), engine::Vec3::Up);
    // LookAt points the forward axis at the camera and the half turn points it away, which is how
    // a canvas faces its reader. Clearing the x angle afterwards keeps the panel upright when the
    // camera is higher or lower.
    t.Rotate(engine::Vector3(0.0f, 180.0f, 0.0f));
    engine::Vector3 e = t.eulerAngles();
    e.x = 0.0f;
    t.SetEulerAngles(e);
}

void VR_Gui_DetailPanel::PopulateDetailPanelInfo(const std::shared_ptr<content::VRE>& theVRE) {
    // Counting up before the null check makes pictures of the previous fill stale even when there
    // is no new experience to show.
    ++fill_;
    StopCoroutine("DetailThumb");
    StopCoroutine("DetailLogo");
    if (!theVRE) return;
    const std::optional<std::string> added = AddedText(theVRE->created);
    if (!added) {
        engine::Debug::LogWarning("VR_Gui_DetailPanel:PopulateDetailPanelInfo: Error parsing date created: " +
                                  theVRE->created);
    }
    // A date that cannot be parsed blanks the line, so the date of the previous experience does
    // not linger.
    if (auto* t = Txt_Added.get()) t->SetText(added.value_or(""));
    if (auto* t = Txt_VREName.get()) t->SetText(theVRE->name);
    if (auto* t = Txt_From.get()) t->SetText(theVRE->company_name);
    if (auto* t = Txt_Author.get()) t->SetText(theVRE->company_name);
    LoadThumbAndLogo(theVRE);

    // The listeners capture a handle instead of a raw pointer; it yields null once this component
    // is gone, and the click then skips the panel's part.
    const engine::Handle<VR_Gui_DetailPanel> self(*this);
    if (auto* b = Btn_Close.get()) {
        // The buttons outlive each fill. Without this, every opening would add one more listener
        // and a single press would run the action several times; the same holds for the two
        // buttons below.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(lifetime(), [self] {
            if (auto* p = self.get()) p->CloseDetailPanel(true);
            InteractSound();
        });
    }
    if (auto* b = Btn_View.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(lifetime(), [self] {
            TrackDetails("DetailsViewPressed");
            if (auto* p = self.get()) p->LoadVRE();
            InteractSound();
        });
    }
    if (auto* b = Btn_Retry.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(lifetime(), [self] {
            TrackDetails("DetailsRetryPressed");
            if (auto* p = self.get()) {
                viewer::VREMaster* vm = p->sceneMaster ? p->sceneMaster->vreMaster.get() : viewer::VREMaster::instance();
                // The index is read at the moment of the press, not captured with the listener, so
                // it names the tile the panel was last opened for.
                if (vm) vm->QueueSingleBackgroundFPRDownload(p->currVREIndex);
            }
            InteractSound();
        });
    }
    engine::EventTrigger* trigger = GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = &gameObject().AddComponent<engine::EventTrigger>();
    // The trigger sits on this component's own object and is reused by every fill. Clearing it
    // keeps the hover sound from being registered twice, and also means that entries added
    // elsewhere do not outlast a fill.
    trigger->triggers.clear();
    trigger->AddEntry(engine::EventTriggerType::PointerEnter).callback.AddListener([](engine::PointerEventData&) {
        if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnHoverSound();
    });
}

// Chooses among three sources: bundled experiences load from the app data folder through
// coroutines, unpublished ones get the placeholder and no logo, and the rest read their thumbnail
// at once from the persistent data folder, with only the logo left to a coroutine.
void VR_Gui_DetailPanel::LoadThumbAndLogo(const std::shared_ptr<content::VRE>& vre) {
    engine::RawImage* thumb = Img_Thumb.get();
    const platform::Services& services = content::ContentServices::Current();
    if (vre->isBundled) {
        const std::uint64_t fill = fill_;
        const engine::Handle<VR_Gui_DetailPanel> self(*this);
        if (const auto path = FileIn(services.appDataPath, vre->slug, ".thumb", "VR_Gui_DetailPanel")) {
            auto cleanup = [self, fill] {
                // Both callbacks compare the captured count with the current one, so a cleanup
                // from an earlier fill cannot wipe the picture of a later one.
                if (auto* p = self.get(); p && p->fill_ == fill && p->Img_Thumb) p->Img_Thumb->texture.reset();
            };
            auto handOver = [self, fill](engine::TexturePtr texture) {
                if (auto* p = self.get(); p && p->fill_ == fill && p->Img_Thumb) p->Img_Thumb->texture = std::move(texture);
            };
            StartCoroutine(content::DruxUtils::LoadWWWThumbnail(*path, content::DruxUtils::FORMAT_ARGB32, handOver,
                                                                cleanup, true),
                           "DetailThumb");
        }
        // Bundled logos are found by logoSlug in a folder of their own, while downloaded ones
        // below are named after the experience's slug. In both cases an empty logoSlug means there
        // is no logo and hides the image.
        if (vre->logoSlug.empty()) {
            if (auto* logo = Img_Logo.get()) logo->SetEnabled(false);
        } else if (const auto path = FileIn(services.appDataPath + "/logos", vre->logoSlug, "", "VR_Gui_DetailPanel")) {
            StartLogo(*path, true);
        }
        return;
    }
    if (thumb) thumb->texture.reset();
    if (!vre->isPublished()) {
        if (thumb) thumb->texture = PlaceholderTexture();
        if (auto* logo = Img_Logo.get()) logo->SetEnabled(false);
        return;
    }
    const auto path = FileIn(services.persistentDataPath, vre->GetThumbnailSlug(), ".thumb", "VR_Gui_DetailPanel");
    engine::TexturePtr texture = path ? content::DruxUtils::LoadThumbnail(*path, content::DruxUtils::FORMAT_ARGB32) : nullptr;
    // The condition is evaluated in full before either branch, so the texture is tested before it
    // is moved from.
    if (thumb) thumb->texture = FailedTexture(texture, false) ? PlaceholderTexture() : std::move(texture);
    if (vre->logoSlug.empty()) {
        if (auto* logo = Img_Logo.get()) logo->SetEnabled(false);
    } else if (const auto logoPath = FileIn(services.persistentDataPath, vre->slug, ".logo", "VR_Gui_DetailPanel")) {
        StartLogo(*logoPath, false);
    } else if (auto* logo = Img_Logo.get()) {
        logo->SetEnabled(false);
    }
}

void VR_Gui_DetailPanel::StartLogo(const std::string& path, bool bundled) {
    // An earlier experience without a logo may have disabled the image, so it is enabled again for
    // each load.
    if (auto* logo = Img_Logo.get()) logo->SetEnabled(true);
    const std::uint64_t fill = fill_;
    const engine::Handle<VR_Gui_DetailPanel> self(*this);
    auto cleanup = [self, fill] {
        if (auto* p = self.get(); p && p->fill_ == fill && p->Img_Logo) p->Img_Logo->texture.reset();
    };
    auto handOver = [self, fill](engine::TexturePtr texture) {
        if (auto* p = self.get(); p && p->fill_ == fill && p->Img_Logo) p->Img_Logo->texture = std::move(texture);
    };
    auto fit = [self, fill] {
        auto* p = self.get();
        engine::RawImage* logo = p && p->fill_ == fill ? p->Img_Logo.get() : nullptr;
        // Without a texture there are no dimensions to fit, and the logo keeps its previous size.
        if (!logo || !logo->texture) return;
        std::string line;
        logo->rectTransform().sizeDelta = LogoFit(logo->texture->width(), logo->texture->height(), &line);
        engine::Debug::Log(line);
    };
    StartCoroutine(content::DruxUtils::LoadWWWLogo(path, content::DruxUtils::FORMAT_ARGB32, handOver, cleanup, fit,
                                                   true, bundled, 0),
                   "DetailLogo");
}

void VR_Gui_DetailPanel::Update() { ShowStatus(); }

// The order of the tests matters: a loaded experience offers View even while the master is
// downloading, and the failure line appears only when it is neither loaded nor is a download
// running. Each branch sets all four groups, so nothing is left over from the previous state.
void VR_Gui_DetailPanel::ShowStatus() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    if (!sm || sm->SceneState() != device::VRSceneState::VR_PANEL_DETAIL || !currentVRE) return;
    viewer::VREMaster* vm = sm->vreMaster.get();
    const bool downloading = vm && vm->IsDownloading();
    if (currentVRE->isLoaded) {
        SetGroup(Txt_StatusFail.get(), 0.0f, false);
        SetGroup(Txt_StatusLoading.get(), 0.0f, false);
        SetGroup(Btn_View.get(), 1.0f, true);
        SetGroup(Btn_Retry.get(), 0.0f, false);
    } else if (downloading) {
        SetGroup(Txt_StatusFail.get(), 0.0f, false);
        SetGroup(Txt_StatusLoading.get(), 1.0f, false);
        SetGroup(Btn_View.get(), 0.0f, false);
        SetGroup(Btn_Retry.get(), 0.0f, false);
    } else {
        SetGroup(Txt_StatusFail.get(), 1.0f, false);
        // The text is chosen again each frame, so it follows a change in the published state;
        // Retry is offered with either text.
        if (auto* t = Txt_StatusFail.get()) t->SetText(currentVRE->isPublished() ? kTextFailed : kTextUnavailable);
        SetGroup(Txt_StatusLoading.get(), 0.0f, false);
        SetGroup(Btn_View.get(), 0.0f, false);
        SetGroup(Btn_Retry.get(), 1.0f, true);
    }
}

}  // namespace ui
