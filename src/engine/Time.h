#pragma once
// Frame time, read from the engine's one clock. Engine::Step() updates it at
// the start of each frame; during the fixed steps deltaTime reads as
// fixedDeltaTime. The static facade reads the current engine (Engine.h) and
// reads zeros while none exists.
#include <cstdint>

namespace engine {

struct FrameTime {
    std::uint64_t frameCount = 0;     // 1 during the first Step
    double time = 0.0;                // scaled game time at the start of this frame
    double unscaledTime = 0.0;        // real time at the start of this frame, since the engine began
    double fixedTime = 0.0;           // game time of the fixed steps run so far
    float deltaTime = 0.0f;           // scaled; fixedDeltaTime inside the fixed steps
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;     // deltaTime smoothed over recent frames
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static double time();
    static float unscaledDeltaTime();
    static double unscaledTime();
    // Live reading of the clock, not frozen at the frame start.
    static double realtimeSinceStartup();
    static float fixedDeltaTime();
    static double fixedTime();
    static float smoothDeltaTime();
    static std::uint64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    // Wall time, UTC milliseconds since the Unix epoch.
    static std::int64_t utcMilliseconds();
};

}  // namespace engine
