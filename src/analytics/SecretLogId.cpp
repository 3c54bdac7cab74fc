/*
 * Hashes the text with OpenSSL's one-shot digest call and renders the first four bytes as hex for
 * the log.
 */
#include "analytics/SecretLogId.h"

#include <openssl/evp.h>

#include <array>

namespace analytics {

std::string SecretLogId(std::string_view secret) {
    if (secret.empty()) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length < 4) {
        return "#unknown";
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "#";
    for (unsigned int i = 0; i < 4; ++i) {
        // High half first: the byte 0x3f gives "3f".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace analytics
