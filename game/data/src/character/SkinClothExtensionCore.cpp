// Reading the skin-cloth folders and keeping the cloth registry.
#include "data/character/SkinClothExtensionCore.h"

#include <algorithm>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "../records/TableFileReport.h"
#include "data/files/DataFolderListing.h"
#include "data/tags/TagTables.h"

namespace {

// Loads reset powers for skin cloth and finds the ones that apply to a cloth object at the moment
// of asking. Each character folder becomes a set of named parameter files plus an assign file that
// maps motions to those sets. Cloth objects are registered separately with their character and
// cloth number. A query goes from the cloth to its registration, then through the character's base
// index and current motion to a parameter set, and last to the row for the cloth number. Reloading
// the folders leaves the registrations in place.
DataTableHolder<SkinClothExtensionCore> g_skinClothTable;

struct ClothParamRow {
    // Starts at -1 so that a row left without a cloth number is skipped by load().
    int32_t clothNumber = -1;
    float resetPower = 0.0f;
    int32_t cvs[SkinClothParamSet::kCvAttributeCount] = {};
};

struct AssignRow {
    std::string motionTag;
    std::string paramSet;
};

} // namespace

void SkinClothParamSet::load(const std::string& folder, const std::string& file) {
    m_folder = folder;
    m_file = file;
    // The set's name ends at the first dot: "walk.v2.xml" gives "walk", and a name without a dot
    // is taken whole. The assign file refers to sets by this name.
    m_name = file.substr(0, file.find('.'));

    FileXmlLoader loader;
    loader.reset();
    loader.addId(&ClothParamRow::clothNumber, "cloth_obj_no");
    loader.addFloat(&ClothParamRow::resetPower, "reset_power");
    bindArray(loader, XML_FIELD_ID, &ClothParamRow::cvs, "cv_%02d");
    std::vector<ClothParamRow> rows;
    const std::string path = folder + "/" + file;
    const bool parsed = loadPlainXmlRecords(loader, path.c_str(), rows);
    loader.release();
    if (!parsed)
        return;
    // The indices come from the file and size the table: out-of-range ones are refused.
    size_t refused = 0;
    for (const ClothParamRow& row : rows) {
        // Negative numbers mean unused and are passed over silently; only numbers above the limit
        // count as refused.
        if (row.clothNumber < 0)
            continue;
        if (row.clothNumber > kMaxClothNumber) {
            ++refused;
            continue;
        }
        // The table grows to the highest index seen, and gaps stay empty or zero. A row for cloth
        // 2 with cv 3 and 5 and power 0.5 makes three outer slots, the last holding 0, 0, 0, 0.5,
        // 0, 0.5.
        if (m_resetPowers.size() <= size_t(row.clothNumber))
            m_resetPowers.resize(size_t(row.clothNumber) + 1);
        std::vector<float>& powers = m_resetPowers[size_t(row.clothNumber)];
        for (const int32_t cv : row.cvs) {
            if (cv < 0)
                continue;
            if (cv > kMaxCvIndex) {
                ++refused;
                continue;
            }
            if (powers.size() <= size_t(cv))
                powers.resize(size_t(cv) + 1, 0.0f);
            powers[size_t(cv)] = row.resetPower;
        }
    }
    if (refused != 0)
        reportBadTableFile(path.c_str(), "cloth or cv indices beyond the limits", refused, 0);
}

// Copies are passed because load() assigns to the very members these names come from.
void SkinClothParamSet::reload() { load(std::string(m_folder), std::string(m_file)); }

// A non-null result may still be an empty vector, when the number lies in a gap below a higher
// cloth number. Check the size before indexing by cv.
const std::vector<float>* SkinClothParamSet::findResetPowers(int32_t clothNumber) const {
    return clothNumber >= 0 && size_t(clothNumber) < m_resetPowers.size() ? &m_resetPowers[size_t(clothNumber)]
                                                                            : nullptr;
}

void SkinClothCharaData::load(const std::string& folder) {
    m_folder = folder;
    m_paramSets.clear();
    // The motions hold raw pointers into the sets destroyed just above, so both must be emptied
    // together.
    m_motions.clear();
    for (const std::string& file : listXmlFiles(folder)) {
        if (file == kAssignFile)  // exactly: "Assign.xml" is a parameter file
            continue;
        auto set = std::make_unique<SkinClothParamSet>();
        set->load(folder, file);
        m_paramSets.push_back(std::move(set));
    }
    // Must come after the loop: assignments are resolved by searching the sets already loaded.
    loadAssign(folder);
}

