/*
 * Sets up the catalogue, keeps track of the current experience, scene group and render, and steps
 * between them. The position has three levels: vreIdx here, sgIdx in the experience and fprIdx in
 * the group. Searches and steps move these indices, and the Load methods then pass the request to
 * LoadFPRCubemap, which reads the position they left. Awake finds the scene's objects, Start
 * connects the services and the download queue, and OnDestroy drops the textures and the instance
 * handle.
 */
#include "viewer/VREMaster.h"

#include "analytics/SegmentIOMaster.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/TexUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "poi/MarkupEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/BrandMaster.h"
#include "viewer/DownloadManagerQueue.h"

namespace viewer {

namespace {

// The handle is created on first use, so it does not depend on the order in which static objects
// are initialised.
engine::Handle<VREMaster>& Current() {
    static engine::Handle<VREMaster> current;
    return current;
}

}  // namespace

VREMaster* VREMaster::instance() { return Current().get(); }

void VREMaster::Awake() {
    Current() = engine::Handle<VREMaster>(this);
    brandMaster = engine().FindObjectOfType<BrandMaster>();
    hotspotMgr = engine().FindObjectOfType<poi::VR_HotspotManager>();
    vidPlayerFwk = Link<VideoRenderPlayer>::Find(engine());
    markupEvalr = engine().FindObjectOfType<poi::MarkupEvaluator>();
    ambAudMaster = Link<AmbientAudioStep>::Find(engine());
}

void VREMaster::Start() {
    segmentAnalytics = &analytics::SegmentIOMaster::getInstance();
    if (!zirkoAnalytics) zirkoAnalytics = Link<ViewFactRecorder>::Find(engine());
    vrCollabNetMan = &collab::VRCollabNetworkManager::instance();
    if (!downloadManager) downloadManager = DownloadManagerQueue::Process();
    // Tied to this component's life: the queue outlives the scene.
    engine::Handle<VREMaster> self(this);
    downloadManager->OnFinish().Subscribe(lifetime(), [self] {
        if (auto* m = self.get()) m->AllDownloadComplete();
    });
    downloadManager->OnError().Subscribe(lifetime(), [self](std::string msg) {
        if (auto* m = self.get()) m->OnDownloadError(msg);
    });
    slideshow = engine().FindObjectOfType<ui::VR_Gui_VRESlideshow>();
    content::TexUtils::Init();
}

void VREMaster::OnDestroy() {
    DestroyTexturesArr();
    // Another catalogue may have registered itself in its Awake before this one is destroyed; the
    // check keeps that newer registration.
    if (Current().get() == this) Current().reset();
}

// Takes the pointer by reference so that the caller's own copy is cleared.
void VREMaster::DestroyTexture(engine::TexturePtr& texture) { texture.reset(); }

void VREMaster::DestroyTexturesArr() {
    for (auto& texture : texArr) DestroyTexture(texture);
    texArr.clear();
}

// Does nothing while segmentAnalytics is empty, as it is before Start. The value is sent as an
// integer or a double, depending on which of the two the variant holds.
void VREMaster::Track(const std::string& eventName, const std::string& category, const std::string& label,
                      Value value) {
    analytics::SegmentIOMaster* tracker = segmentAnalytics.get();
    if (!tracker) return;
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", category).Put("label", label);
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        properties.Put("value", *whole);
    } else {
        properties.Put("value", std::get<double>(value));
    }
    tracker->track(eventName, properties, true);
}

// Null stands for a missing list, an index outside it and an empty slot within it, so callers need
// only one test.
std::shared_ptr<content::VRE> VREMaster::CurrentVREAt(std::int32_t index) const {
    if (!vres || index < 0 || static_cast<std::size_t>(index) >= vres->size()) return nullptr;
    return (*vres)[static_cast<std::size_t>(index)];
}

void VREMaster::SetVREIdx(std::int32_t idx) {
    if (!vres || idx < 0 || static_cast<std::size_t>(idx) >= vres->size()) {
        engine::Debug::LogWarning("VREMaster:SetVREIdx: index out of range");
        return;
    }
    vreIdx = idx;
    // The index moves even when the slot is empty; only the return to group 0 is skipped then.
    if (auto& vre = (*vres)[static_cast<std::size_t>(idx)]) vre->SetSGIdx(0);
}

// Moves the position to the first render that matches both slugs. Nothing is written before a
// match, so a failed search leaves the current position as it was. If two experiences share the
// slug and the first lacks the render, the search goes on to the second.
std::shared_ptr<content::VRE> VREMaster::FindAndQueueCubemap(const std::string& vreSlug, const std::string& fprSlug,
                                                             bool setlocal) {
    if (!vres) return nullptr;
    for (std::size_t v = 0; v < vres->size(); ++v) {
        const auto& vre = (*vres)[v];
        if (!vre || vre->slug != vreSlug || !vre->sgs) continue;
        for (std::size_t g = 0; g < vre->sgs->size(); ++g) {
            const auto& sg = (*vre->sgs)[g];
            if (!sg || !sg->fprs) continue;
            for (std::size_t f = 0; f < sg->fprs->size(); ++f) {
                const auto& fpr = (*sg->fprs)[f];
                if (!fpr || fpr->slug != fprSlug) continue;
                vreIdx = static_cast<std::int32_t>(v);
                vre->SetSGIdx(static_cast<std::int32_t>(g));
                sg->fprIdx = static_cast<std::int32_t>(f);
                if (setlocal) sg->localFprIdx = static_cast<std::int32_t>(f);
                return vre;
            }
        }
    }
    return nullptr;
}

