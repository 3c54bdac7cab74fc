#pragma once
// Locale-free texts of numbers and strings for the analytics wire formats.
#include <cstddef>
#include <string>
#include <string_view>

namespace analytics {

class TextFormat {
public:
    // The shortest decimal text that reads back as the same float ("0.1", "1e-05").
    static std::string ShortestFloat(float value);
    // The float as a double holding its shortest text's value, so a JSON writer
    // that widens floats prints 0.1 and not 0.10000000149011612.
    static double FloatForJson(float value);
    // At most 7 significant digits, scientific form for very small and large
    // values with an upper-case "E" ("10.5", "360", "1E-05").
    static std::string GeneralFloat(float value);
    // Appends `text` as a quoted JSON string; bytes that are not valid UTF-8
    // become U+FFFD, so the result is always valid JSON.
    static void AppendJsonString(std::string& out, std::string_view text);
    // The first `count` code points of a UTF-8 text, never splitting a sequence.
    static std::string FirstCodePoints(std::string_view text, std::size_t count);
};

}  // namespace analytics
