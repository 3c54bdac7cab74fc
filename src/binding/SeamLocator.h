#pragma once
// Where the binding components find what other subsystems provide: the cache
// index and the info panel's build code. A lookup may find nothing; callers
// then skip what needed it.
#include <memory>

#include "binding/IBuildVersionSource.h"
#include "binding/ICacheIndex.h"
#include "binding/SeamRef.h"

namespace engine {
class Engine;
}

namespace binding {

class SeamLocator {
public:
    // The process-wide cache index (made when missing). Main thread.
    static std::shared_ptr<ICacheIndex> CacheIndex();
    static SeamRef<IBuildVersionSource> BuildVersionSource(engine::Engine& engine);
};

}  // namespace binding
