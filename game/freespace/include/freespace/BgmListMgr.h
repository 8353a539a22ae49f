// The music list: the game's unlockable music tracks and the player that plays the chosen ones
// (the playlist) on BGM channel 6, apart from the mode music on channel 0. Each track runs for its
// length and is then replaced by the next playlist entry after a 3-second fade; a repeated track
// restarts instead. While held, the list neither advances nor starts a pending track.
//
// The jukebox data table and the save data's unlock tables are not read yet: entries are put in
// with setEntry (by the loader that will read them, by the demo set and by tests).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct BgmListEntry {
    int32_t index = -1;
    int32_t nameTextId = -1;
    int32_t bgmId = -1;
    int32_t eventId = -1;
    int32_t seconds = 0;
    bool inUse = false;
    float volume = 1.0f;
    // 0 not listed, 1 new, 2 in the playlist, 3 known.
    int32_t state = 0;
    bool inPlaylist = false;
};

class BgmListMgr {
public:
    static constexpr int32_t kEntryCount = 63;
    static constexpr int32_t kChannel = 6;
    static constexpr float kFadeSeconds = 3.0f;
    enum PlayState : int32_t { kIdle = 0, kPlaying = 1, kSwitching = 2 };

    // The singleton, created on first use.
    static BgmListMgr* get();
    static bool exists();
    static void release();

    // Back to idle with no entries.
    void initialize();
    // Slot index (0..62) takes the entry; inPlaylist follows state 2. False outside the slots.
    bool setEntry(int32_t index, const BgmListEntry& entry);

    void update(float dt);
    // Entry -1: the first playlist entry.
    void play(int32_t index, bool repeat, float fade);
    void stop(bool fade);
    void playNext(float fade);
    void playPrevious(float fade);
    // Whether channel 6 is paused, or is silent.
    bool isPaused() const;
    bool isFinished() const;

    // Null outside 0..62, for an empty slot or an entry not in use.
    const BgmListEntry* getEntry(int32_t index) const;
    int32_t getEntryCount() const { return kEntryCount; }
    int32_t countInPlaylist() const;
    int32_t getCurrentIndex() const { return m_current; }
    int32_t getPlayState() const { return m_playState; }

    void setChangeCallback(std::function<void(int32_t)> callback) { m_onChange = std::move(callback); }
    void removeChangeCallback() { m_onChange = nullptr; }
    void setHold() { m_hold = true; }
    void clearHold() { m_hold = false; }
    bool isHeld() const { return m_hold; }

private:
    BgmListMgr() = default;
    void advance(float dt);

    PlayState m_playState = kIdle;
    bool m_repeat = false;
    std::array<std::unique_ptr<BgmListEntry>, kEntryCount> m_entries;
    int32_t m_current = -1;
    int32_t m_pending = -1;
    float m_elapsed = 0.0f;
    std::function<void(int32_t)> m_onChange;
    bool m_hold = false;
};
