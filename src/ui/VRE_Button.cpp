/*
 * Runs one carousel tile: finds its parts, reacts to the pointer, and loads its thumbnail and
 * logo. InitiaizeVREButton has to come first, since it fills the handles the rest relies on. The
 * tile keeps an index rather than a record and asks the catalogue for the record when needed, so
 * the record can change under it. Pointer enter opens the tile, Update keeps it current while
 * open, and a delayed check closes it. Loading goes through PopulateVREButtonThumbnail one tile at
 * a time, and the load callbacks check that the tile still exists and still shows the same slug.
 */
#include "ui/VRE_Button.h"

#include <exception>

#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "content/VRE.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/MethodRegistry.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/CircularSpinner.h"
#include "ui/TileTextures.h"
#include "ui/VRE_SubButtons.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "viewer/AudioMaster.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {

// Makes the method callable by name, which the Invoke in OnPointerExit depends on; renaming one
// means renaming the other.
ZIRKO_METHOD(VRE_Button, DeactivateButton);

namespace {

// Null when the root, the child or the component is missing, so a template without some part still
// works as long as the handle is tested before use.
template <typename T>
T* ChildComponent(engine::SceneObject* root, const char* name) {
    engine::SceneObject* child = root ? root->FindChild(name) : nullptr;
    return child ? child->GetComponent<T>() : nullptr;
}

bool PanelFlagsClear() {
    using standalone::StandaloneViewUtils;
    return !StandaloneViewUtils::isTutorialOpen && !StandaloneViewUtils::isUpdatePanelOpen &&
           !StandaloneViewUtils::isOfflinePanelOpen;
}

}  // namespace

// Prefers the catalogue of the scene master and falls back to the global instance, which also
// covers the time before sceneMaster is set. The result can still be null.
viewer::VREMaster* VRE_Button::Catalogue() const {
    if (auto* sm = sceneMaster.get()) {
        if (auto* vm = sm->vreMaster.get()) return vm;
    }
    return viewer::VREMaster::instance();
}

std::shared_ptr<content::VRE> VRE_Button::MyVRE() const {
    viewer::VREMaster* vm = Catalogue();
    return vm ? vm->CurrentVREAt(MyIndex) : nullptr;
}

// Lets a finished load find out whether its result still belongs here: the catalogue may have put
// another record at MyIndex since the load began.
bool VRE_Button::StillShows(const std::string& slug) const {
    auto vre = MyVRE();
    return vre && vre->slug == slug;
}

void VRE_Button::InitiaizeVREButton() {
    if (engine::SceneObject* scripts = engine().Find(viewer::VR_SceneMaster::kObjectName)) {
        sceneMaster = scripts->GetComponent<viewer::VR_SceneMaster>();
        guiMaster = scripts->GetComponent<VR_GuiMaster>();
    }
    if (engine::SceneObject* uiRoot = engine().Find("UI")) m_detailPanel = uiRoot->GetComponent<VR_Gui_DetailPanel>();
    // This component sits on the "Button_Activate" child; the other parts are its siblings, so
    // lookups start at the parent.
    engine::SceneObject* root = gameObject().parent();
    m_Parent = root;
    myCanvasGroup = root ? root->GetComponent<engine::CanvasGroup>() : nullptr;
    myTransform = &engine::RectTransform::Ensure(gameObject());
    // Taken before any hover can enlarge the rectangle, as Deactivate restores this size.
    initialTransformSize = myTransform->sizeDelta;
    if (auto* plane = ChildComponent<engine::MeshRenderer>(root, "Plane")) {
        // The tile's own copy, so one tile's thumbnail never shows on another.
        mat_Thumbnail = plane->material();
    }
    m_Logo = ChildComponent<engine::RawImage>(root, "Logo");
    m_VREInfoText = ChildComponent<engine::Text>(root, "Text_Description");
    m_LoadingText = ChildComponent<engine::Text>(root, "Text_Loading");
    m_VREGlowEffect = ChildComponent<engine::Image>(root, "Glow");
    for (engine::Text* text : {m_VREInfoText.get(), m_LoadingText.get()}) {
        if (text) text->SetSupportRichText(false);  // names from the service show as written
    }
    m_VREButtonOpen = ChildComponent<VRE_ButtonOpen>(root, "Button_Open");
    m_VREButtonRetry = ChildComponent<VRE_ButtonRetry>(root, "Button_Retry");
    m_VREButtonDetail = ChildComponent<VRE_ButtonDetails>(root, "Button_Details");
    // The sub-buttons get a plain pointer back to this tile.
    if (auto* b = m_VREButtonOpen.get()) b->m_Button = this;
    if (auto* b = m_VREButtonRetry.get()) b->m_Button = this;
    if (auto* b = m_VREButtonDetail.get()) b->m_Button = this;
    spinner = ChildComponent<CircularSpinner>(root, "Spinner");
    // The title comes first because Bind reads the starting alpha from the first graphic.
    fade_.Bind({m_VREInfoText.get(), m_LoadingText.get(), m_VREGlowEffect.get()});
    // Puts the tile into its resting state. It needs the saved size, the sub-button handles and
    // the bound fade, so it comes after them.
    DeactivateButton();
    StartCoroutine(WaitForTitle(), "WaitForTitle");
}

