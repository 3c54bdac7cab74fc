// zirko-imagegen: writes stereo test faces, thumbnails and logos to files.
//   zirko-imagegen faces --out DIR [--slug lobby] [--size 1536] [--pattern "{slug}{suffix}.jpg"] [--subtitle T]
//   zirko-imagegen thumbnail --out FILE --title T [--width 320] [--height 200]
//   zirko-imagegen logo --out FILE --text T [--width 256] [--height 128]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Generator.h"

// The option variables are bound by reference, so they are declared before parsing and live until
// main ends. Parsing fills them, then one Generator draws for whichever subcommand was named. The
// exit code is 0 after a finished run and 1 when drawing, encoding or writing throws.
int main(int argc, char** argv) {
    CLI::App app{"Writes stereo test panorama faces, thumbnails and logos"};
    // Exactly one subcommand must be given, so one branch of the if chain below is taken in each
    // parsed run.
    app.require_subcommand(1);
    // --font belongs to the main command, so it goes before the subcommand name. Without it this
    // default stays in place.
    std::string font = imagegen::DefaultFontPath();
    app.add_option("--font", font, "TrueType font file");

    auto* faces = app.add_subcommand("faces", "the twelve faces of a stereo cube (JPEG)");
    std::string outDir, slug = "lobby", pattern = "{slug}{suffix}.jpg", subtitle;
    int size = 1536, quality = 90;
    float hueShift = 0.0f;
    faces->add_option("--out", outDir, "output folder")->required();
    faces->add_option("--slug", slug, "name the files start with");
    // Both ends of the range are allowed. A value outside it, such as 8, ends the run at parsing,
    // before a font is opened or a file written.
    faces->add_option("--size", size, "edge of a face in pixels")->check(CLI::Range(16, 8192));
    faces->add_option("--pattern", pattern, "file name pattern: {slug} {suffix} {eye} {face}");
    faces->add_option("--subtitle", subtitle, "second line on every face");
    faces->add_option("--hue-shift", hueShift, "degrees added to every face colour");
    faces->add_option("--quality", quality, "JPEG quality")->check(CLI::Range(1, 100));

    auto* thumb = app.add_subcommand("thumbnail", "a titled card (JPEG)");
    std::string thumbOut, title;
    int thumbW = 320, thumbH = 200;
    thumb->add_option("--out", thumbOut, "output file")->required();
    thumb->add_option("--title", title, "title text")->required();
    thumb->add_option("--width", thumbW)->check(CLI::Range(16, 8192));
    thumb->add_option("--height", thumbH)->check(CLI::Range(16, 8192));

    auto* logo = app.add_subcommand("logo", "a badge with a transparent surround (PNG)");
    std::string logoOut, text;
    int logoW = 256, logoH = 128;
    logo->add_option("--out", logoOut, "output file")->required();
    logo->add_option("--text", text, "badge text")->required();
    logo->add_option("--width", logoW)->check(CLI::Range(16, 8192));
    logo->add_option("--height", logoH)->check(CLI::Range(16, 8192));

    // The macro returns from main on a bad command line and also for --help, printing the message
    // or the help text itself.
    CLI11_PARSE(app, argc, argv);

    try {
        imagegen::Generator gen(font);
        if (*faces) {
            imagegen::FaceOptions options;
            options.size = size;
            options.subtitle = subtitle;
            options.hueShift = hueShift;
            // The pattern has to tell eye and face apart. "{slug}.jpg" names neither, so each pass
            // would write to the same path.
            for (auto eye : imagegen::kEyes) {
                for (auto face : imagegen::kFaces) {
                    const auto name = imagegen::FormatFaceFileName(pattern, slug, eye, face);
                    // Each face is drawn, encoded and written before the next begins, so a failure
                    // part way leaves the earlier faces in the folder.
                    imagegen::WriteFileAtomic(std::filesystem::path(outDir) / name,
                                              imagegen::EncodeJpeg(gen.DrawFace(eye, face, options), quality));
                }
            }
        } else if (*thumb) {
            imagegen::WriteFileAtomic(thumbOut, imagegen::EncodeJpeg(gen.DrawThumbnail(title, thumbW, thumbH)));
        } else if (*logo) {
            // PNG keeps the transparent surround, which JPEG has no alpha channel to hold.
            imagegen::WriteFileAtomic(logoOut, imagegen::EncodePng(gen.DrawLogo(text, logoW, logoH)));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zirko-imagegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
