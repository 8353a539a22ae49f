// Reading gimmick placement files.
#include "field/FMGimmickData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "data/FileXmlLoader.h"
#include "data/TagForwarders.h"
#include "data/TagTables.h"
#include "data/TextTable.h"
#include "data/XmlElementUtil.h"

namespace {

// Reads gimmick placement XML into FMGimmickData records, turning tag names into numeric ids on
// the way. readGimmickXml() loads the file, parseGimmickXml() makes one record for each child
// element of the root, and readGimmickElement() fills it. The texts in the Parameter list are read
// as a number first and otherwise sent to a lookup chosen by their prefix. When loading or parsing
// fails, the caller's list keeps its old contents.
struct GimmickParamPrefix {
    const char* prefix;
    int32_t (*find)(const char*);
};

int32_t findGimmickTextId(const char* text) { return TextTable::findTextId(text); }

// Longer prefixes stand before the shorter ones they begin with.
constexpr GimmickParamPrefix kGimmickParamPrefixes[] = {
    {"CHARA", &findCharaTag},
    {"EVENT", &findEventTag},
    {"SYSTEM_MESSAGE", &findSystemMessageTag},
    {"FIELDMAP_MAP_ANIMATION", &findMapAnimationTag},
    {"FIELDMAP_COLLECT_PLACE", &findCollectPlaceTag},
    {"FIELDMAP_COLLECT_GROUP", &findCollectGroupTag},
    {"FIELDMAP_GIMMICK_COLLISION_TYPE", &findGimmickCollisionTypeTag},
    {"FIELDMAP", &findFieldMapTag},
    {"FIELDAREA", &findFieldAreaTag},
    {"WEATHER", &findWeatherTag},
    {"TIME_ZONE", &findTimeZoneTag},
    {"SE_", &findSeTag},
    {"BGM_", &findBgmTag},
    {"STR_", &findGimmickTextId},
    {"ITEM_CATEGORY_", &findItemCategoryTag},
    {"ITEM_", &findItemTag},
    {"FM_CHANGE_KIND_", &findFmChangeKindTag},
    {"FM_SIMPLE_EVENT_", &findFmSimpleEventTag},
    {"DUNGEON_JOINT_SIDE", &findDungeonJointSideTag},
    {"DUNGEON_SET_", &findDungeonSetTag},
    {"TALK_MATTER_", &findTalkMatterTag},
};

// The field-map change types (plain, extended, dungeon) carry positions in some parameters.
bool isFieldMapChangeType(int32_t type) { return type == 1 || type == 3 || type == 33; }
// The index is the zero-based place in the Parameter list. Slot 5 is not among them and is read
// like an ordinary value.
bool isHundredthsParam(int32_t index) { return index == 2 || index == 3 || index == 4 || index == 6 || index == 7; }

int32_t gimmickTag(const tinyxml2::XMLElement* element, const char* name, int32_t (*find)(const char*)) {
    return find(XmlElementUtil::getString(element, name, ""));
}

void readGimmickElement(const tinyxml2::XMLElement* e, FMGimmickData& r) {
    using namespace XmlElementUtil;
    r.fixID = getInt(e, "fixID", 0);
    // The type has to be known before the Parameter list is read, because it decides how some of
    // the values are converted.
    r.gimmickType = gimmickTag(e, "gimmickTypeTag", &findGimmickTypeTag);
    r.form = gimmickTag(e, "formTag", &findGimmickFormTag);
    r.formParam = getVector3(e, "formParam", Vector3(0.0f, 0.0f, 0.0f));
    r.position = getVector3(e, "position", Vector3(0.0f, 0.0f, 0.0f));
    r.rotationY = xmlFloatAttribute(e, "rotationY", 0.0f);
    r.rotX = xmlFloatAttribute(e, "rotX", 0.0f);
    r.iconRotationY = xmlFloatAttribute(e, "iconRatationY", 0.0f);
    r.group = gimmickTag(e, "group", &findGimmickGroupTag);
    r.model = gimmickTag(e, "model", &findCharaTag);
    r.effect = gimmickTag(e, "effect", &findFmVisualEffectTag);
    r.objScale = getVector3(e, "objScale", Vector3(1.0f, 1.0f, 1.0f));
    r.objRot = getVector3(e, "objRot", Vector3(0.0f, 0.0f, 0.0f));
    r.icon = gimmickTag(e, "icon", &findEmotionIconTag);
    r.weather = getInt(e, "weather", 0);
    r.rate = getInt(e, "rate", 100);
    r.startTimeZone = gimmickTag(e, "startTZ", &findTimeZoneTag);
    // An end zone is looked up only when there is a start zone, so an end on its own also leaves
    // both at -1.
    r.endTimeZone = -1;
    if (r.startTimeZone != -1) {
        r.endTimeZone = gimmickTag(e, "endTZ", &findTimeZoneTag);
        // The same zone at both ends, or no end, is no time window.
        if (r.endTimeZone == r.startTimeZone || r.endTimeZone == -1)
            r.startTimeZone = r.endTimeZone = -1;
    }
    r.startEvent = gimmickTag(e, "startEvent", &findEventTag);
    r.endEvent = gimmickTag(e, "endEvent", &findEventTag);
    r.saveFlag = getBool(e, "saveFlag", false);
    // Without this element the parameters keep the values the record was constructed with.
    if (const tinyxml2::XMLElement* parameter = e->FirstChildElement("Parameter")) {
        int32_t index = 0;
        // Values beyond kParamCount are ignored. Only the first element is searched for by name;
        // after it, each sibling element takes the next slot whatever it is called.
        for (const tinyxml2::XMLElement* value = parameter->FirstChildElement("Value");
             value != nullptr && index < FMGimmickData::kParamCount; value = value->NextSiblingElement(), ++index) {
            // An empty element has no text and stores -1, but it still uses up its slot, so the
            // values after it keep their numbers. In a hundredths slot of a field-map change,
            // "12.345" becomes 1234: the fraction left after scaling is cut off, not rounded.
            const char* text = value->GetText();
            if (text == nullptr)
                r.params[size_t(index)] = -1;
            else if (isFieldMapChangeType(r.gimmickType) && isHundredthsParam(index))
                r.params[size_t(index)] = int32_t(std::trunc(std::strtof(text, nullptr) * 100.0f));
            else
                r.params[size_t(index)] = parseGimmickParamValue(text);
        }
    }
    r.enumTag = gimmickTag(e, "enumTag", &findGimmickEnumTag);
}

} // namespace

