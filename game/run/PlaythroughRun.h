// The executable's watch over a scripted playthrough: each frame it looks at the title, the field
// and the save data for the milestones the input script expects (core/devtools/PlaythroughTracker.h) and
// notes those it sees. At the save it keeps where the player stood and what the save data held,
// and after Continue it compares the field it finds with that. A milestone's "by" frame counts the
// input script's own frames, which stop while a wait line holds the script; the frames it prints
// are the run's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/devtools/PlaythroughTracker.h"
#include "core/app/TernApp.h"
#include "platform/input/Input.h"
#include "save/sections/UserDataCostume.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataItem.h"

class PlaythroughRun {
public:
    // Reads the milestone lines of the input script named by NERITH_INPUT_SCRIPT (nothing to watch
    // without one, or when it names no milestone). The script's wait lines may then wait for any
    // milestone it expects: the wait ends once that milestone is reached or missed.
    void readScenarioFrom(const std::string& scriptPath);
    // Reads the milestone lines of a file in the input script's form (NERITH_MILESTONES) for a run
    // that a person plays: nothing of the file drives the input, each milestone is said on
    // standard error as it is reached (so what drives the desktop beside the run can follow it),
    // and the run does not end when they are settled, but when the person ends it.
    void watchMilestonesOf(const std::string& path);
    bool isActive() const { return m_tracker.isActive(); }
    // One look at the game after a frame; true once every expected milestone is settled.
    bool step(const TernApp& app, int32_t frame);
    // Settles what is still open (the run ended) and prints the summary.
    void print(int32_t lastFrame);
    bool allReached() const { return m_tracker.allReached(); }

private:
    static platform::InputWait answerWait(const char* condition, void* context);

    // What the save data held when the save was written. Kept in place: the framework's heaps
    // are gone by the time the run is printed.
    struct Snapshot {
        int32_t map = -1;
        float position[3] = {}; // field units
        std::array<int32_t, UserDataItem::kItemCount> items{};
        // Executed flags of the events, then the flag values.
        std::array<int32_t, UserDataEvent::kEventCount + UserDataEvent::kFlagCount> events{};
        // The fixed ids of the map's gimmicks whose save records say they were taken (an opened
        // box), as the save wrote them; fixed storage, since the run outlives the game's heaps.
        std::array<int32_t, UserDataFMap::kMaxListEntries> takenGimmicks{};
        int32_t takenCount = 0;
        bool isTaken(int32_t fixID) const;
        int32_t executedEvents() const;
    };
    static Snapshot takeSnapshot();
    static std::string describeDifference(const Snapshot& saved, const Snapshot& now);

    // Watching a person's run (watchMilestonesOf): the milestones already said on standard error.
    bool m_watchOnly = false;
    std::array<bool, PLAYTHROUGH_MILESTONE_COUNT> m_said{};
    // Watching a person's run: says on standard error, as each comes, what a person at the keys
    // waits for between the milestones (a character or a gimmick in reach, a battle begun and
    // ended, the battle's command menu up, the save-point menu, the file screen and its question
    // with its cursor, the camera come to stand behind a player standing still), so that what
    // drives the desktop can follow the game's screens.
    void sayMoments(int32_t frame);
    // Whether the field camera looks along the way the player faces while the player stands still
    // (as the button that turns the camera behind the player leaves it), and where the player
    // stood in the last frame looked at.
    bool isCameraBehindStandingPlayer();
    bool m_cameraBehindSaid = false;
    bool m_hasLastPlace = false;
    float m_lastPlace[3] = {};
    int32_t m_accessOwnerSaid = -1;
    bool m_battleSaid = false;
    bool m_commandMenuSaid = false;
    bool m_saveMenuSaid = false;
    bool m_fileScreenSaid = false;
    // The file screen's confirmation cursor last said (-1: no question open).
    int32_t m_confirmRowSaid = -1;

    // Free movement itself (the records' predicate: the state alone in the queue, so not under the
    // school map's screen) on a map, with no numbered event running.
    static bool isInFreeMovement();
    void watchStates(int32_t frame);
    void watchSave(int32_t frame);
    // After the save, until the quit: an item or event changed against the save, so that Continue
    // shows the file's values rather than those left in memory.
    void watchAfterSave(int32_t frame);
    void watchContinue(int32_t frame);
    void watchMainMenu(int32_t frame);
    void watchMenuScreens(int32_t frame);
    void watchCraft(int32_t frame);
    void watchPhone(int32_t frame);
    void watchMapChange(int32_t frame);
    // The school map opened on the field, its changing room led to the costume screen, a costume
    // was chosen there and the field came back.
    void watchCostume(int32_t frame);
    void watchExtras(int32_t frame);
    // Continue on the clear save: the new play-through's opener ran again and free movement came
    // with the clear data's flag turned to a play-through begun.
    void watchClearContinue(int32_t frame);

    PlaythroughTracker m_tracker;
    int32_t m_lastFrontState = -1;
    int32_t m_lastItemTotal = 0;
    bool m_fieldModeSeen = false;
    bool m_saveWritten = false;
    bool m_backAtTitle = false;
    bool m_talkSeen = false;
    // The field map Continue brought back (-1 until free movement after it).
    int32_t m_firstMapAfterContinue = -1;
    bool m_saveStateSeen = false;
    int32_t m_writesBefore = 0;
    int32_t m_failedWritesBefore = 0;
    int32_t m_readsAtTitle = 0;
    // The items held on the field after the save, last seen before the quit.
    int32_t m_itemsAtQuit = 0;
    Snapshot m_saved;
    bool m_schoolMapSeen = false;
    bool m_costumeScreenSeen = false;
    // The ending: the event that opened the clear-save mode, the game files written before it,
    // the clear save's file and the title after it.
    int32_t m_endingEvent = -1;
    int32_t m_writesBeforeEnding = 0;
    int32_t m_clearSaveSlot = -1;
    int32_t m_clearCount = 0;
    bool m_titleAfterEnding = false;
    // The reads of game files when the extras were reached, and whether the opener ran after.
    int32_t m_readsAfterExtras = -1;
    bool m_openerAfterClearContinue = false;
    // The costume of each costume character when the costume screen came up.
    std::array<int32_t, UserDataCostume::kCharacterCount> m_costumesBefore{};
};
