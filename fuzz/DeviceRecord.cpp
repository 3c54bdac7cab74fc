// The device record's payload inside an intact envelope, so the input reaches
// the record's own fields (the envelope's check would refuse most of it).
#include "FuzzTarget.h"
#include "binding/DeviceRecordImage.h"
#include "platform/BinaryRecord.h"

namespace {

// One vault serves the whole process, made on the first call. Its key path needs the scratch
// folder, so that folder is built first and, statics being destroyed in reverse order, is removed
// only after the vault is gone.
binding::TokenVault& Vault() {
    static binding::TokenVault vault(binding::TokenVault::KeyPathFor(zirkofuzz::ScratchFolder()));
    return vault;
}

// An envelope that Unwrap refuses gives an empty string, so the seed would be written empty rather
// than stop the run.
std::string PayloadOf(const std::string& file) {
    std::string error;
    auto frame = platform::BinaryRecordFrame::Unwrap(file, error);
    return frame ? std::string(frame->payload) : std::string();
}

}  // namespace

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    auto record = std::make_shared<binding::BindingDeviceIdentifier>();
    record->slug = "device-7";
    record->longCode = "0123456789abcdef0123456789abcdef";
    record->auth_token = "t0k3n";
    record->expiry = content::DateTime(std::chrono::microseconds(1'900'000'000'000'000));
    seeds.Add("empty-list.bin", PayloadOf(*platform::BinaryRecord::Serialize(binding::DeviceRecordImage::Of(*record, Vault()))));
    auto vre = std::make_shared<content::VRE>();
    auto experience = platform::JsonText::Parse(zirkofuzz::SourceFile("tests/content/fixtures/experience.json"),
                                                platform::JsonDuplicateKeys::KeepFirst);
    // A refused or missing fixture does not cost the seed: vre is added below with whatever it
    // holds by then, so the second seed has a list entry either way.
    try {
        if (experience) vre->ParseJSON(*experience);
    } catch (const content::ParseError&) {
    }
    record->vres->push_back(vre);
    record->brandedLobby = std::make_shared<content::FPRV2>();
    record->brandedLobby->slug = "lobby-1";
    seeds.Add("one-vre.bin", PayloadOf(*platform::BinaryRecord::Serialize(binding::DeviceRecordImage::Of(*record, Vault()))));
}

void ZirkoFuzzInput(std::string_view bytes) {
    const std::string file =
        platform::BinaryRecordFrame::Wrap(binding::DeviceRecordImage::kRecordTypeTag, bytes);
    // A payload that does not load is an ordinary outcome and ends the run quietly; only a record
    // that loaded is held to the save check below.
    auto load = platform::BinaryRecord::Deserialize<binding::DeviceRecordImage>(file);
    if (!load.record) return;
    auto record = load.record->ToRecord(Vault());
    // What was loaded must save again.
    if (!platform::BinaryRecord::Serialize(binding::DeviceRecordImage::Of(*record, Vault()))) __builtin_trap();
}
