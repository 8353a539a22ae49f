// The effect-kind table, built once from the kinds each flag and each cap applies to.
#include "battle/model/SkillEffectKind.h"

#include <array>
#include <cstddef>

namespace {

// Answers, for a skill effect kind, which flags it has and what limit applies to it. The kinds are
// written down as lists of inclusive spans, one list per flag or limit value, and these are spread
// into a table with one entry per kind. The table is built on the first lookup and shared by the
// later ones. The public getters check the kind before they index it, while the spans are trusted
// to lie inside the table.
struct KindSpan {
    int16_t first;
    int16_t last;
};

constexpr KindSpan kOncePerGroup[] = {
    {2, 2},     {6, 6},     {10, 10},   {16, 16},   {30, 61},   {63, 82},   {84, 89},   {92, 98},
    {103, 106}, {110, 133}, {135, 139}, {141, 141}, {144, 145}, {147, 147}, {149, 149}, {226, 226},
    {268, 279}, {281, 281}, {310, 311}, {318, 318}, {324, 324}, {335, 338}, {347, 348}, {357, 358},
    {361, 362}, {365, 368}, {375, 384},
};
constexpr KindSpan kCritical[] = {
    {0, 2},     {7, 9},     {11, 11},   {13, 13},   {17, 22},   {24, 28},   {102, 102},
    {108, 108}, {110, 110}, {140, 140}, {314, 314}, {316, 316}, {318, 318},
};
constexpr KindSpan kAttackPowerUp[] = {
    {0, 5},     {7, 9},     {11, 13},   {17, 20},   {89, 91},   {102, 102}, {108, 108},
    {140, 140}, {314, 314}, {316, 316}, {318, 318}, {339, 340}, {343, 346}, {348, 356},
    {359, 362}, {369, 373}, {384, 384}, {396, 396},
};
constexpr KindSpan kHealPowerUp[] = {
    {21, 22}, {24, 28}, {124, 124}, {131, 131}, {334, 334}, {341, 342}, {365, 368},
};
constexpr KindSpan kPowerPercent[] = {
    {0, 5},     {7, 9},     {11, 13},   {17, 22},   {24, 28},   {89, 92},   {102, 102},
    {108, 108}, {110, 111}, {140, 140}, {384, 384}, {396, 396},
};
constexpr KindSpan kOffensive[] = {
    {0, 5},     {7, 9},     {11, 13},   {17, 20},   {31, 45},   {70, 70},   {72, 76},   {78, 78},
    {89, 91},   {108, 108}, {110, 110}, {112, 116}, {121, 121}, {123, 123}, {128, 128}, {147, 147},
    {276, 277}, {314, 314}, {316, 316}, {318, 318}, {335, 338}, {380, 384}, {396, 396},
};
// Kinds here get limit 0 and those in kPercentCap get 100. The two lists share no kind, which
// keeps the order of the setLimit calls without effect; a kind put in both would take the value
// set last.
constexpr KindSpan kNoBonus[] = {
    {2, 3},     {6, 6},     {8, 8},     {63, 67},   {69, 75},   {81, 81},   {83, 84},   {93, 93},
    {95, 98},   {104, 106}, {108, 108}, {112, 116}, {128, 130}, {132, 136}, {139, 140}, {146, 146},
    {149, 149}, {168, 168}, {225, 233}, {246, 247}, {250, 250}, {288, 288}, {324, 324}, {375, 378},
    {380, 383},
};
constexpr KindSpan kPercentCap[] = {
    {32, 39},   {79, 80},   {82, 82},   {90, 90},   {117, 117}, {120, 127}, {131, 131},
    {144, 145}, {271, 273}, {275, 275}, {281, 281},
};

using Table = std::array<SkillEffectKindEntry, SkillEffectKind::kKindCount>;

// Lists for different flags may overlap, as each writes its own flag: kind 318 ends up with flags
// 0, 1, 3 and 7. The last kind of a span is included, so {30, 61} marks 32 kinds. The highest kind
// listed is 396, and kKindCount must stay above it.
template <std::size_t N>
void setFlag(Table& table, const KindSpan (&spans)[N], int32_t flag) {
    for (const KindSpan& span : spans)
        for (int32_t kind = span.first; kind <= span.last; ++kind)
            table[std::size_t(kind)].flags[flag] = 1;
}

template <std::size_t N>
void setLimit(Table& table, const KindSpan (&spans)[N], int32_t limit) {
    for (const KindSpan& span : spans)
        for (int32_t kind = span.first; kind <= span.last; ++kind)
            table[std::size_t(kind)].limit = limit;
}

const Table& table() {
    static const Table built = [] {
        Table t{};
        // The value-initialised entries hold limit 0, which is a real limit here, so unlisted
        // kinds have to be set to unlimited before the lists are applied.
        for (SkillEffectKindEntry& entry : t)
            entry.limit = SkillEffectKind::kUnlimited;
        // Flags 2 and 5 have no list and stay 0 for every kind.
        setFlag(t, kOncePerGroup, 0);
        setFlag(t, kCritical, 1);
        setFlag(t, kAttackPowerUp, 3);
        setFlag(t, kHealPowerUp, 4);
        setFlag(t, kPowerPercent, 6);
        setFlag(t, kOffensive, 7);
        setLimit(t, kNoBonus, 0);
        setLimit(t, kPercentCap, 100);
        return t;
    }();
    return built;
}

} // namespace

// The pointer leads into the static table, so it stays valid between calls. An invalid kind gives
// null here, 0 from getFlag and kUnlimited from getLimit.
const SkillEffectKindEntry* SkillEffectKind::getEntry(int32_t kind) {
    return isValid(kind) ? &table()[std::size_t(kind)] : nullptr;
}

int32_t SkillEffectKind::getFlag(int32_t kind, int32_t flag) {
    if (!isValid(kind) || flag < 0 || flag >= kFlagCount)
        return 0;
    return table()[std::size_t(kind)].flags[flag];
}

int32_t SkillEffectKind::getLimit(int32_t kind) { return isValid(kind) ? table()[std::size_t(kind)].limit : kUnlimited; }
