// The music list: its entries from the jukebox data and the unlock tables, and its playlist
// player on BGM channel 6.
#include "freespace/music/BgmListMgr.h"

#include "BgmListMgrRecords.h"

#include <atomic>
#include <cmath>

#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "freespace/FreeTimeMarquee.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataSNS.h"

namespace {

// Published once fully built (the first get runs on the loading thread).
std::atomic<BgmListMgr*> g_bgmList{nullptr};
// The heap the list was created on, or null when it came from plain new. release chooses the
// matching way to destroy the list from it, so the two are set together.
vxgl::IMemoryAllocator* g_bgmListHeap = nullptr;

} // namespace

namespace bgmlistrecords {

BgmListMgr::StatusSource g_statusSource = nullptr;

} // namespace bgmlistrecords

namespace {

using bgmlistrecords::g_statusSource;

// Status word bits: playing, paused.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusPaused = 0x8;

uint32_t channelStatus() {
    return g_statusSource != nullptr ? g_statusSource(BgmListMgr::kChannel) : SoundUtil::getBgmStatus(BgmListMgr::kChannel);
}
// With a status source installed, the answer comes from its word: 0x1 counts as playing, while 0x9
// (playing and paused) does not.
bool channelPlaying() {
    if (g_statusSource == nullptr)
        return SoundUtil::isBgmPlaying(BgmListMgr::kChannel);
    const uint32_t status = channelStatus();
    return (status & kStatusPlaying) != 0 && (status & kStatusPaused) == 0;
}

// Status bits of a channel that still sounds or is about to.
constexpr uint32_t kBgmListBusyBits = 0x3F09;
// The status bit of a channel that is starting.
constexpr uint32_t kBgmListStartingBit = 0x200;

} // namespace

JukeboxDataRecord JukeboxDataRecord::fromRow(int32_t index, const JukeboxRecord& row) {
    JukeboxDataRecord record;
    record.index = index;
    record.nameTextId = TextTable::findTextId(row.strTag.c_str());
    record.bgmId = findBgmTag(row.refBgmTag.c_str());
    record.viewImage = row.viewImage;
    record.eventId = findEventTag(row.startEventTag.c_str());
    record.seconds = row.sec;
    record.inUse = row.useTag != 0;
    // Comparisons with NaN are false, so the negative test alone would let a NaN through. Both
    // cases become volume 0.
    record.volume = std::isnan(row.volume) || row.volume < 0.0f ? 0.0f : row.volume;
    return record;
}

// The first call builds the list. The pointer is stored last, with release order, so a thread that
// loads it here also sees the finished entries.
BgmListMgr* BgmListMgr::get() {
    if (BgmListMgr* list = g_bgmList.load(std::memory_order_acquire))
        return list;
    vxgl::IMemoryAllocator* heap = getGameObjectHeap();
    BgmListMgr* made = heap != nullptr ? createObject<BgmListMgr>(heap, gameObjectTag()) : new BgmListMgr();
    if (made == nullptr)
        return nullptr;
    made->initialize();
    g_bgmListHeap = heap;
    g_bgmList.store(made, std::memory_order_release);
    return made;
}

// Lets a caller ask for the list without creating it, as get would.
bool BgmListMgr::exists() { return g_bgmList.load(std::memory_order_acquire) != nullptr; }

void BgmListMgr::release() {
    // The pointer is taken out before the object is destroyed, so a second call finds null and
    // returns.
    BgmListMgr* list = g_bgmList.exchange(nullptr, std::memory_order_acq_rel);
    if (list == nullptr)
        return;
    if (g_bgmListHeap != nullptr)
        destroyObject(list, g_bgmListHeap);
    else
        delete list;
    g_bgmListHeap = nullptr;
}

void BgmListMgr::initialize() {
    m_playState = kIdle;
    m_current = -1;
    m_pending = -1;
    m_elapsed = 0.0f;
    for (std::unique_ptr<BgmListEntry>& entry : m_entries)
        entry.reset();
    // A table that cannot be read keeps what it held; the entries come from whatever that is.
    if (JukeboxDataTable* table = JukeboxDataTable::getInstance()) {
        table->loadAll();
        const std::vector<JukeboxRecord>& rows = table->getRecords();
        // Stops at the shorter of the table and kEntryCount. Slots past the last row stay null, so
        // code that walks m_entries must allow for empty ones.
        for (int32_t k = 0; k < kEntryCount && size_t(k) < rows.size(); ++k) {
            const int32_t state =
                m_mode == kSystemTable ? SystemData::getJukeBoxState(k) : UserDataSNS::getJukeBoxState(k);
            m_entries[size_t(k)] = std::make_unique<BgmListEntry>(JukeboxDataRecord::fromRow(k, rows[size_t(k)]), state);
        }
    }
    // The play state was set to idle above, so the channel is silenced to match it.
    SoundUtil::stopBgm(kChannel);
}

