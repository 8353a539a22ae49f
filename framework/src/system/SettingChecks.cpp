// Checked reads of the settings file's numbers.
#include "ambrix/system/SettingChecks.h"

#include <cstdio>
#include <limits>
#include <string>

#include "ambrix/system/IAppProfile.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

// Turns the text of a numeric setting into a checked int32_t and repairs the settings file on the
// way. readIntSetting fetches the text, parseWholeSettingInt converts it, and the caller's rule
// then decides whether the value stands. An accepted value goes back in plain form if it was
// written differently; a refused one is reported through reportBadSetting and replaced in the
// profile.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Only printable bytes of the user's text reach the line: a stray control byte would garble it.
std::string printable(const char* text) {
    std::string out;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        out += c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    return out;
}

} // namespace

// The whole text must be one decimal number, with blanks allowed around it but not after the sign:
// "12abc", "- 5" and "" fail. On failure *value is left untouched, and value may be null when just
// the check is wanted.
bool parseWholeSettingInt(const char* text, int32_t* value) {
    if (text == nullptr)
        return false;
    const char* p = text;
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    int64_t magnitude = 0;
    // One past the largest int32_t, 2147483648, because "-2147483648" is valid; the same digits
    // without a minus are refused after the loop.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        // Checked at each digit, so the product stays far inside int64_t however long the digit
        // string is.
        if (magnitude > kLimit)
            return false;
    }
    while (isBlank(*p))
        ++p;
    if (*p != '\0' || (!negative && magnitude == kLimit))
        return false;
    if (value != nullptr)
        *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// The expected text completes "is not ...", as in "settings: [a] b=x is not a number; 5 is used".
void reportBadSetting(const char* section, const char* key, const char* text, const char* expected,
                      const char* consequence) {
    debugPrintf("settings: [%s] %s=%s is not %s; %s\n", section, key, printable(text).c_str(), expected,
                consequence);
}

int32_t readIntSetting(IAppProfile& profile, const char* section, const char* key, int32_t defaultValue,
                       const IntSettingRule& rule) {
    char fallback[16];
    std::snprintf(fallback, sizeof fallback, "%d", static_cast<int>(defaultValue));
    // The default travels as text and passes through the same parser and rule as text from the
    // file.
    const std::string text = profile.getString(section, key, fallback);
    int32_t value = 0;
    // The accepts callback sees just values already within minimum and maximum.
    if (parseWholeSettingInt(text.c_str(), &value) && value >= rule.minimum && value <= rule.maximum &&
        (rule.accepts == nullptr || rule.accepts(value))) {
        // " 800" and "+800" are 800: the file gets the plain form.
        char plain[16];
        std::snprintf(plain, sizeof plain, "%d", static_cast<int>(value));
        if (text != plain)
            profile.setInt(section, key, value);
        return value;
    }
    const std::string consequence =
        rule.consequence != nullptr ? std::string(rule.consequence) : std::to_string(rule.refused) + " is used";
    reportBadSetting(section, key, text.c_str(), rule.expected, consequence.c_str());
    profile.setInt(section, key, rule.refused);
    return rule.refused;
}

} // namespace ambrix
