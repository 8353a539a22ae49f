// Collection points and their drops.
#include "field/data/FMDataCollect.h"

#include <algorithm>

#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMCollectMarks.h"
#include "platform/system/Crt.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "vxgl/system/Log.h"

namespace {

// parse accepts map numbers 0 to 367 for a point.
constexpr int32_t kCollectMapCount = 368;
// Rolls a bonus adds; nothing grants any.
constexpr int32_t kCollectBonusRolls = 0;
// A drop keeps its table weight once the player knows its item this well; below, the weight grows
// by a random amount in the range.
constexpr int32_t kCollectKnownLevel = 3;
constexpr int32_t kCollectUnknownBonusMin = 30;
constexpr int32_t kCollectUnknownBonusMax = 100;
// Chance walks give up after this many passes without filling the limit.
constexpr int32_t kCollectMaxPasses = 10000;

// Parsed form of one point row, before any check. A row number, group, map, roll count or chance
// still at -1 is refused by parse, while -1 is an allowed value for the two events.
struct CollectPointXml {
    int32_t row = -1;
    int32_t dropGroup = -1;
    int32_t minRolls = -1;
    int32_t maxRolls = -1;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
    int32_t map = -1;
    int32_t chance = -1;
};

// Parsed form of one drop row. An item of -1 is refused, but a weight of 0 passes and makes roll
// skip the drop.
struct CollectDropXml {
    int32_t row = -1;
    int32_t dropGroup = -1;
    int32_t item = -1;
    int32_t weight = 0;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
};

// The result is false in every case, so parse can log the reason and leave in a single return
// statement.
bool refuseCollectTable(const char* file, const std::string& reason) {
    debugPrintf("field: %s is refused: %s\n", file, reason.c_str());
    return false;
}

bool collectEventOk(int32_t event) { return event >= -1; }
bool collectGroupOk(int32_t group) { return group >= 0 && group < FMDataCollect::kDropGroupCount; }

// Points and drops share this one test of their event window, so both read the story state in the
// same way.
bool collectHolds(int32_t afterEvent, int32_t beforeEvent) {
    return UserDataEvent::isBetween(afterEvent, beforeEvent, false);
}

// A runtime-generator integer in lo .. hi (inclusive).
int32_t collectRandomBetween(int32_t lo, int32_t hi) {
    // The early return also keeps the modulo below from dividing by zero when hi is lo - 1. For 30
    // to 100 the remainder of 71 is 0 to 70, which gives 30 to 100 with both ends included.
    if (hi <= lo)
        return lo;
    return lo + platform::rand() % (hi - lo + 1);
}

// Keeps one entry per item: rolling item 8 twice gives a single entry with count 2. Entries
// already in the list from an earlier call are counted up too.
void addCollectRoll(std::vector<FMCollectRoll>& out, int32_t item) {
    for (FMCollectRoll& entry : out)
        if (entry.item == item) {
            ++entry.count;
            return;
        }
    out.push_back({item, 1});
}

// Copies the text out of the loader; a missing buffer becomes an empty string.
std::string textOf(const FileXmlLoader& loader) {
    const ByteBuffer* text = loader.textBuffer();
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text->data()), text->size()) : std::string();
}

} // namespace

// The drop groups hold pointers into m_drops, so they have to be emptied whenever the drops are.
void FMDataCollect::initialize(int) {
    m_points.clear();
    m_drops.clear();
    m_pointsByMap.clear();
    for (auto& group : m_dropGroups)
        group.clear();
}

// The tables are cleared before reading, so a failed load leaves them empty rather than keeping
// the previous data.
bool FMDataCollect::load() {
    initialize(0);
    FileXmlLoader points, drops;
    if (!points.load(kPointFile) || !drops.load(kDropFile)) {
        debugPrintf("field: the collection tables could not be read; nothing can be gathered\n");
        return false;
    }
    return parse(textOf(points), textOf(drops));
}

