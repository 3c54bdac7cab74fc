#pragma once
// The lobby's pairing panel: "Contacting Zirko" while the device contacts the
// service, "Unable to connect" when it cannot, and, once bound, the account
// it is paired to with a fresh pairing code. The binding driver starts an
// UpdateUI routine on every change of the binding state; several may wait at
// once, and the one that finishes last decides what shows.
#include <memory>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/LobbyNeighbours.h"
#include "binding/SeamRef.h"
#include "binding/VRBH_State.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Transform.h"

namespace binding {

class VR_Gui_BindingPanel : public engine::Component {
public:
    // Linked on the scene object.
    SeamRef<ISpinner> spinner;
    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtMessage;
    engine::Handle<engine::Text> txtShortCode;
    engine::Handle<engine::Text> txtEmail;
    engine::Handle<engine::Text> txtAccount;
    engine::Handle<engine::Text> txtOwner;
    engine::Handle<engine::Text> txtName;
    engine::Handle<engine::Text> txtDeviceName;
    engine::Handle<engine::CanvasGroup> cg_imgPlug;
    engine::Handle<engine::SceneObject> imgPlugTrans;  // the plug picture's object, placed by its local position
    bool isFirstLoad = true;

    std::string TypeName() const override { return "VR_Gui_BindingPanel"; }

    // `bdi` gives owner and model, `bdi2` (may be null) the pairing code.
    // The caller starts it; it waits `delay` seconds of game time (at least
    // a frame) for every state but BINDING.
    engine::Routine UpdateUI(VRBH_State state, std::shared_ptr<BindingDeviceIdentifier> bdi, float delay,
                             std::shared_ptr<BindingDeviceIdentifier> bdi2);
    void ResetFirstLoadFlag() { isFirstLoad = true; }
    void HideBindingInfo();

private:
    void ShowAccount(const BindingDeviceIdentifier& bdi);
    void PlacePlug(const engine::Vector3& position);
};

}  // namespace binding
