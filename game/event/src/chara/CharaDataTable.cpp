// Loading the character tables under "Saves/chara/" and answering the lookups on them.
#include "event/chara/CharaDataTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ambrix/core/Framework.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

// Set by the first successful getInstance() and cleared by destroy(). getCharaBaseIndex() reads it
// directly, so null is a normal state there and means that no table has been created.
CharaDataTable* g_instance = nullptr;
// Remembers which of the two allocation paths in getInstance() made the object, because destroy()
// has to release it the same way.
bool g_instanceOnHeap = false;
// Kept outside the table, so it can be set before the table exists and survives destroy(). Atomic,
// so it can be replaced while another thread is looking up events.
std::atomic<CharaDataTable::EventPlayedQuery> g_eventPlayed{nullptr};

constexpr const char* kBasePrefix = "CHARA_BASE_";
constexpr const char* kMotionSetPrefix = "CHARA_MOTIONSET_";
// Division times are authored in frames at this rate and stored in seconds: frame 45 becomes 1.5.
constexpr float kDivisionFramesPerSecond = 30.0f;
constexpr float kMetresToWorld = 100.0f;
constexpr float kPercent = 0.01f;
// Only a starting capacity for the directory listing; a longer listing still fits because the
// vector grows.
constexpr size_t kModelFileReserve = 512;
constexpr const char* kModelFileSuffix = "_MODEL.ambrix.gz";
constexpr size_t kResAliasLength = 5; // "RES:" and the separator after it

// Without a framework instance the answer is false, so the tables can also load before the
// framework exists.
bool quitting() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// The pointer is loaded once into a local so that the null test and the call use the same value
// even if setEventPlayedQuery() runs in between. With no query set, every event counts as not
// played.
bool eventPlayed(int32_t eventId) {
    const CharaDataTable::EventPlayedQuery query = g_eventPlayed.load();
    return query != nullptr && query(eventId);
}

// For files that store the short form of a base tag: "X" is looked up as "CHARA_BASE_X". Files
// holding the full tag must go to findCharaBaseTag() directly, or the prefix would be added twice.
int32_t baseIdOf(const std::string& tag) {
    return findCharaBaseTag((kBasePrefix + tag).c_str());
}

std::string path(const char* file) {
    return std::string("Saves/chara/") + file;
}

template <class T> bool readTable(FileXmlLoader& loader, const char* file, std::vector<T>& records) {
    return loadPlainXmlRecords(loader, path(file).c_str(), records);
}

// Binds one element of an array member, which the typed add functions are not used for here. The
// offset is that of the array plus extra, which is in bytes: element 2 of a string array needs 2 *
// sizeof(std::string). The kind has to match the element type, since the loader is given only an
// offset.
template <class T, class M>
void bindAt(FileXmlLoader& loader, int32_t kind, M T::*member, size_t extra, const char* name) {
    loader.addField(kind, uint32_t(xmlFieldOffset(member) + extra), name);
}

// ---- the records as the files hold them ----

struct CharaRecord {
    std::string STRING_ID, BaseTag, LoadTexture;
    Vector3 Size{0.0f, 0.0f, 0.0f}, Color{0.0f, 0.0f, 0.0f}, Extra{0.0f, 0.0f, 0.0f};
    float bbScale = 0.0f, EncHeight = 0.0f, High = 0.0f, Height = 0.0f, Radius = 0.0f, CamH = 0.0f,
          CamR = 0.0f;
    float Foot = 0.0f, Body = 0.0f, Face = 0.0f, Head = 0.0f;
    bool isHideShadow = false;
};

struct BaseRecord {
    std::string Directory, FileHead, Model, defaultTexture, Motion1, Motion2, Motion3, Facial, Neck;
    float FMrad = 0.0f, FMhig = 0.0f, FMdepth = 0.0f, FMslp = 0.0f;
    int32_t stageLight = 0;
    std::string motset[4];
    std::string OverrideFacial, ActionCharaBaseTag;
};

struct DivRecord {
    std::string BaseTag;
    int32_t actionNo = -1;
    // Each vector packs one division: x is the start frame, y the end frame, and z a flag that is
    // on when above zero.
    Vector3 div[kCharaDivisionCount] = {};
};

struct EffectRecord {
    std::string CharaTag, Node;
    int32_t FollowAlpha = 0, AddEffect = 0, Type = 0, Number = 0;
    // Pos is in metres and Scale in percent; loadEffects() converts both, while Rot is passed on
    // as it is.
    Vector3 Pos{0.0f, 0.0f, 0.0f}, Rot{0.0f, 0.0f, 0.0f}, Scale{0.0f, 0.0f, 0.0f};
    Vector4 Color{0.0f, 0.0f, 0.0f, 0.0f};
};

struct PartsChangeRecord {
    std::string BaseTag;
    int32_t GroupNo = 0;
    std::string node[4];
};

struct WeaponRecord {
    std::string BaseTag;
    int32_t WeaponNo = 0;
    std::string node[8];
};

struct SoundRecord {
    std::string baseTag, charaTag, motionTag, seTag;
    float frame = 0.0f;
    Vector3 randPitch{0.0f, 0.0f, 0.0f};
    bool is3DSE = false;
    float maxDistance = 0.0f, minDistance = 0.0f, volume = 0.0f;
    int32_t randPlayRate = 0;
};

struct BaseMotionRecord {
    int32_t motionNo = 0;
};

