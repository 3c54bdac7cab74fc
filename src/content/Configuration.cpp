/*
 * Holds process-wide settings as static values and builds the service addresses from the current
 * host. The addresses are put together on each call, so a host set later shows in the next one but
 * not in strings already handed out.
 */
#include "content/Configuration.h"

#ifndef ZIRKO_APP_VERSION
#define ZIRKO_APP_VERSION "2.1.0"
#endif

namespace content {

// Reserved name: a build that was never given a host reaches nobody.
const std::string Configuration::DEFAULT_CONTENT_HOST = "https://content.zirko.invalid";

float Configuration::scrollTriggerAngle_w1 = 6.0f;
float Configuration::scrollTriggerAngle_w2 = 12.0f;
float Configuration::scrollTriggerAngle_w3 = 14.0f;
float Configuration::scrollTriggerAngle_w4 = 18.0f;
bool Configuration::screenResolutionConfigured = false;
Configuration::VRControlType Configuration::controlType = Configuration::VRControlType::GAZE;
// Must stay below DEFAULT_CONTENT_HOST: statics in one source file are initialised in order, and
// this one copies it.
std::string Configuration::contentHost_ = Configuration::DEFAULT_CONTENT_HOST;

// Repeats the initial values above; a changed default has to be changed in both places.
void Configuration::ResetSettings() {
    scrollTriggerAngle_w1 = 6.0f;
    scrollTriggerAngle_w2 = 12.0f;
    scrollTriggerAngle_w3 = 14.0f;
    scrollTriggerAngle_w4 = 18.0f;
    screenResolutionConfigured = false;
    controlType = VRControlType::GAZE;
    contentHost_ = DEFAULT_CONTENT_HOST;
}

void Configuration::SetContentHost(const std::string& host) {
    std::string trimmed = host;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    contentHost_ = trimmed.empty() ? DEFAULT_CONTENT_HOST : trimmed;
}

const std::string& Configuration::ContentHost() { return contentHost_; }

std::string Configuration::VRS_ENDPOINT_ADDRESS_V0() { return contentHost_ + "/api/"; }
std::string Configuration::VRS_ENDPOINT_ADDRESS() { return contentHost_ + "/api/v3/"; }
std::string Configuration::VRS_ENDPOINT_ADDRESS2() { return contentHost_ + "/api/v2/"; }

std::string Configuration::AppVersion() { return ZIRKO_APP_VERSION; }

}  // namespace content
