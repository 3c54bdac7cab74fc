/*
 * Records image requests and, when told to, posts answers for them to the receiver object's inbox.
 * A successful answer stores a texture under a fresh handle, which Lookup resolves until the
 * textures are deleted.
 */
#include "platform/ScriptedFaceDecoder.h"

namespace platform {

ScriptedFaceDecoder::ScriptedFaceDecoder(engine::MessageInbox& inbox, std::string receiverObjectName)
    : inbox_(inbox), receiver_(std::move(receiverObjectName)) {}

void ScriptedFaceDecoder::loadImageReturnTexturePtrv2(const std::string& path, const std::string& slug,
                                                      std::int32_t index) {
    requests_.push_back({path, slug, index, 0});
}

void ScriptedFaceDecoder::DeleteAllTexturePtr() {
    // Only the textures go: requests stay, and the handle counter is not reset, so an old handle
    // cannot come to mean a newer texture.
    ++deleteAllCount_;
    textures_.clear();
}

engine::TexturePtr ScriptedFaceDecoder::Lookup(std::uint32_t handle) const {
    const auto it = textures_.find(handle);
    return it == textures_.end() ? nullptr : it->second;
}

std::uint32_t ScriptedFaceDecoder::Answer(std::size_t requestIndex, engine::TexturePtr texture) {
    Request& request = requests_.at(requestIndex);
    const std::uint32_t handle = nextHandle_++;
    // The handle's low byte goes into the colour, so neighbouring answers get different textures.
    if (!texture) texture = engine::Texture::Solid(2, 2, static_cast<std::uint8_t>(handle), 0, 0);
    // Stored before the message is posted, so the handle already resolves when the receiver reads
    // it.
    textures_.emplace(handle, std::move(texture));
    ++request.timesAnswered;
    inbox_.Post(receiver_, kAnswerMethod, AnswerText(request.slug, request.index, handle));
    return handle;
}

void ScriptedFaceDecoder::AnswerFailure(std::size_t requestIndex) {
    Request& request = requests_.at(requestIndex);
    ++request.timesAnswered;
    inbox_.Post(receiver_, kAnswerMethod, AnswerText(request.slug, request.index, 0));
}

void ScriptedFaceDecoder::AnswerAll() {
    for (std::size_t i = 0; i < requests_.size(); ++i) Answer(i);
}

void ScriptedFaceDecoder::AnswerRaw(std::string text) { inbox_.Post(receiver_, kAnswerMethod, std::move(text)); }

}  // namespace platform
