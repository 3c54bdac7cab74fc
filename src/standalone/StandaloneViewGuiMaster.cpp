#include "standalone/StandaloneViewGuiMaster.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "ui/HomeButtonState.h"
#include "viewer/VREMaster.h"

namespace standalone {

void StandaloneViewGuiMaster::Awake() {
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
}

void StandaloneViewGuiMaster::NextFPR() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->HasLoaded()) {
        vm->LoadNextCubemap(true);
    } else {
        engine::Debug::LogWarning("StandaloneViewGuiMaster:NextFPR: vre not yet loaded");
    }
    UpdateHomeBtnState();
}

void StandaloneViewGuiMaster::PrevFpr() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->HasLoaded()) {
        vm->LoadPrevCubemap(true);
    } else {
        engine::Debug::LogWarning("StandaloneViewGuiMaster:PreFpr: vre not yet loaded");
    }
    UpdateHomeBtnState();
}

void StandaloneViewGuiMaster::UpdateHomeBtnState() { ui::HomeButtonState::Apply(btnHome.get(), vreMaster.get()); }

}  // namespace standalone
