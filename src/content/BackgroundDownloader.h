#pragma once
// Takes over the deletion list "/bkgdl.che" that the app's Java side leaves in
// the data folder: when called by name ("QueueDeletionCache") it waits 2 s,
// feeds each comma-separated item into the cache's deletion queue with the
// active scene's experience list as the list to keep, and deletes the list.
// Kept across scene loads; it follows which of the two scenes is active. A
// second one (its scene loaded again) removes itself.
#include <string>

#include "content/VreListHolder.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace content {

class BackgroundDownloader : public engine::Component {
public:
    static constexpr const char* kListFile = "/bkgdl.che";

    void QueueDeletionCache();

    // The lobby's and the standalone viewer's state machines, either may be empty.
    engine::Handle<engine::Component> sceneMaster;
    engine::Handle<engine::Component> stdlViewMaster;

protected:
    void Awake() override;
    void Start() override;
    void OnSceneLoaded(int sceneIndex) override;

private:
    engine::Routine QueueDeletionCacheRoutine();
    engine::Component* FindMaster(VreListHolder::SceneKind kind) const;
    static VreListHolder* Holder(const engine::Handle<engine::Component>& master);
};

}  // namespace content
