// Loading the six friend tables and their lookups.
#include "data/story/FriendData.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableFileReport.h"
#include "../records/TableRows.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"

namespace {

DataTableHolder<FriendData> g_friendTable;

// These empty values are what the const getters return for an id or level out of range. They live
// as long as the program, so the returned references stay valid.
const std::vector<SpecialPresentEntry> kNoPresents;
const FluctuationRow kNoLevel;
const FriendMessageRow kNoMessages;

// There is one attribute fewer than there are present kinds: the files give points for kinds 0 to
// 3 in this order, and the last kind has no column.
constexpr const char* kPresentKindAttributes[kFriendPresentKindCount - 1] = {"material", "heal", "field", "accessory"};
// The position is the reaction level, from 0 for the best to 10 for the worst, the same numbering
// that findReactionLevel returns.
constexpr const char* kMessageAttributes[kFriendReactionLevelCount] = {
    "mess_mostgood", "mess_verygood", "mess_good",    "mess_sogood", "mess_littlegood", "mess_normal",
    "mess_littlebad", "mess_sobad",   "mess_bad",     "mess_verybad", "mess_mostbad"};

// The rows of the six files as written.
struct PointRow {
    std::string friendTag;
    std::string charaTag;
    int32_t defaultPoints = 0;
    int32_t limitDefault = 0;
    std::string passEvents[kFriendPassEventCount];
    int32_t limitPoints[kFriendPassEventCount] = {};

    static void bind(FileXmlLoader& loader) {
        loader.addString(&PointRow::friendTag, "friend_tag");
        loader.addString(&PointRow::charaTag, "chara_tag");
        loader.addInt(&PointRow::defaultPoints, "default_pts");
        loader.addInt(&PointRow::limitDefault, "limit_default");
        bindArray(loader, XML_FIELD_STRING, &PointRow::passEvents, "pass_ev%d", 1);
        bindArray(loader, XML_FIELD_INT, &PointRow::limitPoints, "limit_pts%d", 1);
    }
};

struct PresentBaseRow {
    std::string friendTag;
    float points[kFriendPresentKindCount - 1] = {};  // material, heal, field, accessory

    static void bind(FileXmlLoader& loader) {
        loader.addString(&PresentBaseRow::friendTag, "friend_tag");
        bindArray(loader, XML_FIELD_FLOAT, &PresentBaseRow::points, kPresentKindAttributes);
    }
};

struct SpecialPresentRow {
    std::string friendTag;
    std::string itemTag;
    float points = 0.0f;

    static void bind(FileXmlLoader& loader) {
        loader.addString(&SpecialPresentRow::friendTag, "friend_tag");
        loader.addString(&SpecialPresentRow::itemTag, "item_tag");
        loader.addFloat(&SpecialPresentRow::points, "pts");
    }
};

struct ReturnRow {
    std::string friendTag;
    std::string collectTag;
    int32_t friendPoints = 0;
    int32_t percent = 0;

    static void bind(FileXmlLoader& loader) {
        loader.addString(&ReturnRow::friendTag, "friend_tag");
        loader.addString(&ReturnRow::collectTag, "collect_tag");
        loader.addInt(&ReturnRow::friendPoints, "friend_pts");
        loader.addInt(&ReturnRow::percent, "percent");
    }
};

struct FluctuationFileRow {
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;

    static void bind(FileXmlLoader& loader) {
        loader.addFloat(&FluctuationFileRow::lowerLimit, "lower_limit");
        loader.addFloat(&FluctuationFileRow::upperLimit, "upper_limit");
    }
};

struct MessageRow {
    std::string messages[kFriendReactionLevelCount];

    static void bind(FileXmlLoader& loader) {
        bindArray(loader, XML_FIELD_STRING, &MessageRow::messages, kMessageAttributes);
    }
};

// Guards the arrays indexed directly by friend id. The keyed tables for points, present base and
// returns are not checked with it.
bool isFriend(int32_t friendId) { return friendId >= 0 && friendId < kFriendCount; }

} // namespace

FriendData* FriendData::getInstance() { return g_friendTable.get(); }
FriendData* FriendData::findInstance() { return g_friendTable.peek(); }
void FriendData::releaseInstance() { g_friendTable.release(); }

