#pragma once
// Builds a six-face sky (a cube or a sphere of six curved faces) as a child
// of the camera object it sits on, with six face materials of the sky shader
// all showing the first texture of mytex; after every frame's updates it
// scales the sky to just inside the camera's far clipping distance, keeps it
// unrotated, and draws it only while the camera is on and clears with the sky.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Texture.h"
#include "viewer/SkyMeshGeometry.h"

namespace viewer {

class SkyboxMesh : public engine::Component {
public:
    using Shape = SkyShape;
    static constexpr float kFarFraction = 0.95f;
    static constexpr float kSqrt3 = 1.7320508f;

    std::string TypeName() const override { return "SkyboxMesh"; }

    std::vector<engine::TexturePtr> mytex;
    Shape shape = Shape::Sphere;
    std::int32_t segments = 32;
    std::int32_t layer = 0;
    engine::Handle<engine::SceneObject> skybox;

    // The sky material of this object's sky component; none when it has none.
    engine::MaterialPtr skyMaterial;
    // The scene's own sky material, used when the object has none.
    static engine::MaterialPtr& GlobalSkyMaterial();

    // The sky's world radius for a far clipping distance.
    static float RadiusFor(Shape shape, float farClip);

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace viewer
