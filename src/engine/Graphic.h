#pragma once
// The base of everything a canvas draws (Image, RawImage, Text). A graphic
// lies in its RectTransform's rectangle, belongs to the nearest Canvas on
// its object or above, and takes pointer rays when raycastTarget is set
// and its canvas has a switched-on GraphicRaycaster.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The colour a selectable's transition lays over `color`; white is none.
    const Color& tintColor() const { return tint_; }
    // Takes effect at once.
    void CrossFadeColor(const Color& target) { tint_ = target; }
    // color × tint, the alpha also × the canvas groups' alpha: what is drawn.
    Color EffectiveColor() const;

    // Added when the object has none.
    RectTransform& rectTransform();
    // The nearest switched-on canvas on this object or above.
    Canvas* canvas() const;

protected:
    // Makes sure the object has a RectTransform; overrides call it first.
    void Awake() override;

private:
    Color tint_ = Color::White();
};

}  // namespace engine
