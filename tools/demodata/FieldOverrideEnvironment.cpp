// The demo set's override environment document for the demo battle stage ("Saves/FieldMap/
// override_env/env_BF_POINT00.xml"), which a battle reads over the environment of the stage it is
// fought on: the clear morning's block, the preset the demo battles are lit by, with the scene
// fog's end drawn in from 1000000 to 900000 units, a change too far away to show on the stage but
// one the battle's line in the run names.
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "EnvironmentXmlWriter.h"

namespace demodata {

void writeFieldOverrideEnvironment(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    ambrix::EnvData block = demoEnvironmentPreset(0, 0);
    block.fog.end = 900000.0f;
    if (!writeEnvironmentOverride(sink, "BF_POINT00", block))
        set.fail("the override environment document could not be stored");
}

} // namespace demodata