struct MotionSetRecord {
    std::string Directory, BaseName;
    float SkeletonBase = 0.0f, MotionSpeed = 0.0f;
};

struct EquipRecord {
    std::string equipChara, weaponChara, attach, stEv, edEv, sameData;
};

struct PartsModelRecord {
    std::string PartsModelName;
};

struct EmissiveRecord {
    int32_t material_group_id = 0;
};

struct ResidentRecord {
    std::string tag, charaTag;
};

// The order matters: buildExpressionSet() gives mood n the slot n + 1 in both the eye and the
// mouth group, slot 0 being the default face. "smile" is slot 1 and "shouting" slot 16, so
// inserting a name in the middle would renumber those after it.
const char* const kMoods[16] = {"smile",   "anger",       "sadness", "surprise", "blue",   "nmm",
                                "annoyed", "embarrassed", "shock",   "dubious",  "really", "cry",
                                "joy",     "trouble",     "noway",   "shouting"};
// The index of a file here is its slot in expression group 1, so "CloseEye_down" is slot 0 and
// "Eye_right_down" slot 9.
const char* const kEyeFiles[10] = {
    "CloseEye_down.ambrix.gz", "CloseEye_UP.ambrix.gz",   "Eye_UP.ambrix.gz",      "Eye_down.ambrix.gz",
    "Eye_left.ambrix.gz",      "Eye_right.ambrix.gz",     "Eye_left_UP.ambrix.gz", "Eye_left_down.ambrix.gz",
    "Eye_right_UP.ambrix.gz",  "Eye_right_down.ambrix.gz"};

} // namespace

// Creates the table empty; loadAll() is a separate call. The object goes into the user heap if
// there is one and comes from plain new otherwise.
CharaDataTable* CharaDataTable::getInstance() {
    if (g_instance != nullptr)
        return g_instance;
    if (vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER)) {
        vxgl::S_ALLOC_TAG tag;
        tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
        void* memory = allocateMemory(sizeof(CharaDataTable), heap, tag);
        // g_instance is still null at this point, so a later call tries the allocation again.
        // Callers have to expect a null result.
        if (memory == nullptr)
            return nullptr;
        g_instance = new (memory) CharaDataTable();
        g_instanceOnHeap = true;
    } else {
        g_instance = new CharaDataTable();
        g_instanceOnHeap = false;
    }
    return g_instance;
}

// Ends the life of every row, record and list pointer handed out by the lookups, since they point
// into the table's own containers.
void CharaDataTable::destroy() {
    if (g_instance == nullptr)
        return;
    // Placement new needs the destructor called by hand before the memory goes back. The user heap
    // is fetched again here, so this has to run while that heap still exists.
    if (g_instanceOnHeap) {
        g_instance->~CharaDataTable();
        freeMemory(g_instance, getHeapByKind(ambrix::HEAP_KIND_USER));
    } else {
        delete g_instance;
    }
    g_instance = nullptr;
}

void CharaDataTable::setEventPlayedQuery(EventPlayedQuery query) {
    g_eventPlayed.store(query);
}

// Runs the loaders in a fixed order and stops at the first that fails, leaving the tables already
// loaded in place. The null entries load nothing and are stepped over.
bool CharaDataTable::loadAll() {
    bool (CharaDataTable::*const steps[])() = {
        &CharaDataTable::loadCharaRows,
        nullptr,
        &CharaDataTable::loadBaseRows,
        &CharaDataTable::loadDivisions,
        &CharaDataTable::loadEffects,
        &CharaDataTable::loadPartsChanges,
        nullptr,
        &CharaDataTable::loadWeaponSets,
        &CharaDataTable::loadSoundEffects,
        &CharaDataTable::loadBaseMotions,
        &CharaDataTable::loadMotionSets,
        &CharaDataTable::loadWeaponEquips,
        &CharaDataTable::loadPartsModels,
        &CharaDataTable::loadEmissiveGroups,
        &CharaDataTable::loadResidentEffects,
    };
    for (auto step : steps) {
        // Checked before each step so that a quit request does not have to wait for the remaining
        // files. The result is still true, so true means "no loader failed" and not "every table
        // is filled".
        if (quitting())
            return true;
        if (step != nullptr && !(this->*step)())
            return false;
    }
    return true;
}

// The position of a record in the file is its character id: the first record fills row 0. Ids
// without a record keep the default row set by the fill, as do all of them if the file cannot be
// read.
bool CharaDataTable::loadCharaRows() {
    m_charaRows.fill(CharaDataRow{});
    using R = CharaRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::STRING_ID, "STRING_ID");
    loader.addString(&R::BaseTag, "BaseTag");
    loader.addString(&R::LoadTexture, "LoadTexture");
    loader.addVector3(&R::Size, "Size");
    loader.addVector3(&R::Color, "Color");
    loader.addVector3(&R::Extra, "Extra");
    loader.addFloat(&R::bbScale, "bbScale");
    loader.addFloat(&R::EncHeight, "EncHeight");
    loader.addFloat(&R::High, "High");
    loader.addFloat(&R::Height, "Height");
    loader.addFloat(&R::Radius, "Radius");
    loader.addFloat(&R::CamH, "CamH");
    loader.addFloat(&R::CamR, "CamR");
    loader.addFloat(&R::Foot, "Foot");
    loader.addFloat(&R::Body, "Body");
    loader.addFloat(&R::Face, "Face");
    loader.addFloat(&R::Head, "Head");
    loader.addBool(&R::isHideShadow, "isHideShadow");
    std::vector<R> records;
    if (!readTable(loader, "Chara.xml", records))
        return false;
    // Records beyond the character ids have no row to fill.
    const size_t count = std::min(records.size(), size_t(kCharaIdCount));
    for (size_t n = 0; n < count; ++n) {
        const R& record = records[n];
        CharaDataRow& row = m_charaRows[n];
        // The file names its text and its base by tag. Both are resolved to ids once here, so that
        // later lookups need no string search.
        row.nameTextId = TextTable::findTextId(record.STRING_ID.c_str());
        row.baseId = baseIdOf(record.BaseTag);
        row.LoadTexture = record.LoadTexture;
        row.Size = record.Size;
        row.Color = record.Color;
        row.Extra = record.Extra;
        row.bbScale = record.bbScale;
        row.EncHeight = record.EncHeight;
        row.High = record.High;
        row.Height = record.Height;
        row.Radius = record.Radius;
        row.CamH = record.CamH;
        row.CamR = record.CamR;
        row.Foot = record.Foot;
        row.Body = record.Body;
        row.Face = record.Face;
        row.Head = record.Head;
        row.isHideShadow = record.isHideShadow;
    }
    return true;
}