// Gives entries that are not in use as well; getEntry hides those from callers outside.
BgmListEntry* BgmListMgr::entryAt(int32_t index) {
    return index >= 0 && index < kEntryCount ? m_entries[size_t(index)].get() : nullptr;
}

const BgmListEntry* BgmListMgr::getEntry(int32_t index) const {
    if (index < 0 || index >= kEntryCount)
        return nullptr;
    const BgmListEntry* entry = m_entries[size_t(index)].get();
    return entry != nullptr && entry->isInUse() ? entry : nullptr;
}

bool BgmListMgr::hasNewEntry() const {
    for (const std::unique_ptr<BgmListEntry>& entry : m_entries)
        if (entry != nullptr && entry->getState() == BgmListEntry::kNew)
            return true;
    return false;
}

// Changes the entry and the saved table that m_mode selects, so the mode must be right before the
// call. An empty slot, a bad index or a state outside 0 to 3 returns false and writes nothing.
bool BgmListMgr::setEntryState(int32_t index, int32_t state) {
    BgmListEntry* entry = entryAt(index);
    if (entry == nullptr || state < 0 || state > 3)
        return false;
    entry->setState(state);
    if (m_mode == kSystemTable)
        SystemData::setJukeBoxState(index, state);
    else
        UserDataSNS::setJukeBoxState(index, state);
    return true;
}

void BgmListMgr::setMode(uint8_t mode, bool reset) {
    // Set before the loop, because setEntryState picks the table to write by m_mode.
    m_mode = mode;
    for (int32_t k = 0; k < kEntryCount; ++k) {
        BgmListEntry* entry = entryAt(k);
        if (entry == nullptr)
            continue;
        int32_t state = 0;
        if (mode == kSystemTable) {
            state = SystemData::getJukeBoxState(k);
            m_hold = false;
        } else {
            // With reset, the 0 is also written back to the user data below, so the saved states
            // are cleared and not just the ones in memory.
            state = reset ? 0 : UserDataSNS::getJukeBoxState(k);
        }
        setEntryState(k, state);
        entry->setInPlaylist(state == BgmListEntry::kInPlaylist);
    }
    m_playState = kIdle;
    m_current = -1;
    m_pending = -1;
    m_elapsed = 0.0f;
    SoundUtil::stopBgm(kChannel);
}

// Only entries still at kNotListed move to kNew, so a repeated event changes nothing the second
// time. setEntryState stands left of the ||, so it runs for each match even when changed is
// already true. Several unlocked tracks queue one marquee.
void BgmListMgr::unlockByEvent(int32_t eventId) {
    bool changed = false;
    for (int32_t k = 0; k < kEntryCount; ++k) {
        const BgmListEntry* entry = entryAt(k);
        if (entry != nullptr && entry->isInUse() && entry->getState() == BgmListEntry::kNotListed &&
            entry->getEventId() == eventId)
            changed = setEntryState(k, BgmListEntry::kNew) || changed;
    }
    if (changed)
        queueFreeTimeMarquee(kMarqueeUnlock, -1);
}

// Returns the new membership, and also false for an entry that cannot be used. Only the flag in
// memory flips; the saved state stays as it was.
bool BgmListMgr::togglePlaylist(int32_t index) {
    if (getEntry(index) == nullptr)
        return false;
    BgmListEntry* entry = entryAt(index);
    entry->setInPlaylist(!entry->isInPlaylist());
    return entry->isInPlaylist();
}

void BgmListMgr::togglePause() { SoundUtil::pauseBgm(!isPaused(), kChannel); }

int32_t BgmListMgr::countInPlaylist() const {
    int32_t count = 0;
    for (const std::unique_ptr<BgmListEntry>& entry : m_entries)
        if (entry != nullptr && entry->isInPlaylist())
            ++count;
    return count;
}

