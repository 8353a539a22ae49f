// The attribute readers every XML table, UI scene and field description reads its values with:
// one attribute of an element, looked up by exact name, or a default when the element has no
// attribute of that name. Also the two small node helpers the table readers share, and the
// per-type attribute writers and readers the environment record serialisers use (value, byte
// size), with the key visitor that lists a record's keys.
#pragma once

#include <cstdint>

#include <tinyxml2.h>

#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"

// The node's value text: for an element, its tag name. Null for a null node.
const char* getXmlElementName(const tinyxml2::XMLNode* node);
// The attribute converted as atof does (a leading number, else 0.0) and narrowed to float; the
// default when the attribute is absent.
float xmlFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float defaultValue);

namespace XmlElementUtil {

// The attribute's text, owned by the document; null when absent (or for a null element).
const char* getAttribute(const tinyxml2::XMLElement* element, const char* name);
// False only for the text "false" in any letter case; true for every other text, the empty text
// and "0" included.
bool getBool(const tinyxml2::XMLElement* element, const char* name, bool defaultValue);
// Decimal conversion as atoi: leading blanks and a sign, digits up to the first other byte, 0
// without digits. Values beyond 32 bits saturate.
int32_t getInt(const tinyxml2::XMLElement* element, const char* name, int32_t defaultValue);
const char* getString(const tinyxml2::XMLElement* element, const char* name, const char* defaultValue);
// "%f,%f,%f" scanned over the default's components: components the text does not give keep the
// default's value. The result is rebuilt from x, y, z, so its fourth float is 0.
Vector3 getVector3(const tinyxml2::XMLElement* element, const char* name, const Vector3& defaultValue);
// "%f,%f,%f,%f" scanned over the default's four components.
Vector4 getVector4(const tinyxml2::XMLElement* element, const char* name, const Vector4& defaultValue);

// The text conversions themselves, for callers that hold the text already.
bool parseBoolText(const char* text);
int32_t parseIntText(const char* text);
// Scans count (1..4) comma-separated floats into values, leaving the ones not read untouched.
void scanFloatList(const char* text, float* values, int count);

// ---- record values as attributes ----
// Each writer formats into a 256-byte text and sets the attribute key; a null element or key
// writes nothing. Floats are written "%f", integers "%d", booleans "true"/"false".
void writeInt(tinyxml2::XMLElement* element, const char* key, const int32_t& value, uint32_t byteSize);
void writeFloat(tinyxml2::XMLElement* element, const char* key, const float& value, uint32_t byteSize);
void writeBool(tinyxml2::XMLElement* element, const char* key, const bool& value, uint32_t byteSize);
// "%f, %f, %f, %f" with x, y, z, w.
void writeQuaternion(tinyxml2::XMLElement* element, const char* key, const Quaternion& value, uint32_t byteSize);
// byteSize / 4 floats (1 to 4), joined by ", "; any other count writes nothing.
void writeFloats(tinyxml2::XMLElement* element, const char* key, const float* values, uint32_t byteSize);

// Each reader keeps the value as it is when the attribute is absent (or the element is null).
void readInt(const tinyxml2::XMLElement* element, const char* key, int32_t& value, uint32_t byteSize);
void readFloat(const tinyxml2::XMLElement* element, const char* key, float& value, uint32_t byteSize);
void readBool(const tinyxml2::XMLElement* element, const char* key, bool& value, uint32_t byteSize);
void readQuaternion(const tinyxml2::XMLElement* element, const char* key, Quaternion& value, uint32_t byteSize);
// byteSize / 4 floats (1 to 4) scanned over the current values, comma-separated (blanks after a
// comma are skipped, so what writeFloats wrote reads back); any other count reads nothing.
void readFloats(const tinyxml2::XMLElement* element, const char* key, float* values, uint32_t byteSize);

// Lists a record's keys: the serialisers call it with (name, value, byte size) for each value.
// Only float vectors answer something: their number of floats.
struct KeyVisitor {
    void visitInt(const char*, const int32_t&, uint32_t) const {}
    void visitFloat(const char*, const float&, uint32_t) const {}
    void visitBool(const char*, const bool&, uint32_t) const {}
    void visitQuaternion(const char*, const Quaternion&, uint32_t) const {}
    uint32_t visitFloats(const char*, const float*, uint32_t byteSize) const { return byteSize / 4; }
};

} // namespace XmlElementUtil
