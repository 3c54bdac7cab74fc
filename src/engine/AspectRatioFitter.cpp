/*
 * Sizes an object's rectangle from its own width or height, or from its parent's rectangle.
 * LateUpdate does no sizing itself: it asks LayoutRebuilder for a rebuild, and only from a
 * component that LayoutRebuilder reports as topmost. Apply holds the arithmetic and works from the
 * sizes it finds at that moment.
 */
#include "engine/AspectRatioFitter.h"

#include "engine/ComponentCast.h"
#include "engine/LayoutRebuilder.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace engine {

void AspectRatioFitter::Awake() { RectTransform::Ensure(gameObject()); }

void AspectRatioFitter::LateUpdate() {
    if (LayoutRebuilder::IsTopmost(*this)) LayoutRebuilder::Rebuild(gameObject());
}

void AspectRatioFitter::Apply() {
    RectTransform* rt = FirstComponent<RectTransform>(gameObject());
    // The negated comparison also turns away NaN, which a test for aspectRatio <= 0 would let
    // through.
    if (!rt || !(aspectRatio > 0.0f)) return;
    using Axis = RectTransform::Axis;
    switch (aspectMode) {
        case AspectMode::None:
            return;
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(Axis::Vertical, rt->size().x / aspectRatio);
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(Axis::Horizontal, rt->size().y * aspectRatio);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const RectTransform* parent = rt->parentRect();
            if (!parent) return;
            const Vector2 room = parent->size();
            Vector2 size{room.x, room.x / aspectRatio};
            const bool tooTall = size.y > room.y;
            // The first guess takes the parent's full width. In a 200 x 100 parent with ratio 1 it
            // is 200 x 200, too tall: FitInParent switches to 100 x 100, EnvelopeParent keeps 200
            // x 200.
            if ((aspectMode == AspectMode::FitInParent) == tooTall) size = {room.y * aspectRatio, room.y};
            rt->anchorMin = Vector2(0.0f);
            rt->anchorMax = Vector2(1.0f);
            // With the anchors on the parent's corners, sizeDelta is the difference from the
            // parent's size: a width of 100 in 200 gives -100.
            rt->sizeDelta = size - room;
            rt->SetAnchoredPosition(Vector2(0.0f));
            return;
        }
    }
}

}  // namespace engine
