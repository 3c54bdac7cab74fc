/*
 * Forwards each static call to the current engine, looked up anew every time. Most getters read
 * its FrameTime, while the realtime and UTC readings ask the engine or its clock directly.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {

namespace {
const FrameTime& Frame() {
    // Stands in while there is no engine: times read 0, but fixedDeltaTime reads 0.02 and
    // timeScale 1.
    static const FrameTime none;
    Engine* e = Engine::Current();
    return e ? e->frameTime() : none;
}
}  // namespace

float Time::deltaTime() { return Frame().deltaTime; }
double Time::time() { return Frame().time; }
float Time::unscaledDeltaTime() { return Frame().unscaledDeltaTime; }
double Time::unscaledTime() { return Frame().unscaledTime; }
float Time::fixedDeltaTime() { return Frame().fixedDeltaTime; }
double Time::fixedTime() { return Frame().fixedTime; }
float Time::smoothDeltaTime() { return Frame().smoothDeltaTime; }
std::uint64_t Time::frameCount() { return Frame().frameCount; }
float Time::timeScale() { return Frame().timeScale; }

double Time::realtimeSinceStartup() {
    Engine* e = Engine::Current();
    return e ? e->RealtimeSinceStartup() : 0.0;
}

void Time::SetTimeScale(float scale) {
    // Without an engine the scale is dropped, not kept for a later one.
    if (Engine* e = Engine::Current()) e->SetTimeScale(scale);
}

std::int64_t Time::utcMilliseconds() {
    Engine* e = Engine::Current();
    return e ? e->clock().UtcMilliseconds() : 0;
}

}  // namespace engine
