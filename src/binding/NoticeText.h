#pragma once
// The service's notice texts carry escape sequences ("\n", "\u00e9"); they are
// shown with the escapes turned into the characters they stand for.
#include <optional>
#include <string>
#include <string_view>

namespace binding {

class NoticeText {
public:
    // \a \b \t \n \v \f \r \e, \0 and octal (up to three digits), \xHH,
    // \uXXXX (one UTF-16 unit; surrogate pairs are joined, a lone surrogate
    // becomes U+FFFD), \cX, and a backslash before any other character that
    // is not a letter or digit gives that character. Anything else (an
    // unknown letter escape, a short \x or \u, a trailing backslash) is
    // refused: none.
    static std::optional<std::string> Unescape(std::string_view text);
    // What a notice shows: the unescaped text, or the text as received when
    // unescaping refuses it.
    static std::string ForDisplay(std::string_view text);
};

}  // namespace binding
