#pragma once
// The 32 render layers. Objects sit on one layer; cameras and ray casts select
// layers by mask. Only the layers the system uses carry names; the others are
// free and unnamed.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

namespace Layers {

inline constexpr int Count = 32;

inline constexpr int Default = 0;
inline constexpr int UI = 1;
inline constexpr int LSky = 2;
inline constexpr int RSky = 3;

// Empty for an unnamed or out-of-range layer.
std::string_view LayerToName(int layer);
// -1 for a name no layer carries.
int NameToLayer(std::string_view name);
// Mask with the bit of each named layer set; unknown names add nothing.
std::uint32_t GetMask(std::initializer_list<std::string_view> names);
inline constexpr std::uint32_t MaskOf(int layer) {
    return layer >= 0 && layer < Count ? (1u << static_cast<unsigned>(layer)) : 0u;
}
inline constexpr std::uint32_t Everything = 0xFFFFFFFFu;

}  // namespace Layers

}  // namespace engine
