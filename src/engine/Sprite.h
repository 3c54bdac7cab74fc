#pragma once
// A picture for UI images: a texture and the part of it that is shown, in
// pixels from the texture's lower-left corner.
#include <memory>
#include <string>

#include "engine/Rect.h"
#include "engine/Texture.h"

namespace engine {

struct Sprite {
    TexturePtr texture;
    Rect rect;
    std::string name;

    // The whole texture (an empty rectangle without one).
    static std::shared_ptr<Sprite> Create(TexturePtr texture, std::string name = {}) {
        auto s = std::make_shared<Sprite>();
        if (texture) {
            s->rect = Rect{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        }
        s->texture = std::move(texture);
        s->name = std::move(name);
        return s;
    }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
