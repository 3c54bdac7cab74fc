#pragma once
// The update badge: a picture and a text shown while the service reports an
// update notice of either kind, dismissed or not.
#include "binding/LobbyNeighbours.h"
#include "binding/SeamRef.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace binding {

class VR_Gui_UpdateButton : public engine::Component {
public:
    // Linked on the scene object.
    engine::Handle<engine::SceneObject> imgUpdateNotif;
    engine::Handle<engine::SceneObject> txtUpdateNotif;

    std::string TypeName() const override { return "VR_Gui_UpdateButton"; }
    bool shown() const { return prevState; }

protected:
    void Start() override;
    void Update() override;

private:
    void SetShown(bool shown);

    SeamRef<ISceneMasterLink> sceneMaster;
    bool prevState = false;
};

}  // namespace binding
