// A battle character's status effects: buffs, debuffs and bad statuses with the stacking rules of
// their kind, counted down by turns and by battle time, removed by kind, replacement group or cure
// category, and summed into the character's parameters. Every change that alters the set of
// effects has the owner recalculate its parameters. The list knows its owner only through the
// hooks the owner gives it, so it sits below the character that holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// What a status list asks of its owner and tells it; an empty hook asks nothing (0, not marked)
// and tells nobody, as for a list without an owner.
struct BtlStatusOwner {
    // The owner's parameter of the index (scaled effects take a share of it).
    std::function<int32_t(int32_t)> param;
    // Whether an entry added now is marked (the battle's variable 44 names something).
    std::function<bool()> marksNewEntries;
    // An entry was added, before the parameters are recalculated.
    std::function<void()> added;
    // The set of effects changed: the owner recalculates its parameters.
    std::function<void()> changed;
    // An entry was removed by its kind, after the removal.
    std::function<void()> removedByKind;
    // A timed death effect ran out.
    std::function<void()> timedDeath;
};

struct BtlStatusEntry {
    static constexpr int32_t kDeltaCount = 20;

    int32_t kind = -1;
    // Turns the entry still lasts; -1: not limited by turns.
    int32_t turnsLeft = -1;
    // Battle time units the entry still lasts; 0 or less: not limited by time.
    float timeLeft = 0.0f;
    // Time units since the entry was added or its tick was last taken.
    float elapsed = 0.0f;
    float value = 0.0f;
    int32_t param = 0;
    // Parameter changes, indexed like the character's parameters.
    int32_t deltas[kDeltaCount] = {};
    int32_t group = -1;
    // Added while battle variable 44 named something.
    bool marked = false;
    bool active = true;
};

class BtlStatusList {
public:
    // Time units between two ticks of a periodic effect.
    static constexpr float kTickUnits = 1000.0f;

    BtlStatusList() = default;
    ~BtlStatusList() { clear(); }
    BtlStatusList(const BtlStatusList&) = delete;
    BtlStatusList& operator=(const BtlStatusList&) = delete;

    void setOwner(BtlStatusOwner owner) { m_owner = std::move(owner); }

    // ---- per-kind rules ----
    static float durationOf(int32_t kind, int32_t param);
    static int32_t groupOf(int32_t kind);
    static bool alwaysStacks(int32_t kind) { return kind >= 74 && kind <= 77; }
    // The HUD icon of a status, -1 for none.
    static int32_t statusIconIndex(int32_t kind, int32_t value);

    // ---- changes ----
    // turns of 0 or -1: not limited by turns. Kind -1 adds nothing.
    void add(int32_t kind, int32_t value, int32_t param = 0, int32_t turns = -1);
    // Removes the oldest entry of the kind; the owner is told afterwards.
    bool remove(int32_t kind);
    // The cure and cancel categories by act tag; count bounds the counted categories.
    bool removeByAct(int32_t act, int32_t count);
    void removeAt(int32_t index);
    // Drops everything without recalculation.
    void clear() { m_entries.clear(); }
    // Drops every entry but those of kind 1 (a revival waiting), then recalculates.
    void clearExceptKind1();
    void setValue(int32_t kind, int32_t value);
    // One turn of the owner passed: turn counts run down, growing kinds grow.
    void onTurn();
    // Runs every entry by the battle time units of a frame; always true.
    bool advanceTime(float units);

    // ---- queries ----
    bool has(int32_t kind) const { return indexOfKind(kind) != -1; }
    int32_t indexOfKind(int32_t kind) const;
    int32_t indexOfGroup(int32_t group) const;
    int32_t count() const { return int32_t(m_entries.size()); }
    const BtlStatusEntry* find(int32_t kind) const;
    int32_t getValue(int32_t kind) const;
    int32_t getParam(int32_t kind) const;
    bool anyMarked() const;
    bool isTickReady(int32_t kind) const;
    // The value (param) once a tick is due, restarting the tick; 0 before.
    int32_t takeTickValue(int32_t kind);
    int32_t takeTickParam(int32_t kind);
    // Adds every entry's parameter changes to params (20 values).
    void sumDeltas(int32_t* params) const;
    const std::vector<BtlStatusEntry>& getEntries() const { return m_entries; }

private:
    void fillDeltas(BtlStatusEntry& entry, int32_t value) const;
    void recalcOwner();

    std::vector<BtlStatusEntry> m_entries;
    BtlStatusOwner m_owner;
};
