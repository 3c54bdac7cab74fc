#pragma once
// The presenter direction indicator's templates: the anchor (its point ten
// metres ahead carries the DirIndicator, so turning the anchor moves the
// point), the arrow and the label, small world-space canvases on the UI layer.
namespace engine {
class Engine;
}

namespace collab {

inline constexpr const char* kDirIndicatorAnchorTemplate = "PresenterDirIndicator";
inline constexpr const char* kDirIndicatorArrowTemplate = "PresenterDirArrow";
inline constexpr const char* kDirIndicatorLabelTemplate = "PresenterDirLabel";

void RegisterDirIndicatorTemplates(engine::Engine& engine);

}  // namespace collab
