/*
 * Opens, fills and closes the image panel around an asynchronous image load. OpenPanel takes a new
 * generation number and hands LoadPlaneImage a check against it; when the image arrives and the
 * check still holds, the plane is scaled and PostProcess shows the panel. ClosePanel raises the
 * number as well, and the soft variants touch visibility alone.
 */
#include "poi/VR_Gui_ImageAnnotation.h"

#include "collab/VRCollabNetworkManager.h"
#include "content/CacheFileNames.h"
#include "content/DruxUtils.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "platform/Services.h"
#include "poi/PoiMath.h"
#include "poi/PoiUi.h"
#include "poi/VR_Gui_OpenURL.h"

namespace poi {

// The callbacks run later, so each asks current() before it touches the material, which a newer
// load may already be using. The first stores the texture, the second clears it, and the third
// fits the plane and calls `done`.
void LoadPlaneImage(engine::Component& owner, const std::string& stem, const std::string& suffix,
                    engine::MaterialPtr material, engine::SceneObject* planeObject, std::function<bool()> current,
                    std::function<void()> done) {
    const std::string file = stem + suffix;
    // The stem is tested on its own too, because with ".ia" an empty stem gives ".ia" and "."
    // gives "..ia", which no longer look empty or like a dot name.
    const bool plain = !stem.empty() && stem != "." && stem != ".." && content::CacheFileNames::IsSafe(file);
    if (!plain) {
        // A name that is not one plain file counts as a missing file.
        engine::Debug::LogWarning(owner.TypeName() + ": not a plain file name: " + file);
        // Removes the previous image, and `done` is not called, so the panel does not open.
        if (material) material->SetMainTexture(nullptr);
        return;
    }
    const std::string path = platform::Services::Current().persistentDataPath + "/" + file;
    // A handle, since the plane may be destroyed while the image loads.
    engine::Handle<engine::SceneObject> plane(planeObject);
    // Shared between the callbacks: a plain bool captured by value would still be false in the one
    // that fits the plane.
    auto loaded = std::make_shared<bool>(false);
    owner.StartCoroutine(content::DruxUtils::LoadWWWLogo(
        path, content::DruxUtils::FORMAT_ARGB32,
        [material, current, loaded](engine::TexturePtr texture) {
            if (!current()) return;  // stale: the texture goes with this call
            const bool ok = texture && texture->width() > 0 && texture->height() > 0;
            if (material) material->SetMainTexture(ok ? texture : nullptr);
            *loaded = ok;
        },
        [material, current] {
            if (current() && material) material->SetMainTexture(nullptr);
        },
        [material, current, loaded, plane, done] {
            if (!current() || !*loaded || !material) return;
            const engine::TexturePtr t = material->mainTexture();
            if (plane && t) plane->transform().SetLocalScale(ImagePlaneScale(t->width(), t->height()));
            done();
        },
        false, false, 0));
}

void VR_Gui_ImageAnnotation::Start() {
    LinkedAnnotationPanel::Start();
    if (!matImageAnnot && mrImageAnnot) matImageAnnot = mrImageAnnot->material();
}

void VR_Gui_ImageAnnotation::OpenPanel(const std::string& slug, const std::string& title,
                                       const std::string& url_text, const std::string& url, bool isStatic) {
    engine::Debug::Log("IMAGE ANNOTATION OPEN PANEL");
    // Repeats the lookup in Start, for an open that comes before it.
    if (!matImageAnnot && mrImageAnnot) matImageAnnot = mrImageAnnot->material();
    // If image A opens as generation 1 and B as 2 before A has loaded, A's check compares 1 with 2
    // and its result is dropped. The handle is tested first because the panel itself may be gone.
    const std::uint64_t mine = ++generation_;
    engine::Handle<VR_Gui_ImageAnnotation> self(*this);
    auto current = [self, mine] { return self && self->generation_ == mine; };
    engine::SceneObject* plane = mrImageAnnot ? &mrImageAnnot->gameObject() : nullptr;
    LoadPlaneImage(*this, slug, ".ia", matImageAnnot, plane, current, [self, title, url_text, url, isStatic] {
        if (auto* panel = self.get()) panel->PostProcess(title, url_text, url, isStatic);
    });
}

// Reached only through a successful, current load, so title, link and image appear together. A
// static panel gets no close button.
void VR_Gui_ImageAnnotation::PostProcess(const std::string& title, const std::string& url_text,
                                         const std::string& url, bool isStatic) {
    if (auto* t = txtTitle.get()) t->SetText(title);
    curUrl = url;
    if (auto* link = vrGuiBtnLink.get()) link->Enable(url_text, url);
    ShowRecipe(cgImagePanel.get(), false);
    if (auto* r = mrImageAnnot.get()) r->SetEnabled(true);
    SetCloseShown(!isStatic);
    isOpen = true;
    SetCursorFadeOn(false);
}

// Undoes PostProcess and also sends an empty image-spot message to the collaborators, even if the
// image never finished loading.
void VR_Gui_ImageAnnotation::ClosePanel() {
    ++generation_;  // a load still running no longer opens the panel
    CloseExternal();
    HideRecipe(cgImagePanel.get());
    isOpen = false;
    if (auto* r = mrImageAnnot.get()) r->SetEnabled(false);
    if (auto* link = vrGuiBtnLink.get()) link->Disable();
    if (auto* t = txtTitle.get()) t->SetText("");
    curUrl.clear();
    collab::VRCollabNetworkManager::instance().SendImagespotMessage("", "", false);
    SetCursorFadeOn(true);
}

void VR_Gui_ImageAnnotation::SoftOpenPanel() {
    ShowGroup(cgImagePanel.get(), true);
    if (auto* r = mrImageAnnot.get()) r->SetEnabled(true);
}

// Leaves isOpen, curUrl and the generation alone, so SoftOpenPanel can bring the same content
// back. The plane has its own renderer and is switched separately from the canvas group.
void VR_Gui_ImageAnnotation::SoftClosePanel() {
    ShowGroup(cgImagePanel.get(), false);
    if (auto* r = mrImageAnnot.get()) r->SetEnabled(false);
}

}  // namespace poi
