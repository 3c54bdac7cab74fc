/*
 * Maps the two scene names to the builders that fill them, and hands both to the engine, along
 * with the direction indicator templates, in one registration call.
 */
#include "app/Scenes.h"

#include "app/LobbyScene.h"
#include "app/StandaloneScene.h"
#include "collab/DirIndicatorTemplates.h"

namespace app {

void BuildMainLobby(engine::Engine& engine) { BuildLobbyScene(engine); }

void BuildStandaloneViewer(engine::Engine& engine) { BuildStandaloneScene(engine); }

void RegisterScenes(engine::Engine& engine) {
    collab::RegisterDirIndicatorTemplates(engine);
    engine.AddScene(kMainLobbyScene, BuildMainLobby);
    engine.AddScene(kStandaloneViewerScene, BuildStandaloneViewer);
}

}  // namespace app
