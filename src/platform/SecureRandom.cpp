/*
 * Draws random bytes through a replaceable source and builds keys from them. UniqueKey calls
 * FillNonZero, which calls Fill, so a scripted source sees each request.
 */
#include "platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace platform {

SecureRandom::SecureRandom() : fill_(&SecureRandom::FillFromSystem) {}

// An empty function falls back to the system source, so fill_ can be called without a check.
SecureRandom::SecureRandom(FillFunction fill) : fill_(fill ? std::move(fill) : FillFunction(&FillFromSystem)) {}

void SecureRandom::FillFromSystem(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may return fewer bytes than asked, so the loop goes on from done.
        const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += static_cast<std::size_t>(got);
    }
}

void SecureRandom::Fill(std::span<std::uint8_t> out) const {
    if (!out.empty()) fill_(out);
}

void SecureRandom::FillNonZero(std::span<std::uint8_t> out) const {
    Fill(out);
    for (auto& byte : out) {
        while (byte == 0) Fill({&byte, 1});
    }
}

std::string SecureRandom::UniqueKey(int maxSize) const {
    static constexpr char kAlphabet[] = "abcdef1234567890";
    std::uint8_t discarded = 0;
    // Drawn before the size check, so even maxSize 0 uses up a byte.
    FillNonZero({&discarded, 1});
    if (maxSize <= 0) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(maxSize));
    FillNonZero(bytes);
    std::string key(bytes.size(), 'a');
    // For example, byte 17 gives index 1, a 'b'.
    for (std::size_t i = 0; i < bytes.size(); ++i) key[i] = kAlphabet[bytes[i] % 16];
    return key;
}

}  // namespace platform
