/*
 * Keeps a set of denied names and a count of requests per name; neither affects the other.
 */
#include "platform/Permissions.h"

namespace platform {

// A name that was never denied counts as granted, and requesting a denied one does not lift the
// denial.
bool Permissions::HasUserAuthorizedPermission(std::string_view permission) const {
    return denied_.find(permission) == denied_.end();
}

void Permissions::RequestUserPermission(std::string_view permission) {
    auto it = requests_.find(permission);
    // Starts at 0, so the first request counts as 1.
    if (it == requests_.end()) it = requests_.emplace(std::string(permission), 0).first;
    ++it->second;
}

int Permissions::requestCount(std::string_view permission) const {
    auto it = requests_.find(permission);
    return it == requests_.end() ? 0 : it->second;
}

void Permissions::Deny(std::string_view permission) { denied_.emplace(permission); }

void Permissions::Grant(std::string_view permission) {
    auto it = denied_.find(permission);
    if (it != denied_.end()) denied_.erase(it);
}

}  // namespace platform