void SkinClothCharaData::loadAssign(const std::string& folder) {
    FileXmlLoader loader;
    loader.reset();
    loader.addString(&AssignRow::motionTag, "motion_tag");
    loader.addString(&AssignRow::paramSet, "ref_param_set");
    std::vector<AssignRow> rows;
    const bool parsed = loadPlainXmlRecords(loader, (folder + "/" + kAssignFile).c_str(), rows);
    loader.release();
    if (!parsed)
        return;
    for (const AssignRow& row : rows) {
        const int32_t motion = findCharaMotionTag(("MOTION_" + row.motionTag).c_str());
        const auto set = std::find_if(m_paramSets.begin(), m_paramSets.end(),
                                      [&](const auto& candidate) { return candidate->getName() == row.paramSet; });
        // A row naming an unknown set is dropped. If a motion appears twice, the later row wins.
        if (set != m_paramSets.end())
            m_motions[motion] = set->get();
    }
}

const SkinClothParamSet* SkinClothCharaData::findParamSet(int32_t motion) const {
    const auto found = m_motions.find(motion);
    return found != m_motions.end() ? found->second : nullptr;
}

SkinClothExtensionCore* SkinClothExtensionCore::createInstance() { return g_skinClothTable.get(); }
void SkinClothExtensionCore::releaseInstance() { g_skinClothTable.release(); }

void SkinClothExtensionCore::registerCloth(SkinClothCharacter* character, int32_t clothNumber,
                                           vxgl::CClothObject* cloth) {
    // Keeps one entry per cloth object: registering it again replaces its character and number.
    unregisterCloth(cloth);
    m_registry.push_back({cloth, character, clothNumber});
}

void SkinClothExtensionCore::unregisterCloth(vxgl::CClothObject* cloth) {
    std::erase_if(m_registry, [&](const Registration& entry) { return entry.cloth == cloth; });
}

// The registry stores raw pointers and findResetPowers calls through them, so a character must be
// taken out before it is destroyed.
void SkinClothExtensionCore::unregisterCharacter(SkinClothCharacter* character) {
    std::erase_if(m_registry, [&](const Registration& entry) { return entry.character == character; });
}

void SkinClothExtensionCore::loadAll() {
    clear();
    for (const std::string& name : listSubfolders(kFolder)) {
        auto data = std::make_unique<SkinClothCharaData>();
        data->load(std::string(kFolder) + "/" + name);
        // Folders that resolve to the same base tag share one slot, and the last one read replaces
        // the others.
        m_charas[findCharaBaseTag(("CHARA_BASE_" + name).c_str())] = std::move(data);
    }
}

// Reads again only the folders already known; a new folder needs loadAll(). Pointers to sets or
// powers obtained earlier are invalid afterwards.
void SkinClothExtensionCore::reloadAll() {
    for (auto& [tag, data] : m_charas)
        data->load(std::string(data->getFolder()));
}

void SkinClothExtensionCore::clear() { m_charas.clear(); }

const SkinClothCharaData* SkinClothExtensionCore::findCharaData(int32_t charaBase) const {
    const auto found = m_charas.find(charaBase);
    return found != m_charas.end() ? found->second.get() : nullptr;
}

// Nothing is cached, so a motion change takes effect at the next call. Null comes back as soon as
// one link is absent: registration, character, folder data, motion assignment or cloth number.
const std::vector<float>* SkinClothExtensionCore::findResetPowers(const vxgl::CClothObject* cloth) const {
    const auto entry = std::find_if(m_registry.begin(), m_registry.end(),
                                    [&](const Registration& candidate) { return candidate.cloth == cloth; });
    if (entry == m_registry.end() || entry->character == nullptr)
        return nullptr;
    const SkinClothCharaData* data = findCharaData(entry->character->getCharaBaseIndex());
    const SkinClothParamSet* set = data != nullptr ? data->findParamSet(entry->character->getCurrentMotion()) : nullptr;
    return set != nullptr ? set->findResetPowers(entry->clothNumber) : nullptr;
}
