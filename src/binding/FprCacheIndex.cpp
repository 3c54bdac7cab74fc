#include "binding/FprCacheIndex.h"

#include "content/FPRCacheManager.h"

namespace binding {

// The index is reached anew each time: it is remade when it was destroyed.
void FprCacheIndex::ForceDelete(const std::string& filename) { content::FPRCacheManager::instance().ForceDelete(filename); }

void FprCacheIndex::EnqueueSG2Delete(const content::SceneGroup& sg, const VreList& keep) {
    content::FPRCacheManager::instance().EnqueueSG2Delete(sg, keep);
}

void FprCacheIndex::EnqueueVRE2Delete(const content::VRE& vre, const VreList& keep, bool deleteLogoNow) {
    content::FPRCacheManager::instance().EnqueueVRE2Delete(vre, keep, deleteLogoNow);
}

void FprCacheIndex::EnqueueVRES2Delete(const VreList& vres) {
    content::FPRCacheManager::instance().EnqueueVRES2Delete(vres, {});
}

void FprCacheIndex::BeginBatch() { content::FPRCacheManager::instance().BeginBatch(); }

// An index remade since the batch began has none open: nothing to end.
void FprCacheIndex::EndBatch() { content::FPRCacheManager::instance().EndBatch(); }

}  // namespace binding