// Selects the experience and the group but does not itself choose a render within the group.
std::shared_ptr<content::VRE> VREMaster::FindAndQueueSceneGroup(const std::string& vreSlug,
                                                                const std::string& sgSlug) {
    if (!vres) return nullptr;
    for (std::size_t v = 0; v < vres->size(); ++v) {
        const auto& vre = (*vres)[v];
        if (!vre || vre->slug != vreSlug || !vre->sgs) continue;
        for (std::size_t g = 0; g < vre->sgs->size(); ++g) {
            const auto& sg = (*vre->sgs)[g];
            if (!sg || sg->slug != sgSlug) continue;
            vreIdx = static_cast<std::int32_t>(v);
            vre->SetSGIdx(static_cast<std::int32_t>(g));
            return vre;
        }
    }
    return nullptr;
}

void VREMaster::FindCubemapIdx(const std::string& vreSlug, const std::string& fprSlug, std::int32_t& sgIdx,
                               std::int32_t& fprIdx) const {
    // Set first, so that -1 in both outputs means not found on every path. The outputs do not tell
    // which experience matched when several share the slug.
    sgIdx = -1;
    fprIdx = -1;
    if (fprSlug.empty() || !vres) return;
    for (const auto& vre : *vres) {
        if (!vre || vre->slug != vreSlug || !vre->sgs) continue;
        for (std::size_t g = 0; g < vre->sgs->size(); ++g) {
            const auto& sg = (*vre->sgs)[g];
            if (!sg || !sg->fprs) continue;
            for (std::size_t f = 0; f < sg->fprs->size(); ++f) {
                const auto& fpr = (*sg->fprs)[f];
                if (fpr && fpr->slug == fprSlug) {
                    sgIdx = static_cast<std::int32_t>(g);
                    fprIdx = static_cast<std::int32_t>(f);
                    return;
                }
            }
        }
    }
}

std::shared_ptr<content::FPRV2> VREMaster::FindCubemap(const std::string& vreSlug, const std::string& fprSlug) const {
    // The first match over the experiences of that slug, as FindCubemapIdx finds it.
    if (fprSlug.empty() || !vres) return nullptr;
    for (const auto& vre : *vres) {
        if (!vre || vre->slug != vreSlug || !vre->sgs) continue;
        for (const auto& sg : *vre->sgs) {
            if (!sg || !sg->fprs) continue;
            for (const auto& fpr : *sg->fprs) {
                if (fpr && fpr->slug == fprSlug) return fpr;
            }
        }
    }
    return nullptr;
}

std::int32_t VREMaster::GetNumValidFPR() const {
    auto vre = CurrentVRE();
    if (!vre || !vre->sgs) return 0;
    std::int32_t count = 0;
    for (const auto& sg : *vre->sgs) {
        if (sg) count += sg->FprCount();
    }
    return count;
}

// Returns true when a load was requested, not when it has finished. The view type tells
// LoadFPRCubemap whether the step stayed inside the group (SCENE_GROUP) or went through a group
// change (DEFAULT).
bool VREMaster::LoadPrevCubemap(bool screenFade) {
    if (isLoading) {
        engine::Debug::LogWarning("VREMaster:LoadPrevCubemap: Cubemap already loading");
        return false;
    }
    auto vre = CurrentVRE();
    auto sg = vre ? vre->GetCurSG() : nullptr;
    if (!sg) {
        engine::Debug::LogWarning("VREMaster:LoadPrevCubemap: no current scene group");
        return false;
    }
    ViewType type = ViewType::SCENE_GROUP;
    // PrevFpr returning false means there was no step to take inside the group. The preceding
    // group is then entered at its last render, so that stepping back runs through the renders in
    // reverse.
    if (!sg->PrevFpr()) {
        const auto count = static_cast<std::int32_t>(content::CountOf(vre->sgs));
        std::int32_t idx = vre->sgIdx - 1;
        // Wraps from the first group to the last: with three groups, sgIdx 0 gives -1 and then 2.
        // A single group wraps to itself.
        if (idx < 0) idx = count - 1;
        vre->SetSGIdx(idx);
        if (auto group = vre->GetCurSG()) group->LastFpr();
        type = ViewType::DEFAULT;
    }
    LoadFPRCubemap(screenFade, type);
    return true;
}

bool VREMaster::LoadNextCubemap(bool screenFade) {
    if (isLoading) {
        engine::Debug::LogWarning("VREMaster:LoadNextCubemap: Cubemap already loading");
        return false;
    }
    auto vre = CurrentVRE();
    auto sg = vre ? vre->GetCurSG() : nullptr;
    if (!sg) {
        engine::Debug::LogWarning("VREMaster:LoadNextCubemap: no current scene group");
        return false;
    }
    ViewType type = ViewType::SCENE_GROUP;
    if (!sg->NextFpr()) {
        const auto count = static_cast<std::int32_t>(content::CountOf(vre->sgs));
        // With three groups, sgIdx 2 gives (2 + 1) % 3 = 0, so stepping past the last group
        // returns to the first.
        vre->SetSGIdx((vre->sgIdx + 1) % count);  // count >= 1: there is a current group
        if (auto group = vre->GetCurSG()) group->FirstFpr();
        type = ViewType::DEFAULT;
    }
    LoadFPRCubemap(screenFade, type);
    return true;
}

// The index names a scene group of the current experience, which is entered at its first render.
// While a load is under way the call is refused without the warning that the previous and next
// steps give.
bool VREMaster::LoadCubemapAt(std::int32_t i, bool screenFade) {
    if (isLoading) return false;
    auto vre = CurrentVRE();
    if (!vre) {
        engine::Debug::LogWarning("VREMaster:LoadCubemapAt: no current experience");
        return false;
    }
    vre->SetSGIdx(i);
    if (auto group = vre->GetCurSG()) group->FirstFpr();
    LoadFPRCubemap(screenFade, ViewType::DEFAULT);
    return true;
}

}  // namespace viewer
