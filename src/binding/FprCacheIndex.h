#pragma once
// The device record's view of the process-wide cache index.
#include "binding/ICacheIndex.h"

namespace binding {

class FprCacheIndex final : public ICacheIndex {
public:
    void ForceDelete(const std::string& filename) override;
    void EnqueueSG2Delete(const content::SceneGroup& sg, const VreList& keep) override;
    void EnqueueVRE2Delete(const content::VRE& vre, const VreList& keep, bool deleteLogoNow) override;
    void EnqueueVRES2Delete(const VreList& vres) override;
    void BeginBatch() override;
    void EndBatch() override;
};

}  // namespace binding
