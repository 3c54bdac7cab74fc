/*
 * Opens media through FFmpeg and prepares what comes out of it for playback. Input::Open either
 * wraps a clip's reader in custom I/O or classifies an address and lets FFmpeg open it, in both
 * cases under a protocol and a container whitelist. The streams of the resulting format context
 * then go to OpenDecoder, and decoded sound goes through AudioResampler. Open and OpenDecoder
 * report failure as null plus a text in `error`; Convert reports it as false.
 */
#include "platform/VideoFfmpegInput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/Debug.h"

namespace platform::av {

namespace {

constexpr int kIoBufferSize = 1 << 16;
constexpr const char* kStreamProtocols = "http,https,tls,tcp";
constexpr const char* kFileProtocols = "file";
// The containers the system plays: MP4 (QuickTime family), WebM/Matroska
// from progressive streams, and MPEG audio. No playlist or other demuxer
// that opens further inputs of its own.
constexpr const char* kFormats = "mov,mp4,matroska,webm,mp3";
// Streams are verified against the system's certificate authorities.
constexpr const char* kCaFile = "/etc/ssl/certs/ca-certificates.crt";

bool StartsWithIgnoringCase(const std::string& s, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

// Bytes from 0x80 up, as in UTF-8 names, pass. Without the cast they would be negative where char
// is signed and count as below 0x20.
bool HasControlCharacters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// FFmpeg polls this during blocking I/O and gives up on a non-zero answer. A null flag never
// interrupts.
int Interrupted(void* opaque) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return (cancel != nullptr && cancel->load()) ? 1 : 0;
}

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto* reader = static_cast<VideoClipReader*>(opaque);
    const int n = reader->Read(buffer, size);
    if (n < 0) return AVERROR(EIO);
    // The reader marks the end with 0, but FFmpeg expects AVERROR_EOF there, not an empty read.
    if (n == 0) return AVERROR_EOF;
    return n;
}

std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* reader = static_cast<VideoClipReader*>(opaque);
    // AVSEEK_SIZE is a question about the length, not a move, so it is answered before any seek.
    // AVSEEK_FORCE is only a hint and is masked off, which leaves the reader a plain whence.
    if ((whence & AVSEEK_SIZE) != 0) return reader->Size();
    const std::int64_t pos = reader->Seek(offset, whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(EINVAL) : pos;
}

// FFmpeg's own messages go to the log, errors only; they would otherwise go to stderr.
void LogFfmpeg(void* context, int level, const char* format, va_list args) {
    // More severe levels have lower numbers. A custom callback receives messages of all levels, so
    // the filter has to be here.
    if (level > AV_LOG_ERROR) return;
    std::array<char, 1024> line{};
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line.data(), static_cast<int>(line.size()), &prefix);
    std::string text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) engine::Debug::LogWarning("FFmpeg: " + text);
}

// The callback is global to the process, and call_once installs it a single time even when inputs
// are opened from several threads.
void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&LogFfmpeg); });
}

}  // namespace

std::string ErrorText(int code) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    // av_strerror fails for codes it has no description of; the number is then the only useful
    // text.
    if (av_strerror(code, text.data(), text.size()) != 0) return "error " + std::to_string(code);
    return text.data();
}

AddressKind ClassifyAddress(const std::string& address) {
    if (address.empty() || HasControlCharacters(address)) return AddressKind::Refused;
    if (StartsWithIgnoringCase(address, "https://") || StartsWithIgnoringCase(address, "http://")) {
        const std::size_t rest = address.find("://") + 3;
        if (rest >= address.size() || address[rest] == '/') return AddressKind::Refused;
        if (address.find(' ') != std::string::npos) return AddressKind::Refused;
        return AddressKind::Stream;
    }
    if (address.front() == '/') return AddressKind::LocalFile;
    if (StartsWithIgnoringCase(address, "file:///")) return AddressKind::LocalFile;
    return AddressKind::Refused;
}

std::string LocalPath(const std::string& address) {
    if (StartsWithIgnoringCase(address, "file://")) return address.substr(7);
    return address;
}