FriendData::FriendData() : m_tables(std::make_unique<KeyedTables>()) {}
FriendData::~FriendData() = default;

bool FriendData::load() {
    // The friend logic reads all six tables, so all six are read, each on its own. The load's
    // answer is the reaction levels' alone: only that table stops the data-load table; a missing
    // point, present, return or message file leaves its table empty and the game goes on.
    loadPoint();
    loadPresentBase();
    loadSpecialPresents();
    loadReturn();
    const bool levels = loadFluctuation();
    loadMessage();
    return levels;
}

bool FriendData::loadPoint() {
    // Cleared before the read, so a failed load leaves no records from an earlier one.
    m_tables->points.clear();
    std::vector<PointRow> rows;
    if (!loadTableRows(kPointFile, rows))
        return false;
    for (const PointRow& row : rows) {
        // The number found for the tag becomes the key without a range check. When two rows name
        // the same friend, the later one overwrites every field of the earlier.
        FriendPointRecord& record = m_tables->points[findFriendTag(row.friendTag.c_str())];
        record.charaId = findCharaTag(row.charaTag.c_str());
        record.defaultPoints = row.defaultPoints;
        record.limitDefault = row.limitDefault;
        for (int k = 0; k < kFriendPassEventCount; ++k) {
            record.passEvents[k] = findEventTag(row.passEvents[k].c_str());
            record.limitPoints[k] = row.limitPoints[k];
        }
    }
    return true;
}

bool FriendData::loadPresentBase() {
    m_tables->presentBase.clear();
    std::vector<PresentBaseRow> rows;
    if (!loadTableRows(kPresentBaseFile, rows))
        return false;
    for (const PresentBaseRow& row : rows) {
        PresentBaseRecord& record = m_tables->presentBase[findFriendTag(row.friendTag.c_str())];
        // Only the kinds with a column are written; the last kind keeps the value a new record
        // starts with.
        for (int k = 0; k < kFriendPresentKindCount - 1; ++k)
            record.points[k] = row.points[k];
    }
    return true;
}

bool FriendData::loadSpecialPresents() {
    // The lists are emptied in place, because the array has one fixed slot for each friend.
    for (std::vector<SpecialPresentEntry>& list : m_presents)
        list.clear();
    std::vector<SpecialPresentRow> rows;
    if (!loadTableRows(kSpecialPresentFile, rows))
        return false;
    size_t refused = 0;
    for (const SpecialPresentRow& row : rows) {
        const int32_t friendId = findFriendTag(row.friendTag.c_str());
        // The id is used as an array index just below, so a row whose tag gives no valid friend
        // has to be dropped here. The load goes on and still succeeds; the dropped rows are
        // counted and reported once at the end.
        if (!isFriend(friendId)) {
            ++refused;  // only the 34 friends have lists
            continue;
        }
        // File order is kept. findPresentPoints stops at the first match, so if a friend has the
        // same item twice the earlier row counts.
        m_presents[friendId].push_back({findItemTag(row.itemTag.c_str()), row.points});
    }
    if (refused != 0)
        reportBadTableFile(kSpecialPresentFile, "rows naming no friend", refused, 0);
    return true;
}

bool FriendData::loadReturn() {
    m_tables->returns.clear();
    std::vector<ReturnRow> rows;
    if (!loadTableRows(kReturnFile, rows))
        return false;
    // Rounds down to whole groups. With 12 rows, 12 - 12 % 5 = 10, so two groups are stored and
    // the last two rows are reported and left out.
    const size_t whole = rows.size() - rows.size() % kFriendReturnEntryCount;
    if (whole != rows.size())
        reportBadTableFile(kReturnFile, "rows not in whole groups of five", rows.size(), whole);
    // Each group of five rows belongs to the friend its first row names.
    for (size_t first = 0; first < whole; first += kFriendReturnEntryCount) {
        // The friend tags of the other four rows are not read, so the order of rows in the file
        // matters. A second group for the same friend replaces the first.
        auto& entries = m_tables->returns[findFriendTag(rows[first].friendTag.c_str())];
        for (int n = 0; n < kFriendReturnEntryCount; ++n) {
            const ReturnRow& row = rows[first + size_t(n)];
            entries[size_t(n)] = {findCollectGroupTag(row.collectTag.c_str()), row.friendPoints, row.percent};
        }
    }
    return true;
}

