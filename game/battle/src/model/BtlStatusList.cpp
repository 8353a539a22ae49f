// The status-effect list.
#include "battle/model/BtlStatusList.h"

#include <algorithm>
#include <limits>

#include "vxgl/math/ScalarMath.h"

namespace {

// Keeps a character's status effects in m_entries, oldest first, and tells the owner about changes
// through callbacks that may be unset. add works out an entry's time limit, group and parameter
// deltas, lets it replace a conflicting entry and appends it. onTurn and advanceTime count entries
// down by turns and by time units and drop those that run out, while sumDeltas adds the effects of
// the remaining ones to a parameter array. The behaviour hangs on the kind numbers, and
// durationOf, groupOf, statusIconIndex, fillDeltas and removeByAct each have their own table of
// them, so a new kind has to be considered in each.
bool statusKindIn(int32_t kind, int32_t lo, int32_t hi) { return kind >= lo && kind <= hi; }

// v x P / 100 truncated, but never smaller in magnitude than v itself.
int32_t statusScaledDelta(int32_t v, int32_t p) {
    // The product is taken in 64 bits so that it cannot overflow. With p 150, v 20 gives 30 and v
    // -20 gives -30; with p 50, v 20 scales to 10 and is held at 20.
    const int64_t wide = int64_t(v) * int64_t(p) / 100;
    const int32_t scaled = int32_t(std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
    return v >= 0 ? std::max(scaled, v) : std::min(scaled, v);
}

// Times three, saturating (the value comes from skill data).
int32_t statusTriple(int32_t v) {
    return int32_t(std::clamp<int64_t>(int64_t(v) * 3, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace

// Gives the time limit that advanceTime counts down, where 0 means no limit. The first set of
// kinds takes its limit from param, the others have fixed ones; kind 24 is cut out of the range 15
// to 25 and has none.
float BtlStatusList::durationOf(int32_t kind, int32_t param) {
    if (kind == 2 || kind == 3 || kind == 29 || statusKindIn(kind, 35, 41) || kind == 44 || kind == 46 ||
        kind == 64 || statusKindIn(kind, 68, 79) || statusKindIn(kind, 87, 89))
        return float(param);
    if (kind == 26)
        return 2000.0f;
    if (kind == 27)
        return 5000.0f;
    if ((statusKindIn(kind, 15, 25) && kind != 24) || kind == 28 || kind == 47 || statusKindIn(kind, 50, 57) ||
        kind == 90 || statusKindIn(kind, 92, 95) || statusKindIn(kind, 97, 100) || kind == 102)
        return 10000.0f;
    return 0.0f;
}

// Kinds of one group push each other out: adding kind 68 replaces an entry of kind 35, as both are
// in group 0. A kind with -1 competes only with itself.
int32_t BtlStatusList::groupOf(int32_t kind) {
    switch (kind) {
    case 35: case 68: return 0;
    case 37: case 70: return 1;
    case 38: case 71: return 2;
    case 39: case 72: return 3;
    case 40: case 73: return 4;
    case 41: case 78: return 6;
    case 32: case 33: case 34: return 7;
    case 0: case 1: return 8;
    case 48: case 49: return 9;
    case 42: case 43: return 10;
    case 81: return 11;
    default: return -1;
    }
}

// For kinds 42, 44 and 47 the sign of the value picks the icon: kind 42 gives 16 for -5 and 1 for
// 5. Kinds can share an icon, as 2 and 4 do, and -1 means the kind has none.
int32_t BtlStatusList::statusIconIndex(int32_t kind, int32_t value) {
    switch (kind) {
    case 36: return 0;
    case 42: return value < 0 ? 16 : 1;
    case 43: return 2;
    case 37: return 3;
    case 38: return 4;
    case 39: return 5;
    case 40: return 6;
    case 46: return 7;
    case 47: return value < 0 ? 23 : 8;
    case 44: return value < 0 ? 24 : 9;
    case 41: return 10;
    case 48: return 11;
    case 2: case 4: return 12;
    case 3: return 13;
    case 1: return 14;
    case 69: return 15;
    case 70: return 18;
    case 71: return 19;
    case 72: return 20;
    case 73: return 21;
    case 79: return 22;
    case 78: return 25;
    case 87: case 88: return 27;
    case 89: return 28;
    case 29: return 29;
    case 27: return 30;
    case 20: return 31;
    case 26: return 32;
    default: return -1;
    }
}

// Works out, once at the time of adding, what the entry changes in the owner's parameters. The
// index of a delta is the index of the parameter it is added to, which is why deltas[5] is scaled
// by parameter 5. Without a param callback the scaling base is 0, so the scaled kinds give v
// itself.
void BtlStatusList::fillDeltas(BtlStatusEntry& entry, int32_t v) const {
    auto ownerParam = [this](int32_t i) { return m_owner.param ? m_owner.param(i) : 0; };
    switch (entry.kind) {
    case 35: case 68: case 92: case 97:
        // A value of 10 adds 10 to parameter 0 and 30 each to parameters 5 and 7.
        entry.deltas[0] = v;
        entry.deltas[5] = statusTriple(v);
        entry.deltas[7] = statusTriple(v);
        break;
    case 37: case 70: case 74: case 93: case 98:
        entry.deltas[5] = statusScaledDelta(v, ownerParam(5));
        break;
    case 38: case 71: case 75: case 94: case 99:
        entry.deltas[6] = statusScaledDelta(v, ownerParam(6));
        break;
    case 39: case 72: case 76: case 95: case 100:
        entry.deltas[7] = statusScaledDelta(v, ownerParam(7));
        break;
    case 40: case 73: case 77:
        entry.deltas[8] = statusScaledDelta(v, ownerParam(8));
        break;
    case 47:
        entry.deltas[12] = v;
        break;
    case 65: case 106:
        entry.deltas[5] = entry.deltas[6] = entry.deltas[7] = v;
        break;
    default:
        break;
    }
}

void BtlStatusList::recalcOwner() {
    if (m_owner.changed)
        m_owner.changed();
}

void BtlStatusList::add(int32_t kind, int32_t value, int32_t param, int32_t turns) {
    if (kind == -1)
        return;
    // No turn limit is stored as -1, because onTurn takes a count of 0 as run out.
    if (turns == 0)
        turns = -1;
    const float timeLeft = durationOf(kind, param);
    const int32_t group = groupOf(kind);
    int32_t existing = -1;
    // A kind that always stacks skips the search, so several entries of it can stand side by side.
    if (!alwaysStacks(kind))
        existing = group == -1 ? indexOfKind(kind) : indexOfGroup(group);
    if (existing != -1) {
        // A lasting entry of value 30 turns away its own kind at 30 or 20 and gives way at 40;
        // another kind of the group replaces it whatever the values. The reference points into the
        // vector and must not be used after the erase.
        const BtlStatusEntry& old = m_entries[size_t(existing)];
        // A lasting effect of the same kind is kept against one that is not stronger.
        if (old.kind == kind && old.turnsLeft == -1 && old.timeLeft == 0.0f && old.value >= float(value))
            return;
        m_entries.erase(m_entries.begin() + existing);
    }
    BtlStatusEntry entry;
    entry.kind = kind;
    entry.value = float(value);
    entry.param = param;
    entry.group = group;
    entry.turnsLeft = turns;
    entry.timeLeft = timeLeft;
    entry.marked = m_owner.marksNewEntries && m_owner.marksNewEntries();
    fillDeltas(entry, value);
    m_entries.push_back(entry);
    // The entry is already in the list when the callbacks run, so an owner that sums the deltas in
    // them includes it.
    if (m_owner.added)
        m_owner.added();
    recalcOwner();
}

// Removes only the oldest entry of the kind. removedByKind is called from here alone, after the
// owner's recalculation; entries that run out or are replaced do not trigger it.
bool BtlStatusList::remove(int32_t kind) {
    const int32_t index = indexOfKind(kind);
    if (index == -1)
        return false;
    removeAt(index);
    if (m_owner.removedByKind)
        m_owner.removedByKind();
    return true;
}

void BtlStatusList::removeAt(int32_t index) {
    if (index < 0 || index >= count())
        return;
    m_entries.erase(m_entries.begin() + index);
    recalcOwner();
}

// Translates an act number into the kinds it takes away and reports whether any entry went. count
// limits acts 59 and 61 only; the other acts ignore it, and an unlisted act removes nothing.
bool BtlStatusList::removeByAct(int32_t act, int32_t count) {
    bool removed = false;
    auto removeKinds = [&](std::initializer_list<int32_t> kinds) {
        for (int32_t kind : kinds)
            removed |= remove(kind);
    };
    // Walks from the newest entry to the oldest, removing the oldest entry of each matching kind.
    auto removeCounted = [&](auto matches) {
        int32_t done = 0;
        for (int32_t i = this->count() - 1; i >= 0 && done < count; --i) {
            // The callbacks run by remove may shorten the list further, so the index is tested
            // again before it is used.
            if (i >= this->count())
                continue;
            const int32_t kind = m_entries[size_t(i)].kind;
            if (matches(kind) && remove(kind)) {
                removed = true;
                ++done;
            }
        }
    };
    if (act >= 46 && act <= 53) {
        // Acts 46 to 53 map in order to kinds 16 to 23: act 48 removes kind 48 - 46 + 16 = 18.
        removeKinds({act - 46 + 16});
    } else if (act == 54 || act == 55) {
        removeKinds({act == 54 ? 25 : 26});
    } else if (act == 56 || act == 57) {
        // The order is crossed here: act 56 removes kind 28 and act 57 removes kind 27.
        removeKinds({act == 56 ? 28 : 27});
    } else if (act == 58) {
        removeKinds({29});
    } else if (act == 59) {
        removeCounted([](int32_t kind) { return kind >= 16 && kind <= 31; });
    } else if (act == 60 || act == 238) {
        removeKinds({16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28, 27, 29});
    } else if (act == 61) {
        removeCounted([](int32_t kind) { return (kind >= 0 && kind <= 15) || (kind >= 35 && kind <= 67); });
    } else if (act == 62) {
        // Takes out every entry of the matching kinds, stacked ones included. remove deletes the
        // first entry of the kind and runs callbacks, so the index can no longer be relied on and
        // the scan starts again at 0. Kind 69 is not matched.
        for (int32_t i = 0; i < this->count();) {
            const int32_t kind = m_entries[size_t(i)].kind;
            if ((kind == 68 || statusKindIn(kind, 70, 77) || statusKindIn(kind, 97, 100)) && remove(kind)) {
                removed = true;
                i = 0;
                continue;
            }
            ++i;
        }
    }
    return removed;
}

// The owner is recalculated even if nothing was dropped, and removedByKind is not called.
void BtlStatusList::clearExceptKind1() {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const BtlStatusEntry& e) { return e.kind != 1; }),
                    m_entries.end());
    recalcOwner();
}

// Changes the value of the oldest entry of the kind and nothing else: its deltas and time limit
// stay, and the owner is not told.
void BtlStatusList::setValue(int32_t kind, int32_t value) {
    const int32_t index = indexOfKind(kind);
    if (index != -1)
        m_entries[size_t(index)].value = float(value);
}

void BtlStatusList::onTurn() {
    bool changed = false;
    for (BtlStatusEntry& entry : m_entries) {
        // The test comes before the countdown, so an entry added with 2 turns survives two calls
        // (2 to 1, 1 to 0) and goes on the third. That call also lowers its count to -1, but
        // active is already false, so it is not mistaken for a lasting one.
        if (entry.turnsLeft == 0)
            entry.active = false;
        if (entry.turnsLeft != -1)
            --entry.turnsLeft;
        if (entry.kind >= 105 && entry.kind <= 107) {
            // These kinds grow each turn: value 10 with param 5 becomes 15 after one call. The
            // changed flag makes the owner recalculate although the list keeps its size.
            entry.value += float(entry.param);
            changed = true;
        }
    }
    const size_t before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const BtlStatusEntry& e) { return !e.active; }),
                    m_entries.end());
    if (changed || m_entries.size() != before)
        recalcOwner();
}

