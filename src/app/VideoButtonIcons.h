#pragma once
// The icons of the panoramic video's play/pause button, drawn in code: a
// white triangle pointing right (play) and two white bars (pause) on a
// transparent square, edges smoothed by coverage.
#include "engine/Sprite.h"

namespace app {

class VideoButtonIcons {
public:
    static constexpr int kSize = 64;

    static engine::SpritePtr Play(int size = kSize);
    static engine::SpritePtr Pause(int size = kSize);
};

}  // namespace app