std::string gimmickFileName(const char* mapTag) {
    return std::string("Saves/FieldMap/gimmick/GIMMICK_") + (mapTag != nullptr ? mapTag : "") + ".xml";
}

int32_t parseGimmickParamValue(const char* text) {
    if (text == nullptr)
        return -1;
    // A result of 0 can mean the number zero or text that is no number, so it needs the exact
    // comparison below before it is believed.
    const int32_t value = XmlElementUtil::parseIntText(text);
    if (value != 0)
        return value;
    if (std::strcmp(text, "0") == 0)
        return 0;
    // The first matching prefix decides, and its lookup result is returned even if that lookup
    // finds nothing. A text starting with ITEM_CATEGORY_ also starts with ITEM_, so with the two
    // entries swapped it would be searched for among the items.
    for (const GimmickParamPrefix& entry : kGimmickParamPrefixes)
        if (std::strncmp(text, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.find(text);
    // Text with an unknown prefix ends up as -1, just like an empty value.
    return -1;
}

bool parseGimmickXml(const void* text, uint64_t length, std::vector<FMGimmickData>& records) {
    tinyxml2::XMLDocument document;
    // The length is passed along, so the buffer does not need a terminating zero. An empty buffer
    // counts as a parse error.
    if (document.Parse(static_cast<const char*>(text), size_t(length)) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    // A document that holds only comments parses well but has no root element.
    if (root == nullptr)
        return false;
    records.clear();
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // The record is built in place and filled at once; the reference from back() is not kept
        // past the next emplace_back(), which may move the records.
        records.emplace_back();
        readGimmickElement(element, records.back());
    }
    return true;
}

bool readGimmickXml(const char* name, std::vector<FMGimmickData>& records) {
    FileXmlLoader loader;
    // The order of the tests matters: the name is checked before it is used for loading, and the
    // buffer is looked at only after a successful load.
    if (name == nullptr || !loader.load(name) || loader.textBuffer() == nullptr)
        return false;
    return parseGimmickXml(loader.textBuffer()->data(), loader.textBuffer()->size(), records);
}
