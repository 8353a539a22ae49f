// The resident effect groups: the root's element children are groups, their element children
// entries; element names are not looked at.
#include "data/character/ResidentEffectData.h"

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/XmlElementUtil.h"

using namespace XmlElementUtil;

namespace {
// Turns the resident effect XML into groups of entries and answers lookups by group key. load()
// reads the file through the loader, where parseDocument walks the root, parseGroup fills a group
// and parseEntry an entry; names are resolved to numeric tags after that. findGroup compares those
// resolved keys, so it depends on load() having run. The groups stay in the table instance, and
// callers get pointers into it.
DataTableHolder<ResidentEffectData> g_residentEffectData;
} // namespace

// Only text that does not parse gives false; a document without a root element is a success that
// adds no groups. Groups are appended in document order, and those already in the vector are left
// alone.
bool WrenEffectXmlLoader::parseDocument(const void* text, uint64_t length, std::vector<ResidentEffectGroup>& groups) {
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text, length) != ambrix::AX_XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr)
        return true;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        ResidentEffectGroup group;
        // The result needs no check: the element walk yields only elements, so the null and
        // non-element tests in parseGroup cannot fail here.
        parseGroup(element, group);
        groups.push_back(std::move(group));
    }
    return true;
}

bool WrenEffectXmlLoader::parseGroup(const tinyxml2::XMLNode* node, ResidentEffectGroup& group) {
    const tinyxml2::XMLElement* element = node != nullptr ? node->ToElement() : nullptr;
    if (element == nullptr)
        return false;
    group.name = getString(element, "Name", "");
    // Without the attribute the frame is -1, which stays distinct from a loop at frame 0.
    group.loopStartFrame = getInt(element, "LoopStartFrame", -1);
    group.loopEndFrame = getInt(element, "LoopEndFrame", -1);
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        ResidentEffectEntry entry;
        parseEntry(child, entry);
        group.entries.push_back(std::move(entry));
    }
    return true;
}

bool WrenEffectXmlLoader::parseEntry(const tinyxml2::XMLNode* node, ResidentEffectEntry& entry) {
    const tinyxml2::XMLElement* element = node != nullptr ? node->ToElement() : nullptr;
    if (element == nullptr)
        return false;
    entry.effectNo = getInt(element, "EffectNo", 0);
    entry.effectHashId = getInt(element, "EffectHashID", 0);
    entry.startFrame = getInt(element, "StartFrame", 0);
    entry.endFrame = getInt(element, "EndFrame", 0);
    entry.translation = getVector3(element, "Translation", Vector3(0.0f, 0.0f, 0.0f));
    entry.quaternion = getVector4(element, "Quaternion", Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    entry.scale = getVector3(element, "Scale", Vector3(0.0f, 0.0f, 0.0f));
    entry.isAttachWeapon = getBool(element, "IsAttachWeapon", false);
    entry.resourceModelName = getString(element, "ResourceModelName", "");
    entry.parentObjectName = getString(element, "ParentObjectName", "");
    entry.continuousActionNo = getInt(element, "ContinuousActionNo", 0);
    entry.continuousEffectHashId = getInt(element, "ContinuousEffectHashID", 0);
    entry.sourceColor = getVector4(element, "SourceColor", Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    entry.warmupFrameNum = getInt(element, "WarmupFrameNum", 0);
    entry.fadeoutFrameNum = getInt(element, "FadeoutFrameNum", 0);
    entry.onGroundType = getInt(element, "OnGroundType", 0);
    entry.cameraEffect = getInt(element, "CameraEffect", 0);
    entry.activity = getBool(element, "Activity", false);
    return true;
}

ResidentEffectData* ResidentEffectData::getInstance() { return g_residentEffectData.get(); }
void ResidentEffectData::releaseInstance() { g_residentEffectData.release(); }

bool ResidentEffectData::load() {
    // A missing or malformed file leaves no groups; loading goes on.
    if (!readHandParsedTable<WrenEffectXmlLoader>(kPath, m_groups))
        return true;
    for (ResidentEffectGroup& group : m_groups) {
        // Tags are searched by prefixed name: a group named ABC is looked up as RE_ABC. Resolving
        // once here spares findGroup any string comparison.
        group.key = findResidentTag(("RE_" + group.name).c_str());
        for (ResidentEffectEntry& entry : group.entries)
            entry.chara = findCharaTag(("CHARA_" + entry.resourceModelName).c_str());
    }
    return true;
}

// The first of several groups with the same key wins. The pointer leads into m_groups and is good
// only while that vector is unchanged.
const ResidentEffectGroup* ResidentEffectData::findGroup(int32_t key) const {
    // Because negative keys are refused before the search, a group whose own key is negative can
    // never be returned.
    if (key < 0 || key >= kResidentEffectKeyCount)
        return nullptr;
    for (const ResidentEffectGroup& group : m_groups)
        if (group.key == key)
            return &group;
    return nullptr;
}
