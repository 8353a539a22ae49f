// Writer of a field's environment table: the twenty stored records, weather-major, each 1,455
// little-endian 4-byte values, with the values the parameter block does not keep written as
// zeros; and the compressed environment container "Field/<map>/<map>_Env.ambrix.gz" whose first
// section is the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/env/EnvironmentTable.h"

namespace nerithenv {

// The table section (ambrix::kEnvironmentSectionBytes bytes).
std::vector<uint8_t> writeEnvironmentTable(const ambrix::EnvironmentTable& table);

// The compressed container holding the table as section 0. False (out unchanged, error set when
// given) when the container cannot be built.
bool writeEnvironmentContainer(const ambrix::EnvironmentTable& table, std::vector<uint8_t>& out,
                               std::string* error = nullptr);

// The container's path below the data folder for a map folder name.
std::string environmentContainerPath(const std::string& mapFolder);

} // namespace nerithenv
