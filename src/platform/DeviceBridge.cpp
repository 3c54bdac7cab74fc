/*
 * Holds the rules that device backends share: brightness is clamped, battery readings become a
 * fraction, and web addresses are checked. OpenNativeBrowser logs the request first and hands the
 * address to the backend's LaunchBrowser only if IsBrowsableUrl accepts it.
 */
#include "platform/DeviceBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"

namespace platform {

namespace {

// Folds ASCII capitals in `text` only, so `prefix` must be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

void DeviceBridge::SetScreenBrightness(float brightness) {
    if (std::isnan(brightness)) return;
    brightness_.store(std::clamp(brightness, 0.0f, 1.0f));
}

bool DeviceBridge::IsBrowsableUrl(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithIgnoringCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithIgnoringCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as blanks; the cast
        // lets UTF-8 text through.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

float DeviceBridge::BatteryFraction(std::int64_t level, std::int64_t scale) {
    // Catching a zero scale here also keeps the division below defined.
    if (level < 0 || scale <= 0) return 0.5f;
    return std::min(1.0f, static_cast<float>(level) / static_cast<float>(scale));
}

bool DeviceBridge::OpenNativeBrowser(const std::string& url) {
    engine::Debug::Log("OpenNativeBrowser: " + url);
    if (!IsBrowsableUrl(url)) {
        // Addresses come from the content service: only web pages are opened, never files or scripts.
        engine::Debug::LogWarning("OpenNativeBrowser: refused, not an http or https address: " + url);
        return false;
    }
    return LaunchBrowser(url);
}

}  // namespace platform
