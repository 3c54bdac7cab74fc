/*
 * Each setter returns early on an equal value, so revision_ grows by one for a real change and
 * assigning the same text every frame does not make the renderer rasterise again.
 */
#include "engine/Text.h"

#include <utility>

namespace engine {

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    ++revision_;
}

void Text::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    ++revision_;
}

void Text::SetFontStyle(FontStyle style) {
    if (style == fontStyle_) return;
    fontStyle_ = style;
    ++revision_;
}

void Text::SetAlignment(TextAnchor alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    ++revision_;
}

void Text::SetSupportRichText(bool on) {
    if (on == richText_) return;
    richText_ = on;
    ++revision_;
}

}  // namespace engine
