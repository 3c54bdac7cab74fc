#pragma once
// A reference-counted texture: CPU pixels (RGBA8, rows top to bottom) and the
// GPU handle slot that the renderer fills when a GL context exists. Share it
// as std::shared_ptr<Texture>; the last owner releases both.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    Texture(int width, int height, std::vector<std::uint8_t> rgba = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A texture that wraps a GPU texture made elsewhere (the face decoder's).
    static std::shared_ptr<Texture> FromExternal(std::uint32_t gpuHandle, int width, int height);
    static std::shared_ptr<Texture> Solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                          std::uint8_t a = 255);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& mutablePixels() { ++revision_; return pixels_; }
    // Bumped whenever the CPU pixels change, so the renderer knows to upload.
    std::uint64_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

    std::string name;
    TextureWrap wrap = TextureWrap::Clamp;

    std::uint32_t gpuHandle() const { return gpuHandle_; }
    std::uint64_t uploadedRevision() const { return uploadedRevision_; }
    bool isExternal() const { return external_; }
    // Set by the renderer after upload; the releaser runs when the texture dies.
    void SetGpuHandle(std::uint32_t handle, std::uint64_t revision, std::function<void(std::uint32_t)> releaser);
    // Drops the CPU copy once uploaded, to save memory.
    void ReleaseCpuPixels();

    // How many textures are alive; lets tests and benchmarks catch leaks.
    static std::int64_t LiveCount();

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t revision_ = 1;
    std::uint32_t gpuHandle_ = 0;
    std::uint64_t uploadedRevision_ = 0;
    bool external_ = false;
    std::function<void(std::uint32_t)> releaser_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
