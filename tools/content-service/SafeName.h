#pragma once
// Outside text (device codes, slugs, file names) is only ever used as one
// plain path component: letters, digits, "-", "_" and ".", not starting with ".".
#include <string_view>

namespace contentservice {

bool IsSafeName(std::string_view name);

}  // namespace contentservice
