#include "app/Scenes.h"

#include "app/LobbyScene.h"
#include "collab/DirIndicatorTemplates.h"

namespace app {

void BuildMainLobby(engine::Engine& engine) { BuildLobbyScene(engine); }

void BuildStandaloneViewer(engine::Engine& engine) { engine.CreateObject("_Scripts"); }

void RegisterScenes(engine::Engine& engine) {
    collab::RegisterDirIndicatorTemplates(engine);
    engine.AddScene(kMainLobbyScene, BuildMainLobby);
    engine.AddScene(kStandaloneViewerScene, BuildStandaloneViewer);
}

}  // namespace app
