// The field data tables of the demo set: map controls, simple events, visual effect groups, NPC
// costume parts and the NPC cache (under "Saves/FieldMap/").
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "FieldDataTables.h"

namespace demodata {

void writeFieldDataTables(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    if (!writeDemoFieldDataTables(sink))
        set.fail("the field data tables could not all be stored");
}

} // namespace demodata
