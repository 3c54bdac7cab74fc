/*
 * Gives each engine texture a GL name to sample and keeps the two in step. Resolve decides whether
 * the stored name is still good, and Upload sends the pixels and hands the engine texture a
 * releaser for the name. That releaser makes no GL call: it only queues the name in a
 * mutex-guarded bin, which CollectGarbage empties with glDeleteTextures. Upload failures fall back
 * to the earlier upload or to the white texel.
 */
#include "render/GlTextureCache.h"

#include <string>

#include "engine/Debug.h"

namespace render {

namespace {

// The maps are keyed by raw address, and a new texture can land at a dead one's address. An entry
// therefore counts only if its weak pointer still locks to this very object.
bool Same(const std::weak_ptr<engine::Texture>& weak, const engine::Texture* texture) {
    auto locked = weak.lock();
    return locked && locked.get() == texture;
}

}  // namespace

GlTextureCache::GlTextureCache() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
    white_ = GlTexture::Create();
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, white_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [ptr, owned] : owned_) {
        auto texture = owned.texture.lock();
        if (texture && texture.get() == ptr && texture->gpuHandle() == owned.id) {
            // Runs the releaser, which queues the name into the bin.
            texture->SetGpuHandle(0, 0, nullptr);
        }
    }
    // Has to follow the loop, which has just filled the bin; a releaser that runs after the cache
    // is gone finds no bin and does nothing.
    CollectGarbage();
}

GLuint GlTextureCache::Resolve(const engine::TexturePtr& texture) {
    if (!texture) return white_.id();
    if (texture->isExternal()) return texture->gpuHandle() != 0 ? texture->gpuHandle() : white_.id();

    auto it = owned_.find(texture.get());
    // The texture must still carry the name this cache gave it. If its handle was replaced since,
    // Upload gets 0 and creates a new name instead of writing into a texture owned elsewhere.
    bool ours = it != owned_.end() && Same(it->second.texture, texture.get()) &&
                it->second.id == texture->gpuHandle() && texture->gpuHandle() != 0;
    if (ours && texture->uploadedRevision() == texture->revision()) return texture->gpuHandle();
    if (Upload(texture, ours ? texture->gpuHandle() : 0)) return texture->gpuHandle();
    // Keep showing what was uploaded before rather than nothing.
    return ours ? texture->gpuHandle() : white_.id();
}

bool GlTextureCache::Upload(const engine::TexturePtr& texture, GLuint reuse) {
    const int w = texture->width();
    const int h = texture->height();
    const auto& pixels = texture->pixels();
    // Four bytes per pixel, so a 2x3 texture must hold exactly 24. The casts come first so that
    // the product is not computed in int.
    if (w < 1 || h < 1 || pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        WarnOnce(texture, "has no pixels of its size to upload");
        return false;
    }
    if (w > maxSize_ || h > maxSize_) {
        WarnOnce(texture, "is larger than the GL texture limit");
        return false;
    }
    GlTexture fresh;
    GLuint id = reuse;
    if (id == 0) {
        fresh = GlTexture::Create();
        id = fresh.id();
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLint wrap = texture->wrap == engine::TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Held weakly because the engine texture may outlive this cache.
    std::weak_ptr<Bin> bin = bin_;
    fresh.Release();
    // A handle made by another renderer is let go by its own releaser here.
    texture->SetGpuHandle(id, texture->revision(), [bin](std::uint32_t name) {
        if (auto b = bin.lock()) {
            std::lock_guard<std::mutex> lock(b->mutex);
            b->dead.push_back(name);
        }
    });
    owned_[texture.get()] = Owned{texture, id};
    return true;
}

void GlTextureCache::WarnOnce(const engine::TexturePtr& texture, const char* why) {
    auto& seen = warned_[texture.get()];
    // A first-time entry is an empty weak pointer, so it never matches and the warning goes out
    // once per living texture.
    if (Same(seen, texture.get())) return;
    seen = texture;
    engine::Debug::LogWarning("GlRenderer: texture \"" + texture->name + "\" (" + std::to_string(texture->width()) +
                              "x" + std::to_string(texture->height()) + ") " + why);
}

void GlTextureCache::CollectGarbage() {
    // Swapping the list out keeps the lock short, and releasers are not held up by the GL call.
    std::vector<GLuint> dead;
    {
        std::lock_guard<std::mutex> lock(bin_->mutex);
        dead.swap(bin_->dead);
    }
    if (!dead.empty()) glDeleteTextures(static_cast<GLsizei>(dead.size()), dead.data());
    for (auto it = owned_.begin(); it != owned_.end();) {
        if (it->second.texture.expired()) it = owned_.erase(it);
        else ++it;
    }
    for (auto it = warned_.begin(); it != warned_.end();) {
        if (it->second.expired()) it = warned_.erase(it);
        else ++it;
    }
}

}  // namespace render
