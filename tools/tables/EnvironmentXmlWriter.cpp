// Environment override documents.
#include "EnvironmentXmlWriter.h"

#include "ambrix/env/EnvironmentXml.h"

// Turns one environment block into document text and hands it to the sink under a path built from
// name.
bool writeEnvironmentOverride(TableSink& sink, const std::string& name, const ambrix::EnvData& block) {
    return sink.addTable(ambrix::kOverrideEnvironmentFolder + ("env_" + name) + ".xml",
                         ambrix::environmentDocumentText(block), false);
}
