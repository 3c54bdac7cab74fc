/*
 * Connects the spot records of an experience to markers and to the annotation panels. SetupMarker
 * copies a record's ids into an indicator, whose callback later passes them to Select, and each
 * evaluator's Select runs the load method of its kind. A load method looks up the asset in the
 * whole experience but the spot only in the record from GetCurFPR, and needs both before it opens
 * a panel or sends a message. The three kinds differ in their record list, their asset type and
 * what they hand to the panel.
 */
#include "poi/AnnotationSpots.h"

#include "collab/VRCollabNetworkManager.h"
#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "poi/PoiMath.h"
#include "poi/VR_Gui_ImageAnnotation.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_Gui_VideoAnnotation.h"
#include "viewer/VREMaster.h"

namespace poi {

namespace {

// Linear search in which the first of several equal slugs wins. The pointer refers into the
// experience's own list, so the caller must keep the experience alive while using it. A missing
// slug counts as empty and would match an empty id.
template <class Asset>
const Asset* FindAsset(const content::RecordArray<Asset>& assets, const std::string& slug) {
    if (!assets) return nullptr;
    for (const Asset& a : *assets) {
        if (a.slug.value_or("") == slug) return &a;
    }
    return nullptr;
}

// `records` is a pointer to the list member, which lets one search serve all three kinds. The spot
// is returned as a copy, so it does not depend on the local `fpr` after the return.
template <class Spot>
std::optional<Spot> FindSpot(const std::shared_ptr<content::VRE>& vre,
                             content::RecordArray<Spot> content::FPRV2::*records, const std::string& id) {
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr || !((*fpr).*records)) return std::nullopt;
    for (const Spot& s : *((*fpr).*records)) {
        if (s.id.value_or("") == id) return s;
    }
    return std::nullopt;
}

}  // namespace

// Reads tsE as it is now and captures it in the callback, so tsE has to be assigned beforehand.
// The ids are not captured: the callback reads them from the indicator when it runs, and returns
// false if the evaluator or the indicator no longer exists.
void AnnotationSpotIndicator::Setup(const std::string& id, const std::string& instanceId, const std::string& theme,
                                    const std::string& label) {
    myId = id;
    myInstanceId = instanceId;
    engine::Handle<AnnotationSpotEvaluator> evaluator = tsE;
    engine::Handle<AnnotationSpotIndicator> self(*this);
    CommonSetup(label, theme, [evaluator, self] {
        auto* e = evaluator.get();
        auto* me = self.get();
        if (!e || !me) return false;
        // Copies, because Select takes references and Teardown clears myInstanceId; a teardown
        // during the call would otherwise empty the argument in use.
        const std::string assetId = me->myId, spotId = me->myInstanceId;
        return e->Select(assetId, spotId);
    });
}

void AnnotationSpotIndicator::Teardown() {
    SpotIndicator::Teardown();
    myInstanceId.clear();
}

engine::Vector3 AnnotationSpotEvaluator::RecordPoint(const content::FPRV2& fpr, std::size_t i) const {
    const content::FPRv2_LinkSpot* r = RecordAt(fpr, i);
    // An index without a record gives the position of the point 0, 0, 0 under the same scale,
    // instead of reading through null.
    return r ? SpotPosition(r->x, r->y, r->z, reScale) : SpotPosition(0, 0, 0, reScale);
}

void AnnotationSpotEvaluator::SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) {
    const content::FPRv2_LinkSpot* r = RecordAt(fpr, i);
    auto* indicator = marker.GetComponent<AnnotationSpotIndicator>();
    if (!r || !indicator) return;
    const content::FPRv2_LinkSpot copy = *r;
    // Must come before Setup, which copies this handle into the callback.
    indicator->tsE = this;
    indicator->Setup(copy.assetId.value_or(""), copy.id.value_or(""), copy.theme.value_or(""),
                     copy.label.value_or(""));
}

// ---- text ----

void VR_TextspotEvaluator::Start() {
    if (!textAnnotation) textAnnotation = engine().FindObjectOfType<VR_Gui_TextAnnotation>();
    Prepare();
}

std::size_t VR_TextspotEvaluator::RecordCount(const content::FPRV2& fpr) const {
    return content::CountOf(fpr.fprTextspots);
}

const content::FPRv2_LinkSpot* VR_TextspotEvaluator::RecordAt(const content::FPRV2& fpr, std::size_t i) const {
    // Null both for an absent list and for an index past its end: with 3 textspots, 0 to 2 are
    // valid and 3 gives null.
    return fpr.fprTextspots && i < fpr.fprTextspots->size() ? &(*fpr.fprTextspots)[i] : nullptr;
}

