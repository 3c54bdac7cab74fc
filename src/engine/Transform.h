#pragma once
// Position, rotation and scale of a scene object, local to its parent, with the
// world values computed through the parent chain (world = parent · local). The
// hierarchy itself lives on the SceneObject; the few hierarchy calls here only
// forward to it. Conventions as in Math.h: left-handed, y up, z forward, degrees.
#include <cstddef>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return owner_; }

    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) { localRotation_ = glm::normalize(q); }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) { localRotation_ = Quat::Euler(degrees); }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 eulerAngles() const { return Quat::EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quat::Euler(degrees)); }
    // Product of the scales up the chain; exact only without rotated, non-uniform parents.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vec3::Forward; }
    Vector3 right() const { return rotation() * Vec3::Right; }
    Vector3 up() const { return rotation() * Vec3::Up; }

    Matrix4 localMatrix() const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 InverseTransformDirection(const Vector3& world) const { return Quat::Inverse(rotation()) * world; }
    Vector3 InverseTransformVector(const Vector3& world) const;

    // Turns by Euler degrees about the object's own axes (local rotation · Euler).
    void Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }
    // Points +z at the world point; nothing happens when it is the object's own position.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vec3::Up);
    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

    // Hierarchy shortcuts, forwarded to the object.
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    // A descendant by name or by a path of names ("Panel/Title"), inactive ones included.
    Transform* Find(std::string_view path) const;

private:
    SceneObject& owner_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
};

}  // namespace engine
