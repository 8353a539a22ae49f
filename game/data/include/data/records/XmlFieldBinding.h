// One declared field of a table record: which kind of value it holds, where it lies in the
// record and which attribute fills it. The record loaders apply a table's bindings to every
// record element in the order they were added.
#pragma once

#include <cstdint>
#include <string>

#include <tinyxml2.h>

#include "vxgl/math/Vector.h"

// The field's type must match its kind; any other kind value writes nothing.
enum XmlFieldKind : int32_t {
    XML_FIELD_BOOL = 1,         // bool: "false" in any case is false, any other text true; absent false
    XML_FIELD_INT = 2,          // int32_t, atoi; absent 0
    XML_FIELD_ID = 3,           // int32_t, atoi; absent -1
    XML_FIELD_FLOAT = 4,        // float, atof; absent 0
    XML_FIELD_FLOAT_UNSET = 5,  // float, atof; absent the largest finite float
    XML_FIELD_VECTOR3 = 6,      // Vector3 "%f,%f,%f" over the field's values; absent: unchanged
    XML_FIELD_VECTOR4 = 7,      // Vector4 "%f,%f,%f,%f" over the field's values; absent: unchanged
    XML_FIELD_STRING = 8,       // std::string, copied; absent empty
};

// What kind 5 stores for an absent attribute: the largest finite float, 3.4028235e38.
inline constexpr float kXmlFloatUnset = 3.40282347e38f;

struct XmlFieldBinding {
    int32_t kind = 0;
    // Byte offset of the field inside the record.
    uint32_t offset = 0;
    // The record being filled; null until the first record.
    void* target = nullptr;
    // Attribute name, compared exactly.
    std::string name;

    void setTarget(void* record) { target = record; }
    // Converts the attribute of element and writes the field of the current target.
    void read(const tinyxml2::XMLElement* element, const tinyxml2::XMLDocument* document) const;
};

// The byte offset of a data member, measured on a default-constructed record (the records the
// loaders fill are default-constructible anyway), so records need not be standard-layout.
template <class T, class M>
uint32_t xmlFieldOffset(M T::*member) {
    const T probe{};
    return uint32_t(reinterpret_cast<const unsigned char*>(&(probe.*member)) -
                    reinterpret_cast<const unsigned char*>(&probe));
}
