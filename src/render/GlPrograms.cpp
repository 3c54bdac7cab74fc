/*
 * Holds the GLSL sources and builds the material and composite programs from them. Create links
 * each program through Link, which compiles both stages with Compile, then looks up the uniform
 * locations the renderer sets while drawing. The first failure ends the work, and its log travels
 * back through the error string.
 */
#include "render/GlPrograms.h"

#include <vector>

namespace render {

namespace {

// The attribute locations must match the slots in GlPrograms and those the mesh cache fills.
constexpr const char* kMaterialVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_uv;
out vec4 v_color;
void main() {
    // Engine textures are stored rows top to bottom; uv (0, 0) is their lower left.
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

// With an arc of 180 degrees u_arcScale is 2, so v_uv.x from 0.25 to 0.75 maps to st.x from 0 to 1
// and the rest turns black. The inset is capped at half the rectangle so that the lower clamp
// bound never passes the upper one. The texture is sampled before the arc test, which keeps the
// derivatives used for filtering defined.
constexpr const char* kMaterialFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 u_color;
// Video spheres only (u_framed): the eye's part of the frame as (x, y, width,
// height) from the top left, and 360 / the degrees of longitude it spans.
uniform bool u_framed;
uniform vec4 u_frameRect;
uniform float u_arcScale;
out vec4 o_color;
void main() {
    if (!u_framed) {
        o_color = texture(u_texture, v_uv) * u_color * v_color;
        return;
    }
    vec2 st = vec2((v_uv.x - 0.5) * u_arcScale + 0.5, v_uv.y);
    // Kept half a texel inside the eye's part so filtering never blends in
    // the other eye's picture at the part's edges.
    vec2 inset = min(0.5 / vec2(textureSize(u_texture, 0)), 0.5 * u_frameRect.zw);
    vec2 uv = clamp(u_frameRect.xy + st * u_frameRect.zw, u_frameRect.xy + inset,
                    u_frameRect.xy + u_frameRect.zw - inset);
    vec4 picture = texture(u_texture, uv) * u_color * v_color;
    // Beyond the arc the picture spans there is nothing to show.
    o_color = st.x < 0.0 || st.x > 1.0 ? vec4(0.0, 0.0, 0.0, 1.0) : picture;
}
)";

// Positions arrive in clip space already. The uv is not flipped as it is for materials, because an
// eye view drawn by GL has its first row at the bottom.
constexpr const char* kCompositeVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Alpha is forced to 1 so that whatever blending left in the eye view's alpha does not reach the
// final frame.
constexpr const char* kCompositeFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    // Beyond the eye's frustum the lens shows nothing.
    if (any(lessThan(v_uv, vec2(0.0))) || any(greaterThan(v_uv, vec2(1.0)))) {
        o_color = vec4(0.0, 0.0, 0.0, 1.0);
    } else {
        o_color = vec4(texture(u_texture, v_uv).rgb, 1.0);
    }
}
)";

// The shader is handed back through the reference even on failure; its owner deletes it.
template <typename Shader>
bool Compile(Shader& shader, const char* source, std::string& error) {
    shader = Shader::Create();
    glShaderSource(shader.id(), 1, &source, nullptr);
    glCompileShader(shader.id());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.id(), GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetShaderiv(shader.id(), GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so that an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader.id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader compile failed: ") + log.data();
    return false;
}

bool Link(GlProgram& program, const char* vertexSource, const char* fragmentSource, std::string& error) {
    GlVertexShader vertex;
    GlFragmentShader fragment;
    // The second compile is skipped when the first fails, so error holds the message of the stage
    // that failed first.
    if (!Compile(vertex, vertexSource, error) || !Compile(fragment, fragmentSource, error)) return false;
    program = GlProgram::Create();
    glAttachShader(program.id(), vertex.id());
    glAttachShader(program.id(), fragment.id());
    glLinkProgram(program.id());
    // Once linked, the program no longer needs its shaders. Detached, they are really deleted when
    // the two locals go out of scope.
    glDetachShader(program.id(), vertex.id());
    glDetachShader(program.id(), fragment.id());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program.id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader link failed: ") + log.data();
    return false;
}

}  // namespace

std::unique_ptr<GlPrograms> GlPrograms::Create(std::string& error) {
    // The constructor is private, which rules out make_unique. Returning early destroys the
    // half-built object along with any program it holds.
    std::unique_ptr<GlPrograms> p(new GlPrograms());
    if (!Link(p->material_.program, kMaterialVertex, kMaterialFragment, error)) return nullptr;
    // A name the linked program does not use yields -1, and GL silently ignores values set at that
    // location.
    p->material_.mvp = glGetUniformLocation(p->material_.program.id(), "u_mvp");
    p->material_.texture = glGetUniformLocation(p->material_.program.id(), "u_texture");
    p->material_.color = glGetUniformLocation(p->material_.program.id(), "u_color");
    p->material_.framed = glGetUniformLocation(p->material_.program.id(), "u_framed");
    p->material_.frameRect = glGetUniformLocation(p->material_.program.id(), "u_frameRect");
    p->material_.arcScale = glGetUniformLocation(p->material_.program.id(), "u_arcScale");
    if (!Link(p->composite_.program, kCompositeVertex, kCompositeFragment, error)) return nullptr;
    p->composite_.texture = glGetUniformLocation(p->composite_.program.id(), "u_texture");
    return p;
}

}  // namespace render