// Record n fills base row n, as with the characters, but the rows are not reset first. The
// divisions of a row are left alone because rebuildBaseDivisions() owns them.
bool CharaDataTable::loadBaseRows() {
    using R = BaseRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::Directory, "Directory");
    loader.addString(&R::FileHead, "FileHead");
    loader.addString(&R::Model, "Model");
    loader.addString(&R::defaultTexture, "defaultTexture");
    loader.addString(&R::Motion1, "Motion1");
    loader.addString(&R::Motion2, "Motion2");
    loader.addString(&R::Motion3, "Motion3");
    loader.addString(&R::Facial, "Facial");
    loader.addString(&R::Neck, "Neck");
    loader.addFloat(&R::FMrad, "FMrad");
    loader.addFloat(&R::FMhig, "FMhig");
    loader.addFloat(&R::FMdepth, "FMdepth");
    loader.addFloat(&R::FMslp, "FMslp");
    loader.addInt(&R::stageLight, "stageLight");
    // The four motset fields share one array member, so each is bound at its own byte offset
    // within it.
    const char* const motsets[4] = {"motset0", "motset1", "motset2", "motset3"};
    for (int i = 0; i < 4; ++i)
        bindAt(loader, XML_FIELD_STRING, &R::motset, sizeof(std::string) * i, motsets[i]);
    loader.addString(&R::OverrideFacial, "OverrideFacial");
    loader.addString(&R::ActionCharaBaseTag, "ActionCharaBaseTag");
    std::vector<R> records;
    if (!readTable(loader, "CharaBase.xml", records))
        return false;
    const size_t count = std::min(records.size(), size_t(kCharaBaseIdCount));
    for (size_t n = 0; n < count; ++n) {
        const R& record = records[n];
        CharaBaseRow& row = m_baseRows[n];
        row.Directory = record.Directory;
        row.FileHead = record.FileHead;
        row.Model = record.Model;
        row.defaultTexture = record.defaultTexture;
        row.Motion1 = record.Motion1;
        row.Motion2 = record.Motion2;
        row.Motion3 = record.Motion3;
        row.Facial = record.Facial;
        row.Neck = record.Neck;
        // Radius, height and depth go from metres to world units, so 1.5 becomes 150. FMslp is not
        // a length in this sense and is copied unscaled.
        row.FMrad = record.FMrad * kMetresToWorld;
        row.FMhig = record.FMhig * kMetresToWorld;
        row.FMdepth = record.FMdepth * kMetresToWorld;
        row.FMslp = record.FMslp;
        row.stageLight = record.stageLight;
        // motionSets has six slots with different sources. Slots 0 to 3 come from motset0 to
        // motset3, which hold the complete tag, so no prefix is added.
        for (int i = 0; i < 4; ++i)
            row.motionSets[i] = findCharaMotionSetTag(record.motset[i].c_str());
        // Slot 4 is the facial override. Its field holds the short tag, hence the prefix; the
        // empty case is tested first because the prefix alone would otherwise be looked up as a
        // tag.
        row.motionSets[4] = record.OverrideFacial.empty()
                                ? -1
                                : findCharaMotionSetTag((kMotionSetPrefix + record.OverrideFacial).c_str());
        // Slot 5 holds a character base id, not a motion set id, so it must not be used to index
        // the motion sets. -1 means that no action base is given.
        row.motionSets[5] = record.ActionCharaBaseTag.empty() ? -1 : baseIdOf(record.ActionCharaBaseTag);
    }
    return true;
}

