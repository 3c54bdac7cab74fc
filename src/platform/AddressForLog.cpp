/*
 * Copies an address up to its first '?' or '#', or whole when it has neither.
 */
#include "platform/AddressForLog.h"

namespace platform {

std::string AddressForLog(std::string_view url) {
    const auto cut = url.find_first_of("?#");
    return std::string(url.substr(0, cut));
}

}  // namespace platform
