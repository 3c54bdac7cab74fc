/*
 * Draws each eye's items and overlays into that eye's own render target, then draws both targets
 * through lens distortion meshes into the final frame. A frame runs as RenderEye for the cameras
 * of each eye, then Composite, then Present or ReadPixels. The final frame is the surface's
 * framebuffer, or an offscreen target when the surface has none. Public methods that use GL make
 * the context current first and do nothing if that fails. GL state carries over between draws, so
 * each pass sets what it depends on.
 */
#include "render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/Debug.h"
#include "render/DistortionMesh.h"
#include "render/DrawOrder.h"
#include "render/EglHeadlessContext.h"
#include "render/ShaderKind.h"

namespace render {

namespace {

glm::vec4 ToVec4(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

// The sky rotation at which the faces show as made: front ahead, right to the right.
constexpr float kSkyRotationAsMade = 180.0f;

// Where a video sphere's properties are unset: the whole frame on a whole sphere.
constexpr engine::Color kWholeFrame{0.0f, 0.0f, 1.0f, 1.0f};
// Also the numerator of the arc scale given to the shader, so an unset arc leaves the picture
// unscaled.
constexpr float kFullArc = 360.0f;

// Tint 0.5 grey leaves the picture as it is.
glm::vec4 DoubledTint(const engine::Material& material) {
    // Doubling maps 0.5 to 1, 0.25 to 0.5 and 1 to 2, so a tint can brighten as well as darken.
    // The tint's own alpha is ignored.
    const engine::Color tint = material.GetColor("_Tint").value_or(engine::Color{0.5f, 0.5f, 0.5f, 0.5f});
    return {tint.r * 2.0f, tint.g * 2.0f, tint.b * 2.0f, 1.0f};
}

// NaN (a group alpha computed from equal thresholds) counts as invisible.
float SafeAlpha(float a) { return std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f); }

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* ByteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Alpha has its own source factor of 1, so it adds up as coverage: alpha 0.5 over an opaque 1
// gives 0.5 + 0.5 = 1. With the colour's factor it would be 0.25 + 0.5 = 0.75, and the target
// would lose opacity under every blended draw.
void SetBlending(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

}  // namespace

// The headless context is itself a GlSurface, so from here on both ways of making a renderer are
// the same.
std::unique_ptr<GlRenderer> GlRenderer::CreateHeadless(const GlRendererOptions& options, std::string& error) {
    std::shared_ptr<GlSurface> context = EglHeadlessContext::Create(error);
    if (!context) return nullptr;
    return Create(std::move(context), options, error);
}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::shared_ptr<GlSurface> surface, const GlRendererOptions& options,
                                               std::string& error) {
    // The other methods and the destructor use the surface without a null check, so none may be
    // built without one.
    if (!surface) {
        error = "GlRenderer: no GL surface";
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer(std::move(surface), options));
    // When Init fails the renderer is destroyed here, and its destructor makes the context current
    // for whatever had been created.
    if (!r->Init(error)) return nullptr;
    return r;
}

GlRenderer::GlRenderer(std::shared_ptr<GlSurface> surface, const GlRendererOptions& options)
    : surface_(std::move(surface)), options_(options) {}

// The body runs before the members are destroyed, which is why making the context current here is
// early enough.
GlRenderer::~GlRenderer() {
    // The members' GL objects are deleted in this context.
    surface_->MakeCurrent();
}

// The context comes first because every later step calls GL. Each failure leaves a reason in
// error, prefixed where the inner message would not say which target it was.
bool GlRenderer::Init(std::string& error) {
    if (!surface_->MakeCurrent()) {
        error = "GlRenderer: cannot make the GL context current";
        return false;
    }
    programs_ = GlPrograms::Create(error);
    if (!programs_) return false;
    textures_ = std::make_unique<GlTextureCache>();
    for (auto& eye : eyes_) {
        eye = GlRenderTarget::Create(options_.eyeSize, error);
        if (!eye) {
            error = "GlRenderer: eye view: " + error;
            return false;
        }
    }
    // Decides the final frame once and for all: Composite, ReadPixels and frameSize all test
    // offscreenFrame_ rather than ask the surface again.
    if (!surface_->HasFramebuffer()) {
        offscreenFrame_ = GlRenderTarget::Create(options_.frameSize, error);
        if (!offscreenFrame_) {
            error = "GlRenderer: final frame: " + error;
            return false;
        }
    }
    // A unit square, (0, 0) to (1, 1), with matching uvs, as a triangle strip.
    const float quad[] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    // Each vertex is five floats, x y z u v, so the stride is 20 bytes and the uvs start at byte
    // 12. The colour slot is never enabled here, so overlays read the constant colour set before
    // they are drawn.
    quadArray_ = GlVertexArray::Create();
    quadVertices_ = GlBuffer::Create();
    glBindVertexArray(quadArray_.id());
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices_.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(GlPrograms::kPosition);
    glVertexAttribPointer(GlPrograms::kPosition, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), ByteOffset(0));
    glEnableVertexAttribArray(GlPrograms::kUv);
    glVertexAttribPointer(GlPrograms::kUv, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), ByteOffset(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // GL holds an error until it is asked for, so this one check covers all the set-up calls
    // above.
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        error = "GlRenderer: GL error " + std::to_string(glError) + " during set-up";
        return false;
    }
    return true;
}

