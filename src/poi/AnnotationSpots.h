/*
 * Declares one indicator base and one evaluator base, with a thin subclass of each for every kind
 * of spot. The evaluator base fills markers through RecordAt, so a kind supplies its record list,
 * its panel handle and its load method, while pooling stays in PooledSpotEvaluator. Control comes
 * back the other way: an indicator's callback calls Select on the evaluator stored in tsE.
 * Throughout, the asset id is passed first and the spot id second; both are strings, so the
 * compiler will not notice a swap.
 */
#pragma once
// Text, image and video spots: markers that open the annotation panel of
// their kind with an asset of the experience, and report the opening to a
// live session.
#include <string>

#include "engine/Handle.h"
#include "poi/SpotEvaluator.h"
#include "poi/SpotIndicator.h"

namespace content {
struct FPRv2_LinkSpot;
}

namespace poi {

class VR_Gui_TextAnnotation;
class VR_Gui_ImageAnnotation;
class VR_Gui_VideoAnnotation;
class AnnotationSpotEvaluator;

// The marker of the three kinds: myId holds the asset, myInstanceId the spot.
class AnnotationSpotIndicator : public SpotIndicator {
public:
    std::string myInstanceId;
    // Assigned by SetupMarker before it calls Setup. The callback keeps its own copy, so changing
    // this later has no effect until Setup runs again.
    engine::Handle<AnnotationSpotEvaluator> tsE;

    void Setup(const std::string& id, const std::string& instanceId, const std::string& theme,
               const std::string& label);
    // Clears the spot id after the base class has done its part; tsE is left as it is.
    void Teardown() override;
};

class VR_TextspotIndicator : public AnnotationSpotIndicator {
public:
    std::string TypeName() const override { return "VR_TextspotIndicator"; }
};
// myinstanceId is a reference to the inherited string, not a second one, so a write through either
// name shows in both. A reference member also means that objects of this class cannot be assigned
// to each other.
class VR_ImagespotIndicator : public AnnotationSpotIndicator {
public:
    std::string TypeName() const override { return "VR_ImagespotIndicator"; }
    // The image marker's own name for the spot id.
    std::string& myinstanceId = myInstanceId;
};
class VR_VideospotIndicator : public AnnotationSpotIndicator {
public:
    std::string TypeName() const override { return "VR_VideospotIndicator"; }
};

// Holds what the kinds share. A new kind has to implement Select, RecordAt and whatever
// PooledSpotEvaluator leaves open, such as RecordCount.
class AnnotationSpotEvaluator : public PooledSpotEvaluator {
public:
    // The select operation of the kind; false when the asset or the spot is missing.
    virtual bool Select(const std::string& id, const std::string& instanceId) = 0;

    void EvaluateHotspots() { Evaluate(); }
    void TearDownHotspots() { TearDown(); }

protected:
    // Returns null when there is no record at `i`; RecordPoint and SetupMarker both depend on
    // that. The pointer refers into `fpr`, so SetupMarker copies the record before using it.
    virtual const content::FPRv2_LinkSpot* RecordAt(const content::FPRV2& fpr, std::size_t i) const = 0;
    engine::Vector3 RecordPoint(const content::FPRV2& fpr, std::size_t i) const override;
    void SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) override;
};

class VR_TextspotEvaluator : public AnnotationSpotEvaluator {
public:
    static constexpr const char* kTemplateName = "TextspotMarker";
    // Set on construction, so the template name is in place before Start calls Prepare.
    VR_TextspotEvaluator() { markerTemplate = kTemplateName; }
    std::string TypeName() const override { return "VR_TextspotEvaluator"; }
    Kind kind() const override { return Kind::Textspots; }

    engine::Handle<VR_Gui_TextAnnotation> textAnnotation;

    void SwitchTextspotFPR(const std::string& id) { SwitchFPR(id); }
    void SoftToggleTextspots(bool show) { SoftToggle(show, false); }
    bool LoadTextspot(const std::string& id, const std::string& instanceId);
    // Forwards to the load method, so a marker's callback and a direct caller of LoadTextspot take
    // the same path, session message included.
    bool Select(const std::string& id, const std::string& instanceId) override { return LoadTextspot(id, instanceId); }

protected:
    void Start() override;
    std::size_t RecordCount(const content::FPRV2& fpr) const override;
    const content::FPRv2_LinkSpot* RecordAt(const content::FPRV2& fpr, std::size_t i) const override;
};

class VR_ImagespotEvaluator : public AnnotationSpotEvaluator {
public:
    static constexpr const char* kTemplateName = "ImagespotMarker";
    VR_ImagespotEvaluator() { markerTemplate = kTemplateName; }
    std::string TypeName() const override { return "VR_ImagespotEvaluator"; }
    Kind kind() const override { return Kind::Imagespots; }

    engine::Handle<VR_Gui_ImageAnnotation> imageAnnotation;

    void SwitchImagespotFPR(const std::string& id) { SwitchFPR(id); }
    // The second argument of SoftToggle is fixed at false for this kind, so callers choose only
    // whether the markers show.
    void SoftToggleImagespots(bool show) { SoftToggle(show, false); }
    bool LoadImagespot(const std::string& id, const std::string& instanceId);
    bool Select(const std::string& id, const std::string& instanceId) override { return LoadImagespot(id, instanceId); }

protected:
    void Start() override;
    std::size_t RecordCount(const content::FPRV2& fpr) const override;
    const content::FPRv2_LinkSpot* RecordAt(const content::FPRV2& fpr, std::size_t i) const override;
};

class VR_VideospotEvaluator : public AnnotationSpotEvaluator {
public:
    static constexpr const char* kTemplateName = "VideospotMarker";
    VR_VideospotEvaluator() { markerTemplate = kTemplateName; }
    std::string TypeName() const override { return "VR_VideospotEvaluator"; }
    Kind kind() const override { return Kind::Videospots; }

    engine::Handle<VR_Gui_VideoAnnotation> videoAnnotation;

    void SwitchVideospotFPR(const std::string& id) { SwitchFPR(id); }
    void SoftToggleVideospots(bool show) { SoftToggle(show, false); }
    bool LoadVideospot(const std::string& id, const std::string& instanceId);
    // Lets the shared indicator callback open a video without knowing the kind; the result is that
    // of LoadVideospot.
    bool Select(const std::string& id, const std::string& instanceId) override { return LoadVideospot(id, instanceId); }

protected:
    void Start() override;
    std::size_t RecordCount(const content::FPRV2& fpr) const override;
    const content::FPRv2_LinkSpot* RecordAt(const content::FPRV2& fpr, std::size_t i) const override;
};

}  // namespace poi
