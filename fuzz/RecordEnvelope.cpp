// A record file as it is found on disk: the envelope first, whatever follows.
#include "FuzzTarget.h"
#include "binding/DeviceRecordImage.h"
#include "platform/BinaryRecord.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    binding::DeviceRecordImage image;
    image.slug = "device-7";
    image.longCode = "0123456789abcdef0123456789abcdef";
    image.vres = std::make_shared<binding::VreList>();
    seeds.Add("device.dat", platform::BinaryRecord::Serialize(image).value_or(""));
    seeds.Add("other.dat", platform::BinaryRecordFrame::Wrap("content.VRE", "payload"));
}

void ZirkoFuzzInput(std::string_view bytes) {
    std::string error;
    platform::BinaryRecordFrame::Unwrap(bytes, error);
    platform::BinaryRecord::Deserialize<binding::DeviceRecordImage>(bytes);
}
