/*
 * Works out a graphic's drawn colour, rectangle and canvas on request, storing none of them.
 */
#include "engine/Graphic.h"

#include "engine/ComponentCast.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace engine {

Color Graphic::EffectiveColor() const {
    const float groupAlpha = CanvasGroup::Effective(gameObject()).alpha;
    // Alphas multiply: 0.8 with a tint of 0.5 under groups at 0.5 draws at 0.2.
    return Color{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha};
}

RectTransform& Graphic::rectTransform() { return RectTransform::Ensure(gameObject()); }

Canvas* Graphic::canvas() const {
    for (const SceneObject* o = &gameObject(); o; o = o->parent()) {
        Canvas* c = FirstComponent<Canvas>(*o);
        // A canvas that is switched off is passed over and the search goes on upwards.
        if (c && c->enabled()) return c;
    }
    return nullptr;
}

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }

}  // namespace engine
