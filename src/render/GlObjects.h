/*
 * Wraps a GL object name in a move-only owner, with a small traits struct supplying the create and
 * delete calls for each kind of object. Name 0 stands for empty throughout: a default or
 * moved-from owner holds it, and Reset skips it. Create, Reset and the destructor of a non-empty
 * owner call GL, so they need the context the name belongs to.
 */
#pragma once
// Move-only owners of GL object names; each deletes its object when it dies.
// They must die while their context is current (the renderer sees to it).
#include <GLES3/gl3.h>

#include <utility>

namespace render {

template <typename Traits>
class GlObject {
public:
    GlObject() = default;
    // Takes ownership: the name is deleted with this object, so no other owner may hold it.
    explicit GlObject(GLuint id) : id_(id) {}
    ~GlObject() { Reset(); }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        // Without this check a self-move would delete the object and leave the owner empty.
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    // The owner comes back empty if GL hands out 0, so callers can test it as a bool.
    static GlObject Create() { return GlObject(Traits::Create()); }
    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // Gives up ownership without deleting.
    GLuint Release() { return std::exchange(id_, 0); }
    void Reset() {
        if (id_ != 0) Traits::Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

// The glGen and glDelete calls work on arrays, so each traits struct passes the address of a
// single name with a count of 1.
struct GlBufferTraits {
    static GLuint Create() { GLuint id = 0; glGenBuffers(1, &id); return id; }
    static void Delete(GLuint id) { glDeleteBuffers(1, &id); }
};
struct GlTextureTraits {
    static GLuint Create() { GLuint id = 0; glGenTextures(1, &id); return id; }
    static void Delete(GLuint id) { glDeleteTextures(1, &id); }
};
struct GlFramebufferTraits {
    static GLuint Create() { GLuint id = 0; glGenFramebuffers(1, &id); return id; }
    static void Delete(GLuint id) { glDeleteFramebuffers(1, &id); }
};
struct GlRenderbufferTraits {
    static GLuint Create() { GLuint id = 0; glGenRenderbuffers(1, &id); return id; }
    static void Delete(GLuint id) { glDeleteRenderbuffers(1, &id); }
};
struct GlVertexArrayTraits {
    static GLuint Create() { GLuint id = 0; glGenVertexArrays(1, &id); return id; }
    static void Delete(GLuint id) { glDeleteVertexArrays(1, &id); }
};
struct GlProgramTraits {
    static GLuint Create() { return glCreateProgram(); }
    static void Delete(GLuint id) { glDeleteProgram(id); }
};
// Vertex and fragment shaders have separate traits, which makes them distinct types and lets
// Create go without an argument for the stage.
struct GlVertexShaderTraits {
    static GLuint Create() { return glCreateShader(GL_VERTEX_SHADER); }
    static void Delete(GLuint id) { glDeleteShader(id); }
};
struct GlFragmentShaderTraits {
    static GLuint Create() { return glCreateShader(GL_FRAGMENT_SHADER); }
    static void Delete(GLuint id) { glDeleteShader(id); }
};

using GlBuffer = GlObject<GlBufferTraits>;
using GlTexture = GlObject<GlTextureTraits>;
using GlFramebuffer = GlObject<GlFramebufferTraits>;
using GlRenderbuffer = GlObject<GlRenderbufferTraits>;
using GlVertexArray = GlObject<GlVertexArrayTraits>;
using GlProgram = GlObject<GlProgramTraits>;
using GlVertexShader = GlObject<GlVertexShaderTraits>;
using GlFragmentShader = GlObject<GlFragmentShaderTraits>;

}  // namespace render
