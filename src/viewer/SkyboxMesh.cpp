/*
 * Gives a camera object a sky child and refits it late in each frame. Awake builds the child from
 * SkyMeshGeometry and keeps it in skybox; LateUpdate works through that handle and does nothing
 * while it is empty, as it is when Awake found no sky material.
 */
#include "viewer/SkyboxMesh.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "viewer/VREMaster.h"

namespace viewer {

engine::MaterialPtr& SkyboxMesh::GlobalSkyMaterial() {
    static engine::MaterialPtr material;
    return material;
}

// A cube's corners lie sqrt(3) times farther out than its face centres, so its radius is cut by
// that factor. With farClip 1000 a sphere gets 950 and a cube about 548, whose corners again reach
// 950.
float SkyboxMesh::RadiusFor(Shape shape, float farClip) {
    const float radius = kFarFraction * farClip;
    return shape == Shape::Cube ? radius / kSqrt3 : radius;
}

void SkyboxMesh::Awake() {
    engine::MaterialPtr sky = skyMaterial ? skyMaterial : GlobalSkyMaterial();
    if (!sky) {
        SetEnabled(false);
        return;
    }
    // The sky material only decides whether a sky is built and names the child; the faces are
    // drawn with kSkyShader.
    engine::SceneObject& object = engine().CreateObject(sky->name + "SkyMesh", &gameObject());
    object.transform().SetLocalPosition(engine::Vec3::Zero);
    object.SetLayer(layer);
    object.AddComponent<engine::MeshFilter>(SkyMeshGeometry::BuildSixFace(shape, segments));
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    const engine::Material base(VREMaster::kSkyShader);
    for (int i = 0; i < SkyMeshGeometry::kFaceCount; ++i) {
        auto face = std::make_shared<engine::Material>(base);
        face->SetMainTexture(mytex.empty() ? nullptr : mytex.front());
        renderer.sharedMaterials.push_back(std::move(face));
    }
    skybox = &object;
}

void SkyboxMesh::LateUpdate() {
    engine::SceneObject* sky = skybox.get();
    if (!sky) return;
    auto* camera = GetComponent<engine::Camera>();
    if (auto* renderer = sky->GetComponent<engine::MeshRenderer>()) {
        renderer->SetEnabled(camera && camera->isActiveAndEnabled() &&
                             camera->clearFlags == engine::CameraClearFlags::Skybox);
    }
    const float radius = RadiusFor(shape, camera ? camera->farClipPlane : 1000.0f);
    const engine::Vector3 parentScale = transform().lossyScale();
    // Cancels the parent's scale: radius 950 under a scale of 2 becomes a local 475. A zero scale
    // cannot be divided by, so the radius is used as it is.
    auto perAxis = [radius](float s) { return s != 0.0f ? radius / s : radius; };
    sky->transform().SetLocalPosition(engine::Vec3::Zero);
    sky->transform().SetLocalScale({perAxis(parentScale.x), perAxis(parentScale.y), perAxis(parentScale.z)});
    sky->transform().SetRotation(engine::Quat::Identity());
}

}  // namespace viewer