// Looks once per frame until the catalogue has a record at MyIndex, then shows its bare name;
// RefreshTitleText adds the status prefix later.
engine::Routine VRE_Button::WaitForTitle() {
    while (!MyVRE()) co_await engine::NextFrame{};
    if (auto* text = m_VREInfoText.get()) text->SetText(MyVRE()->name);
}

void VRE_Button::Update() {
    // Comes before the early returns, so a fade-out still finishes after the pointer has left.
    fade_.Step(engine().frameTime().deltaTime);
    engine::CanvasGroup* group = myCanvasGroup.get();
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    if (!sm) {
        if (group) group->interactable = group->blocksRaycasts = true;
        return;
    }
    // The tile takes input only in the lobby and with the tutorial, update and offline panels all
    // closed.
    const bool open = sm->SceneState() == device::VRSceneState::VR_LOBBY && PanelFlagsClear();
    if (group) group->interactable = group->blocksRaycasts = open;
    auto vre = MyVRE();
    // isActive outlives isHovering: when the pointer moves from the tile onto a sub-button, the
    // tile goes on being refreshed until Deactivate.
    if (!vre || !(isHovering || isActive)) return;
    viewer::VREMaster* vm = Catalogue();
    const bool downloading = vm && vm->IsDownloading();
    if (auto* view = m_VREButtonOpen.get()) {
        view->gameObject().SetActive(true);
        // View is visible for a record that is not loaded yet, but lets pointer rays pass until it
        // is.
        if (auto* cg = view->cg.get()) cg->blocksRaycasts = vre->isLoaded;
    }
    if (auto* text = m_LoadingText.get()) {
        const std::string_view loading = !vre->isLoaded && downloading ? "Loading..." : "";
        if (text->text() != loading) text->SetText(std::string(loading));
    }
    if (auto* retry = m_VREButtonRetry.get()) retry->gameObject().SetActive(false);
    if (auto* s = spinner.get()) {
        // downloading is true only when vm is set, so vm needs no test of its own here. Just the
        // tile whose slug is being downloaded spins, while others waiting for their turn show the
        // loading text alone.
        if (!vre->isLoaded && downloading && vm->DownloadQueueSlug() == vre->slug) s->FadeIn();
        else s->FadeOut();
    }
    RefreshTitleText();
}

