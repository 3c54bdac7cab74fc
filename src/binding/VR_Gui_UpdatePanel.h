#pragma once
// The update notice: an optional one ("Update Available") that closes by
// itself after 20 s and, once closed, stays closed until the app's version
// changes; or a forced one ("Update Required") that stays open while the
// service keeps reporting it. The texts are the device record's notices.
#include <string>

#include "binding/LobbyNeighbours.h"
#include "binding/SeamRef.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Text.h"

namespace binding {

class BindingDeviceIdentifier;

class VR_Gui_UpdatePanel : public engine::Component {
public:
    enum class UpdatePanelState { OPT = 0, FORCE = 1, CLOSED = 2 };

    static constexpr const char* kDismissKey = "DismissUpdateFlag";

    // Linked on the scene object.
    SeamRef<IDragMenu> dragMenu;
    engine::Handle<engine::CanvasGroup> cgUpdatePanel;
    engine::Handle<engine::Text> txtUpdateTitle;
    engine::Handle<engine::Text> txtUpdateMsg;
    engine::Handle<engine::Text> txtAutocloseMsg;
    engine::Handle<engine::SceneObject> tBtnLater;

    std::string curVersion;
    bool isDismissed = false;

    std::string TypeName() const override { return "VR_Gui_UpdatePanel"; }
    UpdatePanelState UpdPanState() const { return updPanState; }

    void CloseUpdatePanel();
    void LaunchUpdatePanelOpt();
    void LaunchUpdatePanelForce();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Countdown();
    void Open(UpdatePanelState state, const std::string& notice);
    std::shared_ptr<BindingDeviceIdentifier> Record() const;

    UpdatePanelState updPanState = UpdatePanelState::CLOSED;
    engine::RoutineHandle delayedClose;
    SeamRef<ISceneMasterLink> sceneMaster;
    SeamRef<IBackdrop> guiBackground;
};

}  // namespace binding
