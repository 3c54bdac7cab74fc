/*
 * Requests an asynchronous load of scene kSceneIndex when the component awakes.
 */
#include "viewer/SceneStartup.h"

#include "engine/Engine.h"

namespace viewer {

void SceneStartup::Awake() { engine().LoadSceneAsync(kSceneIndex); }

}  // namespace viewer
