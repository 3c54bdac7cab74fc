#pragma once
// Keeps the device's service token out of the record files in clear text:
// AES-256-GCM with a key made on first use and kept in a file of its own that
// only the owner may read (0600, in a folder of mode 0700). A protected token
// reads "enc1:" + base64(nonce | ciphertext | tag). Text without the mark is
// a token saved in clear by an older build; it is accepted and protected at
// the next save.
//
// A key is made only where none exists. A key file that cannot be read, is
// of the wrong size, belongs to another user or that others may read is
// refused (no token is kept or revealed) and left as it is: replacing it
// would lose the token it protects.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SecureRandom.h"

namespace binding {

class TokenVault {
public:
    static constexpr std::string_view kMark = "enc1:";
    static constexpr std::size_t kKeyBytes = 32;

    // `keyPath`: the key file; its folder is made (0700) when missing.
    explicit TokenVault(std::string keyPath, platform::SecureRandom random = platform::SecureRandom());

    // The protected form; empty text stays empty. None when no key can be
    // had (the caller then stores no token rather than a clear one).
    std::optional<std::string> Protect(std::string_view token);
    // The token; a protected text that does not open (another key, a changed
    // byte) gives empty, and the next full device document restores it.
    std::string Reveal(std::string_view stored);

    static bool IsProtected(std::string_view stored) { return stored.substr(0, kMark.size()) == kMark; }
    const std::string& keyPath() const { return keyPath_; }

    // The folder for the key file under a data folder.
    static std::string KeyPathFor(const std::string& persistentDataPath);

private:
    using Key = std::array<std::uint8_t, kKeyBytes>;
    struct KeyRead {
        enum class Status { Ok, Missing, Refused };
        Status status = Status::Refused;
        Key key{};
        std::string why;
    };
    const Key* EnsureKey();
    KeyRead ReadKey() const;
    // False when no key could be put in place; `exists` tells a key that
    // another writer put there first.
    bool WriteNewKey(const Key& key, bool& exists) const;

    std::string keyPath_;
    platform::SecureRandom random_;
    std::optional<Key> key_;
};

}  // namespace binding
