// The turn timeline: 24 entries whose waits run down in battle time, scaled by each character's
// speed effects and its side's ether scale; the entry that reaches 0 first gives its character the
// turn, and an action's cost becomes the character's next wait. Besides turn entries it carries
// timed follow-up skills and field actions. The turn-order icons of the entries grow on it.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "battle/model/chara/BtlTurnNotices.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CPaneBase;
}
class BtlChara;
class BtlTurnCards;
class BtlTimeline;
class BtlCharaMgr;
class BattleContext;
struct TimedSkillRecord;

class BtlTimelineEntry {
public:
    explicit BtlTimelineEntry(uint32_t entryNo) : entryNo(entryNo) {}

    // Fills the fields; the wait is 8000, 4000 when in use (callers then set the real wait).
    void reset(bool action, int32_t icon, int32_t chara, const TimedSkillRecord* timedRecord, int32_t uses,
               int32_t action_, int32_t target);
    void setWait(float w) {
        wait = w;
        costRecord = w;
    }
    void clearEntry();
    // Counts one use off; true when none is left.
    bool consumeRepeat();
    bool isInUse() const { return iconId >= 0; }
    bool isTimedSkill() const { return record != nullptr; }

    uint32_t entryNo;
    bool partySide = false;
    bool isAction = false;
    bool isFieldAction = false;
    bool followWait = false;
    int32_t iconId = -1;
    float wait = 8000.0f;
    int32_t orderNo = 0;
    bool doneMark = false;
    bool downMark = false;
    float costRecord = 0.0f;
    std::vector<float> pendingCosts;
    int32_t charaId = -1;
    const TimedSkillRecord* record = nullptr;
    int32_t actionId = -1;
    int32_t repeats = 0;
    int32_t targetId = -1;

    // ---- the entry's card on the turn-order bar ----
    // Icon commands: 1 place at (a, b) at once, 2 move to (a, b) at 520 units per second, 3 move
    // to (a, b) over time seconds, 4 wait for the move, 5 alpha to a / 100 over time, 6 sleep for
    // time, 9 opacity from a to b over time.
    struct IconCommand {
        int32_t kind = 0;
        float time = 0.0f;
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
    };
    static constexpr int32_t kIconPlace = 1;
    static constexpr int32_t kIconMoveAtSpeed = 2;
    static constexpr int32_t kIconMoveTimed = 3;
    static constexpr int32_t kIconWaitMove = 4;
    static constexpr int32_t kIconAlpha = 5;
    static constexpr int32_t kIconSleep = 6;
    static constexpr int32_t kIconOpacity = 9;
    static constexpr float kIconMoveSpeed = 520.0f;

    // Advances the curves and runs the command queue.
    void updateIcon(float dt);
    // Places the card at the icon position of the wait while followWait is set.
    void followIconWait(const BtlTimeline& timeline);
    // Appends a command; one queued into an empty queue starts at once.
    void queue(int32_t kind, float time = 0.0f, int32_t a = 0, int32_t b = 0, int32_t c = 0);
    void bindCard(BtlTurnCards* hud, vxgl::scl::CPaneBase* card, int32_t index, int32_t kind);
    void setOrderNo(int32_t n);
    void setDoneMark(bool value);
    void setFocus(bool value);
    void setDownMark(bool value);
    bool hasCard() const { return pane != nullptr; }

    std::deque<IconCommand> commands;
    float sleep = 0.0f;
    Vector3 position{0.0f, 0.0f, 0.0f};
    ambrix::AXCurve<Vector3> moveCurve;
    float alpha = 1.0f;
    ambrix::AXCurve<float> alphaCurve;
    int32_t opacity = 255;
    ambrix::AXCurve<int32_t> opacityCurve;
    BtlTurnCards* hud = nullptr;
    vxgl::scl::CPaneBase* pane = nullptr;
    vxgl::scl::CPaneBase* focusPane = nullptr;
    vxgl::scl::CPaneBase* numberPane = nullptr;
    vxgl::scl::CPaneBase* markPane = nullptr;
    vxgl::scl::CPaneBase* downPane = nullptr;
    int32_t slotIndex = -1;
    int32_t slotKind = -1;
    // The number the card shows (orderNo is the timeline's own count).
    int32_t shownOrderNo = 0;

private:
    void startIconCommand(const IconCommand& command);
    bool blocksQueue(const IconCommand& command) const;
    void moveCard();
};

