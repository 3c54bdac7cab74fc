// Engine: the build list of scenes, scene loads and templates.
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

// The returned index is the scene's position in the list, as LoadScene(int) expects it.
int Engine::AddScene(std::string name, SceneBuilder build) {
    scenes_.push_back({std::move(name), std::move(build)});
    return static_cast<int>(scenes_.size() - 1);
}

// If names repeat, the scene added first wins.
std::optional<int> Engine::SceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

const std::string& Engine::activeSceneName() const {
    // Gives the returned reference something lasting to point to while no scene is active.
    static const std::string none;
    return activeScene_ >= 0 ? scenes_[static_cast<std::size_t>(activeScene_)].name : none;
}

// Only records the request; PerformPendingLoad does the work later.
void Engine::LoadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        Debug::LogWarning("Engine:LoadScene: no scene with index " + std::to_string(index));
        return;
    }
    RequestLoad(index, nullptr);
}

void Engine::LoadScene(std::string_view name) {
    if (auto index = SceneIndex(name)) {
        RequestLoad(*index, nullptr);
    } else {
        Debug::LogWarning("Engine:LoadScene: no scene named \"" + std::string(name) + "\"");
    }
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int index) {
    auto op = std::make_shared<SceneLoadOperation>();
    if (index < 0 || index >= sceneCount()) {
        Debug::LogWarning("Engine:LoadSceneAsync: no scene with index " + std::to_string(index));
        // A bad index yields an operation that is already done, so a caller waiting on it is not
        // left hanging.
        op->done_ = true;
        return op;
    }
    RequestLoad(index, op);
    return op;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    if (auto index = SceneIndex(name)) return LoadSceneAsync(*index);
    Debug::LogWarning("Engine:LoadSceneAsync: no scene named \"" + std::string(name) + "\"");
    auto op = std::make_shared<SceneLoadOperation>();
    op->done_ = true;
    return op;
}

// There is one pending load: the last index wins while operations pile up. LoadSceneAsync(1)
// followed by LoadScene(2) loads only scene 2, and the first call's operation completes with it.
void Engine::RequestLoad(int index, std::shared_ptr<SceneLoadOperation> operation) {
    if (quit_) return;
    if (!pendingLoad_) pendingLoad_ = PendingLoad{};
    pendingLoad_->index = index;
    pendingLoad_->atNextStart = loading_;
    // A replaced request's operation completes with the load that replaced it.
    if (operation) pendingLoad_->operations.push_back(std::move(operation));
}

// Needs a pending request, which it dereferences unchecked. The old scene goes first, then the new
// one is built, woken and announced, and the operations complete last.
void Engine::PerformPendingLoad() {
    PendingLoad load = std::move(*pendingLoad_);
    // Cleared before any hook runs, so a request made during this load becomes a fresh one.
    pendingLoad_.reset();
    // Requests made during the load (a builder, an OnDestroy, a scene-loaded
    // hook) wait for the next frame's start, never this frame's end.
    loading_ = true;
    struct EndLoading {
        bool& flag;
        ~EndLoading() { flag = false; }
    } endLoading{loading_};
    // By index because OnDestroy hooks may create objects and grow the list; new roots are reached
    // too. Children go with their root, and kept trees stay.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o && !o->destroyed_ && !o->parent_ && !o->kept_) DestroyObjectNow(*o);
    }
    activeScene_ = load.index;
    const SceneEntry& scene = scenes_[static_cast<std::size_t>(load.index)];
    BeginBatch();
    try {
        if (scene.build) scene.build(*this);
    } catch (const std::exception& e) {
        Debug::LogWarning("Engine:LoadScene: building \"" + scene.name + "\" failed: " + e.what());
    } catch (...) {
        Debug::LogWarning("Engine:LoadScene: building \"" + scene.name + "\" failed: unknown exception");
    }
    // Wakes the new components, even after a failed build, so Awake comes before OnSceneLoaded.
    EndBatch();
    const int index = load.index;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        // Components of kept objects are told as well as new ones; those that have not woken are
        // skipped.
        if (!c || !c->awake_ || c->destroying()) continue;
        Guarded(*c, "OnSceneLoaded", [&] { c->OnSceneLoaded(index); });
    }
    for (auto& op : load.operations) op->done_ = true;
}

// Registering a name again replaces the earlier builder.
void Engine::RegisterTemplate(std::string name, TemplateBuilder build) {
    templates_[std::move(name)] = std::move(build);
}

bool Engine::HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

// Returns null for an unknown name, a destroyed parent, or a root that was destroyed before the
// call ended.
SceneObject* Engine::Instantiate(std::string_view templateName, SceneObject* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        Debug::LogWarning("Engine:Instantiate: no template named \"" + std::string(templateName) + "\"");
        return nullptr;
    }
    if (parent && parent->destroyed_) {
        Debug::LogWarning("Engine:Instantiate: parent \"" + parent->name_ + "\" of \"" + std::string(templateName) +
                          "\" is destroyed");
        return nullptr;
    }
    // Copied: the builder may register templates itself.
    TemplateBuilder build = it->second;
    // Components sleep until the template is complete. Inside a scene build the matching EndBatch
    // only lowers the depth, and waking waits for the outer batch.
    BeginBatch();
    SceneObject& root = CreateObject(std::string(templateName), parent);
    try {
        if (build) build(root);
    } catch (const std::exception& e) {
        Debug::LogWarning("Engine:Instantiate: building \"" + std::string(templateName) + "\" failed: " + e.what());
    }
    EndBatch();
    // Awake hooks run by EndBatch may have destroyed the new object.
    return root.destroyed_ ? nullptr : &root;
}

}  // namespace engine
