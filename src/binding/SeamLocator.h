#pragma once
// Where the binding components find the services of other subsystems: the
// cache index, the usage-event tracker and the info panel's build code. Each
// lookup may find nothing; callers then skip what needed it.
#include "binding/IBuildVersionSource.h"
#include "binding/ICacheIndex.h"
#include "binding/IUsageTracker.h"
#include "binding/SeamRef.h"

namespace engine {
class Engine;
}

namespace binding {

class SeamLocator {
public:
    static SeamRef<ICacheIndex> CacheIndex(engine::Engine& engine);
    static SeamRef<IUsageTracker> UsageTracker(engine::Engine& engine);
    static SeamRef<IBuildVersionSource> BuildVersionSource(engine::Engine& engine);
};

}  // namespace binding
