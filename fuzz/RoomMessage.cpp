// A room message from a peer: one msgpack value, most often a property table.
#include "FuzzTarget.h"
#include "platform/RoomTableCodec.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    platform::RoomTable nested{{"x", 1.5f}, {"y", 2.25}, {"name", "spot"}};
    platform::RoomTable table{{"fpr", "render-a"}, {"actor", 7}, {"on", true}, {"pose", nested}};
    const auto bytes = platform::EncodeRoomTable(table);
    seeds.Add("table.bin", std::string(bytes.begin(), bytes.end()));
    const auto text = platform::EncodeRoomValue(platform::RoomValue("hello"));
    seeds.Add("text.bin", std::string(text.begin(), text.end()));
}

void ZirkoFuzzInput(std::string_view bytes) {
    if (auto value = platform::DecodeRoomValue(bytes.data(), bytes.size())) {
        // What was accepted must encode to a message that decodes again.
        const auto again = platform::EncodeRoomValue(*value);
        if (!platform::DecodeRoomValue(again.data(), again.size())) __builtin_trap();
    }
    platform::DecodeRoomTable(bytes.data(), bytes.size());
}
