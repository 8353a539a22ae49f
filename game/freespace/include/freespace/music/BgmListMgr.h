// The music list: the game's unlockable music tracks (63 entries built from the jukebox data table)
// and the player that plays the chosen ones (the playlist) on BGM channel 6, apart from the mode
// music on channel 0. Each track runs for its length and is then replaced by the next playlist
// entry after a 3-second fade; a repeated track restarts instead. While held, the list neither
// advances nor starts a pending track. Entry states live in one of two unlock tables: the game
// save's (mode 0) or the system data's (mode 1).
//
// Created on the loading thread (published only once fully built), used on the game thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct JukeboxRecord;

// One track of the jukebox data, converted.
struct JukeboxDataRecord {
    int32_t index = 0;
    int32_t nameTextId = -1;
    int32_t bgmId = -1;
    int32_t viewImage = 0;
    int32_t eventId = -1;
    int32_t seconds = 0;
    bool inUse = false;
    float volume = 0.0f;

    // Names looked up (text, BGM and event tags); a NaN or negative volume becomes 0.
    static JukeboxDataRecord fromRow(int32_t index, const JukeboxRecord& row);
};

class BgmListEntry {
public:
    enum State : int32_t { kNotListed = 0, kNew = 1, kInPlaylist = 2, kKnown = 3 };

    BgmListEntry(const JukeboxDataRecord& record, int32_t state)
        : m_record(record), m_inPlaylist(state == kInPlaylist), m_state(state) {}

    int32_t getIndex() const { return m_record.index; }
    int32_t getNameTextId() const { return m_record.nameTextId; }
    int32_t getBgmId() const { return m_record.bgmId; }
    int32_t getEventId() const { return m_record.eventId; }
    int32_t getSeconds() const { return m_record.seconds; }
    float getVolume() const { return m_record.volume; }
    bool isInUse() const { return m_record.inUse; }
    int32_t getState() const { return m_state; }
    bool isInPlaylist() const { return m_inPlaylist; }
    void setInPlaylist(bool on) { m_inPlaylist = on; }
    void setState(int32_t state) { m_state = state; }

private:
    JukeboxDataRecord m_record;
    bool m_inPlaylist;
    int32_t m_state;
};

class BgmListMgr {
public:
    static constexpr int32_t kEntryCount = 63;
    static constexpr int32_t kChannel = 6;
    static constexpr float kFadeSeconds = 3.0f;
    static constexpr int32_t kMarqueeUnlock = 1;
    enum PlayState : int32_t { kIdle = 0, kPlaying = 1, kSwitching = 2 };
    enum Mode : uint8_t { kGameTable = 0, kSystemTable = 1 };

    // The singleton, created and initialised on first use.
    static BgmListMgr* get();
    static bool exists();
    static void release();

    // Back to idle; reads the jukebox data table again and rebuilds the entries from it with the
    // states of the current mode's unlock table.
    void initialize();
    void update(float dt);
    // Entry -1: the first playlist entry.
    void play(int32_t index, bool repeat, float fade);
    void stop(bool fade);
    void playNext(float fade);
    void playPrevious(float fade);
    void togglePause();
    bool isPaused() const;
    bool isFinished() const;
    // Flips the entry's playlist flag and answers the new value (false for an invalid index).
    bool togglePlaylist(int32_t index);

    // Null outside 0..62, for an empty slot or an entry not in use.
    const BgmListEntry* getEntry(int32_t index) const;
    int32_t getEntryCount() const { return kEntryCount; }
    int32_t countInPlaylist() const;
    int32_t getCurrentIndex() const { return m_current; }
    int32_t getPlayState() const { return m_playState; }
    uint8_t getMode() const { return m_mode; }
    bool hasNewEntry() const;
    // Sets the entry's state and writes it to the current mode's unlock table; false for an index
    // outside 0..62 (or an empty slot) or a state outside 0..3.
    bool setEntryState(int32_t index, int32_t state);
    // Switches the unlock table (mode 0 with reset locks every entry again) and stops channel 6.
    void setMode(uint8_t mode, bool reset);
    // Entries not listed yet whose unlock event this is become new; a marquee message of kind 1
    // is queued when any changed.
    void unlockByEvent(int32_t eventId);

    void setChangeCallback(std::function<void(int32_t)> callback) { m_onChange = std::move(callback); }
    void removeChangeCallback() { m_onChange = nullptr; }
    void setHold() { m_hold = true; }
    void clearHold() { m_hold = false; }
    bool isHeld() const { return m_hold; }

    // Where channel 6's status word comes from: the BGM stream player (null, the default) or a
    // test's script. Playing is the word's playing bit without its paused bit.
    using StatusSource = uint32_t (*)(int32_t channel);
    static void setStatusSource(StatusSource source);

    BgmListMgr() = default;

private:
    void advance(float dt);
    BgmListEntry* entryAt(int32_t index);

    PlayState m_playState = kIdle;
    bool m_repeat = false;
    std::array<std::unique_ptr<BgmListEntry>, kEntryCount> m_entries;
    int32_t m_current = -1;
    int32_t m_pending = -1;
    float m_elapsed = 0.0f;
    std::function<void(int32_t)> m_onChange;
    bool m_hold = false;
    uint8_t m_mode = kGameTable;
};
