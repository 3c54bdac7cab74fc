/*
 * Filters the items a camera can draw and sorts them by render queue and then by sorting order.
 * The result points into the caller's items, so these must outlive it and stay where they are.
 */
#include "render/DrawOrder.h"

#include <algorithm>

#include "render/ShaderKind.h"

namespace render {

std::vector<const DrawItem*> VisibleInDrawOrder(const RenderCamera& camera, std::span<const DrawItem> items) {
    struct Keyed {
        RenderQueue queue;
        int order;
        const DrawItem* item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (const auto& item : items) {
        if (!item.mesh || !item.material || !camera.SeesLayer(item.layer)) continue;
        RenderQueue queue = QueueOf(ShaderKindOf(item.material->shaderName()));
        // Only blended items sort by order; opaque ones rely on the depth test.
        int order = queue == RenderQueue::Transparent ? item.sortingOrder : 0;
        keyed.push_back({queue, order, &item});
    }
    // Stability keeps equal keys in list order: blended items A, B, C with orders 1, 0, 1 come out
    // as B, A, C. The queue comparison relies on the order of the RenderQueue values.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.order < b.order;
    });
    std::vector<const DrawItem*> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.item);
    return out;
}

}  // namespace render
