#pragma once
// Texts of this interface are shown as written: names from the content
// service and from peers must never be read as style tags.
#include <string>

#include "engine/Text.h"

namespace ui {

inline void ShowLiteral(engine::Text* text, std::string value) {
    if (!text) return;
    text->SetSupportRichText(false);
    text->SetText(std::move(value));
}

}  // namespace ui
