#pragma once
// The placement arithmetic of the points of interest, free of scene objects:
// where a stored point stands in the world, how a marker faces the viewer,
// the angle fade and the marker alpha, the image plane fit, the floorplan's
// texture-to-mesh mapping and marker sizes, and the remaining-time text.
// Angles are degrees; world space is left-handed, x right, y up, z ahead.
#include <optional>
#include <span>
#include <string>

#include "engine/Math.h"

namespace poi {

inline constexpr float kEyeHeight = 1.4f;

// A stored spot point (x, y, z) scaled by `scale` and turned by -90 degrees
// about the vertical, lifted to eye height: (-s z, 1.4 + s y, s x).
engine::Vector3 SpotPosition(float x, float y, float z, float scale);
// A drawing 20 units out, turned by its pitch about x, then its yaw about y.
engine::Vector3 DrawingAnchor(float pitch, float yaw);

// The rotation whose forward runs from the camera through the marker, up as
// near world up as possible; identity when the two coincide.
engine::Quaternion FacingRotation(const engine::Vector3& marker, const engine::Vector3& camera);
// A ground marker: flat, face up, its top pointing away from the viewer.
engine::Quaternion GroundRotation(const engine::Vector3& marker, const engine::Vector3& camera);

// The angle in degrees between a viewpoint's forward and the direction to a
// point; 0 when the point is the viewpoint, never NaN for finite input.
float ViewAngle(const engine::Vector3& viewForward, const engine::Vector3& viewPosition,
                const engine::Vector3& point);
// (max - angle) / (max - min), not clamped; equal thresholds give a step.
float AngleFadeAlpha(float angle, float minThres, float maxThres);

enum class ControlType { GAZE = 0, CONTROLLER = 1 };
// The group alpha of a marker from its two fades; the clamp applies to the sum.
// An alpha that is not finite becomes minAlpha.
float MarkerAlpha(ControlType type, float fade1, float fade2, bool hovering, float minAlpha);

// The local scale of a plane that shows a w x h image (floorplan, image panel).
engine::Vector3 ImagePlaneScale(int width, int height);

// Barycentric coordinates of p against the corners a, b, c; none when the
// triangle is degenerate.
std::optional<engine::Vector3> Barycentric(const engine::Vector2& a, const engine::Vector2& b,
                                           const engine::Vector2& c, const engine::Vector2& p);
// The mesh position of a texture point: the first triangle (in index order)
// that holds it; the origin when none does.
engine::Vector3 BaryHitPos(std::span<const int> tris, std::span<const engine::Vector3> verts,
                           std::span<const engine::Vector2> uvs, const engine::Vector2& target);
// The uniform world scale of a floorplan marker of the service's size.
float FloorplanMarkerScale(float size);
// The local scale that gives `worldScale` under a parent of `parentWorldScale`
// (an axis of 0 keeps the world scale as the local one).
engine::Vector3 LocalForWorldScale(float worldScale, const engine::Vector3& parentWorldScale);
// The factor that keeps the cone and label at their designed size on a scaled marker.
float FocusFactor(const engine::Vector3& scale, const engine::Vector3& initScale);

// "m:ss" of the seconds left: hours dropped, seconds floored; "0:00" for a
// negative or non-finite value.
std::string FormatRemaining(double seconds);

// The spotlight's overlay and ring alphas t seconds into their fades.
float SpotlightFade(float startAlpha, float t, float fadeTime);

}  // namespace poi
