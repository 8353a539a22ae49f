// The process's environment variables, where the platform layer's options come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The variable's value; empty when unset.
std::string GetEnvironmentVariableA(const char* name);
// Sets a variable for this process and the children it starts; a null value removes it. Only the
// tests set variables, so it is defined by the test-support library nerith_platform_controls.
bool SetEnvironmentVariableA(const char* name, const char* value);

// Says on standard error, once per variable, that the value of one of the program's settings
// cannot be used and what the run uses instead:
//   nerith: NERITH_AUDIO_CHANNELS=3 is not 2, 6 or 8; using 2
// `name` is a string that lives as long as the program (the variable's literal name).
void reportReplacedSetting(const char* name, const std::string& value, const std::string& expected,
                           const std::string& used);
// A variable listing presents: whole numbers from 1 separated by commas, sorted; empty when unset.
// A list that does not read is reported (saying `otherwise` is used) and answers empty.
std::vector<uint64_t> presentListSetting(const char* name, const std::string& otherwise);
// Forgets which variables were reported (tests; defined by the test-support library
// nerith_platform_controls).
void resetReportedSettings();

} // namespace platform
