// A reply datagram of a time server.
#include <array>
#include <cstring>

#include "FuzzTarget.h"
#include "binding/TimeMaster.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    std::array<std::uint8_t, binding::TimeMaster::kPacketBytes> reply{};
    reply[0] = 0x24;  // no leap warning, version 4, server mode
    reply[1] = 2;     // stratum
    const std::uint8_t originate[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::memcpy(reply.data() + 24, originate, sizeof originate);
    const std::uint8_t transmit[8] = {0xE9, 0x3D, 0x2A, 0x10, 0x80, 0x00, 0x00, 0x00};
    std::memcpy(reply.data() + 40, transmit, sizeof transmit);
    seeds.Add("reply.bin", std::string(reinterpret_cast<const char*>(reply.data()), reply.size()));
}

void ZirkoFuzzInput(std::string_view bytes) {
    // The stamp the seed echoes: inputs that keep it reach the time checks.
    binding::TimeMaster::ReadReply(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0x0123456789ABCDEFULL);
}
