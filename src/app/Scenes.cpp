#include "app/Scenes.h"

namespace app {

void BuildMainLobby(engine::Engine& engine) { engine.CreateObject("_Scripts"); }

void BuildStandaloneViewer(engine::Engine& engine) { engine.CreateObject("_Scripts"); }

void RegisterScenes(engine::Engine& engine) {
    engine.AddScene(kMainLobbyScene, BuildMainLobby);
    engine.AddScene(kStandaloneViewerScene, BuildStandaloneViewer);
}

}  // namespace app
