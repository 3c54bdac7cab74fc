#include "standalone/StandaloneViewMaster.h"

#include "viewer/VREMaster.h"

namespace standalone {

std::span<const std::shared_ptr<content::VRE>> StandaloneViewMaster::VresInUse() const {
    const viewer::VREMaster* vm = vreMaster.get();
    if (!vm || !vm->vres) return {};
    return {vm->vres->data(), vm->vres->size()};
}

}  // namespace standalone
