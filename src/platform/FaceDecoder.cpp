/*
 * Builds the answer text: slug "sky", index 2, handle 7 give "sky;2;7".
 */
#include "platform/FaceDecoder.h"

namespace platform {

std::string FaceDecoder::AnswerText(const std::string& slug, std::int32_t index, std::uint32_t handle) {
    return slug + ";" + std::to_string(index) + ";" + std::to_string(handle);
}

}  // namespace platform
