/*
 * Formats a float through std::to_chars; 32 characters hold any shortest float text.
 */
#include "content/FloatText.h"

#include <charconv>

namespace content {

std::string FloatToText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace content
