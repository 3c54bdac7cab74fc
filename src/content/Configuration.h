#pragma once
// The app's constants and its few process-wide settings. The settings live for
// the whole process (scene loads keep them, nothing stores them) and are read
// and written on the main thread only.
#include <string>

namespace content {

class Configuration {
public:
    enum class VRControlType { GAZE = 0, CONTROLLER = 1 };

    // Process-wide settings.
    static float scrollTriggerAngle_w1;
    static float scrollTriggerAngle_w2;
    static float scrollTriggerAngle_w3;
    static float scrollTriggerAngle_w4;
    static bool screenResolutionConfigured;
    static VRControlType controlType;

    // Puts every setting, the content host included, back to its start value.
    static void ResetSettings();

    // The content REST host, e.g. "https://host" (trailing slashes dropped).
    static void SetContentHost(const std::string& host);
    static const std::string& ContentHost();
    static const std::string DEFAULT_CONTENT_HOST;

    // Base addresses on the content host.
    static std::string VRS_ENDPOINT_ADDRESS_V0();  // host + "/api/"
    static std::string VRS_ENDPOINT_ADDRESS();     // host + "/api/v3/"
    static std::string VRS_ENDPOINT_ADDRESS2();    // host + "/api/v2/"

    // The version of this build (what the app reports and keeps as "curVersion").
    static std::string AppVersion();

    static inline const std::string APP_NAME = "Zirko Viewer";
    static inline const std::string APP_VERSION = "2.1.0";
    static inline const std::string RES_THUMB_DRAFT = "icon_construction_320x200";
    static inline const std::string RES_THUMB_NA = "icon_construction_320x200";
    static inline const std::string DATETIME_FORMAT_CREATED = "MMMM d, yyyy";
    static constexpr int VRE_MAX_PANELS = 5;

    static inline const std::string TEXT_PANEL_BIND_TITLE_CONNECTING = "Contacting Zirko";
    static inline const std::string TEXT_PANEL_DETAIL_MSG_FAIL = "Failed to load experience.";
    static inline const std::string TEXT_PANEL_DETAIL_MSG_DRAFT = "Not currently available.";
    static inline const std::string TEXT_PANEL_WELCOME_TITLE_V2 = "Connect";
    static inline const std::string TEXT_PANEL_WELCOME_DESC_V2_1_1 =
        "A pairing code lets you control this headset from your browser \r\n\r\nYour pairing code is:";
    static inline const std::string TEXT_PANEL_WELCOME_DESC_V2_1_2 = "";
    static inline const std::string TEXT_PANEL_WELCOME_DESC_V2_2_1 =
        "Zirko can send VR experiences directly to your device, by connecting it to your email address";
    static inline const std::string TEXT_PANEL_WELCOME_DESC_V2_2_2 = "";
    static inline const std::string TEXT_PANEL_BIND_TITLE_BOUND_V2 = "Connect";
    static inline const std::string TEXT_PANEL_BIND_EMAIL_BOUND_V2 = "This headset is currently paired to:";
    static inline const std::string TEXT_PANEL_BIND_DESC_BOUND_V2_1 =
        "Want to pair to a different account? Your new pairing code is:";
    static inline const std::string TEXT_PANEL_BIND_TITLE_NOTCONNECTED_V2 = "Unable to connect";
    static inline const std::string TEXT_PANEL_BIND_DESC_NC_V2_1 =
        "In order to send new VR experiences to this device, we require an internet connection:";
    static inline const std::string TEXT_PANEL_LOADING_WAITING_FOR_HOST = "Waiting for host...";
    static inline const std::string TEXT_PANEL_LOADING_LOADING_VRE = "Downloading Project...";
    static inline const std::string NOTIF_LIVE_STREAM_I_AM_PRESENTER = "You are now the Presenter";
    static inline const std::string NOTIF_LIVE_STREAM_X_IS_PRESENTER = " is now the Presenter";
    static inline const std::string NOTIF_LIVE_STREAM_HOST_DISCONNECT = "Host has disconnected";
    static inline const std::string NOTIF_LIVE_STREAM_HOST_SESSION_END = "Host has ended the session";
    static inline const std::string NOTIF_LIVE_STREAM_HOST_VRE_CHANGE = "Host is changing Projects";
    static inline const std::string NOTIF_LIVE_STREAM_X_DISCONNECT = " has left the session";
    static inline const std::string NOTIF_INPUT_SWAP_GAZE = "Gaze Control Active";
    static inline const std::string NOTIF_ICON_CONTROLLER_SLEEP = "controller_sleep";
    static inline const std::string TOOLTIP_CONTROLLER_SLEEP = " Controller Inactive ";
    static inline const std::string TEXT_PANEL_UPDATE_TITLE_OPT = "Update Available";
    static inline const std::string TEXT_PANEL_UPDATE_TITLE_FORCE = "Update Required";
    static inline const std::string TEXT_PANEL_UPDATE_AUTOCLOSEING = " This message will automatically close in ";
    static constexpr int UPDATE_AUTODIS_DELAY = 20;

    // Label cuts: markers cut labels longer than this; the scene-group browser
    // cuts names of at least its lengths.
    static constexpr int HOTSPOT_LABEL_MAX_LENGTH = 32;
    static constexpr int SG_NAME_LABEL_MAX_LENGTH = 47;
    static constexpr int SG_BTN_LABEL_MAX_LENGTH = 52;
    static constexpr int SG_PANEL_LABEL_MAX_LENGTH = 42;

private:
    static std::string contentHost_;
};

}  // namespace content
