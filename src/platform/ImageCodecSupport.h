#pragma once
// Internal to the image decoder and encoder: files and the error plumbing of
// libjpeg and libpng. Both libraries report fatal errors by longjmp; callers
// keep all library state in a struct owned by an outer frame, so the function
// that calls setjmp holds nothing but references: no value is left
// indeterminate and no destructor is skipped when a jump comes back.
#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace platform::imagecodec {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

inline constexpr std::size_t kMessageSize = 256;

inline void SetMessage(char* out, const char* text) { std::snprintf(out, kMessageSize, "%s", text); }

struct JpegErrorManager {
    jpeg_error_mgr base;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[kMessageSize];
};

[[noreturn]] inline void JpegFail(j_common_ptr cinfo, const char* text) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    SetMessage(err->message, text);
    std::longjmp(err->jump, 1);
}

[[noreturn]] inline void JpegErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    JpegFail(cinfo, text);
}

inline void InstallJpegErrors(JpegErrorManager& err, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&err.base);
    err.base.error_exit = JpegErrorExit;
}

}  // namespace platform::imagecodec
