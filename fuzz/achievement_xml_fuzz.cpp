// libFuzzer target for the goal definitions: the input is parsed as the goal file's text, every
// record's tags converted, and every goal id read back with its work condition's event kind and
// icon list. Nothing may be read outside the input or the records.
#include <cstddef>
#include <cstdint>

#include "save/achievement/AchievementXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AchievementXml* table = AchievementXml::getInstance();
    if (table == nullptr)
        return 0;
    table->parse(data, size);
    for (int32_t id = -1; id <= kAchievementCount; ++id) {
        const AchievementRecord& record = table->getRecord(id);
        getWorkCondEventKind(record.m_workCond);
        getAchievementIconList(id);
    }
    AchievementXml::release();
    return 0;
}
