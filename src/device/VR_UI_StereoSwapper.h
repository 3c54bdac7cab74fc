#pragma once
// Chooses, every frame from the head pitch, how the cursor fade behaves.
// Over a render in the lobby scene: the pitch ramp while the user looks down
// into the menu's band (34 to 44 degrees, both exclusive), the marker rule
// otherwise. In the standalone viewer: the fader off in the band (an opaque
// cursor over the menu) and on outside it, unless a markup is shown.
//
// The standalone switch is written only when the band decision changes (the
// first evaluated frame counts as one), so a panel that switched the fader
// off while it is open keeps it off; under a markup the decision is frozen.
#include <optional>

#include "device/Neighbours.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace device {

class VR_UI_StereoSwapper : public engine::Component {
public:
    engine::Handle<ISceneMaster> sceneMaster;
    engine::Handle<IStandaloneViewMaster> stdlViewMaster;
    engine::Handle<ILookDownMenu> botMenu;
    engine::Handle<VR_UI_CursorFade> cursorFade;
    engine::Handle<IMarkupEvaluator> markupEval;
    float minThresOuter = 34.0f;
    float maxThresOuter = 44.0f;

protected:
    void Awake() override;
    void Update() override;

private:
    std::optional<bool> lastInBand_;
};

}  // namespace device
