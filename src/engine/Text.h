#pragma once
// A text drawn in the rectangle. With rich text on, the tags <b>...</b> and
// <size=N>...</size> style parts of it (the renderer parses and rasterises
// them); any other "<...>" shows as written. revision() changes whenever
// something that alters the glyphs changes, so the renderer knows to
// rasterise again.
#include <cstdint>
#include <string>

#include "engine/Graphic.h"
#include "engine/TextAnchor.h"

namespace engine {

enum class FontStyle { Normal, Bold };

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool on);

    std::uint64_t revision() const { return revision_; }

private:
    std::string text_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    std::uint64_t revision_ = 1;
};

}  // namespace engine
