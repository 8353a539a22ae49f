// Reading gimmick placement files.
#include "field/gimmick/FMGimmickProperty.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "ambrix/file/XmlElementUtil.h"
#include "vxgl/system/Log.h"

namespace {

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
bool isHundredthsParam(int32_t index) { return index == 2 || index == 3 || index == 4 || index == 6 || index == 7; }

int32_t gimmickTag(const tinyxml2::XMLElement* element, const char* name, int32_t (*find)(const char*)) {
    return find(XmlElementUtil::getString(element, name, ""));
}

// Metres in a value text to whole field units. Out-of-range and not-a-number texts are clamped
// (0 for not-a-number) so the conversion stays defined.
int32_t metresTextToUnits(const char* text) {
    const double units = std::trunc(double(std::strtof(text, nullptr) * 100.0f));
    if (std::isnan(units))
        return 0;
    if (units >= double(INT32_MAX))
        return INT32_MAX;
    if (units <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(units);
}

void readGimmickElement(const tinyxml2::XMLElement* e, FMGimmickProperty& r) {
    using namespace XmlElementUtil;
    r.fixID = getInt(e, "fixID", 0);
    r.gimmickTypeTag = gimmickTag(e, "gimmickTypeTag", &findGimmickTypeTag);
    r.formTag = gimmickTag(e, "formTag", &findGimmickFormTag);
    r.formParam = getVector3(e, "formParam", Vector3(0.0f, 0.0f, 0.0f));
    r.position = getVector3(e, "position", Vector3(0.0f, 0.0f, 0.0f));
    r.rotationY = xmlFloatAttribute(e, "rotationY", 0.0f);
    r.rotX = xmlFloatAttribute(e, "rotX", 0.0f);
    r.iconRatationY = xmlFloatAttribute(e, "iconRatationY", 0.0f);
    r.group = gimmickTag(e, "group", &findGimmickGroupTag);
    r.model = gimmickTag(e, "model", &findCharaTag);
    r.effect = gimmickTag(e, "effect", &findFmVisualEffectTag);
    r.objScale = getVector3(e, "objScale", Vector3(1.0f, 1.0f, 1.0f));
    r.objRot = getVector3(e, "objRot", Vector3(0.0f, 0.0f, 0.0f));
    r.icon = gimmickTag(e, "icon", &findEmotionIconTag);
    r.weather = getInt(e, "weather", 0);
    r.rate = getInt(e, "rate", 100);
    r.startTZ = gimmickTag(e, "startTZ", &findTimeZoneTag);
    r.endTZ = -1;
    if (r.startTZ != -1) {
        r.endTZ = gimmickTag(e, "endTZ", &findTimeZoneTag);
        // The same zone at both ends, or no end, is no time window.
        if (r.endTZ == r.startTZ || r.endTZ == -1)
            r.startTZ = r.endTZ = -1;
    }
    r.startEvent = gimmickTag(e, "startEvent", &findEventTag);
    r.endEvent = gimmickTag(e, "endEvent", &findEventTag);
    r.saveFlag = getBool(e, "saveFlag", false);
    if (const tinyxml2::XMLElement* parameter = e->FirstChildElement("Parameter")) {
        int32_t index = 0;
        for (const tinyxml2::XMLElement* value = parameter->FirstChildElement("Value");
             value != nullptr && index < FMGimmickProperty::kValueCount; value = value->NextSiblingElement(), ++index) {
            const char* text = value->GetText();
            if (text == nullptr)
                r.values[size_t(index)] = -1;
            else if (isFieldMapChangeType(r.gimmickTypeTag) && isHundredthsParam(index))
                r.values[size_t(index)] = metresTextToUnits(text);
            else
                r.values[size_t(index)] = parseGimmickParamValue(text);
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
    const int32_t value = XmlElementUtil::parseIntText(text);
    if (value != 0)
        return value;
    if (std::strcmp(text, "0") == 0)
        return 0;
    for (const GimmickParamPrefix& entry : kGimmickParamPrefixes)
        if (std::strncmp(text, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.find(text);
    return -1;
}

bool parseGimmickProperties(const void* text, uint64_t length, std::vector<FMGimmickProperty>& records) {
    records.clear();
    tinyxml2::XMLDocument document;
    if (text == nullptr || document.Parse(static_cast<const char*>(text), size_t(length)) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    int32_t count = 0;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
        ++count;
    if (count > kMaxGimmicksPerPlacementFile)
        debugPrintf("field: a gimmick placement file lists %d gimmicks; the first %d are read\n", count,
                    kMaxGimmicksPerPlacementFile);
    records.reserve(size_t(std::min(count, kMaxGimmicksPerPlacementFile)));
    for (const tinyxml2::XMLElement* element = root->FirstChildElement();
         element != nullptr && int32_t(records.size()) < kMaxGimmicksPerPlacementFile;
         element = element->NextSiblingElement()) {
        records.emplace_back();
        readGimmickElement(element, records.back());
    }
    return true;
}

bool readGimmickProperties(const char* name, std::vector<FMGimmickProperty>& records) {
    records.clear();
    FileXmlLoader loader;
    if (name == nullptr || !loader.load(name) || loader.textBuffer() == nullptr)
        return false;
    return parseGimmickProperties(loader.textBuffer()->data(), loader.textBuffer()->size(), records);
}
