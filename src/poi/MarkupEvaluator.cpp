#include "poi/MarkupEvaluator.h"

#include "content/RecordArray.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "standalone/StandaloneViewMaster.h"
#include "viewer/VREMaster.h"

namespace poi {

bool MarkupEvaluator::isHidden = true;

void MarkupEvaluator::Awake() {
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
}

void MarkupEvaluator::CustomUpdate() {
    if (isHidden) {
        shouldEvaluate = false;
        return;
    }
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm || shouldEvaluate == vm->HasLoaded()) return;
    if (auto* stdl = engine().FindObjectOfType<standalone::StandaloneViewMaster>()) {
        if (stdl->ViewState() != standalone::StandaloneViewMaster::StdlViewState::VRE_VIEWING) return;
    }
    if (vm->HasLoaded() && !vm->IsLobby()) {
        auto vre = vm->CurrentVRE();
        auto fpr = vre ? vre->GetCurFPR() : nullptr;
        EvaluateFPRMarkup(fpr ? fpr->slug : std::string());
    } else if (vm->HasLoaded()) {
        TearDownMarkup(false);
    }
    shouldEvaluate = vm->HasLoaded();
}

void MarkupEvaluator::SetRightEyeMask(const char* skyLayer) {
    auto* rig = VR_CameraRig.get();
    engine::Transform* eye = rig ? rig->rightEyeAnchor() : nullptr;
    if (!eye) return;
    if (auto* camera = eye->gameObject().GetComponent<engine::Camera>()) {
        camera->cullingMask = engine::Layers::GetMask({"UI", skyLayer});
    }
}

void MarkupEvaluator::EvaluateFPRMarkup(const std::string& fprSlug) {
    engine::Debug::Log("Evaluate SVGS");
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    auto fpr = vre && vm ? vm->FindCubemap(vre->slug, fprSlug) : nullptr;
    if (!fpr || (content::CountOf(fpr->fprMarkups) == 0 && content::CountOf(fpr->fprTextMarkups) == 0)) {
        SetRightEyeMask("RSky");
        isMarkupActive = false;
        return;
    }
    // Both eyes see the left panorama behind the markups.
    SetRightEyeMask("LSky");
    isMarkupActive = true;
}

void MarkupEvaluator::TearDownMarkup(bool setCameraMask) {
    if (!setCameraMask) return;
    SetRightEyeMask("RSky");
    isMarkupActive = false;
}

}  // namespace poi
