/*
 * Watches the device record and passes an offered live session to the scene loader. Update either
 * counts down the pause after a join, or picks by scene state between trying a join each frame and
 * keeping one polling routine alive. The two sides meet in checkCollabStateExitFlag, which Update
 * sets and the routine reads.
 */
#include "standalone/VRCollabAutojoin.h"

#include "binding/BindingDeviceIdentifier.h"
#include "engine/Engine.h"
#include "standalone/StandaloneViewSceneLoader.h"
#include "standalone/StandaloneViewUtils.h"
#include "viewer/BindingDriverPort.h"
#include "viewer/VR_SceneMaster.h"

namespace standalone {

void VRCollabAutojoin::Start() {
    if (!sceneMaster) sceneMaster = engine().FindObjectOfType<viewer::VR_SceneMaster>();
}

void VRCollabAutojoin::Update() {
    if (isConnecting) {
        curConnCD += 1.0f;
        // With connCD at 100 the pause ends on the 101st counted frame, and that frame still
        // returns without trying a join.
        if (curConnCD > connCD) {
            isConnecting = false;
            curConnCD = 0.0f;
        }
        return;
    }
    const viewer::VR_SceneMaster* sm = sceneMaster.get();
    if (sm && sm->SceneState() == device::VRSceneState::VRE_FPR) {
        checkCollabStateExitFlag = false;
        // Started on each such frame; isAutoPolling makes the extra routines end at once.
        StartCoroutine(CheckCollabState(), "CheckCollabState");
    } else {
        checkCollabStateExitFlag = true;
        AutoJoinCollab();
    }
}

void VRCollabAutojoin::AutoJoinCollab() {
    const viewer::VR_SceneMaster* sm = sceneMaster.get();
    auto record = sm ? sm->DeviceRecord() : nullptr;
    if (!record || record->session_mode != kCollaborateMode || record->session_code.empty() ||
        record->session_code == StandaloneViewUtils::lsLastAutoJoinedSessionCode) {
        return;
    }
    StandaloneViewSceneLoader* loader = engine().FindObjectOfType<StandaloneViewSceneLoader>();
    if (!loader) return;
    // Set only once a loader is found, so without one the next attempt is not delayed.
    isConnecting = true;
    // Copies: the loader's routine outlives this call.
    const std::string code = record->session_code;
    const std::string room = record->ziview;
    loader->OnLSIntentReceive(code, room);
}

engine::Routine VRCollabAutojoin::CheckCollabState() {
    if (isAutoPolling) co_return;
    isAutoPolling = true;
    engine::Handle<VRCollabAutojoin> self(this);
    for (;;) {
        // Read once per round, so the routine can outlast the state by up to 5 s; if the state
        // returns before then, the same routine carries on.
        if (checkCollabStateExitFlag) {
            isAutoPolling = false;
            co_return;
        }
        if (viewer::VR_SceneMaster* sm = sceneMaster.get()) {
            if (viewer::BindingDriverPort* driver = sm->bindingHandshake.get()) driver->CheckIsCollabMode();
        }
        // The calls above and below lead out of this class, so the component is checked after each
        // before its members are used again.
        if (!self) co_return;
        AutoJoinCollab();
        if (!self) co_return;
        co_await engine::WaitForSeconds(kPollSeconds);
    }
}

}  // namespace standalone
