// The demo set's override environment document for map 0 ("Saves/FieldMap/override_env/
// env_S01_M_CENTER.xml"): the clear day's block with the scene fog moved out and the ambient
// light tinted, read over the environment where a battle is fought on that map's stage.
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "EnvironmentXmlWriter.h"

namespace demodata {

void writeFieldOverrideEnvironment(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    ambrix::EnvData block = demoEnvironmentPreset(0, 1);
    block.fog.start = 2500.0f;
    block.fog.end = 12000.0f;
    block.ambientLight.color[0] = 0.4f;
    block.ambientLight.color[1] = 0.4f;
    block.ambientLight.color[2] = 0.45f;
    if (!writeEnvironmentOverride(sink, "S01_M_CENTER", block))
        set.fail("the override environment document could not be stored");
}

} // namespace demodata
