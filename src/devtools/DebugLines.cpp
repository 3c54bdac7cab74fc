/*
 * Queues timed line segments and turns them into one mesh each LateUpdate. DrawLine stamps an end
 * time and appends to lines_; LateUpdate groups the lines by colour, joins the groups into one
 * vertex array and drops expired lines last. Sub-mesh i and material i stand for the same colour,
 * so both must follow the order of the colour list.
 */
#include "devtools/DebugLines.h"

#include "devtools/LineGeometry.h"
#include "engine/Engine.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"

namespace devtools {

namespace {

struct DebugLinesSlot {
    engine::Handle<DebugLines> lines;
};

}  // namespace

DebugLines& DebugLines::Of(engine::Engine& engine) {
    auto& slot = engine.Facility<DebugLinesSlot>();
    // The destroying() test keeps new lines off an object on its way out; a new one is made and
    // takes over the slot.
    if (DebugLines* live = slot.lines.get(); live && !live->destroying()) return *live;
    auto& object = engine.CreateObject("DebugLines");
    engine.DontDestroyOnLoad(object);
    auto& lines = object.AddComponent<DebugLines>();
    slot.lines = engine::Handle<DebugLines>(&lines);
    return lines;
}

void DebugLines::DrawLine(engine::Engine& engine, const engine::Vector3& from, const engine::Vector3& to,
                          const engine::Color& color, float duration) {
    const double now = engine.frameTime().time;
    // At time 10 a duration of 2 gives an end of 12. Zero or less gives 10, already due at the
    // next LateUpdate, which still draws the line before removing it.
    Of(engine).Add({from, to, color, now + (duration > 0.0f ? duration : 0.0)});
}

void DebugLines::Awake() {
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->name = "DebugLines";
    AddComponent<engine::MeshFilter>(mesh_);
    AddComponent<engine::MeshRenderer>();
}

void DebugLines::Add(DebugLine line) { lines_.push_back(line); }

void DebugLines::LateUpdate() {
    const double now = engine().frameTime().time;

    std::vector<engine::Color> colors;
    std::vector<LineBuffers> perColor;
    for (const DebugLine& l : lines_) {
        std::size_t i = 0;
        while (i < colors.size() && !(colors[i] == l.color)) ++i;
        if (i == colors.size()) {
            colors.push_back(l.color);
            perColor.emplace_back();
        }
        AppendSegment(perColor[i], l.from, l.to, kWidth, kWidth);
    }
    std::vector<engine::Vector3> vertices;
    mesh_->SetSubMeshCount(static_cast<int>(colors.size()));
    std::vector<std::vector<std::uint32_t>> subMeshes;
    for (auto& buffers : perColor) {
        // Indices count from their own group's first vertex, so they shift by the vertices already
        // joined: after a group of 8, index 0 becomes 8.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (auto& index : buffers.indices) index += base;
        vertices.insert(vertices.end(), buffers.vertices.begin(), buffers.vertices.end());
        subMeshes.push_back(std::move(buffers.indices));
    }
    mesh_->SetVertices(std::move(vertices));
    for (std::size_t i = 0; i < subMeshes.size(); ++i) mesh_->SetTriangles(std::move(subMeshes[i]), static_cast<int>(i));

    while (materials_.size() < colors.size()) materials_.push_back(std::make_shared<engine::Material>("Unlit/Color"));
    for (std::size_t i = 0; i < colors.size(); ++i) materials_[i]->SetColor(colors[i]);
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        // The material list only grows, so just the first colors.size() entries are handed over.
        renderer->sharedMaterials.assign(materials_.begin(),
                                         materials_.begin() + static_cast<std::ptrdiff_t>(colors.size()));
    }
    // Every line shows at least once, then goes when its time is up.
    std::erase_if(lines_, [now](const DebugLine& l) { return l.until <= now; });
}

}  // namespace devtools
