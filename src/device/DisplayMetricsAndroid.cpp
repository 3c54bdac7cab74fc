/*
 * Serves every metric from one cached snapshot. The first accessor called makes Get read the
 * platform display and fill the cache; later calls return the stored copy until ResetForTests
 * empties it.
 */
#include "device/DisplayMetricsAndroid.h"

#include <algorithm>
#include <optional>

#include "platform/DeviceServices.h"
#include "platform/Display.h"

namespace device {

namespace {

struct Metrics {
    float density = 0.0f;
    int densityDpi = 0;
    int heightPixels = 0;
    int widthPixels = 0;
    float scaledDensity = 0.0f;
    float xdpi = 0.0f;
    float ydpi = 0.0f;
};

// An empty optional means the display has not been read yet, which zeroed metrics could not tell
// apart from a real reading.
std::optional<Metrics>& Cached() {
    static std::optional<Metrics> metrics;
    return metrics;
}

// The returned reference points into the cache, so it must not be held across a reset; the
// accessors copy one field out at once.
const Metrics& Get() {
    auto& cached = Cached();
    if (!cached) {
        // With no display service, a default-constructed Display supplies the sizes and the dpi.
        const platform::Display fallback;
        const platform::Display* display = platform::DeviceServices::Current().display;
        const platform::Display& d = display ? *display : fallback;
        const float dpi = d.DpiOrDefault();
        Metrics m;
        m.density = dpi;
        m.scaledDensity = dpi;
        m.xdpi = dpi;
        m.ydpi = dpi;
        // Converting a float beyond int's range is undefined, hence the cap before the cast; 420.5
        // becomes 420.
        m.densityDpi = static_cast<int>(std::min(dpi, 1.0e6f));  // cut to an integer, never past int
        m.heightPixels = d.height;
        m.widthPixels = d.width;
        cached = m;
    }
    return *cached;
}

}  // namespace

float DisplayMetricsAndroid::Density() { return Get().density; }
int DisplayMetricsAndroid::DensityDPI() { return Get().densityDpi; }
int DisplayMetricsAndroid::HeightPixels() { return Get().heightPixels; }
int DisplayMetricsAndroid::WidthPixels() { return Get().widthPixels; }
float DisplayMetricsAndroid::ScaledDensity() { return Get().scaledDensity; }
float DisplayMetricsAndroid::XDPI() { return Get().xdpi; }
float DisplayMetricsAndroid::YDPI() { return Get().ydpi; }
void DisplayMetricsAndroid::ResetForTests() { Cached().reset(); }

}  // namespace device
