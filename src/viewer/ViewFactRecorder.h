#pragma once
// What the catalogue needs of the view-fact recorder: one call per render
// requested, and one with two empty slugs when the visit ends. The recorder
// component implements it; the catalogue finds it by this interface and does
// without when there is none.
#include <string>

namespace viewer {

class ViewFactRecorder {
public:
    virtual ~ViewFactRecorder() = default;
    virtual void LogAnalyticVREView(const std::string& vreSlug, const std::string& fprSlug) = 0;
};

}  // namespace viewer
