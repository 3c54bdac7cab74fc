#pragma once
// The lobby's live-session auto-join: when the device record offers a live
// session in collaborate mode it hands the session's code and room to the
// scene loader, without the user's action, then cools down for connCD
// frames. While a render is viewed it asks for the live-session information
// every 5 s through one polling routine. The session left last is skipped.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace viewer {
class VR_SceneMaster;
}

namespace standalone {

class StandaloneViewSceneLoader;

class VRCollabAutojoin : public engine::Component {
public:
    static constexpr double kPollSeconds = 5.0;
    static constexpr const char* kCollaborateMode = "collaborate";

    std::string TypeName() const override { return "VRCollabAutojoin"; }

    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    bool isConnecting = false;
    float connCD = 100.0f;
    float curConnCD = 0.0f;
    bool isAutoPolling = false;
    bool checkCollabStateExitFlag = false;

    void AutoJoinCollab();
    engine::Routine CheckCollabState();

protected:
    void Start() override;
    void Update() override;
};

}  // namespace standalone