void BgmListMgr::play(int32_t index, bool repeat, float fade) {
    // A negative index asks for the first playlist entry. With an empty playlist nothing changes.
    if (index < 0) {
        index = -1;
        for (int32_t i = 0; i < kEntryCount && index < 0; ++i)
            if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->isInPlaylist())
                index = i;
        if (index < 0)
            return;
    }
    const BgmListEntry* entry = getEntry(index);
    if (entry == nullptr)
        return;
    // Stored before the early return below, so asking for the current track without repeat or fade
    // still turns repeat off while the track plays on.
    m_repeat = repeat;
    if (index == m_current && !repeat && fade == 0.0f)
        return;
    switch (m_playState) {
    // From idle the track starts at once and fade has no effect.
    case kIdle: {
        m_pending = -1;
        m_current = index;
        BgmRequest request;
        request.id = entry->getBgmId();
        request.channel = kChannel;
        request.volume = entry->getVolume();
        request.play();
        m_playState = kPlaying;
        m_elapsed = 0.0f;
        SoundUtil::stopBgm(SoundUtil::kFieldBgmChannel);
        break;
    }
    case kPlaying:
        // The new track only waits here. update starts it once the old one has faded and the
        // channel's status is 0.
        m_pending = index;
        SoundUtil::fadeOutBgm(fade, kChannel);
        m_playState = kSwitching;
        break;
    case kSwitching:
        // A fade is already running, so the latest request just replaces the waiting one.
        m_pending = index;
        break;
    }
}

void BgmListMgr::stop(bool fade) {
    if (channelPlaying()) {
        SoundUtil::fadeOutBgm(fade ? kFadeSeconds : 0.0f, kChannel);
        // With m_pending at -1, this state makes update wait for silence and then go idle without
        // starting a track.
        m_playState = kSwitching;
    } else {
        m_playState = kIdle;
        m_current = -1;
    }
    m_pending = -1;
    m_elapsed = 0.0f;
}

// Searches after the current track, then wraps to the start. With entries 2 and 5 listed and 5
// current, the first loop starts at 6 and finds none, and the second gives 2. The second loop can
// reach the current track again, so a lone track with a non-zero fade restarts. An empty playlist
// fades out.
void BgmListMgr::playNext(float fade) {
    for (int32_t i = m_current + 1; i < kEntryCount; ++i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->isInPlaylist())
            return play(i, false, fade);
    for (int32_t i = 0; i < kEntryCount; ++i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->isInPlaylist())
            return play(i, false, fade);
    stop(true);
}

void BgmListMgr::playPrevious(float fade) {
    // With no current track (-1) this loop does not run and the search begins at the last entry.
    for (int32_t i = m_current - 1; i >= 0; --i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->isInPlaylist())
            return play(i, false, fade);
    for (int32_t i = kEntryCount - 1; i >= 0; --i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->isInPlaylist())
            return play(i, false, fade);
    stop(true);
}

bool BgmListMgr::isPaused() const { return SoundUtil::isBgmPaused(kChannel); }

bool BgmListMgr::isFinished() const {
    return !isPaused() && (channelStatus() & kBgmListBusyBits) == 0;
}

void BgmListMgr::update(float dt) {
    if (m_playState == kSwitching) {
        // The whole status word must be 0 before the next start, so the old track has fully left
        // the channel.
        if (channelStatus() != 0)
            return;
        m_playState = kIdle;
        m_current = -1;
        // m_pending is read again after the callback. If the callback itself calls play, that call
        // starts a track and clears m_pending, and the test below then prevents a second start.
        // After a plain stop the callback gets -1.
        if (m_onChange)
            m_onChange(m_pending);
        if (m_pending == -1)
            return;
        // While the list is held, only a repeating track may start.
        if (!m_hold || m_repeat)
            play(m_pending, m_repeat, kFadeSeconds);
        return;
    }
    if (!m_hold)
        advance(dt);
}

void BgmListMgr::advance(float dt) {
    if (m_current < 0)
        return;
    if (m_repeat) {
        // A channel that is still starting does not count as playing yet, so the starting bit is
        // tested too; otherwise the track would be requested again during its own start.
        if (!channelPlaying() && (channelStatus() & kBgmListStartingBit) == 0)
            play(m_current, true, kFadeSeconds);
        return;
    }
    const BgmListEntry* entry = getEntry(m_current);
    m_elapsed += dt;
    // The switch begins kFadeSeconds before the listed length: a 180-second track moves on at 180
    // minus kFadeSeconds, leaving time for the fade.
    if (entry != nullptr && m_elapsed >= float(entry->getSeconds()) - kFadeSeconds)
        playNext(kFadeSeconds);
}
