// The libFuzzer entry points every target shares. With ZIRKO_FUZZ_WRITE_SEEDS
// set to a folder, a target writes its seed inputs there and exits.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "FuzzTarget.h"
#include "engine/Debug.h"

namespace zirkofuzz {

std::string SourceFile(const std::string& relativePath) {
    std::ifstream in(std::string(ZIRKO_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& ScratchFolder() {
    struct Folder {
        std::string path = (std::filesystem::temp_directory_path() / "zirko-fuzz-XXXXXX").string();
        Folder() {
            if (!::mkdtemp(path.data())) std::abort();
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace zirkofuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Parsers log what they refuse; the log would only slow the run down.
    engine::Debug::ClearSinks();
    if (const char* out = std::getenv("ZIRKO_FUZZ_WRITE_SEEDS")) {
        zirkofuzz::Seeds seeds;
        ZirkoFuzzSeeds(seeds);
        std::filesystem::create_directories(out);
        for (const auto& [name, bytes] : seeds.items()) {
            std::ofstream(std::filesystem::path(out) / name, std::ios::binary) << bytes;
        }
        std::cout << seeds.items().size() << " seeds written to " << out << "\n";
        std::exit(seeds.items().empty() ? 1 : 0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZirkoFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
