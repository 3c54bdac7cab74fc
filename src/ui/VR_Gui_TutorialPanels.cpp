#include "ui/VR_Gui_TutorialPanels.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/UiGroups.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace ui {

void VR_Gui_TutorialPanels::Awake() {
    if (!dragMenu) dragMenu = engine().FindObjectOfType<VR_Gui_GazeToggledDragMenu>(true);
}

void VR_Gui_TutorialPanels::CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) {
    ShowGroup(cgPanel1.get(), false);
    ShowGroup(cgPanel2.get(), false);
    if (auto* p = projPanel1.get()) p->UpdateProjection(false);
    if (auto* p = projPanel2.get()) p->UpdateProjection(false);
    if (clearFirstLaunch) {
        if (platform::Preferences* prefs = platform::Services::Current().preferences) prefs->SetInt(kFirstLaunchKey, 0);
    }
    standalone::StandaloneViewUtils::isTutorialOpen = false;
    if (cleanUp) {
        if (auto* menu = dragMenu.get()) menu->SetEnabled(true);
        if (auto* bg = VR_Gui_Background::Instance()) {
            if (auto* group = bg->MyCanvasGroup()) group->SetAlpha(0.0f);
        }
    }
    if (setStateClosed) state = TutorialState::CLOSED;
}

}  // namespace ui
