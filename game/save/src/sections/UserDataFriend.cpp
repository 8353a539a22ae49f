// Friendship points per category, presents and friend dates.
#include "save/sections/UserDataFriend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/story/FriendData.h"
#include "save/sections/FriendQuery.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Holds friendship as points in four categories per friend, whose sum is the friendship value,
// together with presents and dates. addPoints() limits a gain twice, by the friend's current
// maximum and by the cap of the category. That maximum comes from boundsOf(), which may depend on
// the events executed so far. Loading also accepts saves that hold only the sum.
constexpr int32_t kFriends = UserDataFriend::kFriendCount;
// Indexed by category. The caps add up to 200, so they do not by themselves hold the sum to a
// friend's maximum; addPoints() checks that separately.
constexpr float kCategoryCap[UserDataFriend::kCategoryCount] = {20.0f, 30.0f, 50.0f, 100.0f};

struct FriendState {
    // The last sum worked out by getFriendship(). The points array is what counts; this copy is
    // overwritten from it on each valid call.
    float friendship[kFriends] = {};
    UserDataFriend::PresentBits presents[kFriends];
    CalendarDate dataDates[kFriends];
    int32_t dataTimes[kFriends][2] = {};
    CalendarDate oldestDates[kFriends];
    uint8_t presented[kFriends] = {};
    float points[kFriends][UserDataFriend::kCategoryCount] = {};
    CalendarDate furtherDate;
};

FriendState g_friendState;

bool isFriend(int32_t f) { return f >= 0 && f < kFriends; }

// The friend's starting points and current maximum: from the installed service, else, once the
// game's data tables are loaded, from the friendship queries (zero while the point table is not
// loaded, so no points can be added). Before that the table is not asked, so it is never made here.
struct FriendBounds {
    float initialValue = 0.0f;
    float maximum = FriendLimits().defaultMaximum;
};

// With the service installed, its limits alone decide, and the friendship queries below are not
// reached.
FriendBounds boundsOf(int32_t f) {
    FriendBounds bounds;
    if (saveServices().friendLimits != nullptr) {
        FriendLimits limits;
        saveServices().friendLimits(f, limits);
        bounds.initialValue = limits.initialValue;
        bounds.maximum = limits.defaultMaximum;
        // Goes from the last event to the first and stops at the first one executed, so the
        // highest index decides, not the largest maximum. With events 0 and 2 executed, maxima[2]
        // applies. Negative entries are skipped, and with no event executed defaultMaximum stays.
        for (int32_t i = 4; i >= 0; --i)
            if (limits.events[i] >= 0 && UserDataEvent::isExecuted(limits.events[i])) {
                bounds.maximum = limits.maxima[i];
                break;
            }
        return bounds;
    }
    if (!isGameDataLoaded() || FriendData::findInstance() == nullptr)
        return bounds;
    bounds.initialValue = FriendQuery::get().getDefaultPoints(f);
    bounds.maximum = FriendQuery::get().getPointLimit(f);
    return bounds;
}

// The dates are stored as their two 32-bit words; reading takes the day and recomputes the cycle.
void readDates(UserDataBase& in, const char* name, CalendarDate (&dates)[kFriends]) {
    int32_t words[kFriends * 2];
    for (int32_t i = 0; i < kFriends; ++i) {
        words[2 * i] = dates[i].getDay();
        words[2 * i + 1] = dates[i].getDayCycle();
    }
    // If the array cannot be read, the dates keep their values. The second word of each pair is
    // not used: words {-3, 5} lead to set(0), as a negative day is raised to 0.
    if (in.readArray(name, words, sizeof words, 4, nullptr))
        for (int32_t i = 0; i < kFriends; ++i)
            dates[i].set(std::max(words[2 * i], 0));
}

} // namespace

// Adds up the categories anew on each call and refreshes the stored sum on the way, so even this
// getter writes to the shared state.
float UserDataFriend::getFriendship(int32_t f) {
    if (!isFriend(f))
        return 0.0f;
    float sum = 0.0f;
    for (float p : g_friendState.points[f])
        sum += p;
    g_friendState.friendship[f] = sum;
    return sum;
}

