// Friendship queries over the friend tables, the item table and the friend, event and date save
// sections.
#include "save/sections/FriendQuery.h"

#include <vector>

#include "data/story/FriendData.h"
#include "data/items/ItemStatusData.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFriend.h"
#include "vxgl/math/Random.h"

namespace {

// Answers questions about friends by joining fixed table data with the saved points, dates and
// events, and holds no state of its own. A friend's points are the sum over the categories, and
// that sum is measured against the thresholds of the return gift entries. Gift picking first
// filters the friends by points, presents and dates, then draws one of them and rolls that
// friend's entry.
float summedPoints(int32_t friendId) {
    float total = 0.0f;
    for (int32_t category = 0; category < UserDataFriend::kCategoryCount; ++category)
        total += UserDataFriend::getCategoryPoints(friendId, category);
    return total;
}

} // namespace

FriendQuery& FriendQuery::get() {
    static FriendQuery query;
    return query;
}

int32_t FriendQuery::getFriendOfChara(int32_t) const { return -1; }

int32_t FriendQuery::getFriendAt(int32_t) const { return -1; }

float FriendQuery::getDefaultPoints(int32_t friendId) const {
    return float(uint32_t(FriendData::getInstance()->getPoint(friendId).defaultPoints));
}

float FriendQuery::getPointLimit(int32_t friendId) const {
    const FriendPointRecord& record = FriendData::getInstance()->getPoint(friendId);
    return float(uint32_t(record.currentLimit([](int32_t eventId) { return UserDataEvent::isExecuted(eventId); })));
}

int32_t FriendQuery::getReactionRank(float points) const {
    return FriendData::getInstance()->findReactionLevel(points);
}

float FriendQuery::getPresentPoints(int32_t friendId, int32_t itemId) const {
    const ItemDataRecord* item = ItemStatusData::find(itemId);
    const int32_t category = item != nullptr ? item->kind : -1;
    // Category 4 (and an unknown item) is worth nothing unless the friend's special list names the item.
    return FriendData::getInstance()->findPresentPoints(friendId, itemId, category < kWorthlessCategory ? category : -1);
}

int32_t FriendQuery::getPresentReaction(int32_t friendId, int32_t itemId) const {
    const float points = getPresentPoints(friendId, itemId);
    if (points > 0.0f)
        return kReactionGood;
    return points < 0.0f ? kReactionBad : kReactionNeutral;
}

int32_t FriendQuery::getMessage(int32_t friendId, int32_t rank) const {
    // Ranks come from a points lookup, so one outside the table is answered with -1 instead of
    // indexing past the row.
    if (rank < 0 || rank >= kFriendReactionLevelCount)
        return -1;
    return FriendData::getInstance()->getMessageRow(friendId).messages[rank];
}

bool FriendQuery::canReturnGift(int32_t friendId) const {
    if (friendId == -1)
        return false;
    const ReturnEntry& first = FriendData::getInstance()->getReturnEntry(friendId, 0);
    // The sum is cut to a whole number before comparing, so 99.9 points do not reach a threshold
    // of 100.
    if (int32_t(summedPoints(friendId)) < first.friendPoints || !UserDataFriend::isPresented(friendId))
        return false;
    const int32_t today = UserDataDate::getDay();
    if (UserDataFriend::getFurtherDate().getDay() == today)
        return false;
    // The pause must be exceeded: a date exactly kReturnGiftPauseDays ago still blocks the gift,
    // one day more allows it.
    return today - UserDataFriend::getOldestDataDate(friendId).getDay() > kReturnGiftPauseDays;
}

// Walks from the last entry down, skipping those the points do not reach. Each success replaces
// the result with the lower entry's group, and the first failed roll ends the walk with what was
// won so far. With entries asking 50, 100 and 150 points, 120 points roll the second and then, if
// that succeeds, the first.
int32_t FriendQuery::rollReturnGift(int32_t friendId, float points) const {
    FriendData* data = FriendData::getInstance();
    int32_t result = -1;
    for (int32_t n = kFriendReturnEntryCount - 1; n >= 0; --n) {
        const ReturnEntry& entry = data->getReturnEntry(friendId, n);
        if (points < float(entry.friendPoints))
            continue;
        if (entry.percent < randRangeInt(0, 100))
            break;
        result = entry.collectGroup;
    }
    return result;
}

// Sets friendId as soon as a friend is drawn, even if the roll then fails and -1 is returned; on
// the earlier returns it is left alone.
int32_t FriendQuery::pickReturnGift(int32_t& friendId) const {
    // The day entry is the part of the day by its four kinds (the time category): 3 is the night.
    if (UserDataDate::getTimeCategory() == kNoReturnGiftDayEntry)
        return -1;
    std::vector<int32_t> candidates;
    for (int32_t f = 0; f < kFriendCount; ++f)
        if (canReturnGift(f))
            candidates.push_back(f);
    if (candidates.empty())
        return -1;
    // Both ends of the range can be drawn, hence the size minus one; the list must not be empty
    // here.
    const int32_t picked = candidates[size_t(randRangeInt(0, int32_t(candidates.size()) - 1))];
    friendId = picked;
    const int32_t total = int32_t(summedPoints(picked));
    FriendData* data = FriendData::getInstance();
    for (int32_t n = kFriendReturnEntryCount - 1; n >= 0; --n) {
        const ReturnEntry& entry = data->getReturnEntry(picked, n);
        if (total < entry.friendPoints)
            continue;
        // Unlike rollReturnGift, only the first entry reached from the top is rolled, and a
        // failure does not fall through to a lower one.
        return entry.percent >= randRangeInt(0, 100) ? entry.collectGroup : -1;
    }
    return -1;
}
