/*
 * Makes clips, tones and ZIP packages for tests, and reads the marks back out of decoded pictures.
 * MakeVideo and MakeMp3 compose ffmpeg arguments, RunFfmpeg puts the common flags in front, and
 * RunProgram runs the process and collects its standard error as the failure text. EyeGraph and
 * the two Read functions form a pair: the block positions and brightness drawn by the one must
 * match what the others sample through Level, so change them together. No state is kept between
 * calls.
 */
#include "support/MediaTestFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <memory>
#include <sstream>

#include "platform/StreamResolverYtDlp.h"

extern char** environ;

namespace testsupport {

namespace {

// Runs the program with an argument vector; its standard error goes to `output`.
bool RunProgram(const std::vector<std::string>& argv, std::string& output) {
    // Both ends are close-on-exec, so the child keeps only the copy made on descriptor 2. A stray
    // write end in another process would hold back the end of file that the read loop waits for.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // posix_spawnp wants mutable char pointers, so they point into this copy, which must stay
    // alive and unchanged until the spawn returns.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        output = "cannot start " + argv[0];
        return false;
    }
    std::array<char, 4096> chunk{};
    // Drains the pipe before waitpid: a child with more output than the pipe holds would otherwise
    // block while the parent waits for it. End of file can come because the parent has already
    // closed its own write end.
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure, just like a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Num(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

// One eye's picture source, labelled `label`.
std::string EyeGraph(int eye, const VideoSpec& spec, const std::string& label) {
    const std::string eyeLevel = eye == 0 ? "16" : "235";
    // Evaluated per pixel, with N the frame number. For frame 5 at X = 40, floor(40/16) is 2 and 5
    // & 4 is non-zero, so the pixel is 235 (white); at X = 20 the test is 5 & 2, giving 16
    // (black). Eight blocks hold eight bits, so frame 256 looks like frame 0. The quotes around
    // the expression keep its commas from splitting the filter chain.
    const std::string lum = "if(lt(X,128),if(bitand(N,pow(2,floor(X/16))),235,16),if(lt(X,144)," + eyeLevel + ",128))";
    return "color=c=black:s=" + std::to_string(MediaTestFiles::kEyeWidth) + "x" +
           std::to_string(MediaTestFiles::kEyeHeight) + ":r=" + std::to_string(spec.fps) + ":d=" + Num(spec.seconds) +
           ",format=yuv420p,geq=lum='" + lum + "':cb=128:cr=128[" + label + "]";
}

// Classifies one pixel by its red byte: 1 for white, 0 for black, -1 for the grey between or a
// point outside the texture. The wide bands leave room for small shifts from colour conversion.
// Pixels take four bytes, row by row: in a 160 wide texture, (8, 16) starts at byte (16 * 160 + 8)
// * 4 = 10272.
int Level(const engine::Texture& t, int x, int y) {
    if (x < 0 || y < 0 || x >= t.width() || y >= t.height() || t.pixels().empty()) return -1;
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width()) + static_cast<std::size_t>(x)) * 4;
    const int r = t.pixels()[i];
    if (r >= 200) return 1;
    if (r <= 55) return 0;
    return -1;
}

}  // namespace

bool MediaTestFiles::FfmpegAvailable() { return platform::StreamResolverYtDlp::FindProgram("ffmpeg").has_value(); }

// `error` is written only on failure; what ffmpeg prints in a successful run is dropped.
bool MediaTestFiles::RunFfmpeg(const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    if (RunProgram(argv, output)) return true;
    error = "ffmpeg failed: " + output;
    return false;
}

