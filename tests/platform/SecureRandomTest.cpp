#include "platform/SecureRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::SecureRandom;

namespace {

// Hands out scripted bytes in order, however the caller splits its requests.
SecureRandom Scripted(std::function<std::uint8_t(std::size_t)> byteAt) {
    auto position = std::make_shared<std::size_t>(0);
    return SecureRandom([byteAt, position](std::span<std::uint8_t> out) {
        for (auto& b : out) b = byteAt((*position)++);
    });
}

}  // namespace

TEST(SecureRandomTest, KeysDiscardTheFirstByteAndRedrawZeros) {
    // 1, 2, 3, ...: the 1 is discarded, then 2..6 pick "c", "d", "e", "f", "1".
    EXPECT_EQ(Scripted([](std::size_t i) { return static_cast<std::uint8_t>(i + 1); }).UniqueKey(5), "cdef1");

    // Only every third byte is non-zero, always 17 (index 1): a zero slipping through would give "a".
    const auto sparse = Scripted([](std::size_t i) { return static_cast<std::uint8_t>(i % 3 == 2 ? 17 : 0); });
    EXPECT_EQ(sparse.UniqueKey(12), std::string(12, 'b'));

    // 16, 32, ... 240 are all 0 modulo 16 and give "a"; 15 gives "0".
    EXPECT_EQ(Scripted([](std::size_t i) { return static_cast<std::uint8_t>(i == 0 ? 1 : (i % 2 ? 240 : 15)); })
                  .UniqueKey(4),
              "a0a0");
}

TEST(SecureRandomTest, SystemKeysAndBytes) {
    SecureRandom random;
    for (int size : {0, 1, 40, 1000}) {
        const auto key = random.UniqueKey(size);
        EXPECT_EQ(key.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(key.find_first_not_of("abcdef1234567890"), std::string::npos) << key;
    }
    EXPECT_TRUE(random.UniqueKey(-3).empty());

    // 64 KiB from the kernel hold about 256 zeros; none may survive.
    std::vector<std::uint8_t> bytes(65536);
    random.FillNonZero(bytes);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 0);
    EXPECT_NE(random.UniqueKey(40), random.UniqueKey(40));
}
