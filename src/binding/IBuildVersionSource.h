#pragma once
// The scene's info panel, as far as the binding client needs it: the build
// code that completes the build version the device reports.
#include <string>

namespace binding {

class IBuildVersionSource {
public:
    virtual ~IBuildVersionSource() = default;
    virtual std::string androidBundleVersionCode() const = 0;
};

}  // namespace binding
