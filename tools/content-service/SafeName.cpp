/*
 * Accepts 1 to 128 characters from an ASCII allow-list. Refusing a leading dot also rules out "."
 * and "..", and hidden files.
 */
#include "content-service/SafeName.h"

namespace contentservice {

bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace contentservice
