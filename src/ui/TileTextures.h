#pragma once
// Thumbnails and logos of the lobby: the built-in placeholder, the cache and
// package paths they are read from, and the fit of a logo into its frame.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace ui {

inline constexpr const char* kPlaceholderName = "icon_construction_320x200";

// The placeholder picture, shared by every holder while any holds it; tell it
// by identity (IsPlaceholder), never by name, and never destroy it.
engine::TexturePtr PlaceholderTexture();
bool IsPlaceholder(const engine::TexturePtr& texture);

// folder + "/" + stem + extension, when stem + extension is one plain file
// name; otherwise none, with a warning naming `who`.
std::optional<std::string> FileIn(const std::string& folder, std::string_view stem, std::string_view extension,
                                  std::string_view who);

// A texture that counts as not loaded: none, or with a side of 8 pixels
// (eitherSide) / both sides of 8 pixels.
bool FailedTexture(const engine::TexturePtr& texture, bool eitherSide);

// The size of a logo image for a w x h texture; `logLine` gets the line that
// names the branch ("LOGO SCALE V 100 x 200", ...). A zero height fits as square.
engine::Vector2 LogoFit(int w, int h, std::string* logLine = nullptr);

}  // namespace ui
