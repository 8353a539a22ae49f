// The store achievement bridge: marks, suppression and the complete-all rule.
#include "save/achievement/PlatformAchievement.h"

#include "PlatformAchievementRecords.h"

#include <array>

#include "ambrix/core/Framework.h"
#include "ambrix/system/SteamAchievements.h"
#include "ambrix/system/SteamServices.h"

namespace PlatformAchievement {

namespace records {

// Indexed by position, not by store index. Entry 0 belongs to the complete-all achievement and is
// not marked by unlock.
std::array<uint8_t, kAchievementCount> g_marks{};
bool g_isSuppressed = false;
bool g_isSynced = false;
CSteamAchievements* g_service = nullptr;

} // namespace records

namespace {

using records::g_isSuppressed;
using records::g_isSynced;
using records::g_marks;
using records::g_service;

void onStatsReady() {
    // Store data may arrive after initialize has run, so the count is tried again here.
    sync();
}

} // namespace

void initialize() {
    ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (framework != nullptr && framework->isQuitRequested())
        return;
    // Must come before sync, which does nothing without a service.
    g_service = getSteamAchievements();
    setStatsReadyHandler(onStatsReady);
    g_isSuppressed = false;
    sync();
}

void finalize() {
    setStatsReadyHandler(nullptr);
    g_service = nullptr;
}

void unlock(int32_t position) {
    // A suppressed unlock is dropped without a mark, so the same position can still be unlocked
    // later.
    if (g_isSuppressed || position < 1 || position > kLastUnlockPosition)
        return;
    if (g_marks[static_cast<size_t>(position)] != 0)
        return;
    // Marked before the request, so repeated calls send nothing more, even if no service was there
    // to take it.
    g_marks[static_cast<size_t>(position)] = 1;
    set(position);
}

void set(int32_t n) {
    // Positions start at 1 and store indices at 0: position 5 is index 4, while 0 selects the
    // complete-all achievement.
    const int32_t index = n == 0 ? kCompleteAllIndex : n - 1;
    const char* name = getApiName(index);
    // The service refuses a null name itself only through its interface; do not pass one on.
    if (g_service != nullptr && name != nullptr)
        g_service->setAchievement(name);
}

bool isMarked(int32_t position) {
    return position >= 0 && position < kAchievementCount && g_marks[static_cast<size_t>(position)] != 0;
}

const char* getApiName(int32_t index) {
    if (g_service == nullptr || index < 0)
        return nullptr;
    return g_service->getAchievementName(static_cast<uint32_t>(index));
}

void sync() {
    if (g_isSynced || g_service == nullptr)
        return;
    const uint32_t count = g_service->getNumAchievements();
    int32_t achieved = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = getApiName(static_cast<int32_t>(i));
        if (name != nullptr && g_service->isAchieved(name))
            ++achieved;
    }
    // With everything achieved there is nothing left to do. With exactly one missing, that one is
    // taken to be complete-all and requested. Any lower count leaves g_isSynced false, so a later
    // call counts again.
    if (achieved == kAchievementCount) {
        g_isSynced = true;
    } else if (achieved == kAchievementCount - 1) {
        set(0);
        g_isSynced = true;
    }
}

void reset() {
    // Clears the local marks only; g_isSynced and the achievements held by the store stay as they
    // are.
    g_marks.fill(0);
}

void setSuppressed(bool suppressed) {
    g_isSuppressed = suppressed;
}
bool isSuppressed() {
    return g_isSuppressed;
}

} // namespace PlatformAchievement