bool BtlStatusList::advanceTime(float units) {
    bool timedDeath = false;
    for (BtlStatusEntry& entry : m_entries) {
        entry.elapsed += units;
        // A time limit of 0 means none, so only positive ones are counted down; without this test
        // a lasting entry would drop below 0 and be removed.
        if (entry.timeLeft > 0.0f) {
            entry.timeLeft -= units;
            if (entry.timeLeft <= 0.0f)
                entry.active = false;
        }
        if (!entry.active && entry.kind == 29)
            timedDeath = true;
    }
    const size_t before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const BtlStatusEntry& e) { return !e.active; }),
                    m_entries.end());
    // The death is noted in the loop but reported only after the erase, so the callback can change
    // the list without disturbing a loop over it.
    if (timedDeath && m_owner.timedDeath)
        m_owner.timedDeath();
    if (m_entries.size() != before)
        recalcOwner();
    return true;
}

// add appends at the end, so the first match is the oldest entry of the kind.
int32_t BtlStatusList::indexOfKind(int32_t kind) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind == kind)
            return int32_t(i);
    return -1;
}

int32_t BtlStatusList::indexOfGroup(int32_t group) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].group == group)
            return int32_t(i);
    return -1;
}

// The pointer leads into m_entries and holds only until an entry is added or removed.
const BtlStatusEntry* BtlStatusList::find(int32_t kind) const {
    const int32_t index = indexOfKind(kind);
    return index == -1 ? nullptr : &m_entries[size_t(index)];
}

