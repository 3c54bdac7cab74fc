#pragma once
// The binding state of a device, as the binding client holds it and the
// driver, the panels and the scene master read it.
#include <cstdint>
#include <string_view>

namespace binding {

enum class VRBH_State : std::int32_t {
    STARTUP = 0,  // only the driver's remembered state before its first frame
    UNASSIGNED = 1,
    UNBOUND = 2,
    NOTCONNECTED = 3,
    BINDING = 4,
    EXPIRED = 5,
    DROPPED = 6,
    BOUND = 7,
};

constexpr std::string_view ToString(VRBH_State state) {
    switch (state) {
        case VRBH_State::STARTUP: return "STARTUP";
        case VRBH_State::UNASSIGNED: return "UNASSIGNED";
        case VRBH_State::UNBOUND: return "UNBOUND";
        case VRBH_State::NOTCONNECTED: return "NOTCONNECTED";
        case VRBH_State::BINDING: return "BINDING";
        case VRBH_State::EXPIRED: return "EXPIRED";
        case VRBH_State::DROPPED: return "DROPPED";
        case VRBH_State::BOUND: return "BOUND";
    }
    return "?";
}

}  // namespace binding
