// The attribute readers over tinyxml2's attribute lookup, and the record value writers and readers.
#include "ambrix/file/XmlElementUtil.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

// Reads typed values from XML attributes and writes them back as text. The readers go through
// getAttribute, which turns a missing element, name or attribute into null, and null selects the
// caller's default. The record readers pass the value's current content as that default, so an
// absent attribute leaves a record as it was. The record writers format into a stack buffer and
// hand the text to setText.
const char* getXmlElementName(const tinyxml2::XMLNode* node) { return node != nullptr ? node->Value() : nullptr; }

// The default stands in for a missing attribute only: atof gives 0 for text that holds no number,
// so "abc" reads as 0 and not as defaultValue.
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

// Anything but the exact word counts as true, including "0", "no" and the empty string. The text
// must not be null; getBool tests that first.
bool parseBoolText(const char* text) {
    // Only the five letters of "false", in any case, make false.
    static constexpr char kFalse[] = "false";
    for (int i = 0; kFalse[i] != '\0'; ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kFalse[i])
            return true;
    }
    // All five letters matched, so the text is false only if it ends here: "FALSE" gives false,
    // "falsehood" gives true.
    return text[sizeof kFalse - 1] != '\0';
}

// Out-of-range numbers are clamped instead of wrapping: "3000000000" gives 2147483647. Text
// without leading digits gives 0, and trailing text is ignored, so "12px" gives 12.
int32_t parseIntText(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// %f skips blanks before a number, so the writers' "1.0, 2.0" is read in full, but a blank before
// a comma ends the scan. A count outside 1 to 4 changes nothing.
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

const char* getString(const tinyxml2::XMLElement* element, const char* name, const char* defaultValue) {
    const char* text = getAttribute(element, name);
    return text != nullptr ? text : defaultValue;
}

Vector3 getVector3(const tinyxml2::XMLElement* element, const char* name, const Vector3& defaultValue) {
    const char* text = getAttribute(element, name);
    if (text == nullptr)
        return defaultValue;
    // Starting from the default lets a short list fill in just its front: "5,6" with the default
    // (1, 2, 3) gives (5, 6, 3).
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

// ---- record values as attributes ----

namespace {

// Enough for four floats: the longest, -FLT_MAX under %f, takes 47 characters, so four with three
// ", " separators take 194 and the terminator.
constexpr size_t kAttributeTextBytes = 256;

// A null element or key makes the write a no-op. SetAttribute replaces an existing attribute of
// that name and keeps its own copy of the text, so callers can pass a local buffer.
void setText(tinyxml2::XMLElement* element, const char* key, const char* text) {
    if (element != nullptr && key != nullptr)
        element->SetAttribute(key, text);
}

} // namespace

void writeInt(tinyxml2::XMLElement* element, const char* key, const int32_t& value, uint32_t) {
    char text[kAttributeTextBytes];
    std::snprintf(text, sizeof text, "%d", value);
    setText(element, key, text);
}

// %f keeps six decimals, so the round trip through readFloat is not exact: 0.0000001 is written as
// 0.000000 and comes back as 0.
void writeFloat(tinyxml2::XMLElement* element, const char* key, const float& value, uint32_t) {
    char text[kAttributeTextBytes];
    std::snprintf(text, sizeof text, "%f", double(value));
    setText(element, key, text);
}

void writeBool(tinyxml2::XMLElement* element, const char* key, const bool& value, uint32_t) {
    setText(element, key, value ? "true" : "false");
}

void writeQuaternion(tinyxml2::XMLElement* element, const char* key, const Quaternion& value, uint32_t) {
    char text[kAttributeTextBytes];
    std::snprintf(text, sizeof text, "%f, %f, %f, %f", double(value.x()), double(value.y()), double(value.z()),
                  double(value.w()));
    setText(element, key, text);
}

// The element count comes from the byte size, so 12 bytes are written as three floats. Sizes that
// do not give 1 to 4 floats leave the element without a new attribute.
void writeFloats(tinyxml2::XMLElement* element, const char* key, const float* values, uint32_t byteSize) {
    char text[kAttributeTextBytes];
    switch (byteSize / 4) {
    case 1: std::snprintf(text, sizeof text, "%f", double(values[0])); break;
    case 2: std::snprintf(text, sizeof text, "%f, %f", double(values[0]), double(values[1])); break;
    case 3:
        std::snprintf(text, sizeof text, "%f, %f, %f", double(values[0]), double(values[1]), double(values[2]));
        break;
    case 4:
        std::snprintf(text, sizeof text, "%f, %f, %f, %f", double(values[0]), double(values[1]), double(values[2]),
                      double(values[3]));
        break;
    default: return;
    }
    setText(element, key, text);
}

void readInt(const tinyxml2::XMLElement* element, const char* key, int32_t& value, uint32_t) {
    value = getInt(element, key, value);
}

void readFloat(const tinyxml2::XMLElement* element, const char* key, float& value, uint32_t) {
    value = xmlFloatAttribute(element, key, value);
}

void readBool(const tinyxml2::XMLElement* element, const char* key, bool& value, uint32_t) {
    value = getBool(element, key, value);
}

void readQuaternion(const tinyxml2::XMLElement* element, const char* key, Quaternion& value, uint32_t) {
    // The component order x, y, z, w must match writeQuaternion. Passing the current components as
    // the default keeps those that the text does not supply.
    const Vector4 read = getVector4(element, key, Vector4(value.x(), value.y(), value.z(), value.w()));
    value = Quaternion(read[0], read[1], read[2], read[3]);
}

// Mirrors writeFloats in how it turns byteSize into a count; an unsupported count leaves the
// values alone.
void readFloats(const tinyxml2::XMLElement* element, const char* key, float* values, uint32_t byteSize) {
    switch (byteSize / 4) {
    case 1: values[0] = xmlFloatAttribute(element, key, values[0]); break;
    case 2:
        // Scanning straight into the caller's array is enough here, since items that do not match
        // keep their current content.
        if (const char* text = getAttribute(element, key); text != nullptr)
            scanFloatList(text, values, 2);
        break;
    case 3: {
        const Vector3 read = getVector3(element, key, Vector3(values[0], values[1], values[2]));
        for (int i = 0; i < 3; ++i)
            values[i] = read[i];
        break;
    }
    case 4: {
        const Vector4 read = getVector4(element, key, Vector4(values[0], values[1], values[2], values[3]));
        for (int i = 0; i < 4; ++i)
            values[i] = read[i];
        break;
    }
    default: break;
    }
}

} // namespace XmlElementUtil
