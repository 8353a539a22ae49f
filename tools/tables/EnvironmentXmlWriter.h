// Writer of environment override documents ("Saves/FieldMap/override_env/env_<name>.xml"): one
// root element "root" carrying "ver" and the given attributes (with a version, prefixed names such
// as "fog_start"). Plain XML, not encoded.
#pragma once

#include <string>
#include <vector>

#include "TableFiles.h"

struct EnvironmentXmlAttribute {
    std::string name;
    std::string value;
};

std::string environmentXmlText(int version, const std::vector<EnvironmentXmlAttribute>& attributes);
// False when the sink cannot store the file.
bool writeEnvironmentOverride(TableSink& sink, const std::string& name, int version,
                              const std::vector<EnvironmentXmlAttribute>& attributes);
