// The friend system's fixed data: for each of the 34 friends (FRIEND_ index) a point record (the
// character, the starting friend points and the limits that rise as story events pass), what a
// present of each item kind or of particular items is worth, five return gifts and the reaction
// messages; beside them the eleven reaction levels. Read from up to six encoded tables under
// "Saves/Friend/".
//
// The game's loading runs load, which reads all six; until a file is read its getters answer zero
// records, empty present lists or rows that name no message.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

inline constexpr int kFriendCount = 34;
inline constexpr int kFriendPassEventCount = 5;
inline constexpr int kFriendReturnEntryCount = 5;
inline constexpr int kFriendReactionLevelCount = 11;
// The item kinds a present's base value is given for, in ITEM_KIND_ order; the last
// (ITEM_KIND_IMPORTANT) has no column in the file.
inline constexpr int kFriendPresentKindCount = 5;

struct FriendPointRecord {
    int32_t charaId = 0;        // CHARA_ index
    int32_t defaultPoints = 0;  // friend points at the start of a game
    int32_t limitDefault = 0;   // the point limit before any of the events has passed
    int32_t passEvents[kFriendPassEventCount] = {};   // EVENT_ indices
    int32_t limitPoints[kFriendPassEventCount] = {};  // the limit once passEvents[k] has passed

    // limitPoints[k] for the highest k whose event hasPassed answers true for, else limitDefault.
    template <class HasPassed>
    int32_t currentLimit(HasPassed hasPassed) const {
        for (int k = kFriendPassEventCount - 1; k >= 0; --k) {
            if (hasPassed(passEvents[k]))
                return limitPoints[k];
        }
        return limitDefault;
    }
};

struct PresentBaseRecord {
    float points[kFriendPresentKindCount] = {};  // by ITEM_KIND_ index
};

struct SpecialPresentEntry {
    int32_t item = -1;  // ITEM_ index
    float points = 0.0f;
};

struct ReturnEntry {
    int32_t collectGroup = 0;  // FIELDMAP_COLLECT_GROUP_ index
    int32_t friendPoints = 0;  // friend points from which the gift can come
    int32_t percent = 0;       // chance in percent
};

struct FluctuationRow {
    float lowerLimit = 0.0f;  // exclusive
    float upperLimit = 0.0f;  // inclusive
};

struct FriendMessageRow {
    int32_t messages[kFriendReactionLevelCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // SYSTEM_MESSAGE_
};

class FriendData {
public:
    static constexpr const char* kPointFile = "Saves/Friend/point.xml";
    static constexpr const char* kPresentBaseFile = "Saves/Friend/present_base.xml";
    static constexpr const char* kSpecialPresentFile = "Saves/Friend/present_ex.xml";
    static constexpr const char* kReturnFile = "Saves/Friend/return.xml";
    static constexpr const char* kFluctuationFile = "Saves/Friend/fluctuate.xml";
    static constexpr const char* kMessageFile = "Saves/Friend/mess.xml";

    static FriendData* getInstance();
    // The table when it exists; never creates it.
    static FriendData* findInstance();
    static void releaseInstance();

    FriendData();
    ~FriendData();

    // The data-load table's entry: reads the six files; answers whether the reaction levels loaded.
    bool load();

    // Each reads its file and answers false when it cannot be read or parsed. The first four
    // empty their table first. Rows beyond a fixed table's capacity (34 friends, 11 levels, whole
    // groups of five return rows) are refused and reported.
    bool loadPoint();
    bool loadPresentBase();
    bool loadSpecialPresents();
    bool loadReturn();
    bool loadFluctuation();
    bool loadMessage();

    // The map getters answer (and keep) a zero record for a friend the map does not hold.
    const FriendPointRecord& getPoint(int32_t friendId);
    const PresentBaseRecord& getPresentBase(int32_t friendId);
    // Entry n (0 to 4) of the friend's return gifts; a zero entry for other n.
    const ReturnEntry& getReturnEntry(int32_t friendId, int32_t n);
    // The friend's special presents in file order; empty outside 0 to 33.
    const std::vector<SpecialPresentEntry>& getSpecialPresents(int32_t friendId) const;
    // Reaction level 0 (the best) to 10; a zero row outside.
    const FluctuationRow& getFluctuation(int32_t level) const;
    // The friend's messages by reaction level; no messages outside 0 to 33.
    const FriendMessageRow& getMessageRow(int32_t friendId) const;

    // The first level i with lowerLimit < value <= upperLimit; 10 when no level holds value.
    int32_t findReactionLevel(float value) const;
    // What a present of item (of item kind itemKind) is worth to the friend: the first special
    // entry of that item, else the base value of its kind (0 for a kind outside the table).
    float findPresentPoints(int32_t friendId, int32_t item, int32_t itemKind);

private:
    struct KeyedTables {
        std::map<int32_t, FriendPointRecord> points;
        std::map<int32_t, PresentBaseRecord> presentBase;
        std::map<int32_t, std::array<ReturnEntry, kFriendReturnEntryCount>> returns;
    };

    std::unique_ptr<KeyedTables> m_tables;
    std::vector<SpecialPresentEntry> m_presents[kFriendCount];
    FluctuationRow m_levels[kFriendReactionLevelCount];
    FriendMessageRow m_messages[kFriendCount];
};
