// The device record's JSON backup, read when the binary record is damaged.
#include "FuzzTarget.h"
#include "binding/DeviceRecordImage.h"
#include "platform/JsonText.h"

namespace {

// Built on first use and then kept for the whole process, so the seeds and every input go through
// one vault and one key path.
binding::TokenVault& Vault() {
    static binding::TokenVault vault(binding::TokenVault::KeyPathFor(zirkofuzz::ScratchFolder()));
    return vault;
}

}  // namespace

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    auto record = std::make_shared<binding::BindingDeviceIdentifier>();
    record->slug = "device-7";
    record->longCode = "0123456789abcdef0123456789abcdef";
    record->auth_token = "t0k3n";
    record->expiry = content::DateTime(std::chrono::microseconds(1'900'000'000'000'000));
    auto vre = std::make_shared<content::VRE>();
    auto experience = platform::JsonText::Parse(zirkofuzz::SourceFile("tests/content/fixtures/experience.json"),
                                                platform::JsonDuplicateKeys::KeepFirst);
    // A fixture that is missing or throws ParseError does not stop the seed: the record then
    // carries the experience with whatever was set before the failure.
    try {
        if (experience) vre->ParseJSON(*experience);
    } catch (const content::ParseError&) {
    }
    record->vres->push_back(vre);
    seeds.Add("backup.json", platform::JsonText::Dump(binding::DeviceRecordImage::Of(*record, Vault()).ToJson()).value_or(""));
}

// Input that is not JSON, or that FromJson refuses, is dropped quietly. What is accepted goes from
// image to record and back to an image, so the text checked at the end is the one written from the
// record, not the input.
void ZirkoFuzzInput(std::string_view bytes) {
    auto json = platform::JsonText::Parse(bytes, platform::JsonDuplicateKeys::KeepFirst);
    if (!json) return;
    std::string error;
    auto image = binding::DeviceRecordImage::FromJson(*json, error);
    if (!image) return;
    auto record = image->ToRecord(Vault());
    // A Dump that gives no text skips the check; the trap is only for text that was written and
    // then cannot be read.
    if (auto text = platform::JsonText::Dump(binding::DeviceRecordImage::Of(*record, Vault()).ToJson())) {
        auto again = platform::JsonText::Parse(*text, platform::JsonDuplicateKeys::KeepFirst);
        if (!again || !binding::DeviceRecordImage::FromJson(*again, error)) __builtin_trap();  // must load back
    }
}
