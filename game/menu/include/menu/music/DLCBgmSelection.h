// The rules of the music selection: which targets and tracks the player sees, the assignment of
// downloaded tracks to a target (up to ten, kept in the save section of music assignments),
// previewing a target's music with a chosen track, using a whole music source at once, keeping or
// restoring the assignments when the player leaves with changes, and giving back the music that
// played when the selection began. The selection screen drives it from its pages.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/music/DLCBgm.h"

class DLCBgmSelection {
public:
    static constexpr DLCBgmTrackRef kNoPair{-1, -1};

    explicit DLCBgmSelection(const DLCBgm& catalogue);

    // A target or track shows when its event is 0 or less or has run in the current game.
    static bool isVisible(int32_t event);
    // Target indices by list position: target 0 first, then every other visible target in order.
    std::vector<int32_t> listTargets() const;

    // Backs the assignments up and remembers the music playing now (the stream slot any music
    // plays on), to give it back when the selection ends.
    void begin();
    int32_t getSavedMusic() const { return m_savedMusic; }
    DLCBgmTrackRef getPreview() const { return m_preview; }

    // The music table entry whose file name holds the target's first file name; -1 when none.
    int32_t targetMusic(int32_t target) const;
    // Stops what plays and plays the target's music with the pair as the preview (kNoPair: none).
    void playTarget(int32_t target, DLCBgmTrackRef preview);

    // Deciding a track of the current source on the tracks page: a visible track not yet assigned
    // is added (when a place is free) and previewed; an assigned one is removed. Answers whether
    // the assignments changed; a hidden track, or an eleventh one, changes nothing.
    bool decideTrack(int32_t target, DLCBgmTrackRef pair);
    // Listening to a visible track on the target without keeping it: the target's music plays with
    // the track as the preview, and an assignment made only for that is taken back. False for a
    // hidden track.
    bool previewTrack(int32_t target, DLCBgmTrackRef pair);
    // Removes every track of the source from the target.
    void removeSource(int32_t target, int32_t product);
    // Clears every target, then gives each visible target every visible track of the source that
    // belongs to it.
    void useWholeSource(int32_t product);
    // Clears a target's places.
    void clearTarget(int32_t target);

    bool hasChanges() const;
    // Leaving with changes: keep them or put back the assignments of the start.
    void finish(bool keep);
    // Gives back the music of the start: the preview stops (on the field only when it is not the
    // field's own assignment) and the saved music plays again.
    void leave(bool onField);

private:
    bool isTrackVisible(DLCBgmTrackRef pair) const;
    // Plays the music of the start again, when there was one.
    void playSavedMusic() const;

    const DLCBgm& m_catalogue;
    int32_t m_savedMusic = -1;
    DLCBgmTrackRef m_preview = kNoPair;
};
