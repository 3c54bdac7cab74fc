#pragma once
// SVG text to a texture, parsed from memory with no base file or address, so
// no reference in the document can load anything outside it. Documents and
// pictures are size-capped; a document that does not parse gives none.
#include <string>
#include <string_view>

#include "engine/Texture.h"

namespace poi {

struct SvgLimits {
    std::size_t maxBytes = 1u << 20;
    int maxSide = 1024;
};

// Straight (not premultiplied) RGBA, `error` set when it gives none.
engine::TexturePtr RasterizeSvg(std::string_view svg, std::string& error, const SvgLimits& limits = {});

}  // namespace poi
