/*
 * Encrypts a token for storage with AES-256-GCM and turns it back, under a key kept in its own
 * file. Protect returns kMark followed by Base64 of nonce, ciphertext and tag; Reveal takes that
 * apart again and passes unmarked text through unchanged. Both get the key from EnsureKey, which
 * uses the cached one, reads the file or, when there is none, creates it. An existing key file is
 * not replaced, since tokens stored under it would become unreadable. When the key or the cipher
 * fails, Protect gives nullopt and Reveal an empty string.
 */
#include "binding/TokenVault.h"

#include <fcntl.h>
#include <stdio.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "platform/AtomicFile.h"

namespace binding {

namespace {

constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// Bound into the tag but not stored. Protect and Reveal must feed the same bytes, so changing them
// makes every token stored before fail its check.
constexpr std::string_view kAad = "zirko.auth_token";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups: 29 bytes need (29 + 2) / 3 * 4 = 40 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes fill 24 bits, which are cut into four 6-bit indexes. A lone last byte 0x4D
        // gives n = 0x4D0000 and indexes 19 and 16, so the group is "TQ==".
        std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Unbase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    auto value = [](char c) -> int {
        // strchr also matches the terminating zero of the alphabet, so a '\0' in the text has to
        // be ruled out separately.
        const char* p = std::strchr(kAlphabet, c);
        return (c != '\0' && p) ? static_cast<int>(p - kAlphabet) : -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<std::size_t>(k)];
            // Padding is taken only in the last two places of the last group. After one '=' any
            // other character fails, so "TQ=A" is refused.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad > 0 || (v[k] = value(c)) < 0) {
                return std::nullopt;
            }
        }
        std::uint32_t n = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                          (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // One '=' leaves two bytes of the group and two leave one: "TQ==" gives back just 0x4D.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership so that the caller can close the descriptor itself and see the result;
    // the destructor then finds -1 and does nothing.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

TokenVault::TokenVault(std::string keyPath, platform::SecureRandom random)
    : keyPath_(std::move(keyPath)), random_(std::move(random)) {}

std::string TokenVault::KeyPathFor(const std::string& persistentDataPath) {
    return persistentDataPath + "/keystore/device_token.key";
}

TokenVault::KeyRead TokenVault::ReadKey() const {
    KeyRead result;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    Fd fd(::open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        // Missing is the one status that lets EnsureKey make a new key, so a file that is there
        // but cannot be opened must not be reported that way.
        if (err == ENOENT) result.status = KeyRead::Status::Missing;
        result.why = std::strerror(err);
        return result;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the checks and the reads concern the same
    // file even if the path is replaced in between.
    if (::fstat(fd.get(), &st) != 0) {
        result.why = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.why = "not a regular file";
    } else if (st.st_uid != ::geteuid()) {
        result.why = "owned by another user";
    } else if ((st.st_mode & 077) != 0) {
        // Mode 0600 has no bit in common with 077 and passes; 0640 leaves 040 and ends here.
        result.why = "readable or writable by others";
    } else if (st.st_size != static_cast<off_t>(kKeyBytes)) {
        result.why = "not " + std::to_string(kKeyBytes) + " bytes long";
    }
    if (!result.why.empty()) return result;
    std::size_t got = 0;
    // read may give fewer bytes than asked for, so each round goes on from got. Zero means the
    // file ended before the key was full.
    while (got < result.key.size()) {
        ssize_t n = ::read(fd.get(), result.key.data() + got, result.key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            result.why = n < 0 ? std::strerror(errno) : "cut short";
            return result;
        }
        got += static_cast<std::size_t>(n);
    }
    result.status = KeyRead::Status::Ok;
    return result;
}

bool TokenVault::WriteNewKey(const Key& key, bool& exists) const {
    exists = false;
    std::filesystem::path path(keyPath_);
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        ::chmod(path.parent_path().c_str(), 0700);
    }
    // A key write killed half-way left its temporary; there is no key, so
    // no write of it can be in flight.
    platform::AtomicFile::RemoveStaleTemp(keyPath_);
    std::string temp;
    Fd fd(platform::AtomicFile::CreateTemp(keyPath_, temp));
    if (fd.get() < 0) return false;
    std::size_t put = 0;
    while (put < key.size()) {
        ssize_t n = ::write(fd.get(), key.data() + put, key.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::unlink(temp.c_str());
            return false;
        }
        put += static_cast<std::size_t>(n);
    }
    // Flushed before the file takes its final name; otherwise a crash could leave that name on
    // incomplete contents.
    const bool synced = ::fsync(fd.get()) == 0;
    const bool closed = ::close(fd.release()) == 0;
    if (!synced || !closed) {
        ::unlink(temp.c_str());
        return false;
    }
    // Never over a key that is there: it may protect a stored token.
    int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, keyPath_.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a hard link refuses an existing name too.
        rc = ::link(temp.c_str(), keyPath_.c_str());
    }
    // Saved at once, because the unlink that follows may change errno.
    const int err = errno;
    ::unlink(temp.c_str());
    if (rc != 0) {
        // Tells EnsureKey that another key file holds the name, so it reads that one instead of
        // giving up.
        exists = err == EEXIST;
        return false;
    }
    return true;
}