// A card of the turn-order bar: kind 0 to 2 the party characters of character id 0 to 2, 3 any
// other character, 4 a timed skill.
struct BtlTimelineIconSlot {
    int32_t index = 0;
    int32_t kind = 0;
    vxgl::scl::CPaneBase* pane = nullptr;
    bool free = true;
};

// A skill that fires again by itself later (the timed-skill table).
struct TimedSkillRecord {
    bool flag = false;
    int32_t skillId = -1;
    const char* effectFiles[2] = {nullptr, nullptr};
    int32_t startWait = 0;
    int32_t interval = 0;
    // 3: the character gets a normal turn instead of the skill firing by itself.
    int32_t kind = 0;
    int32_t repeats = 0;
    int32_t entryCount = 0;
    int32_t icon = -1;
};

class BtlTimeline {
public:
    static constexpr int32_t kEntryCount = 24;
    static constexpr float kFullWait = 8000.0f;
    static constexpr float kUnitsPerSecond = 1000.0f;
    // Key bonus of a character with the advantage.
    static constexpr int32_t kAdvantageKey = 999;
    static constexpr int32_t kPartyActionLimit = 5;
    static constexpr int32_t kActionLimit = 8;

    explicit BtlTimeline(BattleContext* context) : m_context(context) {}
    ~BtlTimeline() { clear(); }
    BtlTimeline(const BtlTimeline&) = delete;
    BtlTimeline& operator=(const BtlTimeline&) = delete;

    void clear();
    // The 24 entries from the characters present (speed order with the party interleaved into
    // monster runs), then the field actions the set-up record schedules (-1 an empty slot).
    void build(BtlCharaMgr* charaMgr, std::span<const int32_t> fieldActions = {});
    void resetForRestart();
    bool update(float dt);
    // Runs time until an entry is due; true when a character's turn begins.
    bool advance(float dt);
    void tick(float dt);
    BtlTimelineEntry* findNextEntry() const;
    BtlTimelineEntry* findReadyEntry() const;
    BtlChara* selectNextActor();
    int32_t predictNextPartyActor() const;
    bool isCurrentActionEntry() const { return m_current != nullptr && m_current->isAction; }
    bool isAutomaticTurn();
    // The current timed-skill entry's character queues the skill's follow-up file as its action,
    // aimed at the entry's target (a random opponent for skills aimed at the other side).
    void prepareAutomaticAction();
    // The timed-skill record of a skill id (null when the skill has none).
    static const TimedSkillRecord* findTimedSkill(int32_t skillId);

    void finishAction(BtlChara* chara, float cost);
    void settlePendingCosts();
    void pushPendingCost(const BtlChara* chara, float cost);
    void popPendingCost(const BtlChara* chara);
    void clearPendingCosts(const BtlChara* chara);
    float getEntryWait(const BtlChara* chara, bool actionEntries) const;

    void delayChara(const BtlChara* chara, float amount);
    void hastenChara(const BtlChara* chara, float amount);
    void hastenCharaOrReset(const BtlChara* chara, float amount, float resetWait);

    void addChara(BtlChara* chara, float wait);
    void onCharaDown(BtlChara* chara, bool keepEntries);
    void onCharaRevived(const BtlChara* chara);
    // A character left the battle: every entry of its battle id becomes free (its id may be given
    // to another character).
    void onCharaRemoved(const BtlChara* chara);

    BtlTimelineEntry* queueTimedSkill(BtlChara* chara, const TimedSkillRecord* record, int32_t skillIndex,
                                      int32_t targetId, int32_t extraRepeats, int32_t extraEntries);
    bool isSideFull(int32_t side) const;
    // The notices through which the characters tell this timeline what happens (empty for none).
    static BtlTurnNotices noticesTo(BtlTimeline* timeline);
    bool removeLastActionEntry(int32_t side);
    int32_t countActionEntries(int32_t side) const;
    void removeActionEntries(int32_t side);
    void addActionRepeats(int32_t amount, int32_t side);
    int32_t getCurrentRepeats() const { return m_current != nullptr ? m_current->repeats : 0; }
    // The remaining-time value of the current entry (the uses a timed skill has left); -1 without
    // a current entry.
    int32_t getTimeLeft() const { return m_current != nullptr ? m_current->repeats : -1; }
    void scheduleFieldAction(int32_t fieldActionId);

    void noteActionCost(BtlChara* chara);
    void clearActionCost(BtlChara* chara);