// `input` takes over the reader, the I/O context and the format context one by one as they become
// valid, so an early return frees exactly what has been handed to it. A clip takes precedence over
// an address.
std::unique_ptr<Input> Input::Open(const MediaSource& source, const std::atomic<bool>* cancel, std::string& error) {
    RouteFfmpegLog();
    std::unique_ptr<Input> input(new Input());
    std::string url;
    const char* protocols = kFileProtocols;
    if (source.clip) {
        input->reader_ = source.clip->OpenReader(cancel, error);
        if (!input->reader_) return nullptr;
    } else {
        switch (ClassifyAddress(source.address)) {
            case AddressKind::Stream: {
                url = source.address;
                // FFmpeg names protocols in lower case.
                const std::size_t colon = url.find(':');
                std::transform(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), url.begin(),
                               [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
                protocols = kStreamProtocols;
                break;
            }
            case AddressKind::LocalFile:
                // "file:" keeps a path with a colon in it from naming another protocol.
                url = "file:" + LocalPath(source.address);
                break;
            case AddressKind::Refused:
                error = "refused address: only http, https and local files are played";
                return nullptr;
        }
    }

    // Allocated by hand because the interrupt callback must be in place before avformat_open_input
    // starts to block.
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    format->interrupt_callback.callback = &Interrupted;
    format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
    if (input->reader_) {
        // The buffer must come from av_malloc, since FFmpeg may free and replace it while probing.
        // If the I/O context cannot be made, the buffer still belongs to this function.
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
        input->avio_ = buffer == nullptr ? nullptr
                                         : avio_alloc_context(buffer, kIoBufferSize, 0, input->reader_.get(),
                                                              &ReadPacket, nullptr, &SeekPacket);
        if (input->avio_ == nullptr) {
            av_free(buffer);
            avformat_free_context(format);
            error = "out of memory";
            return nullptr;
        }
        format->pb = input->avio_;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocols, 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    // Compares pointers, not text: `protocols` holds one of the two constants, so assigning a copy
    // of the string would skip the certificate options.
    if (protocols == kStreamProtocols) {
        av_dict_set(&options, "tls_verify", "1", 0);
        av_dict_set(&options, "ca_file", kCaFile, 0);
    }
    const int rc = avformat_open_input(&format, input->reader_ ? "" : url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (rc < 0) {  // FFmpeg has freed the context
        error = "cannot open the clip: " + ErrorText(rc);
        return nullptr;
    }
    // Stored only after a successful open; on failure the context is already gone and the
    // destructor would close it again.
    input->format_ = format;
    // Reads ahead into the data to fill in stream parameters the header may lack, so it can block
    // too and obeys `cancel`.
    const int info = avformat_find_stream_info(format, nullptr);
    if (info < 0) {
        error = "cannot read the clip: " + ErrorText(info);
        return nullptr;
    }
    return input;
}

// The format context goes first because it still refers to the I/O context. The buffer is freed
// through avio_, as FFmpeg may have replaced the one from Open, and avio_context_free does not
// release it. The reader, a member, outlives both.
Input::~Input() {
    if (format_ != nullptr) avformat_close_input(&format_);
    if (avio_ != nullptr) {
        av_freep(&avio_->buffer);
        avio_context_free(&avio_);
    }
}

CodecPtr OpenDecoder(AVStream* stream, int threads, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        error = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
        return nullptr;
    }
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        error = "out of memory";
        return nullptr;
    }
    int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
    if (rc >= 0) {
        // The thread count has to be set before avcodec_open2, which sets up the threads.
        ctx->thread_count = threads;
        ctx->pkt_timebase = stream->time_base;
        rc = avcodec_open2(ctx.get(), codec, nullptr);
    }
    if (rc < 0) {
        error = "cannot open the decoder: " + ErrorText(rc);
        return nullptr;
    }
    return ctx;
}

// On false, `out` is as long as it was before the call. A frame without samples succeeds and adds
// nothing.
bool AudioResampler::Convert(const AVFrame& frame, std::vector<float>& out) {
    if (frame.nb_samples <= 0) return true;
    const bool changed = !swr_ || frame.sample_rate != inRate_ || frame.format != inFormat_ ||
                         av_channel_layout_compare(&frame.ch_layout, &inLayout_) != 0;
    if (changed) {
        swr_.reset();
        av_channel_layout_uninit(&inLayout_);
        if (av_channel_layout_copy(&inLayout_, &frame.ch_layout) < 0) return false;
        // Such a layout knows only its channel count, so the default for that count stands in: 2
        // channels become stereo. The count is saved first because uninit clears it.
        if (inLayout_.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int n = inLayout_.nb_channels;
            av_channel_layout_uninit(&inLayout_);
            av_channel_layout_default(&inLayout_, n);
        }
        inRate_ = frame.sample_rate;
        inFormat_ = frame.format;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channels_);
        SwrContext* swr = nullptr;
        const int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, rate_, &inLayout_,
                                           static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        // Ownership is taken before the check, so a context that fails to initialise is freed as
        // well.
        swr_.reset(swr);
        if (rc < 0 || swr_init(swr_.get()) < 0) {
            swr_.reset();
            return false;
        }
    }
    // This is an upper bound that includes samples the resampler still holds. With 2 channels, a
    // bound of 1100 grows `out` by 2200 floats; if 1080 arrive, it is cut back to 2160 added.
    const int capacity = swr_get_out_samples(swr_.get(), frame.nb_samples);
    if (capacity <= 0) return true;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(capacity) * static_cast<std::size_t>(channels_));
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + start);
    const int got = swr_convert(swr_.get(), &dst, capacity, const_cast<const std::uint8_t**>(frame.extended_data),
                                frame.nb_samples);
    if (got < 0) {
        out.resize(start);
        return false;
    }
    out.resize(start + static_cast<std::size_t>(got) * static_cast<std::size_t>(channels_));
    return true;
}

// A layout can own a heap-allocated channel map, which the struct does not free by itself.
AudioResampler::~AudioResampler() { av_channel_layout_uninit(&inLayout_); }

}  // namespace platform::av