// Both tables are parsed and checked in local vectors and reach the members only after the last
// check. One bad row in either file therefore refuses both and leaves the object empty.
bool FMDataCollect::parse(const std::string& pointText, const std::string& dropText) {
    initialize(0);
    FileXmlLoader pointLoader;
    pointLoader.addInt(&CollectPointXml::row, "row");
    pointLoader.addInt(&CollectPointXml::dropGroup, "dropGroup");
    pointLoader.addInt(&CollectPointXml::minRolls, "minRolls");
    pointLoader.addInt(&CollectPointXml::maxRolls, "maxRolls");
    pointLoader.addInt(&CollectPointXml::afterEvent, "afterEvent");
    pointLoader.addInt(&CollectPointXml::beforeEvent, "beforeEvent");
    pointLoader.addInt(&CollectPointXml::map, "map");
    pointLoader.addInt(&CollectPointXml::chance, "chance");
    std::vector<CollectPointXml> points;
    if (!parseXmlRecords(pointLoader, pointText.data(), pointText.size(), points, kPointFile))
        return refuseCollectTable(kPointFile, "it does not parse");

    FileXmlLoader dropLoader;
    dropLoader.addInt(&CollectDropXml::row, "row");
    dropLoader.addInt(&CollectDropXml::dropGroup, "dropGroup");
    dropLoader.addInt(&CollectDropXml::item, "item");
    dropLoader.addInt(&CollectDropXml::weight, "weight");
    dropLoader.addInt(&CollectDropXml::afterEvent, "afterEvent");
    dropLoader.addInt(&CollectDropXml::beforeEvent, "beforeEvent");
    std::vector<CollectDropXml> drops;
    if (!parseXmlRecords(dropLoader, dropText.data(), dropText.size(), drops, kDropFile))
        return refuseCollectTable(kDropFile, "it does not parse");

    // Fewer rows than the maximum are accepted. The numbers in the two messages are literals and
    // do not follow kPointCount and kDropCount.
    if (points.size() > size_t(kPointCount))
        return refuseCollectTable(kPointFile, std::to_string(points.size()) + " rows, more than 352");
    if (drops.size() > size_t(kDropCount))
        return refuseCollectTable(kDropFile, std::to_string(drops.size()) + " rows, more than 254");
    std::vector<FMCollectPoint> pointRows;
    for (size_t i = 0; i < points.size(); ++i) {
        const CollectPointXml& x = points[i];
        const std::string where = "row " + std::to_string(i);
        // Points are addressed by their index everywhere else, including in the marks, so the row
        // number in the file has to equal the position.
        if (x.row != int32_t(i))
            return refuseCollectTable(kPointFile, where + " says it is row " + std::to_string(x.row));
        if (!collectGroupOk(x.dropGroup))
            return refuseCollectTable(kPointFile, where + " names drop group " + std::to_string(x.dropGroup));
        if (x.map < 0 || x.map >= kCollectMapCount)
            return refuseCollectTable(kPointFile, where + " names map " + std::to_string(x.map));
        // A range of 0 to 0 is valid and yields no rolls. A maximum below the minimum is refused
        // here, so rollPoint can use the pair as it stands.
        if (x.minRolls < 0 || x.maxRolls < x.minRolls || x.maxRolls > kMaxRolls)
            return refuseCollectTable(kPointFile, where + " rolls " + std::to_string(x.minRolls) + " to " +
                                                      std::to_string(x.maxRolls));
        if (!collectEventOk(x.afterEvent) || !collectEventOk(x.beforeEvent))
            return refuseCollectTable(kPointFile, where + " names an event below -1");
        // A chance of 0 is accepted, but such a point is never listed or selected. Values above
        // 100 are accepted as well and act as certain.
        if (x.chance < 0)
            return refuseCollectTable(kPointFile, where + " has a chance below 0");
        // The values are passed by position, so their order must match FMCollectPoint.
        pointRows.push_back({x.dropGroup, x.minRolls, x.maxRolls, x.afterEvent, x.beforeEvent, x.map, x.chance});
    }
    std::vector<FMCollectDrop> dropRows;
    for (size_t i = 0; i < drops.size(); ++i) {
        const CollectDropXml& x = drops[i];
        const std::string where = "row " + std::to_string(i);
        if (x.row != int32_t(i))
            return refuseCollectTable(kDropFile, where + " says it is row " + std::to_string(x.row));
        if (!collectGroupOk(x.dropGroup))
            return refuseCollectTable(kDropFile, where + " names drop group " + std::to_string(x.dropGroup));
        if (x.item < 0)
            return refuseCollectTable(kDropFile, where + " names item " + std::to_string(x.item));
        if (!collectEventOk(x.afterEvent) || !collectEventOk(x.beforeEvent))
            return refuseCollectTable(kDropFile, where + " names an event below -1");
        // The weight is stored unchecked; roll deals with values of 0 or below.
        dropRows.push_back({x.dropGroup, x.item, x.weight, x.afterEvent, x.beforeEvent});
    }

    m_points = std::move(pointRows);
    m_drops = std::move(dropRows);
    // Indices are added in ascending order, so the points of a map stay in table order.
    for (size_t i = 0; i < m_points.size(); ++i)
        m_pointsByMap[m_points[i].map].push_back(int32_t(i));
    // The groups point at the elements of m_drops, so they can be filled only after the move
    // above. Adding to m_drops later could reallocate it and leave these pointers dangling.
    for (const FMCollectDrop& drop : m_drops)
        m_dropGroups[size_t(drop.dropGroup)].push_back(&drop);
    for (auto& group : m_dropGroups)
        group.shrink_to_fit();
    return true;
}

