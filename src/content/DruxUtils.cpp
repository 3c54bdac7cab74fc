/*
 * Gathers static helpers for images, device queries, keys, timing and file names. Images are
 * decoded from local files; the two routines deliver them through callbacks on a later frame, and
 * a failed load arrives as an empty texture. Device calls are passed to the registered bridge. The
 * timing helpers share timePrev, which each log call restarts, so consecutive calls measure
 * consecutive spans.
 */
#include "content/DruxUtils.h"

#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "analytics/SegmentIOMaster.h"
#include "content/ContentServices.h"
#include "content/FloatText.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "platform/DeviceBridge.h"
#include "platform/ImageDecoder.h"
#include "platform/SecureRandom.h"

namespace content {

// Until the first reset, a span counts from engine start-up.
float DruxUtils::timePrev = 0.0f;

namespace {

constexpr std::string_view kFileScheme = "file://";

// Throws when no bridge is registered. GetBatteryLevel() and GetJSTimestamp() look the bridge up
// themselves because they have a fallback value.
platform::DeviceBridge& Device() {
    platform::DeviceBridge* device = ContentServices::Current().device;
    if (!device) throw std::logic_error("DruxUtils: no device bridge");
    return *device;
}

// The web loader for the addresses these helpers see: file addresses and
// plain paths of the app package. Null with `error` set on failure.
engine::TexturePtr LoadAddress(std::string_view address, std::string& error) {
    std::string path;
    if (address.substr(0, kFileScheme.size()) == kFileScheme) {
        path = std::string(address.substr(kFileScheme.size()));
    } else if (!address.empty() && address.front() == '/') {
        path = std::string(address);
    } else {
        // Web addresses, relative paths and the empty string all end here.
        error = "unsupported address " + std::string(address);
        return nullptr;
    }
    return platform::ImageDecoder::DecodeFile(path, error);
}

// `text` with each `from`, left to right and not overlapping, put as `to`;
// built forwards into a new string, so nothing is copied onto itself.
std::string ReplaceEvery(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // `from` must not be empty: it would match at the same place forever. The search resumes after
    // each hit in the source, so inserted text is never searched again.
    for (std::size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, at)) {
        out.append(text.substr(at, hit - at));
        out.append(to);
        at = hit + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

engine::TexturePtr DruxUtils::LoadThumbnail(const std::string& path, int format) {
    std::string error;
    if (format == FORMAT_ARGB32) {
        // The scheme is put in front here, so `path` has to be a plain path without one.
        if (auto texture = LoadAddress(std::string(kFileScheme) + path, error)) return texture;
    } else if (format == FORMAT_ETC_RGB4) {
        error = "compressed textures are not supported";
    } else {
        // Other format codes, FORMAT_DXT1 among them, return empty without a warning.
        return nullptr;
    }
    engine::Debug::LogWarning("NO THUMBNAIL AT PATH " + path + " | " + error);
    return nullptr;
}

// The arguments are taken by value because the routine outlives the call that made it; references
// could dangle after the first wait.
engine::Routine DruxUtils::LoadWWWThumbnail(std::string path, int format, TextureCallback texture,
                                            TextureCleanupDelegate del, bool /*texreadonly*/) {
    if (format != FORMAT_ARGB32) {
        // A format that is not supported is answered at once, without waiting a frame and without
        // calling `del`.
        if (texture) texture(nullptr);
        co_return;
    }
    // A load completes on a later frame, as a transfer would.
    co_await engine::NextFrame{};
    std::string error;
    engine::TexturePtr loaded = LoadAddress(path, error);
    // Cleanup runs before the new texture is handed over, so it cannot release the new one by
    // mistake.
    if (del) del();
    if (texture) texture(std::move(loaded));
}

// Unlike LoadWWWThumbnail(), this calls `del` for unsupported formats too, and `pp` runs last and
// only after a success.
engine::Routine DruxUtils::LoadWWWLogo(std::string path, int format, TextureCallback texture,
                                       TextureCleanupDelegate del, TexturePostProcessDelegate pp,
                                       bool /*texreadonly*/, bool isBundled, int delay) {
    engine::TexturePtr result;
    if (format == FORMAT_ARGB32) {
        co_await engine::NextFrame{};
        std::string error;
        engine::TexturePtr loaded = LoadAddress(isBundled ? path : std::string(kFileScheme) + path, error);
        if (loaded) {
            // Tiles loading together take their logos in turn.
            co_await engine::WaitForSeconds(static_cast<double>(delay) * 0.15);
            loaded->wrap = engine::TextureWrap::Clamp;
            result = std::move(loaded);
        }
    }
    if (del) del();
    // Passed as a copy, since `result` is tested once more for `pp`.
    if (texture) texture(result);
    if (result && pp) pp();
}

void DruxUtils::SetScreenBrightness(float brightness) { Device().SetScreenBrightness(brightness); }

std::int64_t DruxUtils::GetAvailableCapcity() {
    auto mb = Device().GetAvailableCapcity();
    // An unreadable value throws, so that callers cannot mistake it for a full disk.
    if (!mb) throw std::runtime_error("the free storage of the data folder cannot be read");
    return *mb;
}

float DruxUtils::GetBatteryLevel() {
    platform::DeviceBridge* device = ContentServices::Current().device;
    return device ? device->GetBatteryLevel() : 0.5f;
}

std::string DruxUtils::GetOSRelease() { return Device().GetOSRelease(); }
std::string DruxUtils::GetBuildDevice() { return Device().GetBuildDevice(); }
std::string DruxUtils::GetBuildModel() { return Device().GetBuildModel(); }
std::string DruxUtils::GetBuildManufacturer() { return Device().GetBuildManufacturer(); }
std::string DruxUtils::GetLocale() { return Device().GetLocale(); }

void DruxUtils::OpenNativeBrowser(const std::string& url) { Device().OpenNativeBrowser(url); }

std::string DruxUtils::GetUniqueKey(int maxSize) { return platform::SecureRandom().UniqueKey(maxSize); }

double DruxUtils::GetJSTimestamp() {
    if (platform::DeviceBridge* device = ContentServices::Current().device) return device->GetJSTimestamp();
    // Without a bridge the engine's own UTC clock answers.
    return static_cast<double>(engine::Time::utcMilliseconds());
}

void DruxUtils::ResetDebugLogTime() { timePrev = static_cast<float>(engine::Time::realtimeSinceStartup()); }

// With a reset at 10 s, calls at 12 s and 15 s log 2 and 3 seconds.
void DruxUtils::DebugLogTime(const std::string& msg) {
    const float seconds = static_cast<float>(engine::Time::realtimeSinceStartup()) - timePrev;
    engine::Debug::Log(msg + ": " + FloatToText(seconds));
    ResetDebugLogTime();
}

void DruxUtils::DebugLogTimeToGA(const std::string& eventName, const std::string& label1,
                                 const std::string& label2) {
    // The destructor restarts the span on every way out, also when tracking is skipped or throws.
    struct RestartSpan {
        ~RestartSpan() { ResetDebugLogTime(); }
    } restart;
    analytics::SegmentIOMaster& tracker = analytics::SegmentIOMaster::getInstance();
    // A tracker already being destroyed gets no event.
    if (!tracker.destroying()) {
        const float millis = (static_cast<float>(engine::Time::realtimeSinceStartup()) - timePrev) * 1000.0f;
        analytics::Segmentio::Model::Properties properties;
        // The value is sent as whole milliseconds, rounded to the nearest: 0.25 s becomes 250.
        properties.Put("category", "Performance")
            .Put("label", eventName)
            .Put("value", static_cast<std::int64_t>(std::llround(millis)));
        tracker.track(label1 + " : " + label2, properties, true);
    }
}

std::string DruxUtils::TrimDBFilename(const std::string& filename) {
    // Everything up to the last "/" goes, then every "?dl=1"; "%20" is read
    // in what is left, so one that the removal joins counts too.
    const std::size_t slash = filename.rfind('/');
    // The view points into `filename`, which outlives this call, so nothing is copied until the
    // replacements.
    const std::string_view name =
        slash == std::string::npos ? std::string_view(filename) : std::string_view(filename).substr(slash + 1);
    // The inner call must run first: "a/My%20Pic.png?dl=1" becomes "My Pic.png", and "a%2?dl=10b"
    // first joins to "a%20b" and then gives "a b".
    return ReplaceEvery(ReplaceEvery(name, "?dl=1", ""), "%20", " ");
}

}  // namespace content