bool CharaDataTable::loadDivisions() {
    m_divisions.clear();
    using R = DivRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::BaseTag, "BaseTag");
    loader.addId(&R::actionNo, "actionNo");
    for (int i = 0; i < kCharaDivisionCount; ++i) {
        // Room for "Div" and up to four digits. The names count from 0, unlike the "Node1" style
        // names of the other files.
        char name[8];
        std::snprintf(name, sizeof name, "Div%d", i);
        bindAt(loader, XML_FIELD_VECTOR3, &R::div, sizeof(Vector3) * i, name);
    }
    std::vector<R> records;
    if (!readTable(loader, "CharaDiv.xml", records) || !readTable(loader, "SubCharaDiv.xml", records))
        return false;
    m_divisions.clear();
    for (const R& record : records) {
        // A negative number means no action, and -1 is also the value the field starts with. Such
        // a record contributes nothing.
        if (record.actionNo < 0)
            continue;
        CharaDivList list;
        list.actionNo = record.actionNo;
        for (int i = 0; i < kCharaDivisionCount; ++i) {
            // A vector of (15, 45, 1) becomes a start of 0.5 seconds, an end of 1.5 seconds and a
            // set flag.
            list.divisions[i].start = record.div[i].getX() / kDivisionFramesPerSecond;
            list.divisions[i].end = record.div[i].getY() / kDivisionFramesPerSecond;
            list.divisions[i].flag = record.div[i].getZ() > 0.0f;
        }
        // A base may have several records, one list being added for each in the order read.
        m_divisions[baseIdOf(record.BaseTag)].push_back(list);
    }
    // Has to come after the last push_back, since a growing vector moves its lists and would
    // invalidate pointers taken earlier.
    rebuildBaseDivisions();
    return true;
}

// Gives each base row direct pointers to its divisions, so a user of the row needs no map search.
// The rows do not own the data: the pointers lead into m_divisions, and this has to run again
// after any change to it.
void CharaDataTable::rebuildBaseDivisions() {
    for (CharaBaseRow& row : m_baseRows)
        row.divisions.clear();
    for (const auto& [baseId, lists] : m_divisions) {
        // A tag that did not resolve to a known base can still be a key in the map; it has no row,
        // and indexing with it would run out of bounds.
        if (baseId < 0 || baseId >= kCharaBaseIdCount)
            continue;
        for (const CharaDivList& list : lists)
            m_baseRows[baseId].divisions.push_back({list.actionNo, &list.divisions});
    }
}

bool CharaDataTable::loadEffects() {
    // The effect list is read once; a later load keeps it.
    if (!m_effects.empty())
        return true;
    using R = EffectRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::CharaTag, "CharaTag");
    loader.addString(&R::Node, "Node");
    loader.addInt(&R::FollowAlpha, "FollowAlpha");
    loader.addInt(&R::AddEffect, "AddEffect");
    loader.addInt(&R::Type, "Type");
    loader.addInt(&R::Number, "Number");
    loader.addVector3(&R::Pos, "Pos");
    loader.addVector3(&R::Rot, "Rot");
    loader.addVector3(&R::Scale, "Scale");
    loader.addVector4(&R::Color, "Color");
    std::vector<R> records;
    if (!readTable(loader, "CharaEffect.xml", records))
        return false;
    // An empty list does not count as loaded, so a file without records is read again by the next
    // load.
    m_effects.reserve(records.size());
    for (const R& record : records) {
        CharaEffectRecord effect;
        effect.charaId = findCharaTag(record.CharaTag.c_str());
        effect.node = record.Node;
        // The file stores these switches as integers, and any value other than zero turns them on.
        effect.followAlpha = record.FollowAlpha != 0;
        effect.addEffect = record.AddEffect != 0;
        effect.type = record.Type;
        effect.number = record.Number;
        // Metres to world units on each axis: an offset of 0.5 becomes 50.
        effect.position = Vector3(record.Pos.getX() * kMetresToWorld, record.Pos.getY() * kMetresToWorld,
                                  record.Pos.getZ() * kMetresToWorld);
        effect.rotation = record.Rot;
        // Percent to factor: 100 becomes 1.0, the unscaled size, and 150 becomes 1.5.
        effect.scale = Vector3(record.Scale.getX() * kPercent, record.Scale.getY() * kPercent,
                               record.Scale.getZ() * kPercent);
        effect.colour = record.Color;
        m_effects.push_back(std::move(effect));
    }
    return true;
}

// Merges two files of the same layout into one map keyed by base id. The entries of
// "CharaPartsChange.xml" are added before those of "CharaPakaPaka.xml".
bool CharaDataTable::loadPartsChanges() {
    using R = PartsChangeRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::BaseTag, "BaseTag");
    loader.addInt(&R::GroupNo, "GroupNo");
    const char* const nodes[4] = {"Node1", "Node2", "Node3", "Node4"};
    for (int i = 0; i < 4; ++i)
        bindAt(loader, XML_FIELD_STRING, &R::node, sizeof(std::string) * i, nodes[i]);
    const char* const files[2] = {"CharaPartsChange.xml", "CharaPakaPaka.xml"};
    for (int file = 0; file < 2; ++file) {
        // A new vector for each file keeps the records of the first from being added again with
        // those of the second.
        std::vector<R> records;
        if (!readTable(loader, files[file], records))
            return false;
        for (const R& record : records) {
            CharaPartsChangeEntry entry;
            entry.baseId = baseIdOf(record.BaseTag);
            entry.groupNo = record.GroupNo;
            // The only trace of which file an entry came from; true for the second one.
            entry.pakaPaka = file == 1;
            for (int i = 0; i < 4; ++i)
                entry.nodes[i] = record.node[i];
            // Using entry.baseId as the key beside the move is fine: std::move is only a cast, and
            // the entry is emptied inside push_back, after the key has been used.
            m_partsChanges[entry.baseId].push_back(std::move(entry));
        }
    }
    return true;
}

