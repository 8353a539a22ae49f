// The field sound maps of the demo set: point, line and time-of-day emitters on the demo field maps
// (plain tables under "Saves/FieldMap/semap/").
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "FieldSoundTables.h"

namespace demodata {

void writeFieldSoundMaps(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    if (!writeDemoFieldSoundTables(sink))
        set.fail("the field sound maps could not all be stored");
}

} // namespace demodata
