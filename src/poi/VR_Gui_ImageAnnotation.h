#pragma once
// The image panel: a cached image on a plane fitted to its shape, with a
// title and an optional link. The panel opens once the image has loaded; a
// close or a newer open during the load wins, and the stale load drops its
// texture unseen.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Material.h"
#include "poi/AnnotationPanel.h"

namespace engine {
class MeshRenderer;
class Text;
}  // namespace engine

namespace poi {

class VR_Gui_BtnLink;

class VR_Gui_ImageAnnotation : public LinkedAnnotationPanel {
public:
    std::string TypeName() const override { return "VR_Gui_ImageAnnotation"; }

    engine::Handle<engine::CanvasGroup> cgImagePanel;
    engine::Handle<engine::Text> txtTitle;
    engine::Handle<VR_Gui_BtnLink> vrGuiBtnLink;
    engine::Handle<engine::MeshRenderer> mrImageAnnot;
    engine::MaterialPtr matImageAnnot;

    void OpenPanel(const std::string& slug, const std::string& title, const std::string& url_text,
                   const std::string& url, bool isStatic);
    void ClosePanel();
    void SoftOpenPanel() override;
    void SoftClosePanel() override;

    std::uint64_t loadGeneration() const { return generation_; }

protected:
    void Start() override;

private:
    void PostProcess(const std::string& title, const std::string& url_text, const std::string& url, bool isStatic);
    std::uint64_t generation_ = 0;
};

// Loads <persistent data>/<stem><suffix> as the texture of `material` with a
// generation check; the plane is fitted and `done` runs only for a current,
// non-empty image. The stem must be one plain file name. Shared with the floorplan.
void LoadPlaneImage(engine::Component& owner, const std::string& stem, const std::string& suffix,
                    engine::MaterialPtr material, engine::SceneObject* planeObject, std::function<bool()> current,
                    std::function<void()> done);

}  // namespace poi
