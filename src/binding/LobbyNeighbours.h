#pragma once
// What the binding driver, the binding panel and the notices need of the
// lobby's other components: the catalogue, the carousel, the scene master and
// the panel framework. Those components live in subsystems that build on this
// one, so they implement these interfaces and are found through them (set on
// the scene object, or by type in the scene). A lookup that finds nothing
// leaves the step that needed it out.
#include <memory>

#include "binding/ICacheIndex.h"
#include "content/FPRV2.h"
#include "engine/Math.h"

namespace binding {

class BindingHandshakeMasterV2;

// VREMaster: the experience list in use and its download order.
class IExperienceCatalogue {
public:
    virtual ~IExperienceCatalogue() = default;
    virtual VreListPtr vres() const = 0;
    virtual void SetVres(VreListPtr list) = 0;
    virtual void SetBrandedLobby(std::shared_ptr<content::FPRV2> lobby) = 0;
    virtual void QueueFPRThumbDownload() = 0;
};

// VR_Gui_VRESlideshow: the lobby carousel.
class ICarousel {
public:
    virtual ~ICarousel() = default;
    virtual void SetButtonsQuantity(int count) = 0;
};

// VR_SceneMaster: the viewer's state machine, which owns the binding driver.
class ISceneMasterLink {
public:
    virtual ~ISceneMasterLink() = default;
    virtual BindingHandshakeMasterV2* BindingDriver() const = 0;
};

// CircularSpinner: fades act only when the visibility changes.
class ISpinner {
public:
    virtual ~ISpinner() = default;
    virtual void FadeIn() = 0;
    virtual void FadeOut() = 0;
};

// VR_Gui_ProjectedPanel on a panel's object.
class IProjectedPanel {
public:
    virtual ~IProjectedPanel() = default;
    virtual void UpdateProjection(bool menuOpen) = 0;
};

// VR_Gui_Background: the shared dimming backdrop.
class IBackdrop {
public:
    virtual ~IBackdrop() = default;
    virtual void SetBackgroundColor(const engine::Color& color) = 0;
    // The alpha of the backdrop's own UI group (1 shows it, 0 hides it).
    virtual void SetGroupAlpha(float alpha) = 0;
};

// VR_Gui_GazeToggledDragMenu: the look-down menu.
class IDragMenu {
public:
    virtual ~IDragMenu() = default;
    virtual void CloseMenu() = 0;
    // Switches the menu component on or off.
    virtual void SetMenuEnabled(bool enabled) = 0;
};

// VR_Gui_TutorialPanels.
class ITutorialPanels {
public:
    virtual ~ITutorialPanels() = default;
    virtual void CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) = 0;
};

}  // namespace binding
