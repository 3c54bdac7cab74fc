#pragma once
// A face decoder for tests: it records requests and answers only when the test
// says so, in any order, more than once, never, or as a failure (handle 0),
// posting "OnTexPtrReceived" to the inbox like the real one. Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/MessageInbox.h"
#include "platform/FaceDecoder.h"

namespace platform {

class ScriptedFaceDecoder final : public FaceDecoder {
public:
    struct Request {
        std::string path;
        std::string slug;
        std::int32_t index = 0;
        int timesAnswered = 0;
    };

    ScriptedFaceDecoder(engine::MessageInbox& inbox, std::string receiverObjectName);

    void loadImageReturnTexturePtrv2(const std::string& path, const std::string& slug, std::int32_t index) override;
    void DeleteAllTexturePtr() override;
    engine::TexturePtr Lookup(std::uint32_t handle) const override;

    const std::vector<Request>& Requests() const { return requests_; }
    int DeleteAllCount() const { return deleteAllCount_; }
    // Textures made by answers and not yet released.
    std::size_t TextureCount() const { return textures_.size(); }
    void ClearRequests() { requests_.clear(); }

    // Answers request `requestIndex` (throws std::out_of_range for a request never made) with
    // `texture`, or a small solid one when null, under a new handle, which it returns.
    std::uint32_t Answer(std::size_t requestIndex, engine::TexturePtr texture = nullptr);
    // Answers request `requestIndex` with handle 0, as for a file that could not be decoded.
    void AnswerFailure(std::size_t requestIndex);
    // Answers every recorded request once, in the order they were made.
    void AnswerAll();
    // Posts any text as an answer, for messages no decoder would send.
    void AnswerRaw(std::string text);

private:
    engine::MessageInbox& inbox_;
    std::string receiver_;
    std::vector<Request> requests_;
    std::unordered_map<std::uint32_t, engine::TexturePtr> textures_;
    std::uint32_t nextHandle_ = 1;
    int deleteAllCount_ = 0;
};

}  // namespace platform
