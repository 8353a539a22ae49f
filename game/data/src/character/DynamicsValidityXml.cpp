// Reading the dynamics validity folder and answering cloth and swing switches.
#include "data/character/DynamicsValidityXml.h"

#include <vector>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "data/files/DataFolderListing.h"
#include "data/tags/TagTables.h"

namespace {

// Reads a folder of XML files, one per base model, and tells whether a motion switches a given
// cloth or swing number on or off. Data is held in two levels: base model to motion map, then
// motion to one flat array of numbers. A query goes through findModel and findMotion to reach that
// array, then clothValidity or swingValidity searches its part. load fills the maps from the
// folder, while parseFile adds text already in memory.
DataTableHolder<DynamicsValidityXml> g_dynamicsValidity;

// These four are the starts of equal blocks within one flat array: enabled cloth, disabled cloth,
// enabled swing, disabled swing. Slot i of a block is at start + i, so storeRows and validityIn
// must both use these constants.
constexpr size_t kEnableCloth = 0;
constexpr size_t kDisableCloth = kDynamicsSlots;
constexpr size_t kEnableSwing = 2 * kDynamicsSlots;
constexpr size_t kDisableSwing = 3 * kDynamicsSlots;

struct DynamicsRow {
    std::string motionTag;
    int32_t enableCloth[kDynamicsSlots] = {};
    int32_t disableCloth[kDynamicsSlots] = {};
    int32_t enableSwing[kDynamicsSlots] = {};
    int32_t disableSwing[kDynamicsSlots] = {};
};

void bindRows(FileXmlLoader& loader) {
    loader.reset();
    loader.addString(&DynamicsRow::motionTag, "motion_tag");
    bindArray(loader, XML_FIELD_ID, &DynamicsRow::enableCloth, "enable_cno_%02d");
    bindArray(loader, XML_FIELD_ID, &DynamicsRow::disableCloth, "disable_cno_%02d");
    bindArray(loader, XML_FIELD_ID, &DynamicsRow::enableSwing, "enable_sno_%02d");
    bindArray(loader, XML_FIELD_ID, &DynamicsRow::disableSwing, "disable_sno_%02d");
}

// Writes all four blocks for each row's motion, so when a motion appears twice, in one file or in
// two files of the same model, the later row replaces the earlier one completely.
void storeRows(const std::vector<DynamicsRow>& rows, DynamicsMotionMap& map) {
    for (const DynamicsRow& row : rows) {
        DynamicsMotionValues& values = map[findCharaMotionTag(("MOTION_" + row.motionTag).c_str())];
        for (size_t i = 0; i < size_t(kDynamicsSlots); ++i) {
            values[kEnableCloth + i] = row.enableCloth[i];
            values[kDisableCloth + i] = row.disableCloth[i];
            values[kEnableSwing + i] = row.enableSwing[i];
            values[kDisableSwing + i] = row.disableSwing[i];
        }
    }
}

// Walks the slots from the lowest and checks enable before disable in each. A number in disable
// slot 0 and enable slot 2 is therefore disabled, while one in slot 0 of both is enabled.
int32_t validityIn(const DynamicsMotionValues& values, size_t enable, size_t disable, int32_t number) {
    // A negative number is rejected before the search, so it cannot match a negative value stored
    // in a slot.
    if (number < 0)
        return DynamicsValidityXml::kNotListed;
    for (size_t i = 0; i < size_t(kDynamicsSlots); ++i) {
        if (values[enable + i] == number)
            return DynamicsValidityXml::kEnabled;
        if (values[disable + i] == number)
            return DynamicsValidityXml::kDisabled;
    }
    return DynamicsValidityXml::kNotListed;
}

// The base model a file's name names: the name without its last four characters (".xml").
int32_t baseModelOfFile(const std::string& file) {
    // The length check keeps the subtraction from wrapping around on names shorter than four
    // characters. For example, "abc.xml" gives "abc", which is looked up as CHARA_BASE_abc.
    const std::string name = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
    return findCharaBaseTag(("CHARA_BASE_" + name).c_str());
}

} // namespace

DynamicsValidityXml* DynamicsValidityXml::createInstance() { return g_dynamicsValidity.get(); }
void DynamicsValidityXml::releaseInstance() { g_dynamicsValidity.release(); }

// Answers true even when some files fail to parse or the folder lists none; the rows of a failed
// file are simply not stored.
bool DynamicsValidityXml::load() {
    release();
    for (const std::string& file : listXmlFiles(kFolder)) {
        // The map is created before the file is parsed, so a model whose file fails still has an
        // entry, with no motions unless another file fills it.
        std::unique_ptr<DynamicsMotionMap>& map = m_models[baseModelOfFile(file)];
        // An existing map is kept, so files that resolve to the same base model are merged.
        if (map == nullptr)
            map = std::make_unique<DynamicsMotionMap>();
        FileXmlLoader loader;
        bindRows(loader);
        std::vector<DynamicsRow> rows;
        const bool parsed = loadPlainXmlRecords(loader, (std::string(kFolder) + "/" + file).c_str(), rows);
        loader.release();
        if (parsed)
            storeRows(rows, *map);
    }
    return true;
}

// Adds to the model's existing motions instead of replacing the whole map. The text is parsed
// before m_models is touched, so a failure leaves the stored data unchanged and creates no entry.
bool DynamicsValidityXml::parseFile(int32_t baseModel, const void* text, uint64_t length, const char* name) {
    FileXmlLoader loader;
    bindRows(loader);
    std::vector<DynamicsRow> rows;
    const bool parsed = parseXmlRecords(loader, text, length, rows, name);
    loader.release();
    if (!parsed)
        return false;
    std::unique_ptr<DynamicsMotionMap>& map = m_models[baseModel];
    if (map == nullptr)
        map = std::make_unique<DynamicsMotionMap>();
    storeRows(rows, *map);
    return true;
}

const DynamicsMotionMap* DynamicsValidityXml::findModel(int32_t baseModel) const {
    const auto found = m_models.find(baseModel);
    return found != m_models.end() ? found->second.get() : nullptr;
}

// Accepts null, so the result of findModel can be passed straight in and an unknown model simply
// gives no motion.
const DynamicsMotionValues* DynamicsValidityXml::findMotion(const DynamicsMotionMap* map, int32_t motion) {
    if (map == nullptr)
        return nullptr;
    const auto found = map->find(motion);
    return found != map->end() ? &found->second : nullptr;
}

int32_t DynamicsValidityXml::clothValidity(const DynamicsMotionValues& values, int32_t clothNumber) {
    return validityIn(values, kEnableCloth, kDisableCloth, clothNumber);
}

int32_t DynamicsValidityXml::swingValidity(const DynamicsMotionValues& values, int32_t swingNumber) {
    return validityIn(values, kEnableSwing, kDisableSwing, swingNumber);
}
