// The demo set's override environment document for map 0 ("Saves/FieldMap/override_env/
// env_S01_M_CENTER.xml"): a versioned document that moves the scene fog out and tints the ambient
// light, read over the environment where a battle is fought on that map's stage.
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "EnvironmentXmlWriter.h"

namespace demodata {

void writeFieldOverrideEnvironment(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    const std::vector<EnvironmentXmlAttribute> attributes = {
        {"fog_start", "2500.000000"},
        {"fog_end", "12000.000000"},
        {"ambientLight_color", "0.400000, 0.400000, 0.450000"},
    };
    if (!writeEnvironmentOverride(sink, "S01_M_CENTER", 100, attributes))
        set.fail("the override environment document could not be stored");
}

} // namespace demodata
