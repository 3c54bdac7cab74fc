#pragma once
// What the points-of-interest manager needs of each of the five marker
// evaluators (navigation hotspots, audio, text, image and video spots): its
// kind and its per-frame step. The evaluators derive from it.
#include "device/Neighbours.h"

namespace poi {

class SpotEvaluator : public device::IMarkerEvaluator {
public:
    virtual void CustomUpdate() = 0;
};

}  // namespace poi
