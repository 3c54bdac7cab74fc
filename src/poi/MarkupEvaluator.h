#pragma once
// The markups of the current render. This first form keeps what the viewer
// relies on: the process-wide hide flag (markups start hidden; the room clears
// it), the per-frame step that acts once on each change of the catalogue's
// loaded flag, whether markups are shown, and the right eye's culling that
// follows it (the left eye's panorama behind the markups).
#include <string>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace viewer {
class VREMaster;
}

namespace poi {

class MarkupEvaluator : public device::IMarkupEvaluator {
public:
    static bool isHidden;
    static void ResetForTests() { isHidden = true; }

    std::string TypeName() const override { return "MarkupEvaluator"; }

    engine::Handle<viewer::VREMaster> vreMaster;
    viewer::Link<viewer::CameraRig> VR_CameraRig;
    bool shouldEvaluate = false;
    bool isMarkupActive = false;

    bool IsMarkupActive() const override { return isMarkupActive; }
    void CustomUpdate();
    void EvaluateFPRMarkup(const std::string& fprSlug);
    void TearDownMarkup(bool setCameraMask);

protected:
    void Awake() override;

private:
    void SetRightEyeMask(const char* skyLayer);
};

}  // namespace poi
