#pragma once
// Process-wide state of the standalone viewer that survives scene loads: the
// request that loaded the viewer scene with its experience slug or
// live-session code, whether the intent entry points obey, where the
// collaboration room's presenter is, the live-session room and the session
// left last, and the flags that keep modal panels from overlapping.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {
enum class ViewType : std::int32_t;
}

namespace standalone {

class StandaloneViewUtils {
public:
    enum class StartupState : std::int32_t {
        Collab = 0,              // follow the collaboration room's presenter
        DeeplinkVre = 1,         // one experience by slug
        DeeplinkLiveStream = 2,  // a live session by code, from an intent or deep link
        Livestream = 3,          // a live session whose room is known, from the lobby
    };

    // Preference keys of the display name and code that came with a live-session link.
    static constexpr const char* kLsNameKey = "ls_name";
    static constexpr const char* kLsSessionCodeKey = "ls_session_code";
    // The two whole separators of a live-session text.
    static constexpr std::string_view kLsSeparator = ".,:;";
    static constexpr std::string_view kLsNameSeparator = "&name=";
    // Longest display name kept from a link, in bytes.
    static constexpr std::size_t kMaxDisplayNameBytes = 64;

    static bool allowDeeplinks;
    static std::string vreSlug;
    static bool isTutorialOpen;
    static bool isUpdatePanelOpen;
    static bool isOfflinePanelOpen;
    static std::string collabVRESlug;
    static std::string collabFPRSlug;
    static viewer::ViewType collabNavMethod;
    // Degrees.
    static float collabNavHostY;
    static std::string lsSessionCode;
    static std::string lsRoomId;
    static std::string lsLastAutoJoinedSessionCode;
    static StartupState startupState;

    // The pieces of a live-session text between the whole separators ".,:;"
    // and "&name=", empty pieces dropped.
    static std::vector<std::string> SplitLiveSessionText(std::string_view text);
    // A display name from outside as it may be stored and shown: control
    // characters dropped and cut to kMaxDisplayNameBytes at a character
    // boundary; invalid UTF-8 gives "".
    static std::string CleanDisplayName(std::string_view name);

    static void ResetForTests();
};

}  // namespace standalone