void VRE_Button::RefreshTitleText() {
    engine::Text* text = m_VREInfoText.get();
    if (!text) return;
    auto vre = MyVRE();
    if (!vre) {
        if (!text->text().empty()) text->SetText("");
        return;
    }
    viewer::VREMaster* vm = Catalogue();
    const bool downloading = vm && vm->IsDownloading();
    const char* prefix = "";
    // A loaded record not yet viewed reads "[NEW] Name". One that is not loaded gets no prefix
    // while downloads run, because it may still arrive; once they stop it is marked as failed or,
    // if unpublished, as not available.
    if (vre->isLoaded) prefix = vre->hasViewed ? "" : "[NEW] ";
    else if (!downloading) prefix = vre->isPublished() ? "[Unable to load] " : "[Not Currently Available] ";
    // Built in a kept buffer and set only on a change: the hovered tile refreshes every frame.
    titleBuffer_.assign(prefix);
    titleBuffer_ += vre->name;
    if (text->text() != titleBuffer_) text->SetText(titleBuffer_);
}

void VRE_Button::SetSubButtonsShown(bool view, bool retry, bool details) {
    if (auto* b = m_VREButtonOpen.get()) b->gameObject().SetActive(view);
    if (auto* b = m_VREButtonRetry.get()) b->gameObject().SetActive(retry);
    if (auto* b = m_VREButtonDetail.get()) b->gameObject().SetActive(details);
}

void VRE_Button::ActivateButton() {
    if (auto* rt = myTransform.get()) rt->sizeDelta = {kHoverWidth, kHoverHeight};
    // Fades in over one second from the current alpha, so entering during a fade-out causes no
    // jump.
    fade_.To(1.0f, 1.0f);
    SetSubButtonsShown(true, false, true);
}

// Closes the tile unless the pointer is on one of its sub-buttons. OnPointerExit calls it after a
// short delay, which gives a sub-button's enter event time to set its flag.
void VRE_Button::DeactivateButton() {
    const bool subHovered = (m_VREButtonOpen && m_VREButtonOpen->isHovering) ||
                            (m_VREButtonRetry && m_VREButtonRetry->isHovering) ||
                            (m_VREButtonDetail && m_VREButtonDetail->isHovering);
    if (!subHovered) Deactivate();
}

void VRE_Button::Deactivate() {
    isActive = false;
    if (auto* rt = myTransform.get()) rt->sizeDelta = initialTransformSize;
    fade_.To(0.0f, 0.5f);
    SetSubButtonsShown(false, false, false);
    // The flags are cleared by hand because the buttons have just been switched off; one left true
    // would make the next DeactivateButton keep the tile open.
    if (auto* b = m_VREButtonOpen.get()) b->isHovering = false;
    if (auto* b = m_VREButtonRetry.get()) b->isHovering = false;
    if (auto* b = m_VREButtonDetail.get()) b->isHovering = false;
    if (auto* s = spinner.get()) s->FadeOut();
}

void VRE_Button::RetrySync() {
    // Cleared so that the retry button does not hold the tile open after the click.
    if (auto* b = m_VREButtonRetry.get()) b->isHovering = false;
    if (auto* vm = Catalogue()) vm->QueueSingleBackgroundFPRDownload(MyIndex);
}

void VRE_Button::OnPointerClick(engine::PointerEventData&) {}

void VRE_Button::OnPointerEnter(engine::PointerEventData&) {
    // Coming back from a sub-button finds the tile still active, so the sound and the fade are not
    // started again.
    if (isActive) return;
    if (auto* sm = sceneMaster.get(); sm && sm->SceneState() == device::VRSceneState::VR_PANEL_DETAIL) return;
    // Without a record there is nothing to open, so the tile stays at rest.
    if (!MyVRE()) return;
    isHovering = true;
    isActive = true;
    if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnHoverSound();
    ActivateButton();
}

void VRE_Button::OnPointerExit(engine::PointerEventData&) {
    // Closing at once would hide the sub-buttons just as the pointer moves onto one; 0.01 s later
    // their hover flags tell whether it did.
    Invoke("DeactivateButton", 0.01);
    isHovering = false;
}