void GlRenderer::CollectGarbage() {
    textures_->CollectGarbage();
    meshes_.CollectGarbage();
}

// An offscreen frame keeps the size it was created with; a surface is asked on every call.
FrameSize GlRenderer::frameSize() const {
    return offscreenFrame_ ? offscreenFrame_->size() : surface_->DrawableSize();
}

void GlRenderer::ReleaseUnused() {
    if (surface_->MakeCurrent()) CollectGarbage();
}

// Touches no GL. The meshes are rebuilt in the next Composite, so several changes between frames
// cost one rebuild. The eye cameras should be built from this same profile, or the lens pass
// samples a different frustum from the one drawn.
void GlRenderer::SetViewerProfile(const ViewerProfile& profile) {
    profile_ = profile;
    distortionDirty_ = true;
}

// Goes through the same cache as the draws and drops the returned name.
void GlRenderer::Upload(const engine::TexturePtr& texture) {
    if (!surface_->MakeCurrent()) return;
    textures_->Resolve(texture);
}

// May be called several times for one eye: a camera without a clear colour leaves the earlier
// picture in place and draws over it. Overlays come last and cover this call's items.
void GlRenderer::RenderEye(Eye eye, const RenderCamera& camera, std::span<const DrawItem> items,
                           std::span<const OverlayItem> overlays) {
    if (!surface_->MakeCurrent()) return;
    CollectGarbage();
    const GlRenderTarget& target = *eyes_[static_cast<std::size_t>(EyeIndex(eye))];
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, target.size().width, target.size().height);
    // The scissor test would limit the clear below as well as the draws.
    glDisable(GL_SCISSOR_TEST);

    GLbitfield clearBits = 0;
    if (camera.clearColor) {
        const auto& c = *camera.clearColor;
        glClearColor(c.r, c.g, c.b, c.a);
        // glClear obeys the write masks. Skies, blended items and overlays leave depth writes off,
        // so without resetting the depth mask the depth clear after them would do nothing.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        clearBits |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearDepth) {
        glDepthMask(GL_TRUE);
        clearBits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearBits != 0) glClear(clearBits);

    const auto& program = programs_->material();
    // DrawItemNow and DrawOverlays set uniforms and bind textures without selecting either, so
    // this program and texture unit 0 must stay current until both are done.
    glUseProgram(program.program.id());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(program.texture, 0);
    glCullFace(GL_BACK);
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    for (const DrawItem* item : VisibleInDrawOrder(camera, items)) DrawItemNow(*item, viewProjection, eye);
    DrawOverlays(overlays);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Expects the material program in use and a non-null item.material. An item is skipped if its
