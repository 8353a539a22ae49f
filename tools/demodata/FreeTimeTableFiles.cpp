// The free-time tables of the demo set (under "Saves/channel/" and "Saves/summary/").
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "FreeTimeTables.h"

namespace demodata {

void writeFreeTimeTables(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    if (!writeDemoFreeTimeTables(sink))
        set.fail("the free-time tables could not all be stored");
}

} // namespace demodata
