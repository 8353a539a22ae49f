// What the run reports of the first option page that finished: its page, the settings it changed
// (old and new value of each) and whether it wrote the system file. Plain storage, so it outlives
// the page.
#pragma once

#include <cstdint>
#include <string>

struct OptionRunRecord {
    bool recorded = false;
    int32_t page = -1;
    // "bgm 60 → 70, cam_lr 1 → 0"; empty when nothing changed.
    std::string changes;
    // A save of the system file ran, and the status it answered.
    bool saveRan = false;
    int32_t status = 0;
};

namespace OptionRunLog {

// The first finished page is kept.
void noteFinished(int32_t page, const uint8_t* before, const uint8_t* after, bool saveRan, int32_t status);
const OptionRunRecord& first();
// The run's line: "options (page 0): bgm 60 → 70; SYSTEM.DAT written (status 2)", or
// "options (page 0): no change, nothing written".
std::string describe(const OptionRunRecord& record);
// The settings that differ between two option blocks, as in OptionRunRecord::changes.
std::string describeChanges(const uint8_t* before, const uint8_t* after);
void reset();

} // namespace OptionRunLog