// False means that there was no experience, asset or spot, and then neither panel nor session is
// touched. A missing panel is not a failure: the message still goes out and the result is true.
bool VR_TextspotEvaluator::LoadTextspot(const std::string& id, const std::string& instanceId) {
    engine::Debug::Log("LOADing Text Annotation @ " + id);
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    if (!vre) return false;
    const content::TextAsset* asset = FindAsset(vre->textAssets, id);
    if (asset) engine::Debug::Log("TEXT ANNOTATION " + asset->body.value_or(""));
    const auto spot = FindSpot(vre, &content::FPRV2::fprTextspots, instanceId);
    if (!asset || !spot) return false;
    const content::TextAsset a = *asset;
    if (auto* panel = textAnnotation.get()) {
        panel->OpenPanel(a.title.value_or(""), a.body.value_or(""), spot->url_text.value_or(""),
                         spot->url.value_or(""), false);
    }
    collab::VRCollabNetworkManager::instance().SendTextspotMessage(id, instanceId, true);
    return true;
}

// ---- image ----

void VR_ImagespotEvaluator::Start() {
    if (!imageAnnotation) imageAnnotation = engine().FindObjectOfType<VR_Gui_ImageAnnotation>();
    Prepare();
}

std::size_t VR_ImagespotEvaluator::RecordCount(const content::FPRV2& fpr) const {
    return content::CountOf(fpr.fprImagespots);
}

const content::FPRv2_LinkSpot* VR_ImagespotEvaluator::RecordAt(const content::FPRV2& fpr, std::size_t i) const {
    return fpr.fprImagespots && i < fpr.fprImagespots->size() ? &(*fpr.fprImagespots)[i] : nullptr;
}

// Follows the same steps as LoadTextspot, but passes the asset's slug to the panel as well as its
// name. The link and its text come from the spot, not from the asset, so one image can carry
// different links at different spots.
bool VR_ImagespotEvaluator::LoadImagespot(const std::string& id, const std::string& instanceId) {
    engine::Debug::Log("LOADing Image Annotation @ " + id);
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    if (!vre) return false;
    const content::ImageAsset* asset = FindAsset(vre->imageAssets, id);
    const auto spot = FindSpot(vre, &content::FPRV2::fprImagespots, instanceId);
    if (!asset || !spot) return false;
    const content::ImageAsset a = *asset;
    if (auto* panel = imageAnnotation.get()) {
        panel->OpenPanel(a.slug.value_or(""), a.name.value_or(""), spot->url_text.value_or(""),
                         spot->url.value_or(""), false);
    }
    collab::VRCollabNetworkManager::instance().SendImagespotMessage(id, instanceId, true);
    return true;
}

// ---- video ----

void VR_VideospotEvaluator::Start() {
    // Handles that are already set are kept; only empty ones are searched for, and both searches
    // come before Prepare.
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!videoAnnotation) videoAnnotation = engine().FindObjectOfType<VR_Gui_VideoAnnotation>();
    Prepare();
}

std::size_t VR_VideospotEvaluator::RecordCount(const content::FPRV2& fpr) const {
    return content::CountOf(fpr.fprVideospots);
}

const content::FPRv2_LinkSpot* VR_VideospotEvaluator::RecordAt(const content::FPRV2& fpr, std::size_t i) const {
    return fpr.fprVideospots && i < fpr.fprVideospots->size() ? &(*fpr.fprVideospots)[i] : nullptr;
}

bool VR_VideospotEvaluator::LoadVideospot(const std::string& id, const std::string& instanceId) {
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    if (!vre) return false;
    const content::VideoAsset* asset = FindAsset(vre->videoAssets, id);
    const auto spot = FindSpot(vre, &content::FPRV2::fprVideospots, instanceId);
    if (!asset || !spot) return false;
    const content::VideoAsset a = *asset;
    const bool isStream = !a.yt_url.value_or("").empty();
    // A non-empty yt_url wins and is passed unchanged with isStream true. Otherwise the name is
    // built from the spot's asset id, so "intro" becomes "intro.vab". An absent yt_url and an
    // empty one are treated alike.
    const std::string source = isStream ? *a.yt_url : spot->assetId.value_or("") + ".vab";
    if (auto* panel = videoAnnotation.get()) {
        panel->OpenPanel(a.name.value_or(""), source, spot->url_text.value_or(""), spot->url.value_or(""), isStream,
                         false);
    }
    collab::VRCollabNetworkManager::instance().SendVideospotMessage(id, instanceId, true);
    return true;
}

}  // namespace poi
