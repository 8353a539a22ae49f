// The mission and rank tables read from their plain XML files.
#include "data/story/MissionXml.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"

namespace {

// One mission as written in the file. Tags stay text here and become numbers in fillMissions, so
// parsing does not depend on the tag lookups.
struct MissionElement {
    int32_t title = 0, description = 0, iconMask = 0, points = 0, portrait = 0;
    std::string dungeonSet, issue;
    std::string targets[kMissionTargetCount];
    std::string completionEvent, clientName;
    static void bind(FileXmlLoader& loader) {
        loader.addInt(&MissionElement::title, "name_str_id");
        loader.addInt(&MissionElement::description, "flavor_text_str_id");
        loader.addInt(&MissionElement::iconMask, "category");
        loader.addString(&MissionElement::dungeonSet, "dgn_tag");
        loader.addString(&MissionElement::issue, "ach_issue");
        bindArray(loader, XML_FIELD_STRING, &MissionElement::targets, "ach_tag_%02d");
        loader.addInt(&MissionElement::points, "point");
        loader.addString(&MissionElement::completionEvent, "achieve_ev");
        loader.addInt(&MissionElement::portrait, "chara_id");
        loader.addString(&MissionElement::clientName, "name_tag");
    }
};

struct RankElement {
    int32_t value = 0;
    std::string event;
    static void bind(FileXmlLoader& loader) {
        loader.addInt(&RankElement::value, "value");
        loader.addString(&RankElement::event, "event");
    }
};

// Reads the plain table at path (under the game folder, language rewrite applied) into rows; false
// when it cannot be read or parsed.
template <class Row>
bool readPlainRows(const char* path, std::vector<Row>& rows) {
    FileXmlLoader loader;
    loader.reset();
    Row::bind(loader);
    // The result is kept in a variable so that the loader is released on failure as well as on
    // success.
    const bool parsed = loadPlainXmlRecords(loader, path, rows);
    loader.release();
    return parsed;
}

// Works on text the caller already holds, with the same bind as readPlainRows, so files and memory
// text give the same rows.
template <class Row>
bool parseTextRows(const char* text, size_t length, std::vector<Row>& rows) {
    FileXmlLoader loader;
    loader.reset();
    Row::bind(loader);
    return parseXmlRecords(loader, text, length, rows);
}

// Both sources, the files and the parse methods, end in fillMissions or fillRanks, which replace a
// table as a whole. Rows are first read into a local vector, so a failed read or parse leaves the
// table as it was. Pointers from getMission and getRank do not outlive the next fill.
class MissionXmlImpl final : public MissionXml {
public:
    // Ranks are not read when the missions fail. When only the ranks fail the answer is false, yet
    // the new missions are already in place.
    bool load() override { return loadMissions() && loadRanks(); }

    // The id is the row number. It has to lie below the fixed id count and below the number of
    // rows loaded, so a short file gives null for the ids it lacks.
    const MissionData* getMission(int32_t id) const override {
        return id >= 0 && id < kMissionIdCount && id < int32_t(m_missions.size()) ? &m_missions[size_t(id)] : nullptr;
    }

    // Searches from the highest rank down and returns a number that starts at 1. With thresholds
    // 0, 100 and 250, 120 points fail 250, meet 100 at index 1 and give rank 2. Below every
    // threshold, or with no ranks loaded, the answer is 0. The rows must be in ascending order of
    // threshold, since the first one met from the end wins.
    int32_t getRankForPoints(int32_t points) const override {
        for (size_t i = m_ranks.size(); i-- > 0;)
            if (m_ranks[i].threshold <= points)
                return int32_t(i) + 1;
        return 0;
    }

    // Takes an index from 0, so the data for a rank from getRankForPoints is at that rank minus 1.
    const RankData* getRank(int32_t index) const override {
        return index >= 0 && index < int32_t(m_ranks.size()) ? &m_ranks[size_t(index)] : nullptr;
    }
    int32_t getRankCount() const override { return int32_t(m_ranks.size()); }
    // Counts the rows loaded, which may be more than the ids getMission accepts.
    int32_t getMissionCount() const override { return int32_t(m_missions.size()); }

    int32_t getDungeonSet(int32_t id) const override {
        const MissionData* mission = getMission(id);
        return mission != nullptr ? mission->dungeonSet : -1;
    }

    bool hasIcon(int32_t id, int32_t bit) const override {
        const MissionData* mission = getMission(id);
        // Bits outside the mask's width test nothing rather than shifting past it.
        if (mission == nullptr || bit < 0 || bit > 30)
            return false;
        // A mask of 5 has bits 0 and 2: bit 2 gives 5 & 4 = 4 and is true, bit 1 gives 0 and is
        // false. Bit 30 is the last one allowed, as bit 31 is the sign of the int.
        return (mission->iconMask & (1 << bit)) > 0;
    }

    bool parseMissions(const char* text, size_t length) override {
        std::vector<MissionElement> rows;
        if (!parseTextRows(text, length, rows))
            return false;
        fillMissions(rows);
        return true;
    }

    bool parseRanks(const char* text, size_t length) override {
        std::vector<RankElement> rows;
        if (!parseTextRows(text, length, rows))
            return false;
        fillRanks(rows);
        return true;
    }

private:
    bool loadMissions() {
        std::vector<MissionElement> rows;
        if (!readPlainRows(kMissionTablePath, rows))
            return false;
        fillMissions(rows);
        return true;
    }

    bool loadRanks() {
        std::vector<RankElement> rows;
        if (!readPlainRows(kRankTablePath, rows))
            return false;
        fillRanks(rows);
        return true;
    }

    void fillMissions(const std::vector<MissionElement>& rows) {
        m_missions.assign(rows.size(), MissionData{});
        for (size_t k = 0; k < rows.size(); ++k) {
            const MissionElement& row = rows[k];
            MissionData& mission = m_missions[k];
            // Row order alone decides the id; the file has no id column, so moving a row renumbers
            // missions.
            mission.id = int32_t(k);
            mission.titleTextId = row.title;
            mission.descriptionTextId = row.description;
            mission.iconMask = row.iconMask;
            mission.points = row.points;
            mission.portraitIndex = row.portrait;
            mission.dungeonSet = tagOf(findDungeonSetTag, row.dungeonSet);
            mission.issueAchievement = tagOf(findAchievementTag, row.issue);
            for (size_t t = 0; t < mission.targets.size(); ++t)
                mission.targets[t] = tagOf(findAchievementTag, row.targets[t]);
            mission.completionEvent = tagOf(findEventTag, row.completionEvent);
            mission.clientName = tagOf(findNameTag, row.clientName);
        }
    }

    void fillRanks(const std::vector<RankElement>& rows) {
        m_ranks.clear();
        // Row order is kept without sorting, and getRankForPoints relies on it.
        for (const RankElement& row : rows)
            m_ranks.push_back(RankData{row.value, tagOf(findEventTag, row.event)});
    }

    std::vector<MissionData> m_missions;
    std::vector<RankData> m_ranks;
};

DataTableHolder<MissionXmlImpl> g_missionXml;

} // namespace

MissionXml* MissionXml::getInstance() { return g_missionXml.get(); }
void MissionXml::release() { g_missionXml.release(); }
