#pragma once
// The GL ES 3 backend. Each eye is drawn into a framebuffer object of its
// own; the composite draws both through the viewer's distortion meshes into
// the final frame: a window's back buffer, or one more framebuffer object when
// headless. The engine's left-handed frame becomes GL's right-handed one only
// in the view matrix (RenderCamera::ViewMatrix), so front faces are the ones
// that run clockwise on screen, as in the engine.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/GlMeshCache.h"
#include "render/GlObjects.h"
#include "render/GlPrograms.h"
#include "render/GlRenderTarget.h"
#include "render/GlSurface.h"
#include "render/GlTextureCache.h"
#include "render/Renderer.h"

namespace render {

struct GlRendererOptions {
    FrameSize eyeSize{1024, 1024};
    // The final frame's size when there is no window; a window's drawable size rules otherwise.
    FrameSize frameSize{1920, 1080};
    int distortionColumns = 40;
    int distortionRows = 40;
};

class GlRenderer final : public Renderer {
public:
    // On a surfaceless EGL context of its own. Nothing and a reason when that fails.
    static std::unique_ptr<GlRenderer> CreateHeadless(const GlRendererOptions& options, std::string& error);
    // On a context made elsewhere (an SdlWindow).
    static std::unique_ptr<GlRenderer> Create(std::shared_ptr<GlSurface> surface, const GlRendererOptions& options,
                                              std::string& error);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void RenderEye(Eye eye, const RenderCamera& camera, std::span<const DrawItem> items,
                   std::span<const OverlayItem> overlays = {}) override;
    void Composite() override;
    void Present() override;
    std::vector<std::uint8_t> ReadPixels() override;
    FrameSize frameSize() const override;
    void ReleaseUnused() override;
    void SetViewerProfile(const ViewerProfile& profile) override;
    const ViewerProfile& viewerProfile() const override { return profile_; }

    // Uploads now rather than at the first draw that needs it.
    void Upload(const engine::TexturePtr& texture);
    // One eye's view as RGBA rows, top to bottom.
    std::vector<std::uint8_t> ReadEyePixels(Eye eye);
    FrameSize eyeSize() const { return options_.eyeSize; }
    std::size_t residentTextureCount() const { return textures_ ? textures_->residentCount() : 0; }
    std::size_t residentMeshCount() const { return meshes_.residentCount(); }

private:
    struct GpuDistortionMesh {
        GlVertexArray vertexArray;
        GlBuffer vertices;
        GlBuffer indices;
        GLsizei count = 0;
    };

    GlRenderer(std::shared_ptr<GlSurface> surface, const GlRendererOptions& options);
    bool Init(std::string& error);
    void CollectGarbage();
    void DrawItemNow(const DrawItem& item, const glm::mat4& viewProjection, Eye eye);
    void DrawOverlays(std::span<const OverlayItem> overlays);
    void RebuildDistortionMeshes();
    void WarnUnknownShader(const std::string& name);

    // Declared first: the context outlives every GL object below.
    std::shared_ptr<GlSurface> surface_;
    GlRendererOptions options_;
    ViewerProfile profile_;
    bool distortionDirty_ = true;
    std::unique_ptr<GlPrograms> programs_;
    std::unique_ptr<GlTextureCache> textures_;
    GlMeshCache meshes_;
    std::array<std::unique_ptr<GlRenderTarget>, 2> eyes_;
    std::unique_ptr<GlRenderTarget> offscreenFrame_;
    std::array<GpuDistortionMesh, 2> distortion_;
    GlVertexArray quadArray_;
    GlBuffer quadVertices_;
    std::set<std::string> warnedShaders_;
};

}  // namespace render
