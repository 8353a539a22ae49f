// The action list: character entries hold actions, actions hold groups ("EfDp" effects, "MdDp"
// models, "CmDp" cameras), groups hold entries. Other element names are skipped.
#include "data/character/WrenActionList.h"

#include <atomic>
#include <cstring>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/XmlElementUtil.h"

using namespace XmlElementUtil;

namespace {

// Reads the action XML into a tree of characters, actions and effect, model and camera entries,
// and looks actions up by character. parseDocument builds the tree through the read functions, and
// load() then gives each character its base tag, which the lookups compare. Two query functions,
// installed from outside, redirect a lookup to the character whose actions are to be used. The
// results are pointers into the list and last only as long as it is unchanged.
DataTableHolder<WrenActionList> g_wrenActionList;
// Null until a query is installed. Atomic, so installing one and looking up may happen on
// different threads; each lookup loads the pointer once and works with that copy.
std::atomic<CharaBaseModelQuery> g_baseModelQuery{nullptr};
std::atomic<CharaActionBaseQuery> g_actionBaseQuery{nullptr};

const Vector3 kZero3(0.0f, 0.0f, 0.0f);
const Vector4 kIdentityQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
const Vector4 kOpaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);

template <class Visit>
void forEachChildElement(const tinyxml2::XMLElement* parent, Visit visit) {
    for (const tinyxml2::XMLElement* child = parent->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        visit(child);
}

ResidentEffectEntry readEffect(const tinyxml2::XMLElement* e) {
    ResidentEffectEntry entry;
    entry.effectNo = getInt(e, "ef", 0);
    entry.effectHashId = getInt(e, "EfHsh", 0);
    // Start and end default to -1 here, while the resident effect file defaults them to 0. Code
    // that handles ResidentEffectEntry from both sources has to accept either.
    entry.startFrame = getInt(e, "StF", -1);
    entry.endFrame = getInt(e, "EdF", -1);
    entry.translation = getVector3(e, "Tr", kZero3);
    entry.quaternion = getVector4(e, "Qt", kIdentityQuaternion);
    entry.scale = getVector3(e, "Sc", kZero3);
    entry.isAttachWeapon = getBool(e, "AWep", false);
    const char* model = getString(e, "RMdl", "");
    // An entry without a model gets -1 directly; otherwise the bare prefix CHARA_ would be looked
    // up. A model named ABC is searched as CHARA_ABC.
    entry.chara = model[0] != 0 ? findCharaTag((std::string("CHARA_") + model).c_str()) : -1;
    entry.parentObjectName = getString(e, "PObj", "");
    entry.continuousActionNo = getInt(e, "CActNo", -1);
    entry.continuousEffectHashId = getInt(e, "CEfHsh", -1);
    entry.sourceColor = getVector4(e, "SrCl", kOpaqueBlack);
    entry.warmupFrameNum = getInt(e, "WrmF", 0);
    entry.fadeoutFrameNum = getInt(e, "FoF", 0);
    entry.onGroundType = getInt(e, "OGT", 0);
    entry.cameraEffect = getInt(e, "CEf", 0);
    entry.activity = getBool(e, "Act", false);
    entry.blFlag = getBool(e, "Bl", false);
    entry.shFlag = getBool(e, "Sh", false);
    return entry;
}

WrenActionModel readModel(const tinyxml2::XMLElement* e) {
    WrenActionModel model;
    // The name is looked up as written, without the CHARA_ prefix that readEffect adds.
    model.charaId = findCharaTag(getString(e, "Name", ""));
    model.translation = getVector3(e, "Tr", kZero3);
    model.quaternion = getVector4(e, "Qt", kIdentityQuaternion);
    model.scale = getVector3(e, "Sc", kZero3);
    model.parentObjectName = getString(e, "PObj", "");
    model.warmupFrameNum = getInt(e, "WrmF", 0);
    forEachChildElement(e, [&](const tinyxml2::XMLElement* key) {
        // Each child element becomes a key whatever its name is, and an absent frame is stored as
        // -1.
        model.keys.push_back(WrenActionKey{getInt(key, "AcF", -1), getInt(key, "HdF", -1)});
    });
    return model;
}

WrenActionCamera readCamera(const tinyxml2::XMLElement* e) {
    WrenActionCamera camera;
    camera.wrF = getInt(e, "WrF", 0);
    camera.ofY = getInt(e, "OfY", 0);
    camera.animationData = getString(e, "AnmDt", "");
    forEachChildElement(e, [&](const tinyxml2::XMLElement* key) {
        // Shares WrenActionKey with the models but fills it from LcF and FrF, so the meaning of
        // its two fields depends on the owner.
        camera.keys.push_back(WrenActionKey{getInt(key, "LcF", -1), getInt(key, "FrF", -1)});
    });
    return camera;
}

WrenAction readAction(const tinyxml2::XMLElement* e) {
    WrenAction action;
    action.Name = getString(e, "Name", "");
    action.ActNo = getInt(e, "ActNo", 0);
    action.BMotNo = getInt(e, "BMotNo", 0);
    forEachChildElement(e, [&](const tinyxml2::XMLElement* group) {
        const char* name = group->Name();
        // The comparison is case-sensitive. A group that occurs more than once adds to the same
        // vector, so entries stay in document order.
        if (std::strcmp(name, "EfDp") == 0)
            forEachChildElement(group, [&](const tinyxml2::XMLElement* x) { action.effects.push_back(readEffect(x)); });
        else if (std::strcmp(name, "MdDp") == 0)
            forEachChildElement(group, [&](const tinyxml2::XMLElement* x) { action.models.push_back(readModel(x)); });
        else if (std::strcmp(name, "CmDp") == 0)
            forEachChildElement(group, [&](const tinyxml2::XMLElement* x) { action.cameras.push_back(readCamera(x)); });
    });
    return action;
}

// Works on its own copy, so the caller's string keeps its case. Only a to z change; other bytes
// pass through as they are.
std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

} // namespace

