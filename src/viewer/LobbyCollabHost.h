#pragma once
// The live session's view of the lobby: the device record of the binding
// driver, whether a render is shown, and the scene loader that follows the
// presenter into the viewer. Sits on the scene state machine's object.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace viewer {

class VR_SceneMaster;

class LobbyCollabHost : public collab::ICollabSceneHost {
public:
    std::string TypeName() const override { return "LobbyCollabHost"; }
    engine::Handle<VR_SceneMaster> sceneMaster;

    bool IsViewer() const override { return false; }
    collab::CollabDeviceFacts DeviceFacts() const override;
    bool ShowsRender() const override;
    std::string CurVRESlug() const override;
    std::string CurFPRSlug() const override;
    void OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) override;

protected:
    void Awake() override;
};

}  // namespace viewer
