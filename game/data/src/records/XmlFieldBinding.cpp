// Converting one attribute into one record field.
#include "data/records/XmlFieldBinding.h"

#include <cstring>

#include "ambrix/file/XmlElementUtil.h"

namespace {

// Copying bytes instead of casting means the offset needs no particular alignment. The number of
// bytes written is the size of the getter's return type, so a field must have the size that its
// kind's getter returns.
template <class V>
void store(void* target, uint32_t offset, const V& value) {
    std::memcpy(static_cast<unsigned char*>(target) + offset, &value, sizeof value);
}

template <class V>
V load(const void* target, uint32_t offset) {
    V value;
    std::memcpy(&value, static_cast<const unsigned char*>(target) + offset, sizeof value);
    return value;
}

} // namespace

// The target must be set first, which applyBindings does for each record; without one nothing is
// written. A kind outside the switch leaves the field as it was.
void XmlFieldBinding::read(const tinyxml2::XMLElement* element, const tinyxml2::XMLDocument*) const {
    if (target == nullptr)
        return;
    const char* attribute = name.c_str();
    switch (kind) {
    case XML_FIELD_BOOL:
        store(target, offset, XmlElementUtil::getBool(element, attribute, false));
        break;
    case XML_FIELD_INT:
        store(target, offset, XmlElementUtil::getInt(element, attribute, 0));
        break;
    case XML_FIELD_ID:
        store(target, offset, XmlElementUtil::getInt(element, attribute, -1));
        break;
    case XML_FIELD_FLOAT:
        store(target, offset, xmlFloatAttribute(element, attribute, 0.0f));
        break;
    case XML_FIELD_FLOAT_UNSET:
        store(target, offset, xmlFloatAttribute(element, attribute, kXmlFloatUnset));
        break;
    case XML_FIELD_VECTOR3:
        // The field's present value is the fallback here, so a vector the record was constructed
        // with can stay.
        store(target, offset, XmlElementUtil::getVector3(element, attribute, load<Vector3>(target, offset)));
        break;
    case XML_FIELD_VECTOR4:
        store(target, offset, XmlElementUtil::getVector4(element, attribute, load<Vector4>(target, offset)));
        break;
    case XML_FIELD_STRING: {
        // This field is assigned to as an object, so the record must already hold a constructed
        // std::string at the offset.
        auto* field = reinterpret_cast<std::string*>(static_cast<unsigned char*>(target) + offset);
        *field = XmlElementUtil::getString(element, attribute, "");
        break;
    }
    default: break;
    }
}
