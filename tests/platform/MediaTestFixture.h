#pragma once
// The shared set-up of the media tests: an engine on a manual clock, a
// temporary folder for the clips made for the test, and players that wait
// for their decoder so every run shows the same frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioSource.h"
#include "platform/VideoPlayer.h"
#include "support/MediaTestFiles.h"
#include "support/TempDir.h"

namespace mediatest {

using testsupport::MediaTestFiles;
using testsupport::VideoLayout;
using testsupport::VideoSpec;

struct PlayerLog {
    int prepared = 0;
    std::vector<double> ends;  // the game time of each frame that raised an end
    std::vector<std::string> errors;
};

class MediaTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    engine::ManualClock clock;
    engine::Engine engine{clock};

    // A clip made for this test; fails the test when ffmpeg cannot make it.
    std::string MakeVideo(const std::string& name, const VideoSpec& spec = {}) {
        const std::string path = dir.file(name);
        std::string error;
        if (!MediaTestFiles::MakeVideo(path, spec, error)) ADD_FAILURE() << error;
        return path;
    }

    platform::VideoClipPtr ClipOf(const std::string& path) {
        std::string error;
        auto clip = platform::VideoClip::FromFile(path, error);
        if (!clip) ADD_FAILURE() << error;
        return clip;
    }

    // A player (waiting for frames) with an audio source it routes to, on a new object.
    platform::VideoPlayer& NewPlayer(PlayerLog* log = nullptr, const std::string& name = "Video") {
        auto& object = engine.CreateObject(name);
        auto& player = object.AddComponent<platform::VideoPlayer>();
        auto& source = object.AddComponent<platform::AudioSource>();
        player.SetWaitForFrames(true);
        player.SetTargetAudioSource(0, &source);
        if (log != nullptr) {
            player.prepareCompleted.Subscribe([log](platform::VideoPlayer&) { ++log->prepared; });
            player.endOfClip.Subscribe([this, log](platform::VideoPlayer&) { log->ends.push_back(engine.frameTime().time); });
            player.errorReceived.Subscribe(
                [log](platform::VideoPlayer&, const std::string& message) { log->errors.push_back(message); });
        }
        return player;
    }

    void Frame(double dt) {
        clock.Advance(dt);
        engine.Step();
    }

    // The frame index the player's texture shows; -2 without a texture.
    static int Shown(const platform::VideoPlayer& player, int x = 0, int y = 0, int scale = 1) {
        if (!player.texture()) return -2;
        return MediaTestFiles::ReadFrameIndex(*player.texture(), x, y, scale);
    }
};

}  // namespace mediatest
