/*
 * Renders gaze samples as comma-separated upload rows, appending to one string so that a batch
 * shares a single buffer.
 */
#include "analytics/HAFact.h"

#include <array>
#include <charconv>

#include "analytics/TextFormat.h"

namespace analytics {

namespace {

template <class Int>
void AppendInt(std::string& out, Int value) {
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), r.ptr);
}

}  // namespace

// The two strings are written without quoting, so neither may hold a comma or a newline, which
// would shift the columns or split the row.
void HAFact::AppendCsv(std::string& out) const {
    out += fpr_slug;
    out.push_back(',');
    out += session_id;
    out.push_back(',');
    AppendInt(out, timestamp);
    out.push_back(',');
    AppendInt(out, pixel_idx);
    out.push_back(',');
    out += TextFormat::GeneralFloat(pitch);
    out.push_back(',');
    out += TextFormat::GeneralFloat(yaw);
    out.push_back('\n');
}

std::string HAFact::ToCsvString() const {
    std::string out;
    AppendCsv(out);
    return out;
}

std::string HAFact::Convert2CSV(std::span<const HAFact> facts) {
    std::string out;
    // Room for about 80 bytes a row; longer rows only cost a reallocation.
    out.reserve(facts.size() * 80);
    for (const HAFact& f : facts) f.AppendCsv(out);
    return out;
}

}  // namespace analytics