void setCharaBaseModelQuery(CharaBaseModelQuery query) { g_baseModelQuery.store(query); }
void setCharaActionBaseQuery(CharaActionBaseQuery query) { g_actionBaseQuery.store(query); }

// Returns false only when the text does not parse; a document without a root is a success with
// nothing added. Characters are appended to whatever the list already holds.
bool WrenActionXmlLoader::parseDocument(const void* text, uint64_t length, std::vector<WrenActionChara>& list) {
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text, length) != ambrix::AX_XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr)
        return true;
    forEachChildElement(root, [&](const tinyxml2::XMLElement* e) {
        WrenActionChara chara;
        chara.CharaName = getString(e, "CharaName", "");
        forEachChildElement(e, [&](const tinyxml2::XMLElement* a) { chara.actions.push_back(readAction(a)); });
        list.push_back(std::move(chara));
    });
    return true;
}

WrenActionList* WrenActionList::getInstance() { return g_wrenActionList.get(); }
WrenActionList* WrenActionList::findInstance() {
    return g_wrenActionList.peek();
}
void WrenActionList::releaseInstance() { g_wrenActionList.release(); }

bool WrenActionList::load() {
    // A missing or malformed file leaves the list empty; loading goes on.
    if (!readHandParsedTable<WrenActionXmlLoader>(kPath, m_list))
        return true;
    // Base tags are searched in capitals: a CharaName of Abc is looked up as CHARA_BASE_ABC.
    for (WrenActionChara& chara : m_list)
        chara.charaBaseId = findCharaBaseTag(("CHARA_BASE_" + upperCase(chara.CharaName)).c_str());
    return true;
}

// Turns a character id into the base index that the list is keyed by. Without a query, or when the
// query fails, it returns false and leaves key untouched. A base model outside 0 to
// kCharaBaseCount - 1 falls back to the id itself: id 12 with base model 3 gives 3, with -1 it
// gives 12.
bool WrenActionList::lookupKey(int32_t charaId, int32_t* key) {
    const CharaBaseModelQuery query = g_baseModelQuery.load();
    int32_t baseModel = -1;
    if (query == nullptr || !query(charaId, &baseModel))
        return false;
    *key = baseModel >= 0 && baseModel < kCharaBaseCount ? baseModel : charaId;
    return true;
}

// Null means that the id could not be resolved or that no character has the key; a character
// without actions gives an empty vector instead. Only the first entry with the key is used.
const std::vector<WrenAction>* WrenActionList::findActions(int32_t charaId) const {
    int32_t key = -1;
    if (!lookupKey(charaId, &key))
        return nullptr;
    for (const WrenActionChara& chara : m_list)
        if (chara.charaBaseId == key)
            return &chara.actions;
    return nullptr;
}

const WrenAction* WrenActionList::findAction(int32_t charaBase, int32_t actNo) const {
    // Keyed by the character base and its action base, not by a character id's base model as
    // findActions is: every caller (the motion-effect timeline, the event script's character
    // commands) holds a base index, and a base that borrows another's actions must reach them.
    int32_t key = charaBase;
    const CharaActionBaseQuery query = g_actionBaseQuery.load();
    // Unlike findActions, this works without a query: -1 fails the range test below and charaBase
    // itself stays the key.
    const int32_t actionBase = query != nullptr ? query(charaBase) : -1;
    if (actionBase >= 0 && actionBase < kCharaBaseCount)
        key = actionBase;
    for (const WrenActionChara& chara : m_list) {
        // Goes on past a matching character that lacks the action, so several entries with the
        // same base are searched in turn. The first action with the number wins.
        if (chara.charaBaseId != key)
            continue;
        for (const WrenAction& action : chara.actions)
            if (action.ActNo == actNo)
                return &action;
    }
    return nullptr;
}
