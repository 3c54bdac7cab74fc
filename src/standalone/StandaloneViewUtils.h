#pragma once
// Process-wide values of the standalone viewer that other parts read: the
// flags that keep modal panels from overlapping, and the presenter's head yaw
// that came with the last collaboration navigation.
#include <string>

namespace standalone {

class StandaloneViewUtils {
public:
    static bool isTutorialOpen;
    static bool isUpdatePanelOpen;
    static bool isOfflinePanelOpen;
    // Degrees.
    static float collabNavHostY;
    // Intents and deep links are obeyed while set.
    static inline bool allowDeeplinks = true;
    // The presenter's experience and render, the live-session room and code.
    static inline std::string collabVRESlug;
    static inline std::string collabFPRSlug;
    static inline std::string lsRoomId;
    static inline std::string lsSessionCode;
    // How the presenter reached its render: the view types DEFAULT,
    // COLLAB_HOTSPOT, COLLAB_FLOORPLAN_HOTSPOT by name.
    static inline std::string collabNavMethod = "DEFAULT";

    static void ResetForTests();
};

}  // namespace standalone
