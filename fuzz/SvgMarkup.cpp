// A presenter's drawing markup: SVG text from the service or a room peer.
#include "FuzzTarget.h"
#include "poi/SvgRaster.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    seeds.Add("rect.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
              "<rect width='40' height='20' fill='#ff0000'/></svg>");
    seeds.Add("ring.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='100' height='100'>"
              "<circle cx='50' cy='50' r='40' stroke='yellow' stroke-width='6' fill='none'/>"
              "<path d='M10 90 L50 50' stroke='white' stroke-width='4'/></svg>");
    seeds.Add("external.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='8' "
              "height='8'><image xlink:href='file:///etc/passwd' width='8' height='8'/></svg>");
}

void ZirkoFuzzInput(std::string_view bytes) {
    // Small pictures keep each run quick; the caps themselves are what is checked.
    const poi::SvgLimits limits{1u << 16, 256};
    std::string error;
    engine::TexturePtr texture = poi::RasterizeSvg(bytes, error, limits);
    if (texture && error.empty() == false) __builtin_trap();
}
