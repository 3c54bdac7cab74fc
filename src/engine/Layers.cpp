/*
 * Translates between layer numbers, names and mask bits through one table filled in at compile
 * time.
 */
#include "engine/Layers.h"

#include <array>

namespace engine::Layers {

namespace {
constexpr std::array<std::string_view, Count> kNames = [] {
    std::array<std::string_view, Count> names{};
    names[Default] = "Default";
    names[UI] = "UI";
    names[LSky] = "LSky";
    names[RSky] = "RSky";
    return names;
}();
}  // namespace

std::string_view LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return kNames[static_cast<std::size_t>(layer)];
}

int NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match layer 4.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i) {
        if (kNames[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::uint32_t GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    // An unknown name gives -1, which MaskOf turns into 0; "UI" and "RSky" give 2 | 8 = 10.
    for (auto name : names) mask |= MaskOf(NameToLayer(name));
    return mask;
}

}  // namespace engine::Layers