// The levels are not cleared first: after a failed read, or for levels beyond the last row of a
// short file, m_levels keeps what it held. This is the one table whose result load passes on.
bool FriendData::loadFluctuation() {
    std::vector<FluctuationFileRow> rows;
    if (!loadTableRows(kFluctuationFile, rows))
        return false;
    if (rows.size() > size_t(kFriendReactionLevelCount))
        reportBadTableFile(kFluctuationFile, "more rows than reaction levels", rows.size(), kFriendReactionLevelCount);
    // The row number is the level, as the rows carry no tag. Surplus rows are reported above and
    // ignored here.
    for (size_t i = 0; i < rows.size() && i < size_t(kFriendReactionLevelCount); ++i)
        m_levels[i] = {rows[i].lowerLimit, rows[i].upperLimit};
    return true;
}

bool FriendData::loadMessage() {
    std::vector<MessageRow> rows;
    if (!loadTableRows(kMessageFile, rows))
        return false;
    if (rows.size() > size_t(kFriendCount))
        reportBadTableFile(kMessageFile, "more rows than friends", rows.size(), kFriendCount);
    // A row belongs to the friend whose id equals its row number, so inserting a row shifts the
    // messages of all friends after it.
    for (size_t r = 0; r < rows.size() && r < size_t(kFriendCount); ++r) {
        for (int level = 0; level < kFriendReactionLevelCount; ++level)
            m_messages[r].messages[level] = findSystemMessageTag(rows[r].messages[level].c_str());
    }
    return true;
}

// Indexing a keyed table adds a default record when the id has none, which is why this getter is
// not const. Asking for an unknown friend therefore gives default values, but also grows the
// table. The reference ends with the next loadPoint, which clears the table.
const FriendPointRecord& FriendData::getPoint(int32_t friendId) { return m_tables->points[friendId]; }

const PresentBaseRecord& FriendData::getPresentBase(int32_t friendId) { return m_tables->presentBase[friendId]; }

// Only n is checked. A friend without a group gets a new set of entries on the first call, as in
// getPoint.
const ReturnEntry& FriendData::getReturnEntry(int32_t friendId, int32_t n) {
    static const ReturnEntry kNoEntry;
    if (n < 0 || n >= kFriendReturnEntryCount)
        return kNoEntry;
    return m_tables->returns[friendId][size_t(n)];
}

const std::vector<SpecialPresentEntry>& FriendData::getSpecialPresents(int32_t friendId) const {
    return isFriend(friendId) ? m_presents[friendId] : kNoPresents;
}

const FluctuationRow& FriendData::getFluctuation(int32_t level) const {
    return level >= 0 && level < kFriendReactionLevelCount ? m_levels[level] : kNoLevel;
}

const FriendMessageRow& FriendData::getMessageRow(int32_t friendId) const {
    return isFriend(friendId) ? m_messages[friendId] : kNoMessages;
}

// Each range excludes its lower limit and includes its upper one, so ranges that share a border do
// not overlap. With limits 10 and 20, a value of 20 matches and 10 falls to the range that ends
// there. The first match wins; a value in no range, NaN included, gets the last level, the worst.
int32_t FriendData::findReactionLevel(float value) const {
    for (int32_t i = 0; i < kFriendReactionLevelCount; ++i) {
        if (m_levels[i].lowerLimit < value && value <= m_levels[i].upperLimit)
            return i;
    }
    return kFriendReactionLevelCount - 1;
}

// An entry in the friend's special list comes before the base points, whatever the item's kind, so
// itemKind is checked only after the list has been searched. An id outside the friends has an
// empty list and goes on to the base table.
float FriendData::findPresentPoints(int32_t friendId, int32_t item, int32_t itemKind) {
    for (const SpecialPresentEntry& entry : getSpecialPresents(friendId)) {
        if (entry.item == item)
            return entry.points;
    }
    if (itemKind < 0 || itemKind >= kFriendPresentKindCount)
        return 0.0f;
    // The highest kind passes the check although no file column fills it, and then gives the
    // record's starting value.
    return getPresentBase(friendId).points[itemKind];
}
