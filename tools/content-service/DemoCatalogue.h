#pragma once
// The generated demo catalogue, written into the data folder:
//   demo-harbour  "Harbour Walk": company "zirko-demo" with a logo, two scene groups
//                 (harbour-pier: harbour-pier-1, harbour-pier-2; harbour-market: harbour-market-1,
//                 asset version 2) joined by navigation hotspots, world positions per render
//   demo-gallery  "Gallery Tour": the same company, one group (gallery-hall: gallery-hall-1,
//                 gallery-hall-2), an audio asset played as ambient audio of gallery-hall-1,
//                 a floorplan with a hotspot per render
//   demo-studio   "Studio": no company, one group with one render
// Every render is a stereo cube of twelve faces with a thumbnail: generated ones, or
// the rooms rendered by tools/demo-scenes when a faces folder is given. Navigation
// hotspots, spots, the floorplan and the markup sit where those rooms put their
// doors and objects. The showcase list holds all three. Files live under files/<experience>/ and
// files/company/; the documents address them as "{base}/files/...".
#include <filesystem>
#include <optional>
#include <string>

#include "content-service/Catalogue.h"

namespace contentservice {

class DemoCatalogue {
public:
    static constexpr int kThumbnailWidth = 320;
    static constexpr int kThumbnailHeight = 200;
    static constexpr int kLogoWidth = 256;
    static constexpr int kLogoHeight = 128;
    static constexpr int kFloorplanSize = 512;

    // False with `error` set when the files cannot be drawn or written.
    static bool Build(Catalogue& catalogue, int faceSize, std::string& error);
    // With `facesDir`, the faces, the gallery's picture and plan come from that folder
    // (FaceFolder.h) and thumbnails are cut from the faces; `faceSize` is then unused.
    static bool Build(Catalogue& catalogue, int faceSize, const std::optional<std::filesystem::path>& facesDir,
                      std::string& error);

    // A mono 16-bit PCM WAV tone; the same bytes for the same arguments.
    static std::string ToneWav(double seconds, double frequency, int sampleRate = 22050);
};

}  // namespace contentservice
