#pragma once
// The offline panel: 2 s after the scene starts, when the device has no
// network, it tells the user so, waiting first for the tutorial and the
// update notice to close. Once open it stays open until ClosePanel.
#include "binding/LobbyNeighbours.h"
#include "binding/SeamRef.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace binding {

class VR_Gui_OfflinePanel : public engine::Component {
public:
    static constexpr double kStartDelay = 2.0;

    // Linked on the scene object.
    engine::Handle<engine::CanvasGroup> cgPanel;
    SeamRef<IDragMenu> dragMenu;

    std::string TypeName() const override { return "VR_Gui_OfflinePanel"; }

    void LaunchPanel();
    void ClosePanel();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine CheckOffline();
    void Show(bool shown);

    SeamRef<IBackdrop> guiBackground;
};

}  // namespace binding
