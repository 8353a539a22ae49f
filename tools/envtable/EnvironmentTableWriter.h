// Writer of a field's environment section: the twenty presets, weather-major, each stored as
// 1,455 little-endian 4-byte values (every field of the block the section holds); and the
// compressed environment container "Field/<map>/<map>_Env.ambrix.gz" whose first section it is.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ambrix/env/AXResourceEnv.h"

namespace nerithenv {

// The presets a section holds, [weather][time of day].
struct EnvironmentPresetSet {
    ambrix::EnvData presets[ambrix::kEnvWeathers][ambrix::kEnvTimesOfDay]{};
};

// A block's stored fields as one record (ambrix::kEnvStoredValues * 4 bytes), in the runs of
// ambrix::kEnvStoredRuns: what ambrix::scatterEnvironmentRecord reads back.
void gatherEnvironmentRecord(const ambrix::EnvData& block, uint8_t* record);

// The section (ambrix::kEnvSectionBytes bytes).
std::vector<uint8_t> writeEnvironmentSection(const EnvironmentPresetSet& set);

// The compressed container holding the section as section 0. False (out unchanged, error set when
// given) when the container cannot be built.
bool writeEnvironmentContainer(const EnvironmentPresetSet& set, std::vector<uint8_t>& out, std::string* error = nullptr);
// The same with further sections after the record: texture files by section index (a light
// propagation volume of weather w and time of day t at section 4 + 5w + t, for example). The
// sections are named prefix + "environment" and prefix + "texture<index>": the resource loader
// enters them under their names, so each map's container takes a prefix of its own.
bool writeEnvironmentContainer(const EnvironmentPresetSet& set, const std::map<uint32_t, std::vector<uint8_t>>& extra,
                               std::vector<uint8_t>& out, std::string* error = nullptr,
                               const std::string& namePrefix = {});

// The container's path below the data folder for a map folder name.
std::string environmentContainerPath(const std::string& mapFolder);

} // namespace nerithenv
