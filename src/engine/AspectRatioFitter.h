#pragma once
// Keeps the object's rectangle at aspectRatio (width / height): one side
// follows the other, or the rectangle fits inside (FitInParent) or covers
// (EnvelopeParent) the parent's, aligned with it by the pivot (centred for
// a centred pivot). Applied every LateUpdate and by LayoutRebuilder. A
// ratio that is not positive changes nothing.
#include "engine/Component.h"

namespace engine {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

class AspectRatioFitter : public Component {
public:
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.0f;

    void Apply();

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace engine
