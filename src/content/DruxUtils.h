#pragma once
// Static helpers shared by many components: images from the cache or the app
// package as textures, the device bridge, random keys, the Unix time stamp
// and a timing span for performance logging. The device calls go to
// ContentServices::device.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Routine.h"
#include "engine/Texture.h"

namespace content {

class DruxUtils {
public:
    // The engine's texture format codes that the loaders are passed.
    static constexpr int FORMAT_ARGB32 = 5;
    static constexpr int FORMAT_DXT1 = 10;
    static constexpr int FORMAT_ETC_RGB4 = 34;

    using TextureCleanupDelegate = std::function<void()>;
    using TexturePostProcessDelegate = std::function<void()>;
    using TextureCallback = std::function<void(engine::TexturePtr)>;

    // ---- images ----
    // Reads the image at `path` now. Empty (with the warning "NO THUMBNAIL AT
    // PATH ...") when it cannot be read or the format is not 32-bit colour.
    static engine::TexturePtr LoadThumbnail(const std::string& path, int format);
    // Routines the caller starts. `path` is used unchanged: a file address
    // ("file://...") or a path in the app package.
    static engine::Routine LoadWWWThumbnail(std::string path, int format, TextureCallback texture,
                                            TextureCleanupDelegate del, bool texreadonly = false);
    // Loads "file://" + path (path unchanged when bundled), waits delay x 0.15 s
    // after a success, then: del, texture(result or empty), pp when not empty.
    static engine::Routine LoadWWWLogo(std::string path, int format, TextureCallback texture,
                                       TextureCleanupDelegate del, TexturePostProcessDelegate pp,
                                       bool texreadonly, bool isBundled, int delay);

    // ---- device ----
    static void SetScreenBrightness(float brightness);
    // Whole MB free in the data folder. Throws std::runtime_error when unknown.
    static std::int64_t GetAvailableCapcity();
    // 0..1; 0.5 when unknown.
    static float GetBatteryLevel();
    static std::string GetOSRelease();
    static std::string GetBuildDevice();
    static std::string GetBuildModel();
    static std::string GetBuildManufacturer();
    static std::string GetLocale();
    // Logs "OpenNativeBrowser: " + url; opens http and https addresses only.
    static void OpenNativeBrowser(const std::string& url);

    // ---- keys and time ----
    static std::string GetUniqueKey(int maxSize);
    // Whole milliseconds since 1970-01-01 UTC; safe on worker threads.
    static double GetJSTimestamp();

    // ---- timing span (main thread) ----
    static void ResetDebugLogTime();
    static void DebugLogTime(const std::string& msg);
    static void DebugLogTimeToGA(const std::string& eventName, const std::string& label1, const std::string& label2);

    static std::string TrimDBFilename(const std::string& filename);

    // The start of the timing span, in real seconds since start-up.
    static float timePrev;
};

}  // namespace content
