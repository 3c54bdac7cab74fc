#pragma once
// The nav-point marker template: a small world-space canvas with a UI group,
// an angle fade, a button face and the marker component.
namespace engine {
class Engine;
}

namespace devtools {

inline constexpr const char* kNavPointMarkerTemplate = "DevtoolsNavPointMarker";

// Registers it once.
void RegisterNavPointTemplates(engine::Engine& engine);

}  // namespace devtools
