/*
 * Manages the lifetime of a texture's CPU pixels and GPU handle, and keeps an atomic count of the
 * live objects. SetGpuHandle stores the handle with its releaser, which the destructor later
 * calls.
 */
#include "engine/Texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::int64_t> g_liveTextures{0};
}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), pixels_(std::move(rgba)) {
    ++g_liveTextures;
}

Texture::~Texture() {
    // A texture from FromExternal has no releaser at first, so its handle is left to whoever made
    // it.
    if (gpuHandle_ != 0 && releaser_) releaser_(gpuHandle_);
    --g_liveTextures;
}

std::shared_ptr<Texture> Texture::FromExternal(std::uint32_t gpuHandle, int width, int height) {
    auto t = std::make_shared<Texture>(width, height);
    t->gpuHandle_ = gpuHandle;
    t->external_ = true;
    // Equal revisions mark the content as already uploaded, since there are no CPU pixels to send.
    t->uploadedRevision_ = t->revision_;
    return t;
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return std::make_shared<Texture>(width, height, std::move(px));
}

void Texture::SetGpuHandle(std::uint32_t handle, std::uint64_t revision,
                           std::function<void(std::uint32_t)> releaser) {
    // The old releaser must run before it is replaced. An upload into the same handle keeps that
    // handle alive.
    if (gpuHandle_ != 0 && gpuHandle_ != handle && releaser_) releaser_(gpuHandle_);
    gpuHandle_ = handle;
    uploadedRevision_ = revision;
    releaser_ = std::move(releaser);
}

void Texture::ReleaseCpuPixels() {
    // Clearing alone keeps the capacity, hence the shrink. The revision stays, so the emptied
    // buffer does not count as a change.
    pixels_.clear();
    pixels_.shrink_to_fit();
}

std::int64_t Texture::LiveCount() { return g_liveTextures.load(); }

}  // namespace engine
