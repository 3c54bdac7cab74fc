/*
 * Holds the viewer's static state and prepares the text that live-session links bring in.
 * SplitLiveSessionText cuts such a text into pieces, and CleanDisplayName makes a name fit to
 * store, relying on SequenceLength to step through it one whole UTF-8 character at a time. The
 * text functions touch none of the static state.
 */
#include "standalone/StandaloneViewUtils.h"

#include "viewer/ViewType.h"

namespace standalone {

bool StandaloneViewUtils::allowDeeplinks = true;
std::string StandaloneViewUtils::vreSlug;
bool StandaloneViewUtils::isTutorialOpen = false;
bool StandaloneViewUtils::isUpdatePanelOpen = false;
bool StandaloneViewUtils::isOfflinePanelOpen = false;
std::string StandaloneViewUtils::collabVRESlug;
std::string StandaloneViewUtils::collabFPRSlug;
viewer::ViewType StandaloneViewUtils::collabNavMethod = viewer::ViewType::DEFAULT;
float StandaloneViewUtils::collabNavHostY = 0.0f;
std::string StandaloneViewUtils::lsSessionCode;
std::string StandaloneViewUtils::lsRoomId;
std::string StandaloneViewUtils::lsLastAutoJoinedSessionCode;
StandaloneViewUtils::StartupState StandaloneViewUtils::startupState = StandaloneViewUtils::StartupState::Collab;

// One pass from left to right: "A.,:;B&name=C" gives "A", "B" and "C". Only a whole separator
// cuts, so the dot in "A.B" stays part of the piece.
std::vector<std::string> StandaloneViewUtils::SplitLiveSessionText(std::string_view text) {
    std::vector<std::string> pieces;
    std::string current;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        std::size_t skip = 0;
        if (rest.starts_with(kLsSeparator)) skip = kLsSeparator.size();
        else if (rest.starts_with(kLsNameSeparator)) skip = kLsNameSeparator.size();
        if (skip > 0) {
            if (!current.empty()) pieces.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before the next piece
            // is collected.
            current.clear();
            i += skip;
        } else {
            current += text[i];
            ++i;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

namespace {

// Length of the UTF-8 sequence starting at text[i], 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { n = 2; code = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; code = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; code = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 * 64 + 0x29 gives
        // 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((n == 2 && code < 0x80) || (n == 3 && code < 0x800) || (n == 4 && code < 0x10000)) return 0;
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return n;
}

}  // namespace

std::string StandaloneViewUtils::CleanDisplayName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = SequenceLength(name, i);
        // One bad sequence discards what was collected so far, not just itself.
        if (n == 0) return {};
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool control = n == 1 && (c < 0x20 || c == 0x7F);
        if (!control) {
            // Stops at the first character that does not fit, so none is split: with 63 bytes
            // kept, a two-byte character would make 65 and ends the name at 63.
            if (out.size() + n > kMaxDisplayNameBytes) break;
            out.append(name.substr(i, n));
        }
        i += n;
    }
    return out;
}

// Repeats the initial values given at the top of the file; a new static member has to be added in
// both places.
void StandaloneViewUtils::ResetForTests() {
    allowDeeplinks = true;
    vreSlug.clear();
    isTutorialOpen = false;
    isUpdatePanelOpen = false;
    isOfflinePanelOpen = false;
    collabVRESlug.clear();
    collabFPRSlug.clear();
    collabNavMethod = viewer::ViewType::DEFAULT;
    collabNavHostY = 0.0f;
    lsSessionCode.clear();
    lsRoomId.clear();
    lsLastAutoJoinedSessionCode.clear();
    startupState = StartupState::Collab;
}

}  // namespace standalone
