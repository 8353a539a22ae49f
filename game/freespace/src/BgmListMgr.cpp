// The music list's playlist player on BGM channel 6.
#include "freespace/BgmListMgr.h"

#include "data/BgmRequest.h"

namespace {

// Plays one entry of the music list at a time on its own channel and steps through the entries
// marked for the playlist. A request made in kIdle starts at once; in kPlaying the running track
// is faded out and the wanted index waits in m_pending until update() finds the channel silent and
// starts it. update() must therefore run every frame, or a switch or a fading stop does not
// complete. The single instance is made by the first get() and lives until release().
std::unique_ptr<BgmListMgr> g_bgmList;

// Status bits of a channel that still sounds or is about to.
constexpr uint32_t kBgmListBusyBits = 0x3F09;
// The status bit of a channel that is starting.
constexpr uint32_t kBgmListStartingBit = 0x200;

} // namespace

BgmListMgr* BgmListMgr::get() {
    if (g_bgmList == nullptr) {
        std::unique_ptr<BgmListMgr> made(new BgmListMgr());
        made->initialize();
        g_bgmList = std::move(made);
    }
    return g_bgmList.get();
}

bool BgmListMgr::exists() { return g_bgmList != nullptr; }

void BgmListMgr::release() { g_bgmList.reset(); }

void BgmListMgr::initialize() {
    m_playState = kIdle;
    m_current = -1;
    m_pending = -1;
    m_elapsed = 0.0f;
    for (std::unique_ptr<BgmListEntry>& entry : m_entries)
        entry.reset();
    SoundUtil::stopBgm(kChannel);
}

bool BgmListMgr::setEntry(int32_t index, const BgmListEntry& entry) {
    if (index < 0 || index >= kEntryCount)
        return false;
    // The slot holds its own copy, whose index is set to the slot's number and whose inPlaylist
    // follows from state 2, so the caller's values for those two fields do not count.
    m_entries[size_t(index)] = std::make_unique<BgmListEntry>(entry);
    m_entries[size_t(index)]->index = index;
    m_entries[size_t(index)]->inPlaylist = entry.state == 2;
    return true;
}

const BgmListEntry* BgmListMgr::getEntry(int32_t index) const {
    if (index < 0 || index >= kEntryCount)
        return nullptr;
    const BgmListEntry* entry = m_entries[size_t(index)].get();
    return entry != nullptr && entry->inUse ? entry : nullptr;
}

int32_t BgmListMgr::countInPlaylist() const {
    int32_t count = 0;
    for (const std::unique_ptr<BgmListEntry>& entry : m_entries)
        if (entry != nullptr && entry->inPlaylist)
            ++count;
    return count;
}

void BgmListMgr::play(int32_t index, bool repeat, float fade) {
    // A negative index asks for the first playable playlist entry; if there is none, nothing
    // changes, not even m_repeat.
    if (index < 0) {
        index = -1;
        for (int32_t i = 0; i < kEntryCount && index < 0; ++i)
            if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->inPlaylist)
                index = i;
        if (index < 0)
            return;
    }
    const BgmListEntry* entry = getEntry(index);
    if (entry == nullptr)
        return;
    m_repeat = repeat;
    // Asking for the current track without repeat or fade changes nothing beyond turning m_repeat
    // off. With repeat or a fade the same track goes through the switch and starts over.
    if (index == m_current && !repeat && fade == 0.0f)
        return;
    switch (m_playState) {
    case kIdle: {
        m_pending = -1;
        m_current = index;
        BgmRequest request;
        request.id = entry->bgmId;
        request.channel = kChannel;
        request.volume = entry->volume;
        request.play();
        m_playState = kPlaying;
        m_elapsed = 0.0f;
        SoundUtil::stopBgm(SoundUtil::kFieldBgmChannel);
        break;
    }
    case kPlaying:
        m_pending = index;
        SoundUtil::fadeOutBgm(fade, kChannel);
        m_playState = kSwitching;
        break;
    // A fade is already running, so just the target changes: of several requests during one fade,
    // the last one wins.
    case kSwitching:
        m_pending = index;
        break;
    }
}

void BgmListMgr::stop(bool fade) {
    if (SoundUtil::isBgmPlaying(kChannel)) {
        SoundUtil::fadeOutBgm(fade ? kFadeSeconds : 0.0f, kChannel);
        // With m_pending at -1 below, update() falls back to kIdle after the fade and starts
        // nothing.
        m_playState = kSwitching;
    } else {
        m_playState = kIdle;
        m_current = -1;
    }
    m_pending = -1;
    m_elapsed = 0.0f;
}

void BgmListMgr::playNext(float fade) {
    // Looks behind the current entry first, then from the top, so the playlist loops: with 2 and 5
    // marked, 5 is followed by 2, and a lone entry follows itself.
    for (int32_t i = m_current + 1; i < kEntryCount; ++i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->inPlaylist)
            return play(i, false, fade);
    for (int32_t i = 0; i < kEntryCount; ++i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->inPlaylist)
            return play(i, false, fade);
    stop(true);
}

void BgmListMgr::playPrevious(float fade) {
    // From entry 0, or with nothing current (-1), this loop finds nothing and the search goes on
    // from the end of the list.
    for (int32_t i = m_current - 1; i >= 0; --i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->inPlaylist)
            return play(i, false, fade);
    for (int32_t i = kEntryCount - 1; i >= 0; --i)
        if (const BgmListEntry* entry = getEntry(i); entry != nullptr && entry->inPlaylist)
            return play(i, false, fade);
    stop(true);
}

bool BgmListMgr::isPaused() const { return SoundUtil::isBgmPaused(kChannel); }

bool BgmListMgr::isFinished() const {
    return !isPaused() && (SoundUtil::getBgmStatus(kChannel) & kBgmListBusyBits) == 0;
}

void BgmListMgr::update(float dt) {
    if (m_playState == kSwitching) {
        if (SoundUtil::getBgmStatus(kChannel) != 0)
            return;
        m_playState = kIdle;
        m_current = -1;
        if (m_onChange)
            m_onChange(m_pending);
        if (m_pending == -1)
            return;
        // While m_hold is set, a track that does not repeat is not started here; the listener
        // above has been told its index all the same.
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
        // A channel still starting does not count as playing yet, so without the second test a
        // fresh track would be restarted. The restart goes through kSwitching and begins on a
        // later update().
        if (!SoundUtil::isBgmPlaying(kChannel) && (SoundUtil::getBgmStatus(kChannel) & kBgmListStartingBit) == 0)
            play(m_current, true, kFadeSeconds);
        return;
    }
    const BgmListEntry* entry = getEntry(m_current);
    m_elapsed += dt;
    // Leaves early by the fade's length, so the fade ends about when the track does.
    if (entry != nullptr && m_elapsed >= float(entry->seconds) - kFadeSeconds)
        playNext(kFadeSeconds);
}