engine::Routine VRE_Button::PopulateVREButtonThumbnail() {
    // Owned by the carousel: the tile may be destroyed while this waits.
    const engine::Handle<VRE_Button> self(*this);
    // isLoadingThumb is shared by all tiles and works as a lock: a tile waits until the thumbnails
    // are downloaded and no other tile is in its load step.
    while (!thumbsDownloaded || isLoadingThumb) {
        co_await engine::NextFrame{};
        // Tested right after each wait, before the loop condition or anything else uses this
        // object again.
        if (!self) co_return;
    }
    // There is no co_await between the end of the loop and this line, so no other coroutine can
    // take the turn in between.
    isLoadingThumb = true;
    // Cleared however the step ends, so one failure never stalls every tile.
    struct Release {
        ~Release() { VRE_Button::isLoadingThumb = false; }
    } release;
    try {
        // LoadStep starts coroutines for logos and bundled pictures without waiting for them, so
        // the lock covers just the work done directly in the call.
        if (auto vre = MyVRE()) LoadStep(vre);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("VRE_Button:PopulateVREButtonThumbnail: ") + e.what());
    }
    if (self) RefreshTitleText();
}

// Loads what the record still lacks. Bundled records take their files from the application folder,
// others from the cache folder, where the thumbnail is read directly and the logo by a coroutine.
// The thumbLoaded and logoLoaded flags belong to the record, not to the tile.
void VRE_Button::LoadStep(const std::shared_ptr<content::VRE>& vre) {
    if (vre->isBundled) {
        if (!bundledThumbPreloaded) LoadBundled(vre);
        return;
    }
    // Reset so that the tile loads again if a bundled record returns to this index.
    bundledThumbPreloaded = false;
    if (!vre->thumbLoaded && mat_Thumbnail) {
        engine::Debug::Log("LOADING THUMBNAIL");
        // Takes the previous picture off before the new one is read.
        mat_Thumbnail->SetMainTexture(nullptr);
        if (vre->isPublished()) {
            const auto path = FileIn(content::ContentServices::Current().persistentDataPath, vre->GetThumbnailSlug(),
                                     ".thumb", "VRE_Button");
            engine::TexturePtr texture =
                path ? content::DruxUtils::LoadThumbnail(*path, content::DruxUtils::FORMAT_ARGB32) : nullptr;
            if (!FailedTexture(texture, true)) {
                mat_Thumbnail->SetMainTexture(std::move(texture));
                vre->thumbLoaded = true;
            } else {
                // thumbLoaded stays false, so a later step tries the file again. The unpublished
                // case below sets it, since there the placeholder is the final picture.
                mat_Thumbnail->SetMainTexture(PlaceholderTexture());
            }
        } else {
            mat_Thumbnail->SetMainTexture(PlaceholderTexture());
            vre->thumbLoaded = true;
        }
    }
    if (!vre->logoLoaded) {
        if (vre->isPublished() && !vre->logoSlug.empty()) LoadCachedLogo(vre);
        else if (auto* logo = m_Logo.get()) logo->SetEnabled(false);
    }
}

void VRE_Button::LoadCachedLogo(const std::shared_ptr<content::VRE>& vre) {
    const auto path = FileIn(content::ContentServices::Current().persistentDataPath, vre->slug, ".logo", "VRE_Button");
    if (!path) {
        if (auto* logo = m_Logo.get()) logo->SetEnabled(false);
        return;
    }
    // The callbacks capture a handle and the slug instead of this, because they may run after the
    // tile is destroyed or has moved on to another record.
    const engine::Handle<VRE_Button> self(*this);
    const std::string slug = vre->slug;
    // Weak, so a pending load does not keep alive a record the catalogue has dropped.
    const std::weak_ptr<content::VRE> record = vre;
    auto cleanup = [self, slug] {
        VRE_Button* tile = self.get();
        if (!tile || !tile->StillShows(slug)) return;
        if (auto* logo = tile->m_Logo.get()) {
            logo->SetEnabled(false);
            logo->texture.reset();
        }
    };
    auto handOver = [self, slug](engine::TexturePtr texture) {
        VRE_Button* tile = self.get();
        if (!tile || !tile->StillShows(slug)) return;
        if (auto* logo = tile->m_Logo.get()) logo->texture = std::move(texture);
    };
    // Relies on handOver having stored the texture and does nothing without one. The logo is
    // enabled and marked loaded only if neither side is 8 pixels, so a failed logo is tried again
    // at the next step.
    auto fit = [self, slug, record] {
        VRE_Button* tile = self.get();
        if (!tile || !tile->StillShows(slug)) return;
        engine::RawImage* logo = tile->m_Logo.get();
        if (!logo || !logo->texture) return;
        logo->rectTransform().sizeDelta = LogoFit(logo->texture->width(), logo->texture->height());
        if (!FailedTexture(logo->texture, true)) {
            logo->SetEnabled(true);
            if (auto r = record.lock()) r->logoLoaded = true;
        }
    };
    StartCoroutine(content::DruxUtils::LoadWWWLogo(*path, content::DruxUtils::FORMAT_ARGB32, handOver, cleanup, fit,
                                                   false, false, MyIndex));
}

