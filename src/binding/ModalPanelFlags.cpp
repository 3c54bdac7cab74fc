/*
 * Each flag is read and written through its hook when one is installed, and otherwise in a local
 * static record. The choice is made anew on every call, so installing hooks takes effect at once
 * but copies no local value across.
 */
#include "binding/ModalPanelFlags.h"

namespace binding {

namespace {

struct Local {
    bool tutorial = false;
    bool update = false;
    bool offline = false;
};

Local& Flags() {
    static Local flags;
    return flags;
}

}  // namespace

ModalPanelFlags::Hooks& ModalPanelFlags::hooks() {
    static Hooks h;
    return h;
}

bool ModalPanelFlags::isTutorialOpen() { return hooks().isTutorialOpen ? hooks().isTutorialOpen() : Flags().tutorial; }

bool ModalPanelFlags::isUpdatePanelOpen() {
    return hooks().isUpdatePanelOpen ? hooks().isUpdatePanelOpen() : Flags().update;
}

// The getter and setter hooks are tested separately; install both, or writes and reads go to
// different places.
void ModalPanelFlags::SetUpdatePanelOpen(bool open) {
    if (hooks().setUpdatePanelOpen) hooks().setUpdatePanelOpen(open);
    else Flags().update = open;
}

bool ModalPanelFlags::isOfflinePanelOpen() {
    return hooks().isOfflinePanelOpen ? hooks().isOfflinePanelOpen() : Flags().offline;
}

void ModalPanelFlags::SetOfflinePanelOpen(bool open) {
    if (hooks().setOfflinePanelOpen) hooks().setOfflinePanelOpen(open);
    else Flags().offline = open;
}

void ModalPanelFlags::SetTutorialOpenForTesting(bool open) { Flags().tutorial = open; }

void ModalPanelFlags::Reset() {
    hooks() = Hooks{};
    Flags() = Local{};
}

}  // namespace binding
