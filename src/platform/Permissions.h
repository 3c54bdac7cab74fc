#pragma once
// Runtime permissions. This platform grants every permission; a test can deny
// one and grant it later, and see the requests made.
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class Permissions {
public:
    bool HasUserAuthorizedPermission(std::string_view permission) const;
    // Asks the user; here it only records the request.
    void RequestUserPermission(std::string_view permission);
    int requestCount(std::string_view permission) const;

    void Deny(std::string_view permission);
    void Grant(std::string_view permission);

private:
    std::set<std::string, std::less<>> denied_;
    std::map<std::string, int, std::less<>> requests_;
};

}  // namespace platform