// Groups the records by base, so a base with three records ends up with one CharaWeaponSets
// holding three sets in file order.
bool CharaDataTable::loadWeaponSets() {
    // Cleared before the read, so a failed load leaves no weapon sets rather than the earlier
    // ones.
    m_weaponSets.clear();
    using R = WeaponRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::BaseTag, "BaseTag");
    loader.addInt(&R::WeaponNo, "WeaponNo");
    for (int i = 0; i < 8; ++i) {
        char name[8];
        // The file counts its nodes from 1 and the array from 0: "Node1" goes to index 0 and
        // "Node8" to index 7.
        std::snprintf(name, sizeof name, "Node%d", i + 1);
        bindAt(loader, XML_FIELD_STRING, &R::node, sizeof(std::string) * i, name);
    }
    std::vector<R> records;
    if (!readTable(loader, "CharaWeapon.xml", records))
        return false;
    for (const R& record : records) {
        const int32_t baseId = baseIdOf(record.BaseTag);
        // The first record of a base creates the entry and later ones find it, so setting the base
        // id again below changes nothing.
        CharaWeaponSets& sets = m_weaponSets[baseId];
        sets.baseId = baseId;
        CharaWeaponSet set;
        set.weaponNo = record.WeaponNo;
        for (int i = 0; i < 8; ++i)
            set.nodes[i] = record.node[i];
        sets.sets.push_back(std::move(set));
    }
    return true;
}

// Flattens the file into one list in file order, which collectSoundEffects() then scans.
bool CharaDataTable::loadSoundEffects() {
    m_soundEffects.clear();
    using R = SoundRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::baseTag, "baseTag");
    loader.addString(&R::charaTag, "charaTag");
    loader.addString(&R::motionTag, "motionTag");
    loader.addFloat(&R::frame, "frame");
    loader.addString(&R::seTag, "seTag");
    loader.addVector3(&R::randPitch, "randPitch");
    loader.addBool(&R::is3DSE, "is3DSE");
    loader.addFloat(&R::maxDistance, "maxDistance");
    loader.addFloat(&R::minDistance, "minDistance");
    loader.addFloat(&R::volume, "volume");
    loader.addInt(&R::randPlayRate, "randPlayRate");
    std::vector<R> records;
    if (!readTable(loader, "CharaSoundEffect.xml", records))
        return false;
    for (const R& record : records) {
        CharaSoundEffectRecord sound;
        // This file holds the full base tag, so it is looked up without the prefix that baseIdOf()
        // would add.
        sound.baseId = findCharaBaseTag(record.baseTag.c_str());
        sound.charaId = findCharaTag(record.charaTag.c_str());
        sound.motion = findCharaMotionTag(record.motionTag.c_str());
        sound.frame = record.frame;
        sound.seId = findSeTag(record.seTag.c_str());
        sound.randPitch = record.randPitch;
        sound.is3DSE = record.is3DSE;
        sound.maxDistance = record.maxDistance;
        sound.minDistance = record.minDistance;
        sound.volume = record.volume;
        sound.randPlayRate = record.randPlayRate;
        m_soundEffects.push_back(sound);
    }
    return true;
}

bool CharaDataTable::loadBaseMotions() {
    FileXmlLoader loader;
    loader.reset();
    loader.addInt(&BaseMotionRecord::motionNo, "motionNo");
    std::vector<BaseMotionRecord> records;
    if (!readTable(loader, "BaseMotion.xml", records))
        return false;
    // Cleared only after a successful read, so a failed load keeps the numbers known before.
    m_baseMotions.clear();
    // Used as a set: buildModelFileList() only asks whether a number is present, so a duplicate is
    // harmless and the stored 1 has no meaning.
    for (const BaseMotionRecord& record : records)
        m_baseMotions[record.motionNo] = 1;
    return true;
}

// Record n describes motion set n. Only the path prefixes are prepared here; the files behind them
// are searched for on first use by getModelFileList() and getExpressionSet().
bool CharaDataTable::loadMotionSets() {
    using R = MotionSetRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::Directory, "Directory");
    loader.addString(&R::BaseName, "BaseName");
    loader.addFloat(&R::SkeletonBase, "SkeletonBase");
    loader.addFloat(&R::MotionSpeed, "MotionSpeed");
    std::vector<R> records;
    if (!readTable(loader, "CharaMotionset.xml", records))
        return false;
    const size_t count = std::min(records.size(), size_t(kCharaMotionSetCount));
    for (size_t n = 0; n < count; ++n) {
        const R& record = records[n];
        CharaMotionSetRow& row = m_motionSets[n];
        // With Directory "pc" and BaseName "hero" the two prefixes are "Character/pc/hero_" and
        // "Character/pc/face/hero_Face_". Both end in an underscore so that a file name part can
        // be appended directly.
        row.modelPathPrefix = "Character/" + record.Directory + "/" + record.BaseName + "_";
        row.facePathPrefix = "Character/" + record.Directory + "/face/" + record.BaseName + "_Face_";
        row.skeletonBase = record.SkeletonBase;
        row.motionSpeed = record.MotionSpeed;
    }
    return true;
}

