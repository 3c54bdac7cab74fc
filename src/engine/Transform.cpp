/*
 * Derives world values from the local ones by recursing up the parent chain. Nothing is cached, so
 * a moved parent shows at once, and each read costs more the deeper the object sits. The world
 * setters convert back and store only local values.
 */
#include "engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/SceneObject.h"

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_.SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const { return owner_.childCount(); }

Transform* Transform::GetChild(std::size_t index) const {
    SceneObject* c = owner_.GetChild(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* c = owner_.FindChild(path);
    return c ? &c->transform() : nullptr;
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& world) {
    const Transform* p = parent();
    // With an unrotated parent at x = 10 and scale 2, world x = 14 is stored as local x = 2.
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    // Normalising keeps rounding errors from building up along the chain.
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quaternion& world) {
    const Transform* p = parent();
    // Solves world = parent · local for local; the inverse must stand on the left, as quaternion
    // products do not commute.
    localRotation_ = glm::normalize(p ? Quat::Inverse(p->rotation()) * world : world);
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Matrix4 Transform::localMatrix() const {
    // Builds translation · rotation · scale, so a point is scaled first and moved last: with scale
    // 2 and position x = 10, unrotated, x = 3 becomes 16.
    Matrix4 m = glm::translate(Matrix4(1.0f), localPosition_);
    m = m * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Matrix4 Transform::localToWorldMatrix() const {
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    // A w of 0 leaves out the translation; rotation and scale still apply.
    return Vector3(localToWorldMatrix() * Vector4(local, 0.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 0.0f));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 dir = worldPoint - position();
    // Compares the squared length, so points nearer than about 1e-6 give no usable direction and
    // the rotation stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

}  // namespace engine