// shader is unknown, its mesh has no vertices, its sub-mesh number is out of range, or its indices
// are invalid or too few for a triangle.
void GlRenderer::DrawItemNow(const DrawItem& item, const glm::mat4& viewProjection, Eye eye) {
    const engine::Material& material = *item.material;
    const ShaderKind kind = ShaderKindOf(material.shaderName());
    if (kind == ShaderKind::Unknown) {
        WarnUnknownShader(material.shaderName());
        return;
    }
    const GlMeshCache::Entry* mesh = meshes_.Resolve(item.mesh);
    if (mesh == nullptr || item.subMesh < 0 || item.subMesh >= static_cast<int>(mesh->subMeshes.size())) return;
    const auto& range = mesh->subMeshes[static_cast<std::size_t>(item.subMesh)];
    if (!range.valid || range.count == 0) return;

    // The defaults describe an opaque, one-sided surface that writes depth; each case below
    // changes only what differs.
    glm::mat4 model = item.model;
    glm::vec4 color(1.0f);
    engine::TexturePtr texture;
    bool blended = false;
    bool culled = true;
    bool writesDepth = true;
    bool vertexColors = false;
    bool framed = false;
    engine::Color frameRect = kWholeFrame;
    float arc = kFullArc;
    switch (kind) {
        case ShaderKind::Sky: {
            texture = material.mainTexture();
            color = DoubledTint(material);
            // The faces are made to be seen with "_Rotation" 180, which the
            // presentation adds to every offset. A larger value turns the sky
            // against the yaw, so the direction of a render's starting yaw comes
            // ahead when that yaw is added; no rotation set is the picture as made.
            const float degrees = kSkyRotationAsMade - material.GetFloat("_Rotation").value_or(kSkyRotationAsMade);
            // Multiplied on the right, the turn happens about the mesh's own up axis before the
            // item's model matrix applies. A "_Rotation" of 270 gives 180 - 270 = -90 degrees, and
            // 180 gives none.
            model = model * glm::mat4_cast(engine::Quat::AngleAxis(degrees, engine::Vec3::Up));
            // The depth test stays on, so nearer things already drawn hide the sky, while the sky
            // itself hides nothing drawn after it.
            writesDepth = false;
            break;
        }
        case ShaderKind::VideoSphere:
            texture = material.mainTexture();
            color = DoubledTint(material);
            framed = true;
            // The colour property carries a rectangle: r, g, b and a are x, y, width and height. A
            // left half would be (0, 0, 0.5, 1).
            frameRect = material.GetColor(eye == Eye::Left ? "_LeftEyeRect" : "_RightEyeRect").value_or(kWholeFrame);
            // A span of no degrees (or none at all) would divide by nothing.
            arc = material.GetFloat("_Arc").value_or(kFullArc);
            // Written as a negated comparison so that NaN falls back to the full arc along with
            // zero and negative values.
            if (!(arc > 0.0f)) arc = kFullArc;
            writesDepth = false;
            break;
        case ShaderKind::UnlitTexture:
            texture = material.mainTexture();
            break;
        case ShaderKind::UnlitColor:
            color = ToVec4(material.color());
            // Blending is off for this kind, so the alpha would otherwise be written straight into
            // the eye view.
            color.a = 1.0f;
            break;
        case ShaderKind::UiDefault:
            texture = material.mainTexture();
            color = ToVec4(material.color());
            // The group's alpha scales the material's: 0.8 with a group alpha of 0.5 gives 0.4.
            color.a *= SafeAlpha(item.groupAlpha);
            blended = true;
            culled = false;
            writesDepth = false;
            vertexColors = true;
            break;
        // Blends like the UI kind, but takes neither a texture nor the mesh's vertex colours.
        case ShaderKind::TransparentColor:
            color = ToVec4(material.color());
            color.a *= SafeAlpha(item.groupAlpha);
            blended = true;
            culled = false;
            writesDepth = false;
            break;
        case ShaderKind::Unknown:
            return;
    }

    // All of this is set for every item, because the one before may have been of another kind.
    // With GL_LEQUAL, a surface at the same depth as an earlier one is drawn over it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(writesDepth ? GL_TRUE : GL_FALSE);
    SetBlending(blended);
    // Front faces are clockwise here, where GL's default is counter-clockwise. Scaling x by -1
    // makes the determinant negative, and the switch keeps culling on the same side of the
    // surface.
    if (culled) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    // A mirroring model matrix turns the winding over.
    glFrontFace(glm::determinant(glm::mat3(model)) < 0.0f ? GL_CCW : GL_CW);

    const auto& program = programs_->material();
    const glm::mat4 mvp = viewProjection * model;
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniform4fv(program.color, 1, &color[0]);
    // Uniforms keep their values in the program, so this is set for every item; otherwise whatever
    // follows a video sphere would be drawn as one.
    glUniform1i(program.framed, framed ? 1 : 0);
    if (framed) {
        glUniform4f(program.frameRect, frameRect.r, frameRect.g, frameRect.b, frameRect.a);
        // An arc of 180 degrees gives a scale of 2, and 360 gives 1.
        glUniform1f(program.arcScale, kFullArc / arc);
    }
    glBindTexture(GL_TEXTURE_2D, textures_->Resolve(texture));

    glBindVertexArray(mesh->vertexArray.id());
    // While an attribute's array is disabled, GL uses this constant for every vertex, so a mesh
    // without uvs samples a single point of its texture.
    if (!mesh->hasUv) glVertexAttrib2f(GlPrograms::kUv, 0.0f, 0.0f);
    // The switch is stored in the mesh's own vertex array, and the same mesh may be drawn by kinds
    // that use its colours and kinds that do not, so it is set both ways on each draw. The
    // constant white leaves the product in the shader unchanged.
    if (vertexColors && mesh->hasColors) {
        glEnableVertexAttribArray(GlPrograms::kColor);
    } else {
        glDisableVertexAttribArray(GlPrograms::kColor);
        glVertexAttrib4f(GlPrograms::kColor, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The offset is in bytes: firstIndex 36 with 4-byte indices starts at byte 144.
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, ByteOffset(range.firstIndex * sizeof(std::uint32_t)));
}

// Draws in the order given, so later overlays cover earlier ones. The material program must
// already be in use.
void GlRenderer::DrawOverlays(std::span<const OverlayItem> overlays) {
    if (overlays.empty()) return;
    const auto& program = programs_->material();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    SetBlending(true);
    glBindVertexArray(quadArray_.id());
    glVertexAttrib4f(GlPrograms::kColor, 1.0f, 1.0f, 1.0f, 1.0f);
    // The last item drawn may have been a video sphere, and its setting would still be in the
    // program.
    glUniform1i(program.framed, 0);
    for (const auto& o : overlays) {
        // (0, 0)..(1, 1) of the eye to clip space -1..1.
        glm::mat4 mvp(1.0f);
        // With x 0.25 and width 0.5 the scale is 1 and the shift -0.5, so the square covers -0.5
        // to 0.5, the middle half of the eye. y counts up from the bottom.
        mvp[0][0] = 2.0f * o.width;
        mvp[1][1] = 2.0f * o.height;
        mvp[3][0] = 2.0f * o.x - 1.0f;
        mvp[3][1] = 2.0f * o.y - 1.0f;
        const glm::vec4 color = ToVec4(o.color);
        glUniformMatrix4fv(program.mvp, 1, GL_FALSE, &mvp[0][0]);
        glUniform4fv(program.color, 1, &color[0]);
        glBindTexture(GL_TEXTURE_2D, textures_->Resolve(o.texture));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
}

// The frustum passed in is the one EyeRenderCamera gives every camera but a mono one, so the
// meshes' uvs refer to the view those cameras drew.
void GlRenderer::RebuildDistortionMeshes() {
    for (Eye eye : {Eye::Left, Eye::Right}) {
        DistortionMesh mesh = DistortionMesh::Build(profile_, eye, EyeFrustum(profile_, eye), options_.distortionColumns,
                                                    options_.distortionRows);
        auto& gpu = distortion_[static_cast<std::size_t>(EyeIndex(eye))];
        // The GL objects are created once; later rebuilds only refill them.
        if (!gpu.vertexArray) {
            gpu.vertexArray = GlVertexArray::Create();
            gpu.vertices = GlBuffer::Create();
            gpu.indices = GlBuffer::Create();
        }
        glBindVertexArray(gpu.vertexArray.id());
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(DistortionVertex)),
                     mesh.vertices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(GlPrograms::kPosition);
        // Two floats per position, to match the vec2 input of the composite shader.
        glVertexAttribPointer(GlPrograms::kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(DistortionVertex),
                              ByteOffset(offsetof(DistortionVertex, position)));
        glEnableVertexAttribArray(GlPrograms::kUv);
        glVertexAttribPointer(GlPrograms::kUv, 2, GL_FLOAT, GL_FALSE, sizeof(DistortionVertex),
                              ByteOffset(offsetof(DistortionVertex, uv)));
        // The vertex array records this binding, so it must be made while that array is bound;
        // Composite then binds only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                     mesh.indices().data(), GL_STATIC_DRAW);
        gpu.count = static_cast<GLsizei>(mesh.indices().size());
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    distortionDirty_ = false;
}

// Reads both eye targets, so RenderEye must have finished with them for this frame.
void GlRenderer::Composite() {
    if (!surface_->MakeCurrent()) return;
    if (distortionDirty_) RebuildDistortionMeshes();
    const FrameSize size = frameSize();
    // Framebuffer 0 is the surface's own.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFrame_ ? offscreenFrame_->framebuffer() : 0);
    glViewport(0, 0, size.width, size.height);
    glDisable(GL_SCISSOR_TEST);
    // The meshes are flat and their order does not matter for depth, so the final frame's depth
    // buffer is neither cleared nor tested.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetBlending(false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black remains wherever neither lens mesh reaches.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto& program = programs_->composite();
    glUseProgram(program.program.id());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(program.texture, 0);
    // Both arrays are filled by EyeIndex, so the same position means the same eye in each.
    for (std::size_t i = 0; i < eyes_.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, eyes_[i]->colorTexture());
        glBindVertexArray(distortion_[i].vertexArray.id());
        glDrawElements(GL_TRIANGLES, distortion_[i].count, GL_UNSIGNED_INT, ByteOffset(0));
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// With a window, ReadPixels belongs before this call, because a swap may leave the back buffer's
// contents undefined.
void GlRenderer::Present() {
    if (!surface_->MakeCurrent()) return;
    surface_->Swap();
}

// Gives the frame after the lens pass, so it shows what the last Composite drew.
std::vector<std::uint8_t> GlRenderer::ReadPixels() {
    if (!surface_->MakeCurrent()) return {};
    return ReadFramebufferPixels(offscreenFrame_ ? offscreenFrame_->framebuffer() : 0, frameSize());
}

// Gives the eye's view before the lens pass, at the eye target's own size.
std::vector<std::uint8_t> GlRenderer::ReadEyePixels(Eye eye) {
    if (!surface_->MakeCurrent()) return {};
    const auto& target = *eyes_[static_cast<std::size_t>(EyeIndex(eye))];
    return ReadFramebufferPixels(target.framebuffer(), target.size());
}

void GlRenderer::WarnUnknownShader(const std::string& name) {
    // The insert succeeds only for a name not seen before, so an item drawn every frame warns once
    // per renderer instead of flooding the log.
    if (!warnedShaders_.insert(name).second) return;
    engine::Debug::LogWarning("GlRenderer: no shader named \"" + name + "\"; its items are not drawn");
}

}  // namespace render
