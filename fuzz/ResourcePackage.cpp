// A ".vab" resource package: a ZIP archive of clips, or a bare MP4.
#include <zip.h>
#include <unistd.h>

#include <fstream>

#include "FuzzTarget.h"
#include "platform/ResourcePackage.h"

namespace {

// Builds the archive through a file in the scratch folder and reads it back as bytes. The sources
// only borrow the entries' data (the last argument 0 leaves ownership with the caller), so entries
// must stay alive until zip_close, which does the actual reading, compressing and writing.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool compress) {
    const std::string path = zirkofuzz::ScratchFolder() + "/seed.zip";
    int err = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!archive) return {};
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    // The length is given because the text contains NUL bytes. It matches the box size in the
    // first four bytes: 0x18 is 24, made of 4 size, 4 type, 4 brand, 4 version and 8
    // compatible-brand bytes.
    const std::string mp4("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24);
    seeds.Add("stored.vab", ZipOf({{"assets/clip.mp4", mp4}, {"assets/", ""}}, false));
    seeds.Add("deflated.vab", ZipOf({{"clip.mp4", mp4}, {"b/clip2.mp4", mp4}}, true));
    seeds.Add("bare.vab", mp4);
    // A deflated entry whose directory declares fewer bytes than it holds.
    std::string longer = ZipOf({{"clip.mp4", std::string(4096, 'x')}}, true);
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
        const auto at = longer.find(signature);
        // The uncompressed size sits 22 bytes into a local header and 24 into a central directory
        // entry. Both get little-endian 16, while the data still inflates to 4096 bytes.
        const std::size_t field = signature[2] == '\x03' ? 22 : 24;
        if (at != std::string::npos && at + field + 4 <= longer.size()) longer.replace(at + field, 4, "\x10\0\0\0", 4);
    }
    seeds.Add("longer.vab", longer);
}

void ZirkoFuzzInput(std::string_view bytes) {
    const std::string path = zirkofuzz::ScratchFolder() + "/input.vab";
    // Truncating keeps the tail of a longer earlier input out of this one, and the temporary
    // stream closes at the end of the statement, so Open sees the full file.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string error;
    auto package = platform::ResourcePackage::Open(path, error);
    if (!package) return;
    const std::vector<std::string> names = package->GetAllAssetNames();
    for (const std::string& name : names) {
        // Opening a reader unpacks a compressed entry: the size caps hold there.
        if (auto clip = package->LoadVideoClip(name)) {
            std::string why;
            if (auto reader = clip->OpenReader(nullptr, why)) {
                if (reader->Size() != clip->byteSize()) __builtin_trap();
            }
        }
    }
    package->Unload(true);
}
