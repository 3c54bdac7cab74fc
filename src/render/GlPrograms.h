#pragma once
// The renderer's two GLSL ES programs: one for every material kind (a texture
// times a colour times the vertex colour; skies get their tint and rotation
// folded into the colour and the model matrix; video spheres also pick the
// eye's part of the frame and black out beyond their arc), and one for the
// lens pass.
#include <memory>
#include <string>

#include "render/GlObjects.h"

namespace render {

class GlPrograms {
public:
    // Attribute slots shared with the meshes.
    static constexpr GLuint kPosition = 0;
    static constexpr GLuint kUv = 1;
    static constexpr GLuint kColor = 2;

    struct MaterialProgram {
        GlProgram program;
        GLint mvp = -1;
        GLint texture = -1;
        GLint color = -1;
        // Off for every kind but video spheres, which then set the other two.
        GLint framed = -1;
        GLint frameRect = -1;
        GLint arcScale = -1;
    };
    struct CompositeProgram {
        GlProgram program;
        GLint texture = -1;
    };

    // Needs a current context; nothing and the compiler's message on failure.
    static std::unique_ptr<GlPrograms> Create(std::string& error);

    const MaterialProgram& material() const { return material_; }
    const CompositeProgram& composite() const { return composite_; }

private:
    GlPrograms() = default;
    MaterialProgram material_;
    CompositeProgram composite_;
};

}  // namespace render
