#pragma once
// The face decoder: decodes cube-face image files away from the main thread
// and answers each request exactly once, later, by posting the message
// "OnTexPtrReceived" with the text "slug;index;handle" to the receiver
// object's name in the engine's message inbox. The handle names the decoded
// texture in the decoder's own registry (0: the file could not be decoded);
// the renderer uploads the texture when it is first drawn.
#include <cstdint>
#include <string>

#include "engine/Texture.h"

namespace platform {

class FaceDecoder {
public:
    static constexpr const char* kAnswerMethod = "OnTexPtrReceived";

    virtual ~FaceDecoder() = default;

    // Asks for the face `index` of `slug` from the image file at `path`; never answers inside this call.
    virtual void loadImageReturnTexturePtrv2(const std::string& path, const std::string& slug,
                                             std::int32_t index) = 0;
    // Releases every face texture this decoder made; their handles look up as null from now on.
    virtual void DeleteAllTexturePtr() = 0;
    // The texture an answer named, or null for 0, a released or an unknown handle.
    virtual engine::TexturePtr Lookup(std::uint32_t handle) const = 0;

    // The answer's text: slug, index and handle separated by ";".
    static std::string AnswerText(const std::string& slug, std::int32_t index, std::uint32_t handle);
};

}  // namespace platform
