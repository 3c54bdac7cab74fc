#pragma once
// Navigation points shot at known positions of one building, read from a
// JSON document {"fprs": [{"id", "worldpos", "worldrot", "adjacencyList"}]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace devtools {

struct fpr {
    std::string id;
    engine::Vector3 pos{0.0f};
    // Euler angles, degrees.
    engine::Vector3 rot{0.0f};
    std::vector<std::string> adjacencyList;
};

struct NavPointRead {
    std::vector<fpr> points;
    // Each point's "id" entry as JSON text ("null" when it has none).
    std::vector<std::string> idTexts;
};

// Empty when the text is not JSON or its root has no "fprs" array. Every key
// of a point is optional; a "worldpos" or "worldrot" without all three
// numbers stays zero, and an adjacency entry without a text "id" keeps its
// place with an empty id, which names no point.
std::optional<NavPointRead> ReadNavPoints(std::string_view json);

// Four points at eye height, each turned about the vertical axis only, each
// reaching two or three of the others.
extern const char* const kBuiltInNavDocument;

}  // namespace devtools
