#pragma once
// The scene components of other subsystems that this layer calls, as small
// abstract components. The real classes (the look-down menu, the viewer state
// machine, the catalogue, the panel masters, the carousel and its tiles, the
// panels, the audio master, the evaluators of markers and markups) derive from
// these; this layer finds them by type, and a missing one skips the step that
// needs it.
#include <cstddef>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace device {

// VR_SceneMaster.VRSceneState.
enum class VRSceneState {
    STARTUP = 0,
    VR_LOBBY = 1,
    VR_PANEL_WELCOME = 2,
    VR_PANEL_INFO = 3,
    VR_PANEL_BIND = 4,
    VR_PANEL_DETAIL = 5,
    VRE_FPR = 6,
};

// VR_Gui_GazeToggledDragMenu, the look-down menu.
class ILookDownMenu : public engine::Component {
public:
    // Degrees: the pitch of the head relative to start-up, [0, 360); written late in each frame.
    virtual float relativeTurn_x() const = 0;
    virtual float verticalOffset() const = 0;
    virtual void SetVerticalOffset(float offset) = 0;
};

// VR_GuiMaster, the lobby's panel master.
class ILobbyGuiMaster : public engine::Component {
public:
    virtual void NextFPR() = 0;
    virtual void PrevFpr() = 0;
    virtual void DisableFPRMode() = 0;
    virtual void PanelInfoCloseClicked() = 0;
    virtual void PanelBindingCloseClicked() = 0;
};

// VR_SceneMaster, the lobby's viewer state machine.
class ISceneMaster : public engine::Component {
public:
    virtual VRSceneState SceneState() const = 0;
    virtual bool isTransitioning() const = 0;
    // Its panel master; may be none.
    virtual ILobbyGuiMaster* guiMaster() const = 0;
};

// VREMaster, the experience catalogue.
class ICatalogue : public engine::Component {
public:
    virtual bool IsLobby() const = 0;
    virtual bool HasLoaded() const = 0;
    virtual bool LoadPrevCubemap(bool screenFade) = 0;
    virtual bool LoadNextCubemap(bool screenFade) = 0;
};

// StandaloneViewGuiMaster.
class IStandaloneGuiMaster : public engine::Component {
public:
    virtual void NextFPR() = 0;
    virtual void PrevFpr() = 0;
};

// StandaloneViewMaster; its presence marks the standalone viewer scene.
class IStandaloneViewMaster : public engine::Component {
public:
    virtual bool IsTransitioning() const = 0;
};

// VR_Gui_VRESlideshow, the lobby carousel.
class ICarousel : public engine::Component {
public:
    virtual int buttonsQuantity() const = 0;
    virtual int offset() const = 0;
    virtual void GoFirst() = 0;
    virtual void GoLeft() = 0;
    virtual void GoRight() = 0;
    virtual float GetOffsetTargetAngle() const = 0;
    // pVRE_Buttons: the tile objects, in order.
    virtual std::vector<engine::SceneObject*> tiles() const = 0;
    // The object that carries every tile and is turned as a whole; may be none.
    virtual engine::SceneObject* slideshowParent() const = 0;
};

// VRE_Button, on a tile's child "Button_Activate".
class ITileButton : public engine::Component {
public:
    virtual void Deactivate() = 0;
};

// VR_Gui_TutorialPanels.
class ITutorialPanels : public engine::Component {
public:
    virtual void CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) = 0;
};

// VR_Gui_UpdatePanel.
class IUpdatePanel : public engine::Component {
public:
    virtual void CloseUpdatePanel() = 0;
};

// VR_Gui_DetailPanel.
class IDetailPanel : public engine::Component {
public:
    virtual void CloseDetailPanel(bool backToLobby) = 0;
};

// AudioMaster.
class IAudioMaster : public engine::Component {
public:
    virtual void PlayOnSwipeSound() = 0;
};

// MarkupEvaluator.
class IMarkupEvaluator : public engine::Component {
public:
    virtual bool IsMarkupActive() const = 0;
};

// The five marker evaluators (VR_HotspotEvaluator, VR_AudspotEvaluator,
// VR_TextspotEvaluator, VR_ImagespotEvaluator, VR_VideospotEvaluator) with
// their marker lists and each marker's indicator group alpha.
class IMarkerEvaluator : public engine::Component {
public:
    enum class Kind { Hotspots = 0, Audspots = 1, Textspots = 2, Imagespots = 3, Videospots = 4 };
    virtual Kind kind() const = 0;
    virtual std::size_t markerCount() const = 0;
    // The marker object; may be none.
    virtual engine::SceneObject* markerObject(std::size_t index) const = 0;
    // The alpha of the marker indicator's group (`cg`), 0..1.
    virtual float markerAlpha(std::size_t index) const = 0;
};

// VRE_ButtonOpen, VRE_ButtonRetry, VRE_ButtonDetails, SG_ButtonOpen and
// SG_ButtonMenu: an object that carries one counts as a dwell-ring target.
class IDwellRingTarget : public engine::Component {};

}  // namespace device