const FMCollectPoint* FMDataCollect::getPoint(int32_t point) const {
    return point >= 0 && size_t(point) < m_points.size() ? &m_points[size_t(point)] : nullptr;
}

// Null means the map has no points. The returned list belongs to this object and is gone after the
// next initialize or parse.
const std::vector<int32_t>* FMDataCollect::findPointsOfMap(int32_t map) const {
    auto found = m_pointsByMap.find(map);
    return found != m_pointsByMap.end() ? &found->second : nullptr;
}

// Null means the group number is out of range; a valid group without drops gives an empty list
// instead.
const std::vector<const FMCollectDrop*>* FMDataCollect::getDropGroup(int32_t dropGroup) const {
    return collectGroupOk(dropGroup) ? &m_dropGroups[size_t(dropGroup)] : nullptr;
}

bool FMDataCollect::pointHolds(const FMCollectPoint& point) const {
    return collectHolds(point.afterEvent, point.beforeEvent);
}

// Appends to the list without clearing it and uses no randomness: a point counts as active when
// its chance is above 0 and its event window holds.
void FMDataCollect::listActivePoints(int32_t map, std::vector<int32_t>& out) const {
    if (const std::vector<int32_t>* points = findPointsOfMap(map))
        for (int32_t point : *points)
            if (m_points[size_t(point)].chance > 0 && pointHolds(m_points[size_t(point)]))
                out.push_back(point);
}

