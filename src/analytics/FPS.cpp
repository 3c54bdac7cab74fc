/*
 * Keeps a smoothed frame rate and reports it on request. Start looks up the tracker and launches a
 * coroutine that passes each frame's unscaled length to AddFrame; LogFPStoGA sends the rounded
 * value as an event.
 */
#include "analytics/FPS.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analytics/SegmentIOMaster.h"
#include "analytics/TextFormat.h"
#include "engine/MethodRegistry.h"
#include "engine/Time.h"

namespace analytics {

ZIRKO_METHOD(FPS, LogFPStoGA);

void FPS::Start() {
    segmentAnalytics = &SegmentIOMaster::getInstance();
    StartCoroutine(AfterEachFrame(), "AfterEachFrame");
}

engine::Routine FPS::AfterEachFrame() {
    while (true) {
        co_await engine::WaitForEndOfFrame{};
        AddFrame(static_cast<double>(engine::Time::unscaledDeltaTime()));
    }
}

void FPS::AddFrame(double seconds) {
    // 1/d of a zero-length frame is infinite, and inf × 0 would stick as NaN.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    const float d = static_cast<float>(seconds);
    // The weight grows with the frame's length. A frame of 0.5 s gets t = 0.5, so a rate of 60
    // moves halfway to 2 and becomes 31; one of 0.02 s gets about 0.04.
    const float t = std::clamp(d / (d + 0.5f), 0.0f, 1.0f);
    fps = fps + (1.0f / d - fps) * t;
}

void FPS::LogFPStoGA() {
    SegmentIOMaster* tracker = segmentAnalytics.get();
    if (!tracker) return;
    const auto rounded = static_cast<std::int64_t>(std::isfinite(fps) ? std::llround(fps) : 0);
    tracker->track("FPS Update",
                   Segmentio::Model::Properties()
                       .Put("category", "Performance")
                       .Put("label", TextFormat::GeneralFloat(static_cast<float>(engine::Time::realtimeSinceStartup())))
                       .Put("value", rounded),
                   true);
}

}  // namespace analytics
