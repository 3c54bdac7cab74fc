#pragma once
// The four intent entry points by name, as the app's own launcher reaches
// them (by object and method name, one text each), and the object that
// carries them in both scenes: the scene loader in the lobby, the viewer
// master in the standalone viewer.
#include <array>
#include <string_view>

namespace standalone {

inline constexpr const char* kIntentObjectName = "StandaloneIntents";

inline constexpr std::string_view kHttpVreEntry = "OnHttpIntentReceive_VreSlug";
inline constexpr std::string_view kSchemeVreEntry = "OnSchemeIntentReceive_VreSlug";
inline constexpr std::string_view kHttpLsEntry = "OnHttpIntentReceive_LSCode";
inline constexpr std::string_view kSchemeLsEntry = "OnSchemeIntentReceive_LSCode";

inline constexpr std::array<std::string_view, 4> kIntentEntries = {kHttpVreEntry, kSchemeVreEntry, kHttpLsEntry,
                                                                   kSchemeLsEntry};

constexpr bool IsIntentEntry(std::string_view name) {
    for (auto e : kIntentEntries) {
        if (e == name) return true;
    }
    return false;
}

}  // namespace standalone
