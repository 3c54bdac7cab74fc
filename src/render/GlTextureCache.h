#pragma once
// Uploads engine textures on the GL thread and keeps them current: a texture
// is uploaded again when its revision changes, and its GL texture is deleted
// after the engine texture dies (the releaser queues the name, the next frame
// deletes it with the context current). Pixels go up as they are stored,
// rows top to bottom; the shaders sample with v flipped.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Texture.h"
#include "render/GlObjects.h"

namespace render {

class GlTextureCache {
public:
    // Needs a current context, as do all operations and the destructor.
    GlTextureCache();
    // Takes back the GL textures of engine textures that are still alive, so a
    // later renderer uploads them afresh.
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The GL texture to sample, uploaded if needed; a white texture for none,
    // or for pixels that do not match the size.
    GLuint Resolve(const engine::TexturePtr& texture);
    // Deletes the GL textures whose engine textures have died.
    void CollectGarbage();
    GLuint white() const { return white_.id(); }
    // GL textures this cache holds for live engine textures.
    std::size_t residentCount() const { return owned_.size(); }

private:
    struct Bin {
        std::mutex mutex;
        std::vector<GLuint> dead;
    };
    struct Owned {
        std::weak_ptr<engine::Texture> texture;
        GLuint id = 0;
    };
    bool Upload(const engine::TexturePtr& texture, GLuint reuse);
    void WarnOnce(const engine::TexturePtr& texture, const char* why);

    std::shared_ptr<Bin> bin_ = std::make_shared<Bin>();
    std::map<const engine::Texture*, Owned> owned_;
    std::map<const engine::Texture*, std::weak_ptr<engine::Texture>> warned_;
    GlTexture white_;
    GLint maxSize_ = 0;
};

}  // namespace render