void VRE_Button::LoadBundled(const std::shared_ptr<content::VRE>& vre) {
    // Set before loading starts, so repeated steps do not start the same load twice; it stays set
    // even if a file is refused.
    bundledThumbPreloaded = true;
    const std::string& readOnly = content::ContentServices::Current().appDataPath;
    const engine::Handle<VRE_Button> self(*this);
    const std::string slug = vre->slug;
    if (const auto thumb = FileIn(readOnly, vre->slug, ".thumb", "VRE_Button")) {
        auto cleanup = [self, slug] {
            // The material is tested as well, because it stays null when the tile has no "Plane"
            // child.
            if (VRE_Button* tile = self.get(); tile && tile->StillShows(slug) && tile->mat_Thumbnail) {
                tile->mat_Thumbnail->SetMainTexture(nullptr);
            }
        };
        auto handOver = [self, slug](engine::TexturePtr texture) {
            if (VRE_Button* tile = self.get(); tile && tile->StillShows(slug) && tile->mat_Thumbnail) {
                tile->mat_Thumbnail->SetMainTexture(std::move(texture));
            }
        };
        StartCoroutine(
            content::DruxUtils::LoadWWWThumbnail(*thumb, content::DruxUtils::FORMAT_ARGB32, handOver, cleanup, true));
    }
    engine::RawImage* logo = m_Logo.get();
    if (vre->logoSlug.empty()) {
        if (logo) logo->SetEnabled(false);
        return;
    }
    if (logo) logo->SetEnabled(true);
    // Here logoSlug is the complete file name, so no extension is added; the cached logo is named
    // after the record's slug plus ".logo" instead.
    const auto logoPath = FileIn(readOnly + "/logos", vre->logoSlug, "", "VRE_Button");
    if (!logoPath) return;
    auto cleanup = [self, slug] {
        if (VRE_Button* tile = self.get(); tile && tile->StillShows(slug)) {
            if (auto* l = tile->m_Logo.get()) l->texture.reset();
        }
    };
    auto handOver = [self, slug](engine::TexturePtr texture) {
        if (VRE_Button* tile = self.get(); tile && tile->StillShows(slug)) {
            if (auto* l = tile->m_Logo.get()) l->texture = std::move(texture);
        }
    };
    // Sizes the logo and logs which LogoFit branch was taken. It leaves logoLoaded alone, as
    // LoadStep returns for bundled records before reading that flag.
    auto fit = [self, slug] {
        VRE_Button* tile = self.get();
        if (!tile || !tile->StillShows(slug)) return;
        engine::RawImage* l = tile->m_Logo.get();
        if (!l || !l->texture) return;
        std::string line;
        l->rectTransform().sizeDelta = LogoFit(l->texture->width(), l->texture->height(), &line);
        engine::Debug::Log(line);
    };
    StartCoroutine(content::DruxUtils::LoadWWWLogo(*logoPath, content::DruxUtils::FORMAT_ARGB32, handOver, cleanup,
                                                   fit, true, true, 0));
}

}  // namespace ui
