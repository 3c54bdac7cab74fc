#pragma once
// The application's scene list, built in code: "MainLobby" is index 0 and opens
// first, "StandaloneViewer" is index 1.
#include "engine/Engine.h"

namespace app {

inline constexpr const char* kMainLobbyScene = "MainLobby";
inline constexpr const char* kStandaloneViewerScene = "StandaloneViewer";

void BuildMainLobby(engine::Engine& engine);
void BuildStandaloneViewer(engine::Engine& engine);
// Adds both scenes to the build list in their order.
void RegisterScenes(engine::Engine& engine);

}  // namespace app
