// Achievements bridge over the store client's user-statistics interface.
#include "ambrix/system/SteamAchievements.h"

#include <cstring>

namespace {

// Passes achievement calls on to the store client and turns a request for statistics into a
// delayed ready signal. tick() asks for the statistics until a request is accepted, then counts
// down a number of frames and answers true on the call that reaches zero. The store callbacks
// restart the countdown, while setAchievement makes the next tick request the statistics again.
// Without the statistics interface the operations answer false, zero or null.
constexpr uint64_t kAppIdMask = 0xFFFFFF;

// Copies a display text into a caller's buffer, cut to fit without splitting a UTF-8 sequence.
void copyText(char* buffer, size_t size, const char* text) {
    if (!buffer || size == 0)
        return;
    if (!text)
        text = "";
    size_t length = strnlen(text, size);
    // The last byte is kept for the terminator. If the cut would fall on a UTF-8 continuation
    // byte, it moves back to the start of that character: bytes 61 C3 A9 in a buffer of 3 try
    // length 2, find A9, and settle on 1, giving "a".
    if (length >= size) {
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

} // namespace

CSteamAchievements::CSteamAchievements()
    : m_statsReceived(this, &CSteamAchievements::onUserStatsReceived),
      m_statsStored(this, &CSteamAchievements::onUserStatsStored),
      m_achievementStored(this, &CSteamAchievements::onAchievementStored) {
    // Registered with the address of a member, so the object must stay in place until the
    // destructor unregisters it.
    platform::SteamAPI_RegisterCallback(&m_statsReceived, platform::kUserStatsReceivedId);
    platform::SteamAPI_RegisterCallback(&m_statsStored, platform::kUserStatsStoredId);
    platform::SteamAPI_RegisterCallback(&m_achievementStored, platform::kUserAchievementStoredId);
    if (platform::ISteamUtils* utils = platform::SteamUtils())
        m_gameId = utils->GetAppID() & kAppIdMask;
    m_user = platform::SteamUser();
    m_userStats = platform::SteamUserStats();
}

CSteamAchievements::~CSteamAchievements() {
    if (m_statsReceived.isRegistered())
        platform::SteamAPI_UnregisterCallback(&m_statsReceived);
    if (m_statsStored.isRegistered())
        platform::SteamAPI_UnregisterCallback(&m_statsStored);
    if (m_achievementStored.isRegistered())
        platform::SteamAPI_UnregisterCallback(&m_achievementStored);
}

bool CSteamAchievements::tick() {
    // A refused request leaves the flag at 0, so each later tick tries again, for instance until
    // the user is logged on.
    if (m_requested == 0) {
        m_requested = requestStats() ? 1 : 0;
        if (m_requested)
            m_countdown = kStatsReadyFrames;
    }
    // At zero the countdown rests, and ticks answer false until something restarts it. The tick
    // that starts it also takes the first step: a countdown of 3 answers true on the third call,
    // counting that one.
    if (m_countdown <= 0)
        return false;
    return --m_countdown == 0;
}

bool CSteamAchievements::requestStats() {
    if (!m_userStats || !m_user)
        return false;
    if (!m_user->BLoggedOn())
        return false;
    return m_userStats->RequestCurrentStats();
}

bool CSteamAchievements::setAchievement(const char* apiName) {
    if (!m_userStats)
        return false;
    m_userStats->SetAchievement(apiName);
    // Makes the next tick ask for fresh statistics, which starts a new countdown once the request
    // is accepted.
    m_requested = 0;
    return m_userStats->StoreStats();
}

bool CSteamAchievements::clearAchievement(const char* apiName) {
    if (!m_userStats)
        return false;
    m_userStats->ClearAchievement(apiName);
    return m_userStats->StoreStats();
}

bool CSteamAchievements::isAchieved(const char* apiName) {
    if (!m_userStats)
        return false;
    bool achieved = false;
    // False covers both a locked achievement and a failed query, so callers cannot tell the two
    // apart.
    if (!m_userStats->GetAchievement(apiName, &achieved))
        return false;
    return achieved;
}

uint32_t CSteamAchievements::getNumAchievements() {
    return m_userStats ? m_userStats->GetNumAchievements() : 0;
}

const char* CSteamAchievements::getAchievementName(uint32_t index) {
    return m_userStats ? m_userStats->GetAchievementName(index) : nullptr;
}

void CSteamAchievements::getDisplayAttributes(const char* apiName, char* displayName,
                                              size_t displayNameSize, char* description,
                                              size_t descriptionSize) {
    // Without the interface the buffers are not written, not even with a terminator, so callers
    // should initialise them.
    if (!m_userStats)
        return;
    const char* name = m_userStats->GetAchievementDisplayAttribute(apiName, "name");
    if (displayName)
        copyText(displayName, displayNameSize, name);
    const char* desc = m_userStats->GetAchievementDisplayAttribute(apiName, "desc");
    if (description)
        copyText(description, descriptionSize, desc);
}

void CSteamAchievements::onUserStatsReceived(platform::UserStatsReceived_t*) {}

void CSteamAchievements::onUserStatsStored(platform::UserStatsStored_t*) {
    // Another store during the countdown starts it over, so stores close together end in one ready
    // signal.
    m_countdown = kStatsReadyFrames;
}

void CSteamAchievements::onAchievementStored(platform::UserAchievementStored_t*) {
    m_countdown = kStatsReadyFrames;
}