float UserDataFriend::getMaximum(int32_t f) { return boundsOf(f).maximum; }

void UserDataFriend::addPoints(int32_t f, float amount, int32_t category) {
    if (!isFriend(f) || category < 0 || category >= kCategoryCount)
        return;
    // The room is measured over all categories, while the clamp below looks at one. With maximum
    // 50, sum 45 and category 0 at 18, adding 10 is first cut to 5, then 23 is clamped to 20, so
    // the friend gains 2.
    const float room = getMaximum(f) - getFriendship(f);
    if (room <= 0.0f)
        return;
    float value = g_friendState.points[f][category] + std::min(amount, room);
    value = std::clamp(value, 0.0f, kCategoryCap[category]);
    g_friendState.points[f][category] = value;
}

float UserDataFriend::getCategoryPoints(int32_t f, int32_t category) {
    return isFriend(f) && category >= 0 && category < kCategoryCount ? g_friendState.points[f][category] : 0.0f;
}
CalendarDate UserDataFriend::getOldestDataDate(int32_t f) {
    return isFriend(f) ? g_friendState.oldestDates[f] : CalendarDate();
}
bool UserDataFriend::isPresented(int32_t f) { return isFriend(f) && g_friendState.presented[f] != 0; }
UserDataFriend::PresentBits* UserDataFriend::presents(int32_t f) {
    return isFriend(f) ? &g_friendState.presents[f] : nullptr;
}
CalendarDate UserDataFriend::getFurtherDate() { return g_friendState.furtherDate; }

void UserDataFriend::reset() {
    // Must come before the loop: addPoints() adds to what is there and measures room from the
    // current sum, so old points would shrink or distort the starting value.
    g_friendState = FriendState();
    for (int32_t f = 0; f < kFriends; ++f)
        addPoints(f, boundsOf(f).initialValue, 3);
}

void UserDataFriend::write() {
    writeArray("fFriendshipPoint", g_friendState.friendship, sizeof g_friendState.friendship, 4);
    char name[32];
    for (int32_t f = 0; f < kFriends; ++f) {
        // One bit set per friend, named bitPresented0, bitPresented1 and so on. read() builds the
        // same names, so both formats must change together.
        std::snprintf(name, sizeof name, "bitPresented%d", int(f));
        writeBitSetField(name, g_friendState.presents[f]);
    }
    writeArray("stDataDate", g_friendState.dataDates, sizeof g_friendState.dataDates, 4);
    writeArray("stDataTime", g_friendState.dataTimes, sizeof g_friendState.dataTimes, 4);
    writeArray("stOldestDataDate", g_friendState.oldestDates, sizeof g_friendState.oldestDates, 4);
    writeArray("isPresented", g_friendState.presented, sizeof g_friendState.presented, 1);
    writeArray("stPointData", g_friendState.points, sizeof g_friendState.points, 4);
}

bool UserDataFriend::read() {
    readArray("fFriendshipPoint", g_friendState.friendship, sizeof g_friendState.friendship, 4, nullptr);
    char name[32];
    for (int32_t f = 0; f < kFriends; ++f) {
        std::snprintf(name, sizeof name, "bitPresented%d", int(f));
        readBitSetField(name, g_friendState.presents[f]);
    }
    readDates(*this, "stDataDate", g_friendState.dataDates);
    readArray("stDataTime", g_friendState.dataTimes, sizeof g_friendState.dataTimes, 4, nullptr);
    readDates(*this, "stOldestDataDate", g_friendState.oldestDates);
    readArray("isPresented", g_friendState.presented, sizeof g_friendState.presented, 1, nullptr);
    // Relies on fFriendshipPoint having been read above. A stored friendship of 35 becomes 35
    // points in category 3, moved directly without the limits of addPoints(). The sum is then
    // zeroed and returns with the next getFriendship().
    if (!readArray("stPointData", g_friendState.points, sizeof g_friendState.points, 4, nullptr)) {
        // An older save without categories: its friendship becomes category 3.
        for (int32_t f = 0; f < kFriends; ++f) {
            g_friendState.points[f][3] = g_friendState.friendship[f];
            g_friendState.friendship[f] = 0.0f;
        }
    }
    return true;
}
