// The attribute readers over tinyxml2's attribute lookup.
#include "data/XmlElementUtil.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

// For an element node, tinyxml2 keeps the tag name in Value().
const char* getXmlElementName(const tinyxml2::XMLNode* node) { return node != nullptr ? node->Value() : nullptr; }

// The default stands in only for a missing attribute. Text that holds no number gives 0, as atof
// does.
float xmlFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float defaultValue) {
    const char* text = XmlElementUtil::getAttribute(element, name);
    return text != nullptr ? float(std::atof(text)) : defaultValue;
}

namespace XmlElementUtil {

const char* getAttribute(const tinyxml2::XMLElement* element, const char* name) {
    if (element == nullptr || name == nullptr)
        return nullptr;
    return element->Attribute(name);
}

// The text must not be null. Anything but "false" counts as true, so "0", "no" and an empty text
// are all true, while "FALSE" is false.
bool parseBoolText(const char* text) {
    // Only the five letters of "false", in any case, make false.
    static constexpr char kFalse[] = "false";
    // A shorter text stops here at its terminator, which differs from the expected letter, so
    // nothing past its end is read.
    for (int i = 0; kFalse[i] != '\0'; ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kFalse[i])
            return true;
    }
    // All five letters matched, so index 5 exists: a terminator there means exactly "false", while
    // "falsehood" goes on and is true.
    return text[sizeof kFalse - 1] != '\0';
}

// Reads leading decimal digits, so "12px" gives 12 and "px" gives 0. Values beyond 32 bits are
// clamped, not wrapped: "3000000000" becomes 2147483647.
int32_t parseIntText(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

void scanFloatList(const char* text, float* values, int count) {
    // sscanf stops at the first item that does not match and leaves the rest untouched.
    switch (count) {
    case 1: std::sscanf(text, "%f", &values[0]); break;
    case 2: std::sscanf(text, "%f,%f", &values[0], &values[1]); break;
    case 3: std::sscanf(text, "%f,%f,%f", &values[0], &values[1], &values[2]); break;
    case 4: std::sscanf(text, "%f,%f,%f,%f", &values[0], &values[1], &values[2], &values[3]); break;
    default: break;
    }
}

bool getBool(const tinyxml2::XMLElement* element, const char* name, bool defaultValue) {
    const char* text = getAttribute(element, name);
    return text != nullptr ? parseBoolText(text) : defaultValue;
}

int32_t getInt(const tinyxml2::XMLElement* element, const char* name, int32_t defaultValue) {
    const char* text = getAttribute(element, name);
    return text != nullptr ? parseIntText(text) : defaultValue;
}

// The result points into the XML document or is the caller's default, so it lives no longer than
// its source.
const char* getString(const tinyxml2::XMLElement* element, const char* name, const char* defaultValue) {
    const char* text = getAttribute(element, name);
    return text != nullptr ? text : defaultValue;
}

Vector3 getVector3(const tinyxml2::XMLElement* element, const char* name, const Vector3& defaultValue) {
    const char* text = getAttribute(element, name);
    if (text == nullptr)
        return defaultValue;
    // Starting from the default lets a short list keep the remaining components: "1,2" over a
    // default of (0,0,9) gives (1,2,9).
    float xyz[3] = {defaultValue[0], defaultValue[1], defaultValue[2]};
    scanFloatList(text, xyz, 3);
    return Vector3(xyz[0], xyz[1], xyz[2]);
}

Vector4 getVector4(const tinyxml2::XMLElement* element, const char* name, const Vector4& defaultValue) {
    const char* text = getAttribute(element, name);
    if (text == nullptr)
        return defaultValue;
    float xyzw[4] = {defaultValue[0], defaultValue[1], defaultValue[2], defaultValue[3]};
    scanFloatList(text, xyzw, 4);
    return Vector4(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

} // namespace XmlElementUtil