bool MediaTestFiles::MakeVideo(const std::string& path, const VideoSpec& spec, std::string& error) {
    std::string graph;
    // Each layout ends in the label [v], so the -map argument below fits them all. The stack
    // filters take inputs in order, which puts [l] on top or on the left.
    switch (spec.layout) {
        case VideoLayout::Mono: graph = EyeGraph(0, spec, "v"); break;
        case VideoLayout::TopBottom:
            graph = EyeGraph(0, spec, "l") + ";" + EyeGraph(1, spec, "r") + ";[l][r]vstack=inputs=2[v]";
            break;
        case VideoLayout::SideBySide:
            graph = EyeGraph(0, spec, "l") + ";" + EyeGraph(1, spec, "r") + ";[l][r]hstack=inputs=2[v]";
            break;
    }
    if (spec.tone) graph += ";sine=frequency=440:sample_rate=48000:duration=" + Num(spec.seconds) + "[a]";
    std::vector<std::string> args{"-filter_complex", graph, "-map", "[v]"};
    if (spec.tone) {
        for (const char* a : {"-map", "[a]", "-c:a", "aac", "-b:a", "64k"}) args.emplace_back(a);
    }
    // A quantiser of 0 makes x264 lossless, so the block edges and levels survive encoding. The
    // container is named outright, so the extension of `path` does not matter, and `path` comes
    // last because ffmpeg takes it as the output.
    for (const std::string& a : {std::string("-c:v"), std::string("libx264"), std::string("-qp"), std::string("0"),
                                 std::string("-g"), std::to_string(spec.keyframeInterval), std::string("-pix_fmt"),
                                 std::string("yuv420p"), std::string("-t"), Num(spec.seconds), std::string("-movflags"),
                                 std::string("+faststart"), std::string("-f"), std::string("mp4"), path}) {
        args.push_back(a);
    }
    return RunFfmpeg(args, error);
}

bool MediaTestFiles::MakeMp3(const std::string& path, double seconds, int frequency, int channels,
                             std::string& error) {
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "sine=frequency=" + std::to_string(frequency) + ":sample_rate=44100:duration=" + Num(seconds),
                      "-ac", std::to_string(channels), "-c:a", "libmp3lame", "-b:a", "96k", "-f", "mp3", path},
                     error);
}

bool MediaTestFiles::MakeZip(const std::string& path, const std::vector<ZipEntry>& entries, std::string& error) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (z == nullptr) {
        error = "cannot make " + path;
        return false;
    }
    for (const auto& e : entries) {
        // The 0 tells libzip not to free the text, and it does not copy it either: `entries` must
        // stay unchanged until zip_close, which is where the data is read.
        zip_source_t* src = e.file.empty() ? zip_source_buffer(z, e.text.data(), e.text.size(), 0)
                                           : zip_source_file(z, e.file.c_str(), 0, -1);
        if (src == nullptr) {
            error = std::string("cannot add ") + e.name + ": " + zip_strerror(z);
            zip_discard(z);
            return false;
        }
        // With the overwrite flag, a repeated name replaces the earlier entry instead of failing.
        const zip_int64_t index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // The archive owns the source only after a successful add, so a refused one must be freed
        // here.
        if (index < 0) {
            zip_source_free(src);
            error = std::string("cannot add ") + e.name + ": " + zip_strerror(z);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // The archive is written here, so a full disk or an unreadable source can first show up now. A
    // failed close leaves `z` open: its message is read first, then it is discarded.
    if (zip_close(z) != 0) {
        error = std::string("cannot write ") + path + ": " + zip_strerror(z);
        zip_discard(z);
        return false;
    }
    return true;
}

int MediaTestFiles::ReadFrameIndex(const engine::Texture& texture, int x, int y, int scale) {
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Samples the centre of each block, farthest from blurred edges. Bit 2 at scale 1 is read
        // at (x + 40, y + 16), at scale 2 at (x + 80, y + 32). One unclear block voids the whole
        // index, since a guessed bit would name a wrong frame.
        const int level = Level(texture, x + (bit * 16 + 8) * scale, y + kEyeHeight / 2 * scale);
        if (level < 0) return -1;
        index |= level << bit;
    }
    return index;
}

int MediaTestFiles::ReadEye(const engine::Texture& texture, int x, int y, int scale) {
    return Level(texture, x + (8 * 16 + 8) * scale, y + kEyeHeight / 2 * scale);
}

}  // namespace testsupport
