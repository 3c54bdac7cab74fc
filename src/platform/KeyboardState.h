#pragma once
// The keys the viewer reacts to, as the window (or a test) reports them. A key
// pressed between two frames reads as "went down" during the next frame only,
// for every reader; it reads as held until it is released.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// MousePrimary is the primary mouse button, read like a key (developer tools).
enum class Key : std::uint8_t {
    LeftArrow = 0,
    RightArrow = 1,
    Keypad5 = 2,
    V = 3,
    Keypad4 = 4,
    Keypad8 = 5,
    Tab = 6,
    K = 7,
    MousePrimary = 8,
};

class KeyboardState {
public:
    static constexpr std::size_t kKeyCount = 9;

    void Press(Key key);
    void Release(Key key);

    bool GetKeyDown(Key key) const;
    bool GetKey(Key key) const { return held_[Index(key)]; }

private:
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    std::array<std::uint64_t, kKeyCount> downFrame_{};
    std::array<bool, kKeyCount> held_{};
};

}  // namespace platform
