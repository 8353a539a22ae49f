// The attribute readers every XML table, UI scene and field description reads its values with:
// one attribute of an element, looked up by exact name, or a default when the element has no
// attribute of that name. Also the two small node helpers the table readers share.
#pragma once

#include <cstdint>

#include <tinyxml2.h>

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

} // namespace XmlElementUtil
