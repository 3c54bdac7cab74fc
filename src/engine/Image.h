#pragma once
// A sprite (or a plain colour without one) filling the rectangle. A filled
// image shows only the part fillAmount says, growing from the left
// (Horizontal) or around the centre (Radial360, clockwise unless told
// otherwise).
#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN becomes 0.
    void SetFillAmount(float amount);

    TexturePtr mainTexture() const { return sprite ? sprite->texture : nullptr; }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
