// Writer of environment override documents ("Saves/FieldMap/override_env/env_<name>.xml"): the
// versioned document of every keyed value of an environment block, as the game reads it.
#pragma once

#include <string>

#include "TableFiles.h"
#include "ambrix/env/EnvData.h"

// False when the sink cannot store the file.
bool writeEnvironmentOverride(TableSink& sink, const std::string& name, const ambrix::EnvData& block);
