#pragma once
// Test media made at test time with FFmpeg's own command line: short clips
// whose pictures say which frame they are, a tone, MP3 clips, and packages
// (ZIP files) of clips. Nothing here is downloaded or kept in the repository.
//
// Every eye picture is 160 × 32 pixels in ten blocks of 16 × 32: blocks 0..7
// hold the frame index in binary (block i white when bit i is set), block 8
// tells the eye (black: left or mono, white: right), block 9 is mid grey.
// Stacked layouts put the left eye on top, side-by-side ones on the left.
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace testsupport {

enum class VideoLayout { Mono, TopBottom, SideBySide };

struct VideoSpec {
    VideoLayout layout = VideoLayout::Mono;
    double seconds = 3.0;
    int fps = 10;
    int keyframeInterval = 10;
    bool tone = true;  // a 440 Hz sine on the sound track
};

struct ZipEntry {
    std::string name;
    std::string file;  // the entry's bytes come from this file, else from `text`
    std::string text;
    bool compress = false;
};

class MediaTestFiles {
public:
    static constexpr int kEyeWidth = 160;
    static constexpr int kEyeHeight = 32;

    // ffmpeg is on PATH.
    static bool FfmpegAvailable();
    // Runs "ffmpeg -nostdin -hide_banner -loglevel error -y" + args; false with `error` on failure.
    static bool RunFfmpeg(const std::vector<std::string>& args, std::string& error);

    static bool MakeVideo(const std::string& path, const VideoSpec& spec, std::string& error);
    // An MP3 sine tone.
    static bool MakeMp3(const std::string& path, double seconds, int frequency, int channels, std::string& error);
    static bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries, std::string& error);

    // The frame index shown by the eye picture whose top-left corner is at
    // (x, y) in the texture, drawn `scale` times its size; -1 when a block
    // does not read as clearly black or white.
    static int ReadFrameIndex(const engine::Texture& texture, int x, int y, int scale = 1);
    // 0 for the left (or mono) eye, 1 for the right, -1 when unclear.
    static int ReadEye(const engine::Texture& texture, int x, int y, int scale = 1);
};

}  // namespace testsupport
