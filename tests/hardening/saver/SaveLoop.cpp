// The save loop the kill test runs and kills: the device record, its backup
// and the download cache's index saved through their own code paths, version
// after version, until the test kills it.
//   zirko_save_loop FOLDER FIRST_VERSION
// It starts as the app does (which cleans up after a killed run), says
// "ready", waits for one byte on its input (none: it exits), then says
// "begin N" before it hands version N to the writers and "done N" once all
// three files hold it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../SaveVersion.h"
#include "binding/DeviceRecordImage.h"
#include "binding/RecordFileWriter.h"
#include "binding/TokenVault.h"
#include "content/ContentServices.h"
#include "content/FPRCacheManager.h"
#include "content/Serializer.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/JsonText.h"

namespace {

void Say(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: a kill never leaves half a line in the pipe.
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string folder = argv[1];
    std::int64_t version = std::atoll(argv[2]);

    engine::ManualClock clock;
    engine::Engine engine(clock);
    platform::FakeDeviceBridge device;
    device.SetFreeMB(5000);
    content::ContentServices services;
    services.device = &device;
    services.persistentDataPath = folder;
    services.appDataPath = folder;
    content::ContentServices::Install(std::move(services));

    // Start-up: the binding client's two writers and the cache manager.
    auto binary = binding::RecordFileWriter::For(folder + "/vrcss.dat", "save_binding");
    auto backup = binding::RecordFileWriter::For(folder + "/backup_binding.bak", "save_backup");
    binding::TokenVault vault(binding::TokenVault::KeyPathFor(folder));
    content::FPRCacheManager& cache = content::FPRCacheManager::instance();
    Say("ready");

    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1) return 0;
    for (;; ++version) {
        Say("begin " + std::to_string(version));
        auto record = hardening::RecordOfVersion(version);
        const auto image = binding::DeviceRecordImage::Of(*record, vault);
        binary->Write(content::Zirko::Serializer::Serialize(image));
        backup->Write(platform::JsonText::Dump(image.ToJson()).value());
        cache.EnqueueFPR2Delete(hardening::CacheEntryOfVersion(version), {});
        binary->WaitIdle();
        backup->WaitIdle();
        Say("done " + std::to_string(version));
    }
}
