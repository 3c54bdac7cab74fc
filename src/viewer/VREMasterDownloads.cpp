// The download side of the catalogue: what goes into the download queue, in
// which order, and the progress and loaded marks the per-file callbacks give.
#include <array>
#include <exception>

#include "content/FPRV2.h"
#include "engine/Debug.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/VREMaster.h"

namespace viewer {

namespace {

// The order of the twelve faces in the queue, with the address field of each.
struct FaceEntry {
    // Appended to the render's GetSlugWithVer(), so that each of the twelve faces is queued under
    // its own name.
    const char* suffix;
    // A pointer to member: (*fpr).*face.url reads the address from whichever render is being
    // queued, so one table serves the lobby and the experiences alike.
    std::string content::FPRV2::*url;
};
// The number of entries is tied to kFaceWeight: 12 * 0.0834 = 1.0008, just above 1, so a full set
// passes the >= 1.0f test despite float rounding. Adding or removing a face means changing the
// weight too.
const std::array<FaceEntry, 12> kQueueFaces = {{
    {"_lr", &content::FPRV2::lr_signed_url},
    {"_ll", &content::FPRV2::ll_signed_url},
    {"_lu", &content::FPRV2::lu_signed_url},
    {"_ld", &content::FPRV2::ld_signed_url},
    {"_lf", &content::FPRV2::lf_signed_url},
    {"_lb", &content::FPRV2::lb_signed_url},
    {"_rr", &content::FPRV2::rr_signed_url},
    {"_rl", &content::FPRV2::rl_signed_url},
    {"_ru", &content::FPRV2::ru_signed_url},
    {"_rd", &content::FPRV2::rd_signed_url},
    {"_rf", &content::FPRV2::rf_signed_url},
    {"_rb", &content::FPRV2::rb_signed_url},
}};

// Looks at the first entry only. A missing or empty list gives false here because
// QueueFPRThumbDownload tests for those itself.
bool IsShowcaseWithoutGroups(const VreListPtr& list) {
    if (!list || list->empty()) return false;
    const auto& first = list->front();
    return first && first->isShowcase && content::CountOf(first->sgs) == 0;
}

}  // namespace

// First stage of the download order; the later ones are reached through AllDownloadComplete. A
// call during a run only drops the waiting requests and sets isQueueFlushed, which makes
// AllDownloadComplete call this method again.
void VREMaster::QueueFPRThumbDownload() {
    if (!vres || vres->empty() || IsShowcaseWithoutGroups(vres)) RetrieveShowcaseVREs();
    if (!downloadManager) {
        engine::Debug::LogWarning("VREMaster:QueueFPRThumbDownload: no download queue");
        return;
    }
    if (isDownloading) {
        // The file in transfer still completes; the order restarts at the end.
        downloadManager->FlushRequests();
        isQueueFlushed = true;
        return;
    }
    isDownloading = true;
    // Marks the thumbnail run. AllDownloadComplete recognises -1 and then adds one, which makes
    // experience 0 the next run.
    downloadQueueIdx = -1;
    if (vres) {
        for (const auto& vre : *vres) {
            if (!vre || vre->isBundled || !vre->isPublished() || content::CountOf(vre->sgs) == 0) continue;
            const auto& first = vre->sgs->front();
            // The preview comes from the first render of the first group; if that group is empty,
            // the logo is skipped as well.
            if (!first || first->FprCount() == 0) continue;
            const auto& fpr = first->fprs->front();
            downloadManager->Push(fpr->thumbnail_url, fpr->GetSlugWithVer() + ".thumb", nullptr);
            if (!vre->logoSlug.empty()) downloadManager->Push(vre->logoSlug, vre->slug + ".logo", nullptr);
        }
    }
    // Called even if the loop pushed nothing, because the end of this run is what leads on to the
    // experiences.
    downloadManager->Excute();
}

void VREMaster::QueueBrandedLobbyDownload() {
    // Cleared before the checks, so a lobby that cannot be queued stays at 0 and is not marked as
    // loaded later.
    lobbyLoadProgress = 0;
    if (!brandedLobby || brandedLobby->slug.empty() || !downloadManager) return;
    const std::string stem = brandedLobby->GetSlugWithVer();
    // The callbacks hold a handle instead of this because the queue outlives the scene; once the
    // catalogue is gone they do nothing.
    engine::Handle<VREMaster> self(this);
    for (const FaceEntry& face : kQueueFaces) {
        downloadManager->Push((*brandedLobby).*face.url, stem + face.suffix, [self] {
            if (auto* m = self.get()) m->lobbyLoadProgress += kFaceWeight;
        });
    }
    // Not started here: the faces go with the next run.
}

// The index was captured when the file was queued, so the weight goes to whichever experience
// holds that slot now. An index past the end is reported for faces only; a bundle is passed over
// silently.
void VREMaster::FaceCompleted(std::int32_t vreIndex, float weight, bool isFace) {
    const std::size_t count = vres ? vres->size() : 0;
    if (vreIndex >= 0 && static_cast<std::size_t>(vreIndex) < count) {
        if (auto& vre = (*vres)[static_cast<std::size_t>(vreIndex)]) vre->loadProgress += weight;
        return;
    }
    // The list was replaced by a shorter one while the run went on.
    if (!isFace) return;
    Track("VRE_ZERO", "VREMaster", "Warning", std::int64_t{0});
    engine::Debug::LogWarning("DELEGATE CALLBACK ERROR: " + std::to_string(vreIndex) + "/" + std::to_string(count));
}

// Queues the files of one experience, the one at downloadQueueIdx, as one run. AllDownloadComplete
// advances the index and calls this again for the next.
void VREMaster::QueueBackgroundFPRDownload() {
    if (!downloadManager) {
        isDownloading = false;
        return;
    }
    isDownloading = true;
    auto vre = CurrentVREAt(downloadQueueIdx);
    if (!vre) {
        // An empty entry still takes its turn: the run ends and moves on to the next one.
        downloadManager->Excute();
        return;
    }
    // The callbacks only add, so without this reset the share of an earlier run would be counted a
    // second time.
    vre->loadProgress = 0;
    const std::int32_t index = downloadQueueIdx;
    engine::Handle<VREMaster> self(this);
    auto faceDone = [self, index] {
        if (auto* m = self.get()) m->FaceCompleted(index, kFaceWeight, true);
    };
    auto bundleDone = [self, index] {
        if (auto* m = self.get()) m->FaceCompleted(index, 1.0f, false);
    };
    const bool published = vre->isPublished();
    if (published && vre->sgs) {
        for (const auto& sg : *vre->sgs) {
            if (!sg || !sg->fprs) continue;
            for (const auto& fpr : *sg->fprs) {
                // The ll address decides for the whole render: when it is empty, the bundle and
                // the thumbnail are skipped too.
                if (!fpr || fpr->ll_signed_url.empty()) continue;
                const std::string stem = fpr->GetSlugWithVer();
                // A render comes either as twelve faces of 0.0834 or as one bundle of 1, so each
                // complete render adds about 1. Three renders bring loadProgress to about 3, which
                // is why AllDownloadComplete tests DownloadProgress() and not this sum.
                if (fpr->ab_url.empty()) {
                    for (const FaceEntry& face : kQueueFaces) {
                        downloadManager->Push((*fpr).*face.url, stem + face.suffix, faceDone);
                    }
                } else {
                    downloadManager->Push(fpr->ab_url, stem + ".vab", bundleDone);
                }
                // Thumbnails, like the assets below, have no callback and so do not count towards
                // loadProgress.
                downloadManager->Push(fpr->thumbnail_url, stem + ".sgthumb", nullptr);
            }
        }
    }
    // Assets go whether or not the experience is published.
    for (std::size_t i = 0; i < content::CountOf(vre->audioAssets); ++i) {
        downloadManager->Push((*vre->audioAssets)[i].url.value_or(""), vre->GetASSlugWithVer(i) + ".ahs", nullptr);
    }
    for (std::size_t i = 0; i < content::CountOf(vre->floorplans); ++i) {
        downloadManager->Push((*vre->floorplans)[i].psource.value_or(""), vre->GetFloorplanSlugWithVer(i) + ".fp",
                              nullptr);
    }
    for (std::size_t i = 0; i < content::CountOf(vre->imageAssets); ++i) {
        downloadManager->Push((*vre->imageAssets)[i].psource.value_or(""), vre->GetImageAssetSlugWithVer(i) + ".ia",
                              nullptr);
    }
    for (std::size_t i = 0; i < content::CountOf(vre->videoAssets); ++i) {
        const content::VideoAsset& asset = (*vre->videoAssets)[i];
        if (!asset.yt_url.value_or("").empty()) continue;  // streamed, not cached
        downloadManager->Push(asset.psource.value_or(""), vre->GetVideoAssetSlugWithVer(i) + ".vab", nullptr);
    }
    downloadManager->Excute();
}

// Fetches one experience outside the regular order, and only when no run is active. It queues
// faces and bundles but no thumbnails or assets. isSingleQueuedVRE makes AllDownloadComplete stop
// after this run instead of moving to the next index.
void VREMaster::QueueSingleBackgroundFPRDownload(std::int32_t idx) {
    if (isDownloading || !downloadManager) return;
    auto vre = CurrentVREAt(idx);
    if (!vre) {
        engine::Debug::LogWarning("VREMaster:QueueSingleBackgroundFPRDownload: index out of range");
        return;
    }
    isDownloading = true;
    isSingleQueuedVRE = true;
    downloadQueueIdx = idx;
    downloadQueueSlug = vre->slug;
    engine::Handle<VREMaster> self(this);
    auto faceDone = [self, idx] {
        if (auto* m = self.get()) m->FaceCompleted(idx, kFaceWeight, true);
    };
    auto bundleDone = [self, idx] {
        if (auto* m = self.get()) m->FaceCompleted(idx, 1.0f, false);
    };
    bool first = true;
    if (vre->isPublished() && vre->sgs) {
        for (const auto& sg : *vre->sgs) {
            if (!sg || !sg->fprs) continue;
            for (const auto& fpr : *sg->fprs) {
                if (!fpr || fpr->ll_signed_url.empty()) continue;
                // Progress is reset only once a render with files turns up, so an experience that
                // has nothing to queue keeps its earlier value.
                if (first) {
                    vre->loadProgress = 0;
                    first = false;
                }
                const std::string stem = fpr->GetSlugWithVer();
                if (fpr->ab_url.empty()) {
                    for (const FaceEntry& face : kQueueFaces) {
                        downloadManager->Push((*fpr).*face.url, stem + face.suffix, faceDone);
                    }
                } else {
                    downloadManager->Push(fpr->ab_url, stem + ".vab", bundleDone);
                }
            }
        }
    }
    downloadManager->Excute();
}

void VREMaster::LoadFprThumbsToPreview() {
    if (auto* carousel = slideshow.get()) {
        carousel->UpdateButtonsPositions();
        carousel->RefreshButtons();
    }
}

// Drives the download order: it settles the run that has just ended, then stops or starts the next
// one. With two experiences the index goes -1, 0, 1, and the order ends at 1 because 1 + 1 >= 2.
void VREMaster::AllDownloadComplete() {
    if (downloadQueueIdx == -1) {
        LoadFprThumbsToPreview();
        QueueBrandedLobbyDownload();
    } else {
        const std::size_t count = vres ? vres->size() : 0;
        try {
            auto vre = CurrentVREAt(downloadQueueIdx);
            // Leads to the handler below, which logs the index and lets the order go on. An empty
            // slot inside the list also ends up here.
            if (!vre) throw std::out_of_range("download index outside the list");
            if (vre->DownloadProgress() >= 1.0f) {
                vre->isLoaded = true;
            } else {
                // A flushed run ended early for a restart that fetches the rest;
                // nothing failed, so nothing is reported.
                if (!isQueueFlushed) {
                    engine::Debug::LogWarning("Some FPRs @ VRE " + std::to_string(downloadQueueIdx) +
                                              " failed to download/cache");
                }
                // A bundled experience counts as loaded whatever the downloads brought.
                vre->isLoaded = vre->isBundled;
            }
            // The lobby's faces are pushed after the thumbnail run and travel with the next one,
            // so their progress is judged at the end of an experience run.
            if (lobbyLoadProgress >= 1.0f && brandedLobby) brandedLobby->hasLoaded = true;
        } catch (const std::exception&) {
            engine::Debug::LogWarning(std::to_string(downloadQueueIdx) + " | " + std::to_string(count) +
                                      " Something went wrong...");
        }
    }
    const std::size_t count = vres ? vres->size() : 0;
    // The index is at least -1 here, so the sum is not negative before the cast. After the
    // thumbnail run an empty list gives 0 >= 0 and ends the order.
    if (static_cast<std::size_t>(downloadQueueIdx + 1) >= count || isSingleQueuedVRE || isQueueFlushed) {
        // Must come before the restart below: with isDownloading still true, QueueFPRThumbDownload
        // would only flush again and start nothing.
        isDownloading = false;
        isSingleQueuedVRE = false;
        if (isQueueFlushed) {
            isQueueFlushed = false;
            QueueFPRThumbDownload();
        }
        return;
    }
    downloadQueueIdx += 1;
    if (auto vre = CurrentVREAt(downloadQueueIdx)) downloadQueueSlug = vre->slug;
    QueueBackgroundFPRDownload();
}

// Only logs and reports the error; moving on to the next run is left to AllDownloadComplete.
void VREMaster::OnDownloadError(const std::string& msg) {
    engine::Debug::LogWarning("VREMaster:OnDownloadError: " + msg);
    Track("OnDownloadError: " + msg, "DEBUG_EXCEPTION", "EXCEPTION", std::int64_t{0});
}

// Resets the bookkeeping alone: requests already in the queue are not flushed here. The index
// becomes 0, not the -1 that marks a thumbnail run.
void VREMaster::ResetVREs() {
    downloadQueueIdx = 0;
    isDownloading = false;
}

}  // namespace viewer
