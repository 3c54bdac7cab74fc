/*
 * Renders SVG text into a texture. The input is checked against the byte limit, parsed by librsvg,
 * given a pixel size within the side limit, drawn by Cairo and converted to the texture's pixel
 * format. Each failure returns null with a reason in the error string, which is emptied at the
 * start.
 */
#include "poi/SvgRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace poi {

namespace {

// These deleters release the C objects on every return path, including the early error returns.
struct GObjectDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

engine::TexturePtr RasterizeSvg(std::string_view svg, std::string& error, const SvgLimits& limits) {
    error.clear();
    if (svg.empty()) {
        error = "empty SVG";
        return nullptr;
    }
    if (svg.size() > limits.maxBytes) {
        error = "SVG larger than " + std::to_string(limits.maxBytes) + " bytes";
        return nullptr;
    }
    // No base file: the document cannot name anything outside itself.
    GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
    GError* gerror = nullptr;
    std::unique_ptr<RsvgHandle, GObjectDeleter> handle(
        rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &gerror));
    // The stream only borrows the caller's bytes. The synchronous call has finished reading by
    // now, so neither the stream nor the text is needed for the handle any longer.
    g_object_unref(stream);
    if (!handle) {
        error = gerror ? gerror->message : "SVG does not parse";
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    double w = 0, h = 0;
    // Without a usable pixel size the viewBox supplies width and height. Written as !(w > 0), the
    // test also catches NaN.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || !(w > 0) || !(h > 0)) {
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        w = hasViewBox ? viewBox.width : 0;
        h = hasViewBox ? viewBox.height : 0;
    }
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) {
        error = "SVG without a size";
        return nullptr;
    }
    // Shrinks but never enlarges, keeping the proportions: 4000 x 1000 with maxSide 1000 gives
    // scale 0.25 and 1000 x 250.
    const double scale = std::min(1.0, static_cast<double>(limits.maxSide) / std::max(w, h));
    // A very thin picture could round to 0, so each side is at least one pixel.
    const int pw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * scale)));
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    // Cairo reports failure through the status of the returned surface, not through a null
    // pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "no picture of that size";
        return nullptr;
    }
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerror)) {
        error = gerror ? gerror->message : "SVG does not render";
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    // Cairo requires a flush before the pixels are read directly, so that pending drawing is in
    // memory.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4);
    // Cairo gives native-endian premultiplied ARGB; the texture takes straight RGBA, rows top down.
    for (int y = 0; y < ph; ++y) {
        // Source rows are stepped by stride, which may include padding, while the output rows are
        // packed at pw * 4 bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw) * 4;
        for (int x = 0; x < pw; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Undoes the premultiplication with rounding: alpha 128 and stored 64 give (16320 +
            // 64) / 128 = 128. Alpha 0 yields 0 instead of a division by zero, and the cap keeps
            // the result within a byte.
            auto un = [a](unsigned c) { return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
            out[4 * x + 0] = un((p >> 16) & 0xFF);
            out[4 * x + 1] = un((p >> 8) & 0xFF);
            out[4 * x + 2] = un(p & 0xFF);
            out[4 * x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    auto texture = std::make_shared<engine::Texture>(pw, ph, std::move(rgba));
    texture->name = "Markup";
    return texture;
}

}  // namespace poi
