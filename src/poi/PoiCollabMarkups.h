#pragma once
// The live session's hold on the markups: the markers of the render shown
// (through the markup evaluator) and the markup arrays of the catalogue's
// renders, which it replaces by new arrays so a placement reading the old
// ones is not disturbed. Sits on the markup evaluator's object.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace content {
struct FPRV2;
}
namespace viewer {
class VREMaster;
}

namespace poi {

class MarkupEvaluator;

class PoiCollabMarkups : public collab::ICollabMarkups {
public:
    std::string TypeName() const override { return "PoiCollabMarkups"; }

    engine::Handle<MarkupEvaluator> evaluator;
    engine::Handle<viewer::VREMaster> catalogue;

    std::string CurFPRSlug() const override;
    bool HasRender(const std::string& fprSlug) const override;
    void EvaluateMarkup(const collab::DrawingMarkup& markup) override;
    void EvaluateMarkup(const collab::TextMarkup& markup) override;
    void RemoveMarkup(const std::string& id) override;
    void TearDownMarkup(bool setCameraMask) override;
    void LoadTextMarkup(const std::string& id) override;
    void CloseTextMarkup() override;
    void StoreDrawing(const std::string& fprSlug, const collab::DrawingMarkup& markup) override;
    void StoreText(const std::string& fprSlug, const collab::TextMarkup& markup) override;
    bool RemoveStoredDrawing(const std::string& fprSlug, const std::string& id) override;
    bool RemoveStoredText(const std::string& fprSlug, const std::string& id) override;
    void ClearStored(const std::string& fprSlug) override;
    std::optional<collab::TextMarkup> FindShownText(const std::string& id) const override;

protected:
    void Awake() override;

private:
    std::shared_ptr<content::FPRV2> Render(const std::string& fprSlug) const;
};

}  // namespace poi
