#pragma once
// One code point appended to a UTF-8 string, in its shortest form.
#include <string>

namespace platform {

void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
