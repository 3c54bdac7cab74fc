/*
 * Pins the constants and mutable settings of Configuration. The settings are static, so the tests
 * share them, and the fixture puts them back after each one. The endpoint addresses are built from
 * the current content host on each call, so a test sets the host first and then reads them.
 */
#include "content/Configuration.h"

#include <gtest/gtest.h>

using namespace content;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    // Runs even when an assertion failed, so a changed host or angle can't leak into the next
    // test.
    void TearDown() override { Configuration::ResetSettings(); }
};

}  // namespace

TEST_F(ConfigurationTest, TextsAreVerbatim) {
    // The ones whose blanks and line breaks are easy to lose.
    EXPECT_EQ(Configuration::TEXT_PANEL_WELCOME_DESC_V2_1_1,
              "A pairing code lets you control this headset from your browser \r\n\r\nYour pairing code is:");
    EXPECT_EQ(Configuration::TOOLTIP_CONTROLLER_SLEEP, " Controller Inactive ");
    EXPECT_EQ(Configuration::NOTIF_LIVE_STREAM_X_IS_PRESENTER, " is now the Presenter");
    EXPECT_EQ(Configuration::NOTIF_LIVE_STREAM_X_DISCONNECT, " has left the session");
    EXPECT_EQ(Configuration::TEXT_PANEL_UPDATE_AUTOCLOSEING, " This message will automatically close in ");
    EXPECT_EQ(Configuration::TEXT_PANEL_WELCOME_DESC_V2_1_2, "");
    EXPECT_EQ(Configuration::RES_THUMB_DRAFT, Configuration::RES_THUMB_NA);
}

TEST_F(ConfigurationTest, SettingsStartAsGivenAndReset) {
    // Moves settings off their defaults first, so that the reset has something to undo.
    Configuration::scrollTriggerAngle_w1 = 8;
    Configuration::scrollTriggerAngle_w3 = 20;
    Configuration::screenResolutionConfigured = true;
    Configuration::controlType = Configuration::VRControlType::CONTROLLER;
    Configuration::SetContentHost("http://127.0.0.1:8080");
    Configuration::ResetSettings();
    EXPECT_EQ(Configuration::scrollTriggerAngle_w1, 6.0f);
    EXPECT_EQ(Configuration::scrollTriggerAngle_w2, 12.0f);
    EXPECT_EQ(Configuration::scrollTriggerAngle_w3, 14.0f);
    EXPECT_EQ(Configuration::scrollTriggerAngle_w4, 18.0f);
    EXPECT_FALSE(Configuration::screenResolutionConfigured);
    EXPECT_EQ(Configuration::controlType, Configuration::VRControlType::GAZE);
    // Pins the number behind the enumerator; reordering VRControlType would fail here.
    EXPECT_EQ(static_cast<int>(Configuration::VRControlType::CONTROLLER), 1);
    EXPECT_EQ(Configuration::ContentHost(), Configuration::DEFAULT_CONTENT_HOST);
}

TEST_F(ConfigurationTest, EndpointsFollowTheContentHost) {
    struct Row {
        const char* host;
        const char* v3;
    };
    // Trailing slashes are dropped from the host, one or several, so exactly one stands before
    // "api".
    const Row rows[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/v3/"},
        {"https://content.test/", "https://content.test/api/v3/"},
        {"https://content.test//", "https://content.test/api/v3/"},
    };
    for (const Row& row : rows) {
        Configuration::SetContentHost(row.host);
        EXPECT_EQ(Configuration::VRS_ENDPOINT_ADDRESS(), row.v3) << row.host;
    }
    Configuration::SetContentHost("http://127.0.0.1:9");
    EXPECT_EQ(Configuration::VRS_ENDPOINT_ADDRESS_V0(), "http://127.0.0.1:9/api/");
    EXPECT_EQ(Configuration::VRS_ENDPOINT_ADDRESS2(), "http://127.0.0.1:9/api/v2/");
    // An empty host selects the default one and doesn't give endpoints without a host.
    Configuration::SetContentHost("");
    EXPECT_EQ(Configuration::ContentHost(), Configuration::DEFAULT_CONTENT_HOST);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(Configuration::DEFAULT_CONTENT_HOST.rfind("https://", 0), 0u);
}
