#pragma once
// Process-wide values of the standalone viewer that other parts read: the
// flags that keep modal panels from overlapping, and the presenter's head yaw
// that came with the last collaboration navigation.
namespace standalone {

class StandaloneViewUtils {
public:
    static bool isTutorialOpen;
    static bool isUpdatePanelOpen;
    static bool isOfflinePanelOpen;
    // Degrees.
    static float collabNavHostY;

    static void ResetForTests();
};

}  // namespace standalone
