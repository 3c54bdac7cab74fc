#pragma once
// FFmpeg plumbing shared by the video player and the audio clip loader:
// owning handles, error texts, and opening an input with a protocol and a
// container whitelist. Clips are read through their own reader and may open
// nothing but local files; addresses are http or https streams (certificates
// verified), or local files.
// Included by platform sources only.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/VideoClip.h"

namespace platform::av {

constexpr std::int64_t kNoPts = std::numeric_limits<std::int64_t>::min();  // AV_NOPTS_VALUE

std::string ErrorText(int code);

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsCloser {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrCloser {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using SwsPtr = std::unique_ptr<SwsContext, SwsCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;

// A clip is read through its own reader; an address is opened by FFmpeg.
using MediaSource = VideoSource;

enum class AddressKind { Stream, LocalFile, Refused };
// http:// and https:// are streams; an absolute path or a file:// address is a local file.
AddressKind ClassifyAddress(const std::string& address);
// The local path of an absolute path or a file:// address.
std::string LocalPath(const std::string& address);

// An opened input. The custom I/O, when there is one, lives as long as the format context.
class Input {
public:
    // `cancel` (may be null) aborts blocking reads once set; it must outlive the input.
    static std::unique_ptr<Input> Open(const MediaSource& source, const std::atomic<bool>* cancel,
                                       std::string& error);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    AVFormatContext* format() const { return format_; }

private:
    Input() = default;
    std::unique_ptr<VideoClipReader> reader_;
    AVIOContext* avio_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

// Opens the decoder of one stream. `threads` 0 lets FFmpeg choose.
CodecPtr OpenDecoder(AVStream* stream, int threads, std::string& error);

// Converts decoded audio to interleaved float at `rate` with `channels` (1 or 2).
class AudioResampler {
public:
    AudioResampler(int rate, int channels) : rate_(rate), channels_(channels) {}
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;
    // Appends the frame's samples to `out`; false on a conversion error.
    bool Convert(const AVFrame& frame, std::vector<float>& out);
    void Reset() { swr_.reset(); }
    int channels() const { return channels_; }

private:
    int rate_;
    int channels_;
    SwrPtr swr_;
    int inRate_ = 0;
    int inFormat_ = -1;
    AVChannelLayout inLayout_{};
};

}  // namespace platform::av