bool CharaDataTable::loadWeaponEquips() {
    m_weaponEquips.clear();
    using R = EquipRecord;
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&R::equipChara, "equipChara");
    loader.addString(&R::weaponChara, "weaponChara");
    loader.addString(&R::attach, "attach");
    loader.addString(&R::stEv, "stEv");
    loader.addString(&R::edEv, "edEv");
    loader.addString(&R::sameData, "sameData");
    std::vector<R> records;
    if (!readTable(loader, "Weapon.xml", records))
        return false;
    // File order is kept because it decides between competing records: collectEquippedWeapons()
    // and findWeaponChara() both favour the earlier one.
    for (const R& record : records) {
        WeaponEquipRecord equip;
        equip.equipChara = findCharaTag(record.equipChara.c_str());
        equip.weaponChara = findCharaTag(record.weaponChara.c_str());
        equip.attach = record.attach;
        // An event id of -1 is read by collectEquippedWeapons() as "no condition" on that side.
        equip.startEvent = findEventTag(record.stEv.c_str());
        equip.endEvent = findEventTag(record.edEv.c_str());
        equip.sameDataChara = findCharaTag(record.sameData.c_str());
        m_weaponEquips.push_back(std::move(equip));
    }
    return true;
}

bool CharaDataTable::loadPartsModels() {
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&PartsModelRecord::PartsModelName, "PartsModelName");
    std::vector<PartsModelRecord> records;
    if (!readTable(loader, "CharaPartsModel.xml", records))
        return false;
    // The position in the file is the index that getPartsModelName() takes, so no record may be
    // skipped here. The names can be moved because the records are discarded afterwards.
    m_partsModels.clear();
    for (PartsModelRecord& record : records)
        m_partsModels.push_back(std::move(record.PartsModelName));
    return true;
}

bool CharaDataTable::loadEmissiveGroups() {
    FileXmlLoader loader;
    loader.reset();
    loader.addInt(&EmissiveRecord::material_group_id, "material_group_id");
    std::vector<EmissiveRecord> records;
    if (!readTable(loader, "EmissiveGroup.xml", records))
        return false;
    // As with the parts models, the index passed to getEmissiveGroupId() is the position in the
    // file.
    m_emissiveGroups.clear();
    for (const EmissiveRecord& record : records)
        m_emissiveGroups.push_back(record.material_group_id);
    return true;
}

bool CharaDataTable::loadResidentEffects() {
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&ResidentRecord::tag, "tag");
    loader.addString(&ResidentRecord::charaTag, "charaTag");
    std::vector<ResidentRecord> records;
    if (!readTable(loader, "ResidentEffect.xml", records))
        return false;
    // Each pair links a resident tag to a character and can be searched from either side.
    m_residentEffects.clear();
    for (const ResidentRecord& record : records)
        m_residentEffects.push_back(
            {findResidentTag(record.tag.c_str()), findCharaTag(record.charaTag.c_str())});
    return true;
}

// ---- lookups ----

const CharaDataRow* CharaDataTable::findCharaRow(int32_t charaId) const {
    // An id in range gives a row even if the file had no record for it, so a non-null result does
    // not prove that data was loaded.
    return charaId >= 0 && charaId < kCharaIdCount ? &m_charaRows[charaId] : nullptr;
}

const CharaBaseRow* CharaDataTable::findBaseRow(int32_t baseId) const {
    return baseId >= 0 && baseId < kCharaBaseIdCount ? &m_baseRows[baseId] : nullptr;
}

int32_t CharaDataTable::getNameTextId(int32_t charaId) const {
    const CharaDataRow* row = findCharaRow(charaId);
    return row != nullptr ? row->nameTextId : -1;
}

// Null means that the base has no divisions. The pointer leads into the map and is good only until
// the divisions are loaded again.
const std::vector<CharaDivList>* CharaDataTable::findDivList(int32_t baseId) const {
    const auto found = m_divisions.find(baseId);
    return found != m_divisions.end() ? &found->second : nullptr;
}

const std::vector<CharaPartsChangeEntry>* CharaDataTable::findPartsChangeList(int32_t baseId) const {
    const auto found = m_partsChanges.find(baseId);
    return found != m_partsChanges.end() ? &found->second : nullptr;
}

const CharaWeaponSets* CharaDataTable::findWeaponSets(int32_t baseId) const {
    const auto found = m_weaponSets.find(baseId);
    return found != m_weaponSets.end() ? &found->second : nullptr;
}

// Lists the weapon records that apply to a character at the current point in the story. The result
// depends on the events played, so it has to be collected again when they change. The pointers
// lead into m_weaponEquips and end with its next load.
void CharaDataTable::collectEquippedWeapons(int32_t charaId,
                                            std::vector<const WeaponEquipRecord*>& out) const {
    out.clear();
    std::vector<int32_t> taken;
    const auto isTaken = [&taken](int32_t chara) {
        return std::find(taken.begin(), taken.end(), chara) != taken.end();
    };
    for (const WeaponEquipRecord& record : m_weaponEquips) {
        // A record applies from its start event until its end event. With start 10 and end 20 it
        // is active once 10 has been played and for as long as 20 has not.
        const bool started = record.startEvent == -1 || eventPlayed(record.startEvent);
        const bool notEnded = record.endEvent == -1 || !eventPlayed(record.endEvent);
        if (!started || !notEnded)
            continue;
        // The first applying record of a weapon wins; a later one naming it as same data is ignored.
        if (isTaken(record.weaponChara) || isTaken(record.sameDataChara))
            continue;
        // Only records of this character mark a weapon as taken, so one carried by somebody else
        // does not block it here.
        if (record.equipChara == charaId) {
            out.push_back(&record);
            taken.push_back(record.weaponChara);
        }
    }
}

// Looks at the ids alone and ignores the start and end events, so it also finds a weapon that is
// not equipped at the moment.
int32_t CharaDataTable::findWeaponChara(int32_t equipChara, int32_t sameDataChara) const {
    for (const WeaponEquipRecord& record : m_weaponEquips)
        if (record.equipChara == equipChara && record.sameDataChara == sameDataChara)
            return record.weaponChara;
    return -1;
}

