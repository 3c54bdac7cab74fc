#pragma once
// An address as it may appear in logs and events: query and fragment cut
// off, since they can carry codes and tokens.
#include <string>
#include <string_view>

namespace platform {

std::string AddressForLog(std::string_view url);

}  // namespace platform
