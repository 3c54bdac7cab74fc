#include "standalone/StandaloneViewUtils.h"

namespace standalone {

bool StandaloneViewUtils::isTutorialOpen = false;
bool StandaloneViewUtils::isUpdatePanelOpen = false;
bool StandaloneViewUtils::isOfflinePanelOpen = false;
float StandaloneViewUtils::collabNavHostY = 0.0f;

void StandaloneViewUtils::ResetForTests() {
    isTutorialOpen = false;
    isUpdatePanelOpen = false;
    isOfflinePanelOpen = false;
    collabNavHostY = 0.0f;
    allowDeeplinks = true;
    collabVRESlug.clear();
    collabFPRSlug.clear();
    lsRoomId.clear();
    lsSessionCode.clear();
    collabNavMethod = "DEFAULT";
}

}  // namespace standalone