void CharaDataTable::collectSoundEffects(int32_t charaId, int32_t baseId, int32_t motion,
                                         std::vector<const CharaSoundEffectRecord*>& out) const {
    out.clear();
    for (const CharaSoundEffectRecord& record : m_soundEffects) {
        // Either the base or the character is enough for a match. The tests against -1 keep a
        // record with an unset owner from matching a caller that passes -1 for "none".
        const bool owner = (record.baseId != -1 && record.baseId == baseId) ||
                           (record.charaId != -1 && record.charaId == charaId);
        if (owner && record.motion == motion)
            out.push_back(&record);
    }
}

// Adds to out without clearing it, unlike the other collect functions, so results for several
// characters can be gathered in one vector.
void CharaDataTable::collectCharaEffects(int32_t charaId, std::vector<const CharaEffectRecord*>& out) const {
    if (charaId == -1)
        return;
    // A record without a node ends the usable part of the file.
    for (const CharaEffectRecord& record : m_effects) {
        if (record.node.empty())
            break;
        if (record.charaId == charaId)
            out.push_back(&record);
    }
}

// Takes the number after the last underscore of the bare file name:
// "Character/pc/hero_012.ambrix.gz" gives "hero_012", then "012", then 12. A name without an
// underscore must consist of digits alone. Anything else gives -1.
int32_t CharaDataTable::motionNumberOfFileName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // Cuts at the first dot, not the last, because the files carry a double extension.
    const size_t dot = last.find('.');
    if (dot != std::string::npos)
        last.resize(dot);
    const size_t underscore = last.rfind('_');
    const std::string digits = underscore == std::string::npos ? last : last.substr(underscore + 1);
    // Checked before the conversion because strtol would accept a sign or leading blanks and stop
    // silently at the first letter.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    // strtol reports overflow only through errno and does not reset it, so an old ERANGE would
    // otherwise be taken for a new one. The comparison with INT32_MAX covers platforms where long
    // has 64 bits.
    errno = 0;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX)
        return -1;
    return int32_t(value);
}

// Needs the motion sets and base motions loaded, since it copies the skeleton base and the base
// motion flag into the cached list. Later loads do not update a list already built.
void CharaDataTable::buildModelFileList(int32_t motionSet) {
    std::string prefix;
    if (!getModelPathPrefix(motionSet, prefix))
        return;
    std::vector<std::string> names;
    names.reserve(kModelFileReserve);
    const std::string pattern = std::string(ambrix::kAliasRes) + prefix + "*.ambrix.gz";
    // Leaves before the map entry is created, so a search that found nothing is not cached and the
    // next request searches again.
    if (!ambrix::listDirectory(pattern.c_str(), names) || names.empty())
        return;
    CharaModelFileList& list = m_modelFileLists[motionSet];
    list.skeletonBase = m_motionSets[motionSet].skeletonBase;
    for (const std::string& name : names) {
        // The prefix pattern also matches the model itself, which is not a motion and stays out of
        // the list.
        if (name.find(kModelFileSuffix) != std::string::npos)
            continue;
        CharaModelFile file;
        // Archive matches come as "RES:" paths, disk entries as bare names in the prefix's folder.
        if (name.rfind(ambrix::kAliasRes, 0) == 0)
            file.fileName = name.size() > kResAliasLength ? name.substr(kResAliasLength) : std::string();
        else
            file.fileName = prefix.substr(0, prefix.find_last_of('/') + 1) + name;
        // Works for both forms of the name, since folders are stripped first. A file without a
        // number is kept with -1.
        file.motionNo = motionNumberOfFileName(name);
        file.isBaseMotion = m_baseMotions.count(file.motionNo) != 0;
        list.files.push_back(std::move(file));
    }
}

// Searches the directory on the first request for a motion set and answers from the cache
// afterwards. Null means that the id is out of range or that no file was found.
const CharaModelFileList* CharaDataTable::getModelFileList(int32_t motionSet) {
    auto found = m_modelFileLists.find(motionSet);
    if (found == m_modelFileLists.end()) {
        buildModelFileList(motionSet);
        found = m_modelFileLists.find(motionSet);
    }
    return found != m_modelFileLists.end() ? &found->second : nullptr;
}

// Probes for 46 possible files and records those that exist. Group 0 holds the eyes of each mood,
// 1 the eye directions, 2 the pronunciation and 3 the mouths of each mood.
void CharaDataTable::buildExpressionSet(int32_t motionSet) {
    std::string prefix;
    if (!getFacePathPrefix(motionSet, prefix))
        return;
    // Creates the entry even if no file turns up, so the probing is done once per motion set.
    CharaExpressionSet& set = m_expressionSets[motionSet];
    const auto add = [&](int group, int slot, const std::string& name) {
        const std::string path = prefix + name;
        // A missing file leaves no gap in the group, so a position in the vector is not a slot
        // number; users have to go by the stored slot. The path is tested with the resource alias
        // but stored without it.
        if (ambrix::fileExists((std::string(ambrix::kAliasRes) + path).c_str()))
            set.groups[group].push_back({path, slot});
    };
    add(0, 0, "Expression_default_Eye.ambrix.gz");
    for (int mood = 0; mood < 16; ++mood)
        add(0, mood + 1, std::string("Expression_") + kMoods[mood] + "_Eye.ambrix.gz");
    for (int slot = 0; slot < 10; ++slot)
        add(1, slot, kEyeFiles[slot]);
    add(2, 0, "pronunciation.ambrix.gz");
    add(3, 0, "Expression_default_Mouth.ambrix.gz");
    for (int mood = 0; mood < 16; ++mood)
        add(3, mood + 1, std::string("Expression_") + kMoods[mood] + "_Mouth.ambrix.gz");
    const std::string rig = prefix + "Rig.ambrix.gz";
    if (ambrix::fileExists((std::string(ambrix::kAliasRes) + rig).c_str()))
        set.rigFile = rig;
}

