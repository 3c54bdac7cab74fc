#include "binding/TimeManager.h"

#include "binding/TimeMaster.h"
#include "engine/Engine.h"

namespace binding {

engine::Handle<TimeManager> TimeManager::_instance;

void TimeManager::Awake() {
    if (!_instance) {
        _instance = this;
        engine().DontDestroyOnLoad(gameObject());
        return;
    }
    if (_instance.get() != this) engine().DestroyImmediate(gameObject());
}

void TimeManager::Start() { TimeMaster::Init(engine().clock()); }

void TimeManager::Update() {
    if (!TimeMaster::Synced() && TimeMaster::NTPSyncFailed()) {
        StartCoroutine(TimeMaster::CalculateTimeDifferenceV2(&engine().clock()));
    }
    // Measured once per run: nothing more to do every frame.
    if (TimeMaster::Synced()) SetEnabled(false);
}

void TimeManager::OnDestroy() {
    // The worker reads the engine's clock; it must end before the clock can go.
    if (_instance.get() == this || _instance.expired()) TimeMaster::JoinWorker();
}

}  // namespace binding
