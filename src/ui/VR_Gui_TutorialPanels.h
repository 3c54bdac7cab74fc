#pragma once
// The first-launch tutorial: two panels in front of the user, the first with a
// practice button for the gaze click, the second ending the tutorial. Whether
// it is due is the preference "isFirstLaunch" (absent: due); finishing it
// through its own buttons clears it. While it is open the tiles take no rays.
#include <cstdint>

#include "binding/LobbyNeighbours.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace ui {

class VR_Gui_GazeToggledDragMenu;

class VR_Gui_TutorialPanels : public device::ITutorialPanels, public binding::ITutorialPanels {
public:
    enum class TutorialState : std::int32_t { STARTUP = 0, PANEL1 = 1, PANEL2 = 2, CLOSED = 3 };
    static constexpr const char* kFirstLaunchKey = "isFirstLaunch";
    static constexpr const char* kCaptionStare = "stare at me";
    static constexpr const char* kCaptionEasy = "that was easy!";

    std::string TypeName() const override { return "VR_Gui_TutorialPanels"; }

    engine::Handle<VR_Gui_GazeToggledDragMenu> dragMenu;
    std::int32_t isFirstLaunch = 1;
    engine::Handle<engine::CanvasGroup> cgTutorialPanel1;
    engine::Handle<engine::CanvasGroup> cgTutorialPanel2;
    engine::Handle<engine::CanvasGroup> cgTP2_BtnPlug;
    engine::Handle<engine::Text> txtBtnTut1Toggle;

    TutorialState TutState() const { return tutState_; }

    void LaunchTutorialPanel();
    void TutorialPanel1ToggleClicked();
    void TutorialPanel1NextClicked();
    void TutorialPanel2NextClicked();
    void TutorialPanel2PlugClicked();
    void CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    TutorialState tutState_ = TutorialState::STARTUP;
};

}  // namespace ui
