/*
 * Turns the stored deletion list into requests to the cache's deletion queue. Awake settles which
 * instance stays, while Start and OnSceneLoaded keep the two scene handles current. The coroutine
 * reads those handles after its wait, so a scene change in the meantime decides which experience
 * list protects the files.
 */
#include "content/BackgroundDownloader.h"

#include <string_view>
#include <vector>

#include "content/ContentServices.h"
#include "content/FPRCacheManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MethodRegistry.h"
#include "platform/AtomicFile.h"

namespace content {

namespace {

engine::Handle<BackgroundDownloader>& InstanceSlot() {
    static engine::Handle<BackgroundDownloader> instance;
    return instance;
}

// The text after the last comma is always added, so "a,b" gives two items and "a,b," gives a
// third, empty one.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    items.push_back(text.substr(start));
    return items;
}

}  // namespace

void BackgroundDownloader::Awake() {
    engine::Handle<BackgroundDownloader>& slot = InstanceSlot();
    // The slot outlives an engine, so an instance that is being destroyed or belongs to another
    // engine doesn't count as the first and is replaced.
    if (BackgroundDownloader* first = slot.get();
        first && first != this && !first->destroying() && &first->engine() == &engine()) {
        // Returning here leaves the slot pointing at the first instance.
        engine().Destroy(gameObject());
        return;
    }
    slot = this;
}

void BackgroundDownloader::Start() {
    engine().DontDestroyOnLoad(gameObject());
    engine::Debug::Log("TEST DOWNLOAD SERVICE V1 : " + ContentServices::Current().persistentDataPath);
    sceneMaster = FindMaster(VreListHolder::SceneKind::Lobby);
    stdlViewMaster = FindMaster(VreListHolder::SceneKind::Standalone);
}

// Any other scene index leaves both handles as they are.
void BackgroundDownloader::OnSceneLoaded(int sceneIndex) {
    if (sceneIndex == 1) {
        sceneMaster.reset();
        stdlViewMaster = FindMaster(VreListHolder::SceneKind::Standalone);
    } else if (sceneIndex == 0) {
        sceneMaster = FindMaster(VreListHolder::SceneKind::Lobby);
        stdlViewMaster.reset();
    }
}

engine::Component* BackgroundDownloader::FindMaster(VreListHolder::SceneKind kind) const {
    for (VreListHolder* holder : engine().FindObjectsOfType<VreListHolder>()) {
        // VreListHolder is an interface beside Component, so this is a cross-cast; a holder that
        // is no component gives null.
        if (holder->VreListScene() == kind) return dynamic_cast<engine::Component*>(holder);
    }
    return nullptr;
}

// The way back from a stored handle to the interface. A master already marked for destruction
// counts as absent, so its list is not consulted.
VreListHolder* BackgroundDownloader::Holder(const engine::Handle<engine::Component>& master) {
    engine::Component* c = master.get();
    return c && !c->destroying() ? dynamic_cast<VreListHolder*>(c) : nullptr;
}

void BackgroundDownloader::QueueDeletionCache() {
    StartCoroutine(QueueDeletionCacheRoutine(), "QueueDeletionCache");
}

engine::Routine BackgroundDownloader::QueueDeletionCacheRoutine() {
    co_await engine::WaitForSeconds(2.0);
    const std::string& dataPath = ContentServices::Current().persistentDataPath;
    if (dataPath.empty()) co_return;
    const std::string path = dataPath + kListFile;
    platform::FileRead read = platform::AtomicFile::Read(path);
    // No list is the normal case and ends quietly, while other read failures are logged and leave
    // the file in place.
    if (read.status == platform::FileRead::Status::Missing) co_return;
    if (!read) {
        engine::Debug::LogWarning("BackgroundDownloader:QueueDeletionCache: " + read.error);
        co_return;
    }
    for (const std::string& item : SplitAtCommas(read.bytes)) {
        // Empty items (a trailing comma) are refused by the queue and delete nothing.
        if (VreListHolder* lobby = Holder(sceneMaster)) {
            FPRCacheManager::instance().EnqueueFPR2Delete(item, lobby->VresInUse());
        } else if (VreListHolder* standalone = Holder(stdlViewMaster)) {
            FPRCacheManager::instance().EnqueueFPR2Delete(item, standalone->VresInUse());
        }
        engine::Debug::Log("QUEUE_DELETION_CACHE " + item);
    }
    // Removed after every item has been handed over, so the next call doesn't go through the same
    // list again.
    if (auto removed = platform::AtomicFile::Remove(path); !removed) {
        engine::Debug::LogWarning("BackgroundDownloader:QueueDeletionCache: " + removed.error);
    }
}

ZIRKO_METHOD(BackgroundDownloader, QueueDeletionCache);

}  // namespace content
