#pragma once
// What a fuzz target file defines: the handling of one input, and the few
// inputs its corpus starts from (made from the project's own fixtures and
// writers, so seeds follow the formats as they change).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zirkofuzz {

class Seeds {
public:
    void Add(std::string name, std::string bytes) { items_.emplace_back(std::move(name), std::move(bytes)); }
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// A file of the source tree, e.g. "tests/content/fixtures/experience.json"; empty when unreadable.
std::string SourceFile(const std::string& relativePath);

// A private scratch folder of this process, made on first use.
const std::string& ScratchFolder();

}  // namespace zirkofuzz

// Defined by each target.
void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds);
void ZirkoFuzzInput(std::string_view bytes);
