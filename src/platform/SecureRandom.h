#pragma once
// Cryptographically random bytes from the kernel (getrandom), and the random
// keys built from them. The byte source can be replaced so that tests can
// script the bytes; the default needs no state.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace platform {

class SecureRandom {
public:
    // Fills the whole span or throws std::system_error.
    using FillFunction = std::function<void(std::span<std::uint8_t>)>;

    SecureRandom();
    explicit SecureRandom(FillFunction fill);

    // Throws std::system_error when the system cannot give random bytes.
    void Fill(std::span<std::uint8_t> out) const;
    // As Fill, with every zero byte drawn again, so each byte is 1 to 255.
    void FillNonZero(std::span<std::uint8_t> out) const;

    // `maxSize` characters from "abcdef1234567890": one non-zero byte is drawn
    // and discarded, then character i is the letter at (non-zero byte i) mod 16.
    std::string UniqueKey(int maxSize) const;

    static void FillFromSystem(std::span<std::uint8_t> out);

private:
    FillFunction fill_;
};

}  // namespace platform
