#pragma once
// How a render was reached (VREMaster::ViewType); it decides the usage-event
// category, the reorientation and the navigation method a presenter publishes.
#include <cstdint>
#include <string_view>

namespace viewer {

enum class ViewType : std::int32_t {
    DEFAULT = 0,
    HOTSPOT = 1,
    COLLAB_HOTSPOT = 2,
    COLLAB_FLOORPLAN_HOTSPOT = 3,
    FLOORPLAN_HOTSPOT = 4,
    SCENE_GROUP = 5,
};

// The usage-event category of a load; empty for SCENE_GROUP (no event).
constexpr std::string_view ViewTypeCategory(ViewType type) {
    switch (type) {
        case ViewType::DEFAULT: return "View";
        case ViewType::HOTSPOT: return "View Hotspot";
        case ViewType::COLLAB_HOTSPOT: return "Collab View Hotspot";
        case ViewType::COLLAB_FLOORPLAN_HOTSPOT: return "Collab View Floorplan Hotspot";
        case ViewType::FLOORPLAN_HOTSPOT: return "Floorplan View Hotspot";
        case ViewType::SCENE_GROUP: return "";
    }
    return "";
}

// The navigation method a presenter publishes for a load.
constexpr std::string_view ViewTypeNavMethod(ViewType type) {
    switch (type) {
        case ViewType::COLLAB_FLOORPLAN_HOTSPOT:
        case ViewType::FLOORPLAN_HOTSPOT: return "floorplan";
        case ViewType::HOTSPOT:
        case ViewType::COLLAB_HOTSPOT: return "hotspot";
        default: return "linear";
    }
}

}  // namespace viewer
