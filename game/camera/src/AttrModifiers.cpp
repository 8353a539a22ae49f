// The attribute modifier table and the routines over lists of modifier ids.
#include "camera/AttrModifiers.h"

#include <iterator>

namespace {

// Holds the table of attribute modifiers and the rules for reading it and for keeping lists of
// modifier ids. An id selects a row by its place in the table, and a row acts only on the kinds it
// names. The get routines answer for one id, the max and pick routines choose the strongest effect
// in a list, and the add routines decide what enters a list.
constexpr int32_t kNone = -1;

// The row order is the id order, so a row put in the middle shifts the ids after it. Each row
// gives its kinds, the factor and the amount.
constexpr BtlAttrModifierRow kRows[] = {
    {{4, 5, 6, 7}, 0.7f, 0},              // 8
    {{4, 5, 6, 7}, 0.5f, 0},              // 9
    {{0, kNone, kNone, kNone}, 0.7f, 0},  // 10
    {{0, kNone, kNone, kNone}, 0.5f, 0},  // 11
    {{0, kNone, kNone, kNone}, 1.5f, 100},
    {{1, kNone, kNone, kNone}, 0.7f, 0},
    {{1, kNone, kNone, kNone}, 0.5f, 0},
    {{1, kNone, kNone, kNone}, 1.5f, 100}, // 15
    {{0, kNone, kNone, kNone}, 0.0f, -100},
    {{1, kNone, kNone, kNone}, 0.0f, -100},
    {{4, kNone, kNone, kNone}, 0.75f, 0}, // 18
    {{4, kNone, kNone, kNone}, 0.5f, 0},
    {{4, kNone, kNone, kNone}, 1.25f, 0},
    {{4, kNone, kNone, kNone}, 1.5f, 0},
    {{5, kNone, kNone, kNone}, 0.75f, 0}, // 22
    {{5, kNone, kNone, kNone}, 0.5f, 0},
    {{5, kNone, kNone, kNone}, 1.25f, 0},
    {{5, kNone, kNone, kNone}, 1.5f, 0},
    {{6, kNone, kNone, kNone}, 0.75f, 0}, // 26
    {{6, kNone, kNone, kNone}, 0.5f, 0},
    {{6, kNone, kNone, kNone}, 1.25f, 0},
    {{6, kNone, kNone, kNone}, 1.5f, 0},
    {{7, kNone, kNone, kNone}, 0.75f, 0}, // 30
    {{7, kNone, kNone, kNone}, 0.5f, 0},
    {{7, kNone, kNone, kNone}, 1.25f, 0},
    {{7, kNone, kNone, kNone}, 1.5f, 0},
    {{4, kNone, kNone, kNone}, 0.0f, 0}, // 34
    {{5, kNone, kNone, kNone}, 0.0f, 0},
    {{6, kNone, kNone, kNone}, 0.0f, 0},
    {{7, kNone, kNone, kNone}, 0.0f, 0}, // 37
};
static_assert(std::size(kRows) == kAttrModifierEnd - kFirstAttrModifierId);

// The row that applies to kind, or null.
const BtlAttrModifierRow* rowFor(int32_t kind, int32_t id) {
    const BtlAttrModifierRow* row = getAttrModifierRow(id);
    // The range check on kind also keeps -1 out, which would otherwise match the unused kNone
    // places of a row.
    return row != nullptr && kind >= 0 && kind < kAttrKindCount && BtlAttrModifierRow::hasKind(*row, kind) ? row
                                                                                                        : nullptr;
}

} // namespace

bool BtlAttrModifierRow::hasKind(const BtlAttrModifierRow& row, int32_t kind) {
    for (int32_t k : row.kinds)
        if (k == kind)
            return true;
    return false;
}

// Ids outside the table give null, and the amount and factor routines turn that into the neutral 0
// and 1.0.
const BtlAttrModifierRow* getAttrModifierRow(int32_t id) {
    return id >= kFirstAttrModifierId && id < kAttrModifierEnd ? &kRows[id - kFirstAttrModifierId] : nullptr;
}

int32_t getAttrModifierAmount(int32_t kind, int32_t id) {
    const BtlAttrModifierRow* row = rowFor(kind, id);
    return row != nullptr ? row->amount : 0;
}

float getAttrModifierFactor(int32_t kind, int32_t id) {
    const BtlAttrModifierRow* row = rowFor(kind, id);
    return row != nullptr ? row->factor : 1.0f;
}

// A positive amount beats a negative one in either order: 100 with -100 gives 100. Among amounts
// of one sign the larger size wins, and 0 means nothing applied.
int32_t maxAttrModifierAmount(int32_t kind, const std::vector<int32_t>& ids) {
    int32_t result = 0;
    for (int32_t id : ids) {
        const int32_t amount = getAttrModifierAmount(kind, id);
        if ((amount > 0 && amount > result) || (amount < 0 && result <= 0 && amount < result))
            result = amount;
    }
    return result;
}

// Works as the amounts do, around 1.0: 0.7 with 0.5 gives 0.5, and 0.7 with 1.5 gives 1.5.
float pickAttrModifierFactor(int32_t kind, const std::vector<int32_t>& ids) {
    float result = 1.0f;
    for (int32_t id : ids) {
        const float factor = getAttrModifierFactor(kind, id);
        if ((factor > 1.0f && factor > result) || (factor < 1.0f && result <= 1.0f && factor < result))
            result = factor;
    }
    return result;
}

void addAttrModifierId(int32_t id, std::vector<int32_t>& ids) {
    const BtlAttrModifierRow* added = getAttrModifierRow(id);
    if (added == nullptr)
        return;
    // The two four-kind rows share one place: 9 replaces an 8, while an 8 never replaces a 9.
    if (id == 8 || id == 9) {
        for (int32_t& element : ids) {
            if (element == 9)
                return;
            if (element == 8) {
                element = id;
                return;
            }
        }
        ids.push_back(id);
        return;
    }
    // An element that is not a modifier id has no row and no first kind to compare.
    for (int32_t& element : ids) {
        const BtlAttrModifierRow* row = getAttrModifierRow(element);
        if (row == nullptr || row->kinds[0] != added->kinds[0])
            continue;
        // The lower factor keeps the place: 10 (0.7) replaces 12 (1.5), but 12 added after 10 is
        // dropped.
        if (row->factor > added->factor)
            element = id;
        return;
    }
    ids.push_back(id);
}

// Other ids are ignored, and duplicates are kept.
void addAttrKindId(int32_t id, std::vector<int32_t>& ids) {
    if (isAttrKindId(id))
        ids.push_back(id);
}
