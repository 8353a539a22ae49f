// Reading and writing gimmick placement files.
#include "field/gimmick/FMGimmickProperty.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <tinyxml2.h>

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/XmlElementUtil.h"
#include "field/gimmick/FMGimmickBase.h"
#include "vxgl/system/Log.h"

namespace {

// Turns gimmick placement XML into property records and writes records out as XML again. Reading
// parses a whole text, fills one record per child of the root and hands the list to the caller
// only at the end, so a failed read leaves the caller's list as it was. Parameter values may be
// plain numbers or tag names, and the prefix table picks the lookup for a name by its first
// matching entry. Both ways of writing, to a string and to a file, fill their document through the
// same function.
struct GimmickParamPrefix {
    const char* prefix;
    int32_t (*find)(const char*);
};

// Gives the text table's lookup the signature that the prefix table stores.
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
// The index counts values from 0, so the third Value element is index 2. Index 5 lies between the
// position parameters but is parsed as an ordinary value.
bool isHundredthsParam(int32_t index) { return index == 2 || index == 3 || index == 4 || index == 6 || index == 7; }

// A missing attribute is looked up as an empty name, so the find function decides what it yields.
int32_t gimmickTag(const tinyxml2::XMLElement* element, const char* name, int32_t (*find)(const char*)) {
    return find(XmlElementUtil::getString(element, name, ""));
}

// Metres in a value text to whole field units. Out-of-range and not-a-number texts are clamped
// (0 for not-a-number) so the conversion stays defined.
int32_t metresTextToUnits(const char* text) {
    // The fraction is cut toward zero, not rounded: "1.239" becomes 123 and "-1.239" becomes -123.
    // Text with no leading number gives 0.
    const double units = std::trunc(double(std::strtof(text, nullptr) * 100.0f));
    // This test has to come first, because not-a-number fails both range comparisons below and
    // would reach the cast.
    if (std::isnan(units))
        return 0;
    // The comparison is made in double because a float cannot hold INT32_MAX exactly. Infinity
    // also ends in these two clamps.
    if (units >= double(INT32_MAX))
        return INT32_MAX;
    if (units <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(units);
}

// The type tag must be read before the Parameter block, because it decides how some of the values
// there are converted.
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
    // An absent scale means 1 on each axis, while the other vectors fall back to zero.
    r.objScale = getVector3(e, "objScale", Vector3(1.0f, 1.0f, 1.0f));
    r.objRot = getVector3(e, "objRot", Vector3(0.0f, 0.0f, 0.0f));
    r.icon = gimmickTag(e, "icon", &findEmotionIconTag);
    r.weather = getInt(e, "weather", 0);
    r.rate = getInt(e, "rate", 100);
    r.startTZ = gimmickTag(e, "startTZ", &findTimeZoneTag);
    // The end is looked up only when a start was found, so the pair finishes either as two
    // different zones or as -1 in both.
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
    // Without a Parameter element the values keep what the record was constructed with.
    if (const tinyxml2::XMLElement* parameter = e->FirstChildElement("Parameter")) {
        int32_t index = 0;
        // Elements past kValueCount are ignored, and slots with no element are left untouched.
        for (const tinyxml2::XMLElement* value = parameter->FirstChildElement("Value");
             value != nullptr && index < FMGimmickProperty::kValueCount; value = value->NextSiblingElement(), ++index) {
            // An empty element has no text. It still uses up its slot, as -1, so the values after
            // it keep their positions.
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

// A null tag adds nothing to the name, giving "GIMMICK_.xml"; building a string from a null
// pointer would be undefined.
std::string gimmickFileName(const char* mapTag) {
    return std::string("Saves/FieldMap/gimmick/GIMMICK_") + (mapTag != nullptr ? mapTag : "") + ".xml";
}

int32_t parseGimmickParamValue(const char* text) {
    if (text == nullptr)
        return -1;
    // A result of 0 may mean a real zero or text that is no number, so the exact text "0" is
    // checked next before any tag lookup.
    const int32_t value = XmlElementUtil::parseIntText(text);
    if (value != 0)
        return value;
    if (std::strcmp(text, "0") == 0)
        return 0;
    // The first matching prefix settles the result, and a failed lookup is not retried with a
    // shorter one. The whole text is passed on, prefix included: a name starting with
    // "ITEM_CATEGORY_" goes to findItemCategoryTag and never reaches the "ITEM_" entry.
    for (const GimmickParamPrefix& entry : kGimmickParamPrefixes)
        if (std::strncmp(text, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.find(text);
    return -1;
}

// Returns false for null or malformed text. A root without children is a success and leaves
// records empty.
bool parseGimmickProperties(const void* text, uint64_t length, std::vector<FMGimmickProperty>& records) {
    tinyxml2::XMLDocument document;
    if (text == nullptr || document.Parse(static_cast<const char*>(text), size_t(length)) != tinyxml2::XML_SUCCESS)
        return false;
    // A document holding only a comment, for example, parses without error yet has no root
    // element.
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    // Counting first lets the log give the full number and the list be reserved once, at no more
    // than the limit.
    int32_t count = 0;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
        ++count;
    if (count > kMaxGimmicksPerPlacementFile)
        debugPrintf("field: a gimmick placement file lists %d gimmicks; the first %d are read\n", count,
                    kMaxGimmicksPerPlacementFile);
    std::vector<FMGimmickProperty> read;
    read.reserve(size_t(std::min(count, kMaxGimmicksPerPlacementFile)));
    for (const tinyxml2::XMLElement* element = root->FirstChildElement();
         element != nullptr && int32_t(read.size()) < kMaxGimmicksPerPlacementFile;
         element = element->NextSiblingElement()) {
        // The record is added first and filled in place, so the reference is used only before the
        // next one is added.
        read.emplace_back();
        readGimmickElement(element, read.back());
    }
    records = std::move(read);
    return true;
}

// A null name, a failed load or a missing buffer returns false before records is touched.
bool readGimmickProperties(const char* name, std::vector<FMGimmickProperty>& records) {
    FileXmlLoader loader;
    if (name == nullptr || !loader.load(name) || loader.textBuffer() == nullptr)
        return false;
    return parseGimmickProperties(loader.textBuffer()->data(), loader.textBuffer()->size(), records);
}

namespace {

// Rounds to two decimals, so 1.239 is written as "1.24". The buffer has room for the largest float
// at this precision.
std::string gimmickFloat(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%0.2f", double(value));
    return text;
}

std::string gimmickVector(const Vector3& v) {
    char text[200];
    std::snprintf(text, sizeof(text), "%0.2f, %0.2f, %0.2f", double(v[0]), double(v[1]), double(v[2]));
    return text;
}

// The document owns each node it creates, so nothing is freed here and the nodes live as long as
// the document.
void fillGimmickDocument(tinyxml2::XMLDocument& document, const std::vector<const FMGimmickProperty*>& records) {
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"SHIFT-JIS\""));
    tinyxml2::XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    for (const FMGimmickProperty* r : records) {
        // Null records and negative IDs get no element, so the output may hold fewer entries than
        // the list.
        if (r == nullptr || r->fixID < 0)
            continue;
        tinyxml2::XMLElement* e = document.NewElement("Property");
        root->InsertEndChild(e);
        e->SetAttribute("fixID", r->fixID);
        e->SetAttribute("gimmickTypeTag", r->gimmickTypeTag);
        e->SetAttribute("formTag", r->formTag);
        // tinyxml2 copies the attribute text, so passing the buffer of a temporary string is fine
        // here and below.
        e->SetAttribute("formParam", gimmickVector(r->formParam).c_str());
        e->SetAttribute("position", gimmickVector(r->position).c_str());
        e->SetAttribute("rotationY", gimmickFloat(r->rotationY).c_str());
        e->SetAttribute("rotX", gimmickFloat(r->rotX).c_str());
        e->SetAttribute("iconRatationY", gimmickFloat(r->iconRatationY).c_str());
        e->SetAttribute("rate", r->rate);
        e->SetAttribute("startEvent", r->startEvent);
        e->SetAttribute("endEvent", r->endEvent);
        e->SetAttribute("saveFlag", r->saveFlag ? "true" : "false");
        tinyxml2::XMLElement* parameter = document.NewElement("Parameter");
        e->InsertEndChild(parameter);
        // Each slot is written, -1 included, because a value is known only by its position.
        for (const int32_t value : r->values) {
            tinyxml2::XMLElement* text = document.NewElement("Value");
            text->SetText(std::to_string(value).c_str());
            parameter->InsertEndChild(text);
        }
        e->SetAttribute("enumTag", r->enumTag);
    }
}

} // namespace

// The returned string is a copy, made before the printer that holds the text is destroyed.
std::string gimmickXmlText(const std::vector<const FMGimmickProperty*>& records) {
    tinyxml2::XMLDocument document;
    fillGimmickDocument(document, records);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

bool writeGimmickXml(const char* name, const std::vector<FMGimmickBase*>& gimmicks) {
    if (name == nullptr)
        return false;
    // The record pointers are borrowed from the gimmicks for this call only. Null gimmicks are
    // dropped here, and null data is skipped while the document is filled.
    std::vector<const FMGimmickProperty*> records;
    for (const FMGimmickBase* gimmick : gimmicks)
        if (gimmick != nullptr)
            records.push_back(gimmick->getData());
    ambrix::AXXMLDocument document;
    fillGimmickDocument(document, records);
    return document.saveFile(name) == ambrix::AX_XML_SUCCESS;
}
