#pragma once
// Small helpers of the builders of this folder's templates and panels.
#include <string>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace ui::build {

// A child on the UI layer with a rectangle of `size` at `position` (canvas units).
engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name, engine::Vector2 size,
                           engine::Vector3 position = engine::Vector3(0.0f));
// A world-space canvas root with its ray caster and UI group.
void MakeCanvas(engine::SceneObject& root, engine::Vector2 size, float metresPerUnit);
engine::Text& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, int fontSize,
                    engine::Vector2 size, engine::Vector3 position);
engine::Image& Panel(engine::SceneObject& parent, const std::string& name, engine::Color color, engine::Vector2 size,
                     engine::Vector3 position);
// A unit quad in the x-y plane facing -z, with texture coordinates.
engine::MeshPtr Quad();

}  // namespace ui::build
