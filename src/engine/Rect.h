/*
 * A plain value type that works out edges, corners and centre from its four floats on each call,
 * so changing a field needs no update elsewhere. Sizes are not checked: x 0 with width -2 puts
 * xMax() at -2, and Contains() accepts no point.
 */
#pragma once
// An axis-aligned rectangle by its minimum corner and size (y up).
#include "engine/Math.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Compares the floats exactly, with no tolerance.
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
