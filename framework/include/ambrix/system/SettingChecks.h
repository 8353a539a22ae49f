// Checked reads of the settings file's numbers. The file is the user's: a value that is not a
// whole decimal number, or one the reader cannot use, is named once on standard error with the
// value taken instead, and that value replaces it in the profile, so every later reader gets the
// same value and the file written back at exit holds it rather than the mistake.
#pragma once

#include <cstdint>
#include <limits>

namespace ambrix {

class IAppProfile;

// A number as the whole text: optional blanks, an optional sign, decimal digits, optional
// blanks. False for anything else, for no digits and for a value outside the 32-bit range.
bool parseWholeSettingInt(const char* text, int32_t* value);

// What a reader takes: a number from minimum to maximum that `accepts` (when given) also takes;
// `expected` completes "<key>=<text> is not ..." in the line; `refused` is the value used in
// place of a bad one, and `consequence` what the line says about it (null: "<refused> is used").
struct IntSettingRule {
    int32_t minimum = std::numeric_limits<int32_t>::min();
    int32_t maximum = std::numeric_limits<int32_t>::max();
    bool (*accepts)(int32_t value) = nullptr;
    const char* expected = "a whole number";
    int32_t refused = 0;
    const char* consequence = nullptr;
};

// Reads [section] key. A missing key is inserted with defaultValue. A value the rule refuses is
// named and replaced by rule.refused; a usable one is kept in its plain decimal form.
int32_t readIntSetting(IAppProfile& profile, const char* section, const char* key, int32_t defaultValue,
                       const IntSettingRule& rule);

// Names a setting's bad text once, with what is done instead (the line every check prints).
void reportBadSetting(const char* section, const char* key, const char* text, const char* expected,
                      const char* consequence);

} // namespace ambrix
