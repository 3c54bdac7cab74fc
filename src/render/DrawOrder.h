#pragma once
// Which items a camera draws and in what order: skies first, then opaque
// items in list order, then blended items by sorting order (ties keep the
// list order, so callers list them back to front).
#include <span>
#include <vector>

#include "render/DrawItem.h"
#include "render/RenderCamera.h"

namespace render {

// Items without a mesh or material, or on a layer the camera does not see, are left out.
std::vector<const DrawItem*> VisibleInDrawOrder(const RenderCamera& camera, std::span<const DrawItem> items);

}  // namespace render