    BtlTimelineEntry* findEntry(const BtlChara* chara, bool actionEntries, bool flag) const;
    void collectEntries(std::vector<BtlTimelineEntry*>& out, const BtlChara* chara, bool actionEntries,
                        bool flag) const;
    BtlTimelineEntry* findFreeEntry(float wait) const;
    void collectEntriesOfAction(std::vector<BtlTimelineEntry*>& out, int32_t actionId) const;

    const std::vector<BtlTimelineEntry*>& getEntries() const { return m_entries; }
    BtlTimelineEntry* getCurrent() const { return m_current; }
    // The battle ids of the in-use turn entries in order of their waits (ties: entry order).
    void getTurnOrder(std::vector<int32_t>& out) const;

    // Takes the HUD's turn part and reads the bar's geometry from the basic layout: the positions
    // of the party end, the monster end and the centre of the bar (zero for a missing pane).
    void bindHud(BtlTurnCards* turn, const ambrix::AXLayout* basicLayout);
    BtlTurnCards* getHudTurn() const { return m_hudTurn; }

    // ---- the turn-order bar's cards ----
    static constexpr int32_t kIconOpacityPercent = 80;
    static constexpr int32_t kIconCardKinds = 5;
    static constexpr float kIntroSeconds = 0.7f;
    static int32_t iconKindFor(int32_t charaId, bool skill);
    // Where a wait puts an icon: at the centre for 0, at the entry's end of the bar from 8000 on.
    Vector3 iconPositionOfWait(float wait, bool partySide) const;
    Vector3 iconPosition(const BtlTimelineEntry* entry) const;
    // 51 cards: the three party cards, then 24 pairs of a skill card and an other-character card.
    void createIconSlots();
    void clearIconSlots() { m_iconSlots.clear(); }
    const std::vector<BtlTimelineIconSlot>& getIconSlots() const { return m_iconSlots; }
    // Gives every in-use entry without a card a card and takes the cards of free entries back.
    void syncIconSlots();
    // An entry that has just come into use borrows its card at once and, with appear, fades in
    // at its place (joining characters and timed skills; field actions only take the card).
    void showNewIcon(BtlTimelineEntry* entry, BtlChara* chara, bool skill, bool appear);
    void assignIconSlot(BtlTimelineEntry* entry, BtlChara* chara, bool skill);
    void attachIconSlot(BtlTimelineEntry* entry, BtlTimelineIconSlot* slot, BtlChara* chara);
    void releaseIconSlot(const vxgl::scl::CPaneBase* pane);
    void hideEntryIcon(BtlTimelineEntry* entry);
    // Every frame: cards follow the entries, icons animate, numbers count the in-use entries.
    void updateIcons(float dt);
    void renumber();
    void refreshDoneMarks();
    void setIconsFollowWait(bool value);
    bool isAnimating() const;
    void snapIcons();
    void playAppear(BtlTimelineEntry* entry);
    // The icons drop into place one after the other within 0.7 s.
    void playIntro();
    // The card moves to where the cost would put the character; the HUD's preview marker shows
    // on it.
    void previewCost(const BtlChara* chara, float cost);
    // The card goes back to the mean of the queued costs (with showPreview the preview marker
    // follows it) or, with none queued, to the character's wait with the marker hidden.
    void placeCharaIcon(const BtlChara* chara, bool showPreview = false);
    void dimCurrentIcon();
    void markTargets(const BtlChara* cursorChara, const std::vector<BtlChara*>& targets);
    void clearTargetMarks();
    enum BarPoint : int32_t { kBarPartyEnd = 0, kBarMonsterEnd = 1, kBarCentre = 2, kBarPointCount = 3 };
    const Vector3& getBarPoint(int32_t point) const { return m_barPoints[point]; }

private:
    BtlCharaMgr* charaMgr() const;
    BtlChara* charaOf(const BtlTimelineEntry* entry) const;
    bool isEligible(const BtlTimelineEntry* entry) const;
    bool timeRuns(const BtlTimelineEntry* entry) const;
    int32_t sideOf(const BtlTimelineEntry* entry) const;
    bool matchesClass(const BtlTimelineEntry* entry, bool actionEntries, bool flag) const;
    void makeTurnCurrent(BtlTimelineEntry* entry);
    void sortByWait();

    BattleContext* m_context;
    const ambrix::AXLayout* m_basicLayout = nullptr;
    std::vector<BtlTimelineEntry*> m_entries;
    BtlTimelineEntry* m_current = nullptr;
    std::vector<BtlChara*> m_costMembers;
    BtlTurnCards* m_hudTurn = nullptr;
    Vector3 m_barPoints[kBarPointCount];
    std::vector<BtlTimelineIconSlot> m_iconSlots;
};
