// The milestones of a scripted playthrough and the summary a run prints of them. An input script
// names the milestones it leads to in comment lines the input layer skips:
//
//   # milestone <name> by <frame>
//
// (the name from the table of milestones below, the frame by which it must be reached). The run
// reports each milestone it sees; one still open when its frame has passed, or when the run ends,
// is missed. The summary names every expected milestone in the script's order, reached or missed
// and why, and ends with the count of those reached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum PlaythroughMilestone : int32_t {
    PLAYTHROUGH_TITLE,         // the title screen is up
    PLAYTHROUGH_NEW_GAME,      // New Game decided and the field-map mode started
    PLAYTHROUGH_OPENING_EVENT, // the opening conversation showed its lines and took a choice
    PLAYTHROUGH_FIELD,         // free movement on a field map
    PLAYTHROUGH_TALK,          // a conversation with an NPC on the field ended
    PLAYTHROUGH_ITEM_BOX,      // a gimmick gave items
    PLAYTHROUGH_FIELD_BATTLE,  // a battle started from the field was won and free movement is back
    PLAYTHROUGH_SAVE,          // a game file was written at a save point
    PLAYTHROUGH_AFTER_SAVE,    // after the save, the game changed an item or event that the file keeps
    PLAYTHROUGH_QUIT_TO_TITLE, // the title is up again after the save
    PLAYTHROUGH_CONTINUE,      // Continue brought back the field as it was saved
    PLAYTHROUGH_MAIN_MENU,     // the main menu opened over the field, its screens visited, and closed
    PLAYTHROUGH_LIBRARY,       // the library opened from the main menu and closed again
    PLAYTHROUGH_OPTIONS,       // the main menu's options changed a setting and wrote the system file
    PLAYTHROUGH_CRAFT,         // an item was crafted at a making station and free movement is back
    PLAYTHROUGH_PHONE,         // the phone taken out on the field opened two apps and was put away
    PLAYTHROUGH_MAP_CHANGE,    // a door led to a second field map; its terrain, sky and river are named
    PLAYTHROUGH_COSTUME,       // the school map's changing room changed a costume and the field came back
    PLAYTHROUGH_EXTRAS,        // the ending wrote the clear save; the title's extras opened a screen
    PLAYTHROUGH_CLEAR_CONTINUE, // Continue on the clear save began a new play-through on the field
    PLAYTHROUGH_MILESTONE_COUNT,
};

class PlaythroughTracker {
public:
    // The milestone's name in scripts and summaries ("opening-event"); "?" outside the table.
    static const char* name(int32_t milestone);
    // The milestone of a name; -1 for none.
    static int32_t find(std::string_view name);

    // Takes the milestone lines of an input script (every other line is left alone). A line that
    // starts "# milestone" but cannot be read, names no milestone or names one twice is kept as a
    // problem: it counts as expected and missed, so a mistyped scenario never passes.
    void readScenario(std::string_view script);
    // True when the script expected anything.
    bool isActive() const { return !m_entries.empty(); }
    bool isExpected(int32_t milestone) const { return indexOf(milestone) >= 0; }
    // Expected and neither reached nor missed yet.
    bool isOpen(int32_t milestone) const;
    // The frame a reached milestone was reached at; -1 for one not reached (or not expected).
    int32_t reachedFrame(int32_t milestone) const;

    // A milestone seen at a frame, with a few words on what was seen; only an open one changes.
    void reach(int32_t milestone, int32_t frame, const std::string& detail = {});
    // An open milestone that can no longer be reached, and why.
    void miss(int32_t milestone, const std::string& reason);
    // Misses every open milestone whose frame lies before this one.
    void step(int32_t frame);
    // Misses every open milestone: the run ended at that frame.
    void endRun(int32_t frame);

    // Every expected milestone reached or missed.
    bool isSettled() const;
    int32_t getExpectedCount() const { return int32_t(m_entries.size()); }
    int32_t getReachedCount() const;
    bool allReached() const { return getReachedCount() == getExpectedCount(); }

    // One line per expected milestone, then "N of M milestones reached" (without the run's prefix).
    std::vector<std::string> summary() const;

private:
    // The tests' reader of the private state (tests/support/core).
    friend struct CoreProbe;
    enum class Outcome { open, reached, missed };
    static constexpr size_t kTextBytes = 240;
    struct Entry {
        int32_t milestone = -1; // -1: a scenario line that could not be read
        int32_t deadline = 0;
        Outcome outcome = Outcome::open;
        int32_t frame = -1;
        // The detail of a reached one, the reason of a missed one, the bad line (cut to fit).
        char text[kTextBytes] = {};
        void setText(const std::string& value);
    };
    int32_t indexOf(int32_t milestone) const;

    std::vector<Entry> m_entries;
};
