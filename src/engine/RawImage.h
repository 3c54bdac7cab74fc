#pragma once
// A texture filling the rectangle, showing the part uvRect selects (in
// texture coordinates, (0, 0) lower-left).
#include "engine/Graphic.h"
#include "engine/Rect.h"
#include "engine/Texture.h"

namespace engine {

class RawImage : public Graphic {
public:
    TexturePtr texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
