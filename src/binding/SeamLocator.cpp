/*
 * Asks for the cache manager's instance before making a new index object, and finds the
 * build-version source among the engine's components.
 */
#include "binding/SeamLocator.h"

#include "binding/FprCacheIndex.h"
#include "content/FPRCacheManager.h"
#include "engine/Engine.h"

namespace binding {

std::shared_ptr<ICacheIndex> SeamLocator::CacheIndex() {
    content::FPRCacheManager::instance();
    return std::make_shared<FprCacheIndex>();
}

SeamRef<IBuildVersionSource> SeamLocator::BuildVersionSource(engine::Engine& engine) {
    return FindSeam<IBuildVersionSource>(engine);
}

}  // namespace binding
