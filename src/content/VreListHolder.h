#pragma once
// What the cache needs of the lobby's and the standalone viewer's state
// machines: the experience list their catalogue has in use, whose files must
// stay. Those components implement this interface; BackgroundDownloader finds
// them by it (engine find-by-type), so content never includes them.
#include <memory>
#include <span>

#include "content/VRE.h"

namespace content {

class VreListHolder {
public:
    enum class SceneKind { Lobby, Standalone };

    virtual ~VreListHolder() = default;
    virtual SceneKind VreListScene() const = 0;
    // The catalogue's experience list in use.
    virtual std::span<const std::shared_ptr<VRE>> VresInUse() const = 0;
};

}  // namespace content
