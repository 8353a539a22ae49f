// The run's record of the first finished option page.
#include "menu/option/OptionRunLog.h"

#include <cstring>

#include "save/saveload/SaveDataManager.h"

namespace {

OptionRunRecord g_first;

// One setting inside the raw option block: where it starts and how many bytes it takes. The last
// table entry ends at 36 + 4, so a block given to describeChanges must hold at least 40 bytes.
struct NamedField {
    const char* name;
    int32_t offset;
    int32_t bytes;
};
// The compared settings by the names the options list gives them.
constexpr NamedField kFields[] = {
    {"bgm", 0, 2},         {"se", 2, 2},      {"voice", 6, 2},       {"screen x", 8, 2},
    {"screen y", 10, 2},   {"btldif", 12, 4}, {"movie", 16, 2},      {"camera speed", 18, 2},
    {"vive", 20, 2},       {"cam_updown", 24, 4}, {"cam_lr", 28, 4}, {"iveskip", 32, 4},
    {"comskip", 36, 4},
};

// Uses memcpy because a plain byte pointer promises no alignment. A width of 2 is read as signed
// and widened, so the bytes FF FF come back as -1; any other width is read as 4 bytes.
int32_t valueAt(const uint8_t* block, const NamedField& field) {
    if (field.bytes == 2) {
        int16_t value;
        std::memcpy(&value, block + field.offset, sizeof value);
        return value;
    }
    int32_t value;
    std::memcpy(&value, block + field.offset, sizeof value);
    return value;
}

} // namespace

namespace OptionRunLog {

// Lists the differing settings in table order, for example "bgm 50 → 60, se 30 → 20". Equal
// settings give an empty string, and so does a null block.
std::string describeChanges(const uint8_t* before, const uint8_t* after) {
    std::string out;
    if (before == nullptr || after == nullptr)
        return out;
    for (const NamedField& field : kFields) {
        const int32_t old = valueAt(before, field);
        const int32_t now = valueAt(after, field);
        if (old == now)
            continue;
        if (!out.empty())
            out += ", ";
        out += std::string(field.name) + " " + std::to_string(old) + " \u2192 " + std::to_string(now);
    }
    return out;
}

// Only the first call counts until reset empties the record. The blocks are compared here and just
// the text is kept, so the caller may change them afterwards.
void noteFinished(int32_t page, const uint8_t* before, const uint8_t* after, bool saveRan, int32_t status) {
    if (g_first.recorded)
        return;
    g_first.recorded = true;
    g_first.page = page;
    g_first.changes = describeChanges(before, after);
    g_first.saveRan = saveRan;
    g_first.status = status;
}

const OptionRunRecord& first() { return g_first; }

std::string describe(const OptionRunRecord& record) {
    std::string line = "options (page " + std::to_string(record.page) + "): ";
    if (!record.saveRan)
        return line + (record.changes.empty() ? "no change" : record.changes) + ", nothing written";
    line += record.changes.empty() ? "no change" : record.changes;
    line += record.status == kSavePollSaved ? "; SYSTEM.DAT written" : "; SYSTEM.DAT not written";
    return line + " (status " + std::to_string(record.status) + ")";
}

void reset() { g_first = OptionRunRecord{}; }

} // namespace OptionRunLog