// Picks points in two stages: certain ones first, in table order, then the others by chance until
// the area's limit is reached. Entries already in the list count towards that limit. With marks
// given, points whose mark equals skipState are passed over, and each point won by chance is
// marked 1.
void FMDataCollect::selectPoints(int32_t map, std::vector<int32_t>& out, int32_t skipState, bool justOne,
                                 FMCollectMarks* marks) const {
    const FMDataInformation* information = FMDataInformation::getInstance();
    const FMAreaRecord* area = information != nullptr ? information->getAreaInfo(map) : nullptr;
    const size_t limit = area != nullptr ? size_t(area->collectLimit) : 0;

    struct Candidate {
        int32_t point;
        int32_t chance;
    };
    std::vector<Candidate> candidates;
    if (const std::vector<int32_t>* points = findPointsOfMap(map)) {
        for (int32_t point : *points) {
            const FMCollectPoint& record = m_points[size_t(point)];
            const int32_t state = marks != nullptr ? marks->getCollectMark(map, point) : -1;
            if (!pointHolds(record) || record.chance <= 0 || (marks != nullptr && state == skipState))
                continue;
            // Certain points take their places before any chance is rolled. With a limit of 4 and
            // three certain points, a single place is left for the candidates.
            if (record.chance >= 100) {
                out.push_back(point);
                if (out.size() >= limit)
                    break;
            } else {
                candidates.push_back({point, record.chance});
            }
        }
    }
    // Likelier points are tried first in each pass, which matters when few places are left. The
    // stable sort keeps table order between equal chances.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.chance > b.chance; });

    // Without marks a hit takes nothing away, so one pass is all the walk can do.
    const int32_t passes = marks != nullptr ? kCollectMaxPasses : 1;
    for (int32_t pass = 0; pass < passes && out.size() < limit && !candidates.empty(); ++pass) {
        for (size_t i = 0; i < candidates.size() && out.size() < limit;) {
            // The remainder is 0 to 99, so a chance of 30 hits on 0 to 29 and misses on the other
            // 70 values.
            if (platform::rand() % 100 >= candidates[i].chance) {
                ++i;
                continue;
            }
            if (marks != nullptr) {
                out.push_back(candidates[i].point);
                marks->setCollectMark(map, candidates[i].point, 1);
                // Erasing moves the next candidate into position i, so the index must not advance
                // here or that candidate would miss its turn. Removal also keeps later passes from
                // picking the same point twice.
                candidates.erase(candidates.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
            if (justOne)
                return;
        }
    }
}

// Gathers the items the given points could yield now, without rolling. Unknown point numbers and
// points outside their event window are skipped, and the set merges items shared by several
// points.
void FMDataCollect::collectItemsOfPoints(std::set<int32_t>& out, const std::vector<int32_t>& points) const {
    for (int32_t point : points) {
        const FMCollectPoint* record = getPoint(point);
        if (record == nullptr || !pointHolds(*record))
            continue;
        // The group indexes the array directly because parse has already refused points with a
        // group out of range.
        for (const FMCollectDrop* drop : m_dropGroups[size_t(record->dropGroup)])
            if (collectHolds(drop->afterEvent, drop->beforeEvent))
                out.insert(drop->item);
    }
}

// Uses 1 as the state to skip, the same value selectPoints writes. With marks given, the call
// therefore changes them, and points it won by chance are left out the next time.
void FMDataCollect::collectSelectedItems(std::set<int32_t>& out, int32_t map, FMCollectMarks* marks) const {
    std::vector<int32_t> points;
    selectPoints(map, points, 1, false, marks);
    collectItemsOfPoints(out, points);
}

// Covers every active point, ignoring the area limit, the marks and the dice, so the result
// changes only with the tables and the event state.
void FMDataCollect::collectPossibleItems(std::set<int32_t>& out, int32_t map) const {
    std::vector<int32_t> points;
    listActivePoints(map, points);
    collectItemsOfPoints(out, points);
}

// Looks only at the item and the event window; the weight plays no part.
bool FMDataCollect::lotHasItem(int32_t dropGroup, int32_t item) const {
    const std::vector<const FMCollectDrop*>* drops = getDropGroup(dropGroup);
    if (drops == nullptr)
        return false;
    for (const FMCollectDrop* drop : *drops)
        if (drop->item == item && collectHolds(drop->afterEvent, drop->beforeEvent))
            return true;
    return false;
}

// Tests the drops' event windows but not the point's own window or chance.
bool FMDataCollect::pointCanDrop(int32_t point, int32_t item) const {
    const FMCollectPoint* record = getPoint(point);
    return record != nullptr && lotHasItem(record->dropGroup, item);
}

// Returns the first row in table order, whether or not its event window holds.
const FMCollectDrop* FMDataCollect::findDropByItem(int32_t item) const {
    for (const FMCollectDrop& drop : m_drops)
        if (drop.item == item)
            return &drop;
    return nullptr;
}

// Builds two parallel lists, open drops and their effective weights, for roll to walk. The random
// bonus is drawn once per call, so all rolls made from one result share the same odds, while the
// next call may have others.
FMDataCollect::Candidates FMDataCollect::gatherCandidates(int32_t dropGroup) const {
    Candidates candidates;
    const std::vector<const FMCollectDrop*>* drops = getDropGroup(dropGroup);
    if (drops == nullptr)
        return candidates;
    int64_t total = 0;
    for (const FMCollectDrop* drop : *drops) {
        if (!collectHolds(drop->afterEvent, drop->beforeEvent))
            continue;
        int64_t weight = drop->weight;
        // A drop of weight 10 counts as 40 to 110 while its item is little known and as 10
        // afterwards.
        if (UserDataKnowledge::getItemLevel(drop->item) < kCollectKnownLevel)
            weight += collectRandomBetween(kCollectUnknownBonusMin, kCollectUnknownBonusMax);
        candidates.drops.push_back(drop);
        candidates.weights.push_back(weight);
        total += weight;
    }
    // The total is the divisor in roll, so it is kept at 1 or more.
    candidates.total = total > 0 ? total : 1;
    return candidates;
}

// Each roll adds up the drops' percentage shares until the sum reaches a random value from 0 to
// 100. With weights 50 and 150 the shares are 25 and 75, so 20 picks the first drop and 60 the
// second. Nothing is removed after a hit, so one item can come up repeatedly.
bool FMDataCollect::roll(const Candidates& candidates, std::vector<FMCollectRoll>& out, int32_t rolls,
                         bool wholeNumbers) const {
    for (int32_t n = 0; n < rolls; ++n) {
        // Whole numbers give 101 possible values, 0 to 100; the other form scales the generator's
        // full range to fractions of a percent.
        const float r = wholeNumbers ? float(collectRandomBetween(0, 100))
                                     : float(platform::rand()) * 100.0f / float(platform::kRandMax);
        float acc = 0.0f;
        for (size_t i = 0; i < candidates.drops.size(); ++i) {
            // Tests the table weight, not the effective one, so the bonus for little known items
            // cannot bring in a drop whose table weight is 0.
            if (candidates.drops[i]->weight <= 0)
                continue;
            acc += 100.0f * float(candidates.weights[i]) / float(candidates.total);
            if (acc >= r) {
                addCollectRoll(out, candidates.drops[i]->item);
                break;
            }
        }
    }
    // True means that at least one roll was made; it does not promise a new entry in the list.
    return rolls > 0;
}

// Adds to the list without clearing it, and returns false when the group is out of range or none
// of its drops is open.
bool FMDataCollect::rollDropGroup(int32_t dropGroup, std::vector<FMCollectRoll>& out, int32_t rolls, bool bonus,
                                  int32_t, bool all) const {
    const Candidates candidates = gatherCandidates(dropGroup);
    if (candidates.drops.empty())
        return false;
    if (bonus)
        rolls += kCollectBonusRolls;
    // Replaces the requested count and any bonus with the number of open drops. These are still
    // independent rolls, so three open drops mean three rolls, not one of each.
    if (all)
        rolls = int32_t(candidates.drops.size());
    return roll(candidates, out, rolls, false);
}

// Unlike rollDropGroup, this starts from an empty list and uses whole-number rolls. The list is
// cleared first, so it is empty after a failure too.
bool FMDataCollect::rollDropGroupCounted(const int32_t& dropGroup, std::vector<FMCollectRoll>& out,
                                         const int32_t& rolls) const {
    out.clear();
    const Candidates candidates = gatherCandidates(dropGroup);
    if (candidates.drops.empty())
        return false;
    return roll(candidates, out, rolls, true);
}

// Draws the number of rolls from the point's range, both ends included, then rolls on its group.
// The point's event window and chance are not tested here, and a draw of 0 rolls returns false.
bool FMDataCollect::rollPoint(int32_t point, std::vector<FMCollectRoll>& out, bool bonus, int32_t reserved) const {
    const FMCollectPoint* record = getPoint(point);
    if (record == nullptr)
        return false;
    const int32_t rolls = collectRandomBetween(record->minRolls, record->maxRolls);
    return rollDropGroup(record->dropGroup, out, rolls, bonus, reserved, false);
}
