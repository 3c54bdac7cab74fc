#pragma once
// The lobby scene "MainLobby", assembled in code: "_Scripts" with the viewer
// state machine, the panel master, the binding client and driver and the
// repeating binding check; the catalogue; "UI" with the interface's panel
// set (backdrop, look-down menu, welcome, info, debug and toast panels, built
// by ui::PanelTemplates), the binding and detail panels, the logo intro and the watermarks; the phone-viewer rig with
// its eye and centre anchors and cameras and the two eye sky meshes on the
// layers "LSky" and "RSky"; the player of video renders with its sphere and
// play/pause button (LobbyVideoRig); the ambient audio and the sound arbiter
// with its interface sounds; the carousel with its tile template; the points
// of interest; the input layer; the face-texture receiver; and the kept
// process-wide objects that are placed in a scene (network time, the
// deletion-list hook).
#include "engine/Engine.h"

namespace app {

// The object the face decoder answers by name; the app gives the decoder the same name.
inline constexpr const char* kFaceTextureReceiver = "FprTexPtrReceiver";

// The templates the lobby instantiates by name; registered once per engine.
void RegisterLobbyTemplates(engine::Engine& engine);
void BuildLobbyScene(engine::Engine& engine);

}  // namespace app