// For an id in range the result is not null, but its groups and rig file may be empty.
const CharaExpressionSet* CharaDataTable::getExpressionSet(int32_t motionSet) {
    if (motionSet < 0 || motionSet >= kCharaMotionSetCount)
        return nullptr;
    auto found = m_expressionSets.find(motionSet);
    if (found == m_expressionSets.end()) {
        buildExpressionSet(motionSet);
        found = m_expressionSets.find(motionSet);
    }
    return found != m_expressionSets.end() ? &found->second : nullptr;
}

// Drops the cached lists of motion sets 18 to 27 or 28 to 32, both ends included. Pointers from
// getModelFileList() to these sets end here; a later request builds the list anew.
void CharaDataTable::releaseModelFileLists(bool firstForm) {
    const int32_t first = firstForm ? 18 : 28;
    const int32_t last = firstForm ? 27 : 32;
    for (int32_t motionSet = first; motionSet <= last; ++motionSet)
        m_modelFileLists.erase(motionSet);
}

// On false, out is left untouched, so callers have to test the result before using the string.
bool CharaDataTable::getModelPathPrefix(int32_t motionSet, std::string& out) const {
    if (motionSet < 0 || motionSet >= kCharaMotionSetCount)
        return false;
    out = m_motionSets[motionSet].modelPathPrefix;
    return true;
}

bool CharaDataTable::getFacePathPrefix(int32_t motionSet, std::string& out) const {
    if (motionSet < 0 || motionSet >= kCharaMotionSetCount)
        return false;
    out = m_motionSets[motionSet].facePathPrefix;
    return true;
}

// -1.0 marks an id out of range, whereas getMotionSpeed() answers 1.0 in that case, a factor that
// changes nothing.
float CharaDataTable::getSkeletonBase(int32_t motionSet) const {
    return motionSet >= 0 && motionSet < kCharaMotionSetCount ? m_motionSets[motionSet].skeletonBase : -1.0f;
}

float CharaDataTable::getMotionSpeed(int32_t motionSet) const {
    return motionSet >= 0 && motionSet < kCharaMotionSetCount ? m_motionSets[motionSet].motionSpeed : 1.0f;
}

const std::string& CharaDataTable::getPartsModelName(int32_t index) const {
    // Static because the function returns a reference, which must still be valid after the call
    // when the index is out of range.
    static const std::string kNone;
    return index >= 0 && size_t(index) < m_partsModels.size() ? m_partsModels[index] : kNone;
}

// The 0 for a bad index cannot be told apart from a record that holds 0.
int32_t CharaDataTable::getEmissiveGroupId(int32_t index) const {
    return index >= 0 && size_t(index) < m_emissiveGroups.size() ? m_emissiveGroups[index] : 0;
}

int32_t CharaDataTable::getResidentEffectChara(int32_t tag) const {
    // The range check also keeps a tag of -1 from matching a pair whose own tag is not set. Of
    // several pairs with the same tag the first in the file wins.
    if (tag < 0 || tag >= kCharaResidentEffectTagCount)
        return -1;
    for (const CharaResidentEffect& pair : m_residentEffects)
        if (pair.tag == tag)
            return pair.charaId;
    return -1;
}

// The reverse of getResidentEffectChara(), with the same rules: first match wins, -1 for none.
int32_t CharaDataTable::getResidentEffectTag(int32_t charaId) const {
    if (charaId < 0 || charaId >= kCharaIdCount)
        return -1;
    for (const CharaResidentEffect& pair : m_residentEffects)
        if (pair.charaId == charaId)
            return pair.tag;
    return -1;
}

const char* CharaDataTable::getCharaIdName(int32_t charaId) {
    return getTagName(TagGroup::Chara, charaId, nullptr);
}

const char* CharaDataTable::getCharaBaseName(int32_t baseId) {
    return getTagName(TagGroup::CharaBase, baseId, nullptr);
}

const char* CharaDataTable::getMotionName(int32_t motion) {
    return getTagName(TagGroup::CharaMotion, motion, nullptr);
}

// Like the name lookups around it, this goes to the tag tables and uses none of the loaded rows.
int32_t CharaDataTable::findCharaIdByName(const char* name) {
    return findCharaTag(name);
}
int32_t CharaDataTable::findCharaBaseByName(const char* name) {
    return findCharaBaseTag(name);
}
int32_t CharaDataTable::findMotionByName(const char* name) {
    return findCharaMotionTag(name);
}

// Gives -1 both when the table does not exist and when the id is out of range.
int32_t getCharaBaseIndex(int32_t charaId) {
    // Asks the table only when it exists: a lookup does not bring it into being.
    const CharaDataTable* table = g_instance;
    const CharaDataRow* row = table != nullptr ? table->findCharaRow(charaId) : nullptr;
    return row != nullptr ? CharaDataTable::getRowBaseId(*row) : -1;
}
