// A reply datagram of a time server.
#include <array>
#include <cstring>

#include "FuzzTarget.h"
#include "binding/TimeMaster.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    std::array<std::uint8_t, binding::TimeMaster::kPacketBytes> reply{};
    reply[0] = 0x24;  // no leap warning, version 4, server mode
    reply[1] = 2;     // stratum
    const std::uint8_t transmit[8] = {0xE9, 0x3C, 0x2A, 0x10, 0x80, 0x00, 0x00, 0x00};
    std::memcpy(reply.data() + 40, transmit, sizeof transmit);
    seeds.Add("reply.bin", std::string(reinterpret_cast<const char*>(reply.data()), reply.size()));
}

void ZirkoFuzzInput(std::string_view bytes) {
    binding::TimeMaster::ReadReply(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
