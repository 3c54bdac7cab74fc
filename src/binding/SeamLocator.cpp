#include "binding/SeamLocator.h"

#include "engine/Engine.h"

namespace binding {

SeamRef<ICacheIndex> SeamLocator::CacheIndex(engine::Engine& engine) { return FindSeam<ICacheIndex>(engine); }

SeamRef<IUsageTracker> SeamLocator::UsageTracker(engine::Engine& engine) { return FindSeam<IUsageTracker>(engine); }

SeamRef<IBuildVersionSource> SeamLocator::BuildVersionSource(engine::Engine& engine) {
    return FindSeam<IBuildVersionSource>(engine);
}

}  // namespace binding
