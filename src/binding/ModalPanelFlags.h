#pragma once
// The process-wide flags that keep the modal panels (tutorial, update notice,
// offline panel) from overlapping. Their owner is the standalone viewer's
// utilities, which build on this subsystem; it installs hooks that reach its
// own flags. Until it does, the flags live here.
#include <functional>

namespace binding {

class ModalPanelFlags {
public:
    struct Hooks {
        std::function<bool()> isTutorialOpen;
        std::function<bool()> isUpdatePanelOpen;
        std::function<void(bool)> setUpdatePanelOpen;
        std::function<bool()> isOfflinePanelOpen;
        std::function<void(bool)> setOfflinePanelOpen;
    };
    static Hooks& hooks();

    static bool isTutorialOpen();
    static bool isUpdatePanelOpen();
    static void SetUpdatePanelOpen(bool open);
    static bool isOfflinePanelOpen();
    static void SetOfflinePanelOpen(bool open);

    // Without hooks: the tutorial flag as its panels would set it (tests).
    static void SetTutorialOpenForTesting(bool open);
    // Hooks removed, every flag false.
    static void Reset();
};

}  // namespace binding
