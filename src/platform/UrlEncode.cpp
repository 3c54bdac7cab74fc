#include "platform/UrlEncode.h"

namespace platform {

namespace {
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // "." and ".." as a whole would be dot segments in a path, which the HTTP
    // library removes, so the request would reach another path.
    if (text == ".") return "%2E";
    if (text == "..") return "%2E%2E";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string UrlEncodeFields(std::span<const HttpFormField> fields) {
    std::string out;
    for (const HttpFormField& f : fields) {
        if (!out.empty()) out.push_back('&');
        out += UrlEncode(f.name);
        out.push_back('=');
        out += UrlEncode(f.value);
    }
    return out;
}

}  // namespace platform
