#pragma once
// Puts each freshly decoded set of left-eye faces on both eyes' sky meshes
// and logs how long the load took since the last click.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"

namespace engine {
class MeshRenderer;
}

namespace devtools {

class debugLoadTexPtr : public engine::Component {
public:
    std::string TypeName() const override { return "debugLoadTexPtr"; }

    std::array<engine::Handle<engine::MeshRenderer>, 6> mrs;
    std::array<std::string, 6> filesnames{"webgl_left_eye_back.jpg",  "webgl_left_eye_bottom.jpg",
                                          "webgl_left_eye_front.jpg", "webgl_left_eye_left.jpg",
                                          "webgl_left_eye_right.jpg", "webgl_left_eye_top.jpg"};
    std::array<engine::MaterialPtr, 6> testMaterials;
    engine::Handle<engine::MeshRenderer> LSkyMesh;
    engine::Handle<engine::MeshRenderer> RSkyMesh;
    engine::Handle<engine::MeshRenderer> LSkyBox;
    engine::Handle<engine::MeshRenderer> RSkyBox;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace devtools