// The result points into key_, so it must not outlive this object. A null result has been logged
// but is not remembered, so the next call tries again.
const TokenVault::Key* TokenVault::EnsureKey() {
    if (key_) return &*key_;
    KeyRead existing = ReadKey();
    if (existing.status == KeyRead::Status::Missing) {
        Key fresh{};
        try {
            random_.Fill(fresh);
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("TokenVault: no random key: ") + e.what());
            return nullptr;
        }
        bool exists = false;
        if (WriteNewKey(fresh, exists)) {
            key_ = fresh;
            return &*key_;
        }
        if (!exists) {
            engine::Debug::LogWarning("TokenVault: cannot keep the key in " + keyPath_);
            return nullptr;
        }
        existing = ReadKey();  // another writer made one first: that one counts
    }
    if (existing.status != KeyRead::Status::Ok) {
        engine::Debug::LogWarning("TokenVault: the key file " + keyPath_ + " is refused: " + existing.why);
        return nullptr;
    }
    key_ = existing.key;
    return &*key_;
}

std::optional<std::string> TokenVault::Protect(std::string_view token) {
    // An empty token is kept as empty text, so no key is read or created for it.
    if (token.empty()) return std::string();
    const Key* key = EnsureKey();
    if (!key) return std::nullopt;

    // Nonce, ciphertext and tag lie one after the other. GCM adds no padding, so a 40-byte token
    // takes 12 + 40 + 16 = 68 bytes, or 92 Base64 characters after the mark.
    std::vector<std::uint8_t> out(kNonceBytes + token.size() + kTagBytes);
    try {
        // Each call needs a fresh nonce: under GCM, using one twice with the same key breaks both
        // secrecy and the tag.
        random_.Fill(std::span<std::uint8_t>(out.data(), kNonceBytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The cipher is chosen first without key or nonce, because the nonce length has to be set
    // before the nonce is given. The update with a null output feeds kAad into the tag and writes
    // nothing.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), out.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(kAad), static_cast<int>(kAad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &len, Bytes(token), static_cast<int>(token.size())) != 1) {
        return std::nullopt;
    }
    // len now holds the count from the token's update; the one from kAad was overwritten.
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + total, &len) != 1) return std::nullopt;
    total += len;
    // The tag can be fetched only after the final step has run, and goes right behind the
    // ciphertext.
    if (static_cast<std::size_t>(total) != token.size() ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            out.data() + kNonceBytes + token.size()) != 1) {
        return std::nullopt;
    }
    return std::string(kMark) + Base64(out);
}

std::string TokenVault::Reveal(std::string_view stored) {
    if (!IsProtected(stored)) return std::string(stored);
    auto bytes = Unbase64(stored.substr(kMark.size()));
    // Nonce and tag alone make 28 bytes. Anything shorter would make the unsigned subtraction for
    // cipherLen wrap round.
    if (!bytes || bytes->size() < kNonceBytes + kTagBytes) return {};
    const Key* key = EnsureKey();
    if (!key) return {};

    const std::size_t cipherLen = bytes->size() - kNonceBytes - kTagBytes;
    // The spare byte keeps data() non-null when cipherLen is zero; OpenSSL would take a null
    // output as a request to add associated data.
    std::vector<std::uint8_t> plain(cipherLen + 1);
    std::vector<std::uint8_t> tag(bytes->end() - static_cast<std::ptrdiff_t>(kTagBytes), bytes->end());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), bytes->data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(kAad), static_cast<int>(kAad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain.data(), &len, bytes->data() + kNonceBytes, static_cast<int>(cipherLen)) != 1) {
        return {};
    }
    int total = len;
    // The bytes in plain are unverified until the final step accepts the tag. A different key or
    // altered data fails here, and none of the decrypted text is returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plain.data() + total, &len) != 1) {
        return {};
    }
    total += len;
    return std::string(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(total));
}

}  // namespace binding
