// The demo set's system messages: a plain notice, a character's line in a balloon and a centred
// notice, each with a text of the demo text table.
#include <vector>

#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "PeripheralTables.h"
#include "data/text/TextTable.h"

namespace demodata {

void writeSystemMessages(DemoDataSet& set) {
    const int32_t kLeaveSupportQuestion = TextTable::nameToId("STR_SYSTEM_MESSAGE_016");
    // Balloon modes by their place in the mode table: 0 a character, 3 the system, 9 centred.
    constexpr int32_t kModeChara = 0;
    constexpr int32_t kModeSystem = 3;
    constexpr int32_t kModeCenter = 9;
    std::vector<SystemMessageRow> rows = {
        {-1, -1, -1, kModeSystem, -1, 4718614}, // "No items obtained"
        {1, 1, -1, kModeChara, -1, 0x550002},    // "Stay sharp, everyone."
        {-1, -1, -1, kModeCenter, -1, 65540},    // "Skip"
    };
    // Messages 3 to 15 have no text but the save point's (5, a file that could not be loaded; 9,
    // the question before returning to the title); message 16 is the support equipment screen's
    // leave question.
    rows.resize(16, SystemMessageRow{-1, -1, -1, kModeSystem, -1, -1});
    rows[5].textId = TextTable::nameToId("STR_SYSTEM_MESSAGE_005");
    rows[9].textId = TextTable::nameToId("STR_SYSTEM_MESSAGE_009");
    rows.push_back({-1, -1, -1, kModeSystem, -1, kLeaveSupportQuestion});
    DemoSetTableSink sink(set);
    writeSystemMessageTable(sink, rows);
}

} // namespace demodata