// A missing entry and one with value 0 both give 0; find tells them apart.
int32_t BtlStatusList::getValue(int32_t kind) const {
    const BtlStatusEntry* entry = find(kind);
    return entry != nullptr ? truncToInt32(entry->value) : 0;
}

int32_t BtlStatusList::getParam(int32_t kind) const {
    const BtlStatusEntry* entry = find(kind);
    return entry != nullptr ? entry->param : 0;
}

bool BtlStatusList::anyMarked() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const BtlStatusEntry& e) { return e.marked; });
}

bool BtlStatusList::isTickReady(int32_t kind) const {
    const BtlStatusEntry* entry = find(kind);
    return entry != nullptr && entry->elapsed >= kTickUnits;
}

// The clock goes back to 0 and does not keep the surplus, so one long advance yields a single
// tick. takeTickParam uses the same clock: after one of the two has taken the tick, the other
// returns 0 until kTickUnits have passed again.
int32_t BtlStatusList::takeTickValue(int32_t kind) {
    if (!isTickReady(kind))
        return 0;
    BtlStatusEntry& entry = m_entries[size_t(indexOfKind(kind))];
    entry.elapsed = 0.0f;
    return truncToInt32(entry.value);
}

int32_t BtlStatusList::takeTickParam(int32_t kind) {
    if (!isTickReady(kind))
        return 0;
    BtlStatusEntry& entry = m_entries[size_t(indexOfKind(kind))];
    entry.elapsed = 0.0f;
    return entry.param;
}

// Adds to what params already holds, so the caller fills it beforehand; it needs room for
// kDeltaCount values.
void BtlStatusList::sumDeltas(int32_t* params) const {
    for (const BtlStatusEntry& entry : m_entries)
        for (int32_t i = 0; i < BtlStatusEntry::kDeltaCount; ++i)
            params[i] += entry.deltas[i];
}
