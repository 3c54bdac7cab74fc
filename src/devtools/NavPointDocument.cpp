/*
 * Parses navigation points from JSON and holds a built-in sample document. A wrong root fails the
 * whole read, while a faulty entry only falls back to defaults. The points and their id texts grow
 * together, so one index serves both lists.
 */
#include "devtools/NavPointDocument.h"

#include "platform/JsonText.h"

namespace devtools {

namespace {

// All or nothing: {"x": 1, "y": 2} gives no vector rather than one with a zero z, and the caller
// then uses zero for all three axes.
std::optional<engine::Vector3> ReadVector(const platform::Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return std::nullopt;
    const platform::Json& vector = *it;
    engine::Vector3 out;
    const char* axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto a = vector.find(axes[i]);
        if (a == vector.end() || !a->is_number()) return std::nullopt;
        out[i] = a->get<float>();
    }
    return out;
}

}  // namespace

// Every link is listed from both ends; hall and kitchen are the only pair without one. An id in an
// adjacency list must match a point's id exactly to lead anywhere.
const char* const kBuiltInNavDocument = R"({"fprs": [
  {"id": "lobby", "worldpos": {"x": 0, "y": 1.4, "z": 0}, "worldrot": {"x": 0, "y": 0, "z": 0},
   "adjacencyList": [{"id": "hall"}, {"id": "office"}, {"id": "kitchen"}]},
  {"id": "hall", "worldpos": {"x": 0, "y": 1.4, "z": 6}, "worldrot": {"x": 0, "y": 90, "z": 0},
   "adjacencyList": [{"id": "lobby"}, {"id": "office"}]},
  {"id": "office", "worldpos": {"x": 5, "y": 1.4, "z": 6}, "worldrot": {"x": 0, "y": 180, "z": 0},
   "adjacencyList": [{"id": "hall"}, {"id": "lobby"}, {"id": "kitchen"}]},
  {"id": "kitchen", "worldpos": {"x": -4, "y": 1.4, "z": 2}, "worldrot": {"x": 0, "y": 270, "z": 0},
   "adjacencyList": [{"id": "lobby"}, {"id": "office"}]}
]})";

std::optional<NavPointRead> ReadNavPoints(std::string_view json) {
    auto root = platform::JsonText::Parse(json, platform::JsonDuplicateKeys::KeepLast);
    if (!root || !root->is_object()) return std::nullopt;
    auto list = root->find("fprs");
    if (list == root->end() || !list->is_array()) return std::nullopt;
    NavPointRead read;
    for (const auto& entry : *list) {
        // An entry that is not an object still becomes a point, with an empty id and zero vectors,
        // so later points keep their index in the document.
        fpr point;
        std::string idText = "null";
        if (entry.is_object()) {
            if (auto id = entry.find("id"); id != entry.end()) {
                // Only a text id can name a point. A numeric id 7 leaves point.id empty, while
                // idText still records "7" for the log.
                if (id->is_string()) point.id = id->get<std::string>();
                idText = platform::JsonText::Dump(*id).value_or("null");
            }
            point.pos = ReadVector(entry, "worldpos").value_or(engine::Vector3(0.0f));
            point.rot = ReadVector(entry, "worldrot").value_or(engine::Vector3(0.0f));
            if (auto adj = entry.find("adjacencyList"); adj != entry.end() && adj->is_array()) {
                for (const auto& a : *adj) {
                    std::string id;
                    if (a.is_object()) {
                        if (auto i = a.find("id"); i != a.end() && i->is_string()) id = i->get<std::string>();
                    }
                    // Added even when empty, because the position in this list later selects the
                    // marker.
                    point.adjacencyList.push_back(std::move(id));
                }
            }
        }
        read.points.push_back(std::move(point));
        read.idTexts.push_back(std::move(idText));
    }
    return read;
}

}  // namespace devtools
