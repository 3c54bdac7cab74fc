#pragma once
// A file address with a long query string, as signed addresses have.
#include <string>

namespace benchdata {

inline std::string SignedUrl(const std::string& path) {
    return "https://cdn.bench.test/" + path + "?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=" +
           std::string(40, 'C') + "&X-Amz-Date=20240101T000000Z&X-Amz-Expires=604800&X-Amz-Signature=" +
           std::string(64, 'f');
}

}  // namespace benchdata
