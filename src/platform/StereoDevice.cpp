#include "platform/StereoDevice.h"

namespace platform {

// Works on the profile as it is now, so call it again after SetProfile.
void StereoDevice::ComputeEyesFromProfile() {
    for (Eye e : {Eye::Left, Eye::Right}) {
        EyeSetup& s = eyes_[EyeIndex(e)];
        s.offset = engine::Vector3(EyeOffsetX(profile_, e), 0.0f, 0.0f);
        s.frustum = EyeFrustum(profile_, e);
    }
}

}  // namespace platform
