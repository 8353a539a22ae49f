// The costume tables, the working selection and the costume services.
#include "menu/costume/tables/CostumeData.h"

#include "CostumeDataRecords.h"

#include "event/chara/CharaRegistry.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataCostume.h"

namespace costume {

namespace {

// Holds the fixed costume tables and the one working selection, a costume index per character,
// that the menus edit. loadSelection copies the saved choices in, refreshes the availability flags
// and repairs choices that are not available; storeSelection writes the selection back. Characters
// have two numbers here, a table index from 0 to kCharaCount - 1 and a charaId, and
// findCostumeChara leads from the second to the first. installCostumeServices passes these
// functions on as pointers to the save and character code.
constexpr CostumeCharaRow charaRow(int32_t c, int32_t charaId, int32_t secondForm, int32_t defaultCostume,
                                   int32_t idleSet, int32_t idleNumber, int32_t reactionSet,
                                   int32_t reactionNumber) {
    return CostumeCharaRow{kCharaNameTextBase + c, charaId,        secondForm,     defaultCostume,
                           idleSet,                idleNumber,     reactionSet,    reactionNumber,
                           {0.0f, 0.0f, 0.0f},     {-72.0f, 50.0f}, -1};
}

// The position in the table is the character's index. Each default costume must be a row of
// kCostumeTable owned by that same index: entry 1 has charaId 11, second form 12 and default
// costume 10, and costume 10 has owner 1.
constexpr CostumeCharaRow kCharaTable[kCharaCount] = {
    charaRow(0, 0, 6, 0, 0, 0, 0, 5360),
    charaRow(1, 11, 12, 10, -1, 0, -1, 4480),
    charaRow(2, 16, 17, 19, 0, 1, 0, 3250),
    charaRow(3, 21, 22, 28, 0, 0, 0, 5210),
    charaRow(4, 26, 27, 35, 0, 5004, 0, 5005),
    charaRow(5, 31, 32, 42, 0, 5001, 0, 3290),
    charaRow(6, 36, 37, 49, 0, 3, 0, 3320),
    charaRow(7, 41, 42, 56, 0, 5351, 0, 5216),
    charaRow(8, 46, 47, 63, 0, 5006, 0, 5007),
    charaRow(9, 51, 52, 70, 0, 5008, 0, 5214),
    charaRow(10, 56, 57, 77, 0, 3021, 0, 3460),
    charaRow(11, 61, 62, 84, 0, 0, 0, 5215),
    charaRow(12, 66, 67, 91, 0, 0, 0, 3300),
    charaRow(13, 71, 72, 98, 0, 5002, 0, 3),
    charaRow(14, 76, 77, 105, -1, 1031, -1, 1032),
};

// Row i: owner, normal / intermediate / full-variant model, the owner's default normal model, and
// the owner index kept in the owner's default row.
constexpr CostumeRow costumeRow(int32_t i, int32_t owner, int32_t normal, int32_t intermediate, int32_t full,
                                int32_t ownerDefault, int32_t defaultMark) {
    // The name's text id follows from the row number, so i must equal the row's position in the
    // table. defaultMark is 0 outside the default rows, but also in the default row of owner 0, so
    // 0 alone does not tell them apart.
    return CostumeRow{kCostumeNameTextBase + i, owner, normal, intermediate, full, ownerDefault, {0, 0, 0, 0}, 0,
                      defaultMark};
}

// The position is the costume index, which is also what gets saved, so moving rows would change
// the meaning of stored choices. An owner's rows need not be adjacent: owner 0 has 0 to 9 and 112
// to 117, which is why the searches scan the whole table. Too few rows would still compile, with
// the rest filled with zeros.
constexpr CostumeRow kCostumeTable[kCostumeCount] = {
    costumeRow(0, 0, 2, 4, 5, 2, 0),
    costumeRow(1, 0, 573, 574, 574, 2, 0),
    costumeRow(2, 0, 6, 7, 7, 2, 0),
    costumeRow(3, 0, 611, 612, 612, 2, 0),
    costumeRow(4, 0, 657, 658, 658, 2, 0),
    costumeRow(5, 0, 655, 656, 656, 2, 0),
    costumeRow(6, 0, 6, 7, 7, 2, 0),
    costumeRow(7, 0, 603, 604, 604, 2, 0),
    costumeRow(8, 0, 2, 5, 5, 2, 0),
    costumeRow(9, 0, 2, 5, 5, 2, 0),
    costumeRow(10, 1, 14, 15, 15, 14, 1),
    costumeRow(11, 1, 575, 576, 576, 14, 0),
    costumeRow(12, 1, 17, 18, 18, 14, 0),
    costumeRow(13, 1, 623, 624, 624, 14, 0),
    costumeRow(14, 1, 661, 662, 662, 14, 0),
    costumeRow(15, 1, 659, 660, 660, 14, 0),
    costumeRow(16, 1, 17, 18, 18, 14, 0),
    costumeRow(17, 1, 621, 622, 622, 14, 0),
    costumeRow(18, 1, 619, 620, 620, 14, 0),
    costumeRow(19, 2, 24, 25, 25, 24, 2),
    costumeRow(20, 2, 577, 578, 578, 24, 0),
    costumeRow(21, 2, 27, 28, 28, 24, 0),
    costumeRow(22, 2, 629, 630, 630, 24, 0),
    costumeRow(23, 2, 665, 666, 666, 24, 0),
    costumeRow(24, 2, 663, 664, 664, 24, 0),
    costumeRow(25, 2, 27, 28, 28, 24, 0),
    costumeRow(26, 2, 627, 628, 628, 24, 0),
    costumeRow(27, 2, 625, 626, 626, 24, 0),
    costumeRow(28, 3, 34, 35, 35, 34, 3),
    costumeRow(29, 3, 579, 580, 580, 34, 0),
    costumeRow(30, 3, 36, 37, 37, 34, 0),
    costumeRow(31, 3, 631, 632, 632, 34, 0),
    costumeRow(32, 3, 669, 670, 670, 34, 0),
    costumeRow(33, 3, 667, 668, 668, 34, 0),
    costumeRow(34, 3, 36, 37, 37, 34, 0),
    costumeRow(35, 4, 42, 43, 43, 42, 4),
    costumeRow(36, 4, 581, 582, 582, 42, 0),
    costumeRow(37, 4, 44, 45, 45, 42, 0),
    costumeRow(38, 4, 633, 634, 634, 42, 0),
    costumeRow(39, 4, 673, 674, 674, 42, 0),
    costumeRow(40, 4, 671, 672, 672, 42, 0),
    costumeRow(41, 4, 44, 45, 45, 42, 0),
    costumeRow(42, 5, 50, 51, 51, 50, 5),
    costumeRow(43, 5, 583, 584, 584, 50, 0),
    costumeRow(44, 5, 52, 53, 53, 50, 0),
    costumeRow(45, 5, 635, 636, 636, 50, 0),
    costumeRow(46, 5, 677, 678, 678, 50, 0),
    costumeRow(47, 5, 675, 676, 676, 50, 0),
    costumeRow(48, 5, 52, 53, 53, 50, 0),
    costumeRow(49, 6, 58, 59, 59, 58, 6),
    costumeRow(50, 6, 585, 586, 586, 58, 0),
    costumeRow(51, 6, 60, 61, 61, 58, 0),
    costumeRow(52, 6, 637, 638, 638, 58, 0),
    costumeRow(53, 6, 681, 682, 682, 58, 0),
    costumeRow(54, 6, 679, 680, 680, 58, 0),
    costumeRow(55, 6, 60, 61, 61, 58, 0),
    costumeRow(56, 7, 66, 67, 67, 66, 7),
    costumeRow(57, 7, 587, 588, 588, 66, 0),
    costumeRow(58, 7, 68, 69, 69, 66, 0),
    costumeRow(59, 7, 639, 640, 640, 66, 0),
    costumeRow(60, 7, 685, 686, 686, 66, 0),
    costumeRow(61, 7, 683, 684, 684, 66, 0),
    costumeRow(62, 7, 68, 69, 69, 66, 0),
    costumeRow(63, 8, 75, 76, 76, 75, 8),
    costumeRow(64, 8, 589, 590, 590, 75, 0),
    costumeRow(65, 8, 77, 78, 78, 75, 0),
    costumeRow(66, 8, 641, 642, 642, 75, 0),
    costumeRow(67, 8, 689, 690, 690, 75, 0),
    costumeRow(68, 8, 687, 688, 688, 75, 0),
    costumeRow(69, 8, 77, 78, 78, 75, 0),
    costumeRow(70, 9, 83, 84, 84, 83, 9),
    costumeRow(71, 9, 591, 592, 592, 83, 0),
    costumeRow(72, 9, 85, 86, 86, 83, 0),
    costumeRow(73, 9, 643, 644, 644, 83, 0),
    costumeRow(74, 9, 693, 694, 694, 83, 0),
    costumeRow(75, 9, 691, 692, 692, 83, 0),
    costumeRow(76, 9, 85, 86, 86, 83, 0),
    costumeRow(77, 10, 91, 92, 92, 91, 10),
    costumeRow(78, 10, 593, 594, 594, 91, 0),
    costumeRow(79, 10, 93, 94, 94, 91, 0),
    costumeRow(80, 10, 645, 646, 646, 91, 0),
    costumeRow(81, 10, 697, 698, 698, 91, 0),
    costumeRow(82, 10, 695, 696, 696, 91, 0),
    costumeRow(83, 10, 93, 94, 94, 91, 0),
    costumeRow(84, 11, 100, 101, 101, 100, 11),
    costumeRow(85, 11, 595, 596, 596, 100, 0),
    costumeRow(86, 11, 102, 103, 103, 100, 0),
    costumeRow(87, 11, 647, 648, 648, 100, 0),
    costumeRow(88, 11, 701, 702, 702, 100, 0),
    costumeRow(89, 11, 699, 700, 700, 100, 0),
    costumeRow(90, 11, 102, 103, 103, 100, 0),
    costumeRow(91, 12, 108, 109, 109, 108, 12),
    costumeRow(92, 12, 597, 598, 598, 108, 0),
    costumeRow(93, 12, 110, 111, 111, 108, 0),
    costumeRow(94, 12, 649, 650, 650, 108, 0),
    costumeRow(95, 12, 705, 706, 706, 108, 0),
    costumeRow(96, 12, 703, 704, 704, 108, 0),
    costumeRow(97, 12, 110, 111, 111, 108, 0),
    costumeRow(98, 13, 116, 117, 117, 116, 13),
    costumeRow(99, 13, 599, 600, 600, 116, 0),
    costumeRow(100, 13, 118, 119, 119, 116, 0),
    costumeRow(101, 13, 651, 652, 652, 116, 0),
    costumeRow(102, 13, 709, 710, 710, 116, 0),
    costumeRow(103, 13, 707, 708, 708, 116, 0),
    costumeRow(104, 13, 118, 119, 119, 116, 0),
    costumeRow(105, 14, 124, 125, 125, 124, 14),
    costumeRow(106, 14, 601, 602, 602, 124, 0),
    costumeRow(107, 14, 126, 127, 127, 124, 0),
    costumeRow(108, 14, 653, 654, 654, 124, 0),
    costumeRow(109, 14, 713, 714, 714, 124, 0),
    costumeRow(110, 14, 711, 712, 712, 124, 0),
    costumeRow(111, 14, 126, 127, 127, 124, 0),
    costumeRow(112, 0, 609, 610, 610, 2, 0),
    costumeRow(113, 0, 605, 606, 606, 2, 0),
    costumeRow(114, 0, 607, 608, 608, 2, 0),
    costumeRow(115, 0, 613, 614, 614, 2, 0),
    costumeRow(116, 0, 615, 616, 616, 2, 0),
    costumeRow(117, 0, 617, 618, 618, 2, 0),
};

// Kind k, row c: {c, 8612 + 30k + 2c, 8613 + 30k + 2c}.
struct VoiceTable {
    CostumeVoiceRow rows[kVoiceKindCount][kCharaCount];
};
// Each kind takes 30 numbers, two for each of the 15 characters, so the kinds do not overlap. Kind
// 1 for character 2 gives 8612 + 30 + 4 = 8646 and 8647; kind 0 ends at 8641 and kind 1 starts at
// 8642.
constexpr VoiceTable makeVoiceTable() {
    // The braces zero the table first, which a constexpr function needs before C++20.
    VoiceTable table{};
    for (int32_t k = 0; k < kVoiceKindCount; ++k)
        for (int32_t c = 0; c < kCharaCount; ++c)
            table.rows[k][c] = CostumeVoiceRow{c, 8612 + 30 * k + 2 * c, 8613 + 30 * k + 2 * c};
    return table;
}
constexpr VoiceTable kVoiceTable = makeVoiceTable();

// selection has no initializer of its own, so a state has to come from makeSelectionState, which
// starts each character in the default costume.
struct SelectionState {
    int32_t selection[kCharaCount];
    bool suppressed = false;
    CostumePlayerState player;
    CostumePlayerReader reader = nullptr;
};

SelectionState makeSelectionState() {
    SelectionState state;
    for (int32_t c = 0; c < kCharaCount; ++c)
        state.selection[c] = kCharaTable[c].defaultCostume;
    return state;
}

// Built on the first call and shared by everything below, so it is ready even for code that runs
// during static initialisation.
SelectionState& state() {
    static SelectionState s = makeSelectionState();
    return s;
}

bool isChara(int32_t c) { return c >= 0 && c < kCharaCount; }
bool isCostume(int32_t i) { return i >= 0 && i < kCostumeCount; }
// Tells whether a model number lies in the base model range; getCostumeFullModel uses it to decide
// on its fallback.
bool isBaseModel(int32_t model) { return model >= 0 && model < kBaseModelCount; }

} // namespace

// ---- tables ----

const CostumeCharaRow* getCostumeCharaRow(int32_t chara) { return isChara(chara) ? &kCharaTable[chara] : nullptr; }

// Null for an index out of range; the model lookups below turn that into -1.
const CostumeRow* getCostumeRow(int32_t costume) { return isCostume(costume) ? &kCostumeTable[costume] : nullptr; }

// Points at kCharaCount rows with no end marker, so the caller has to bound its own loop.
const CostumeVoiceRow* getCostumeVoiceRows(int32_t kind) {
    return kind >= 0 && kind < kVoiceKindCount ? kVoiceTable.rows[kind] : nullptr;
}

// Matches first forms only: 11 gives index 1, while 12, the second form of the same character,
// gives -1.
int32_t findCostumeChara(int32_t charaId) {
    for (int32_t c = 0; c < kCharaCount; ++c)
        if (kCharaTable[c].charaId == charaId)
            return c;
    return -1;
}

int32_t getCostumeCharaId(int32_t chara) {
    const CostumeCharaRow* row = getCostumeCharaRow(chara);
    return row != nullptr ? row->charaId : -1;
}

int32_t getDefaultCostume(int32_t chara) {
    const CostumeCharaRow* row = getCostumeCharaRow(chara);
    return row != nullptr ? row->defaultCostume : -1;
}

int32_t getCostumeModel(int32_t costume) {
    const CostumeRow* row = getCostumeRow(costume);
    return row != nullptr ? row->normalModel : -1;
}

// Falls back to the normal model when the full one is not a base model. An index out of range
// gives -1.
int32_t getCostumeFullModel(int32_t costume) {
    const CostumeRow* row = getCostumeRow(costume);
    if (row == nullptr)
        return -1;
    return isBaseModel(row->fullModel) ? row->fullModel : row->normalModel;
}

// Returns a charaId, not a table index: model 14 is found in row 10, whose owner 1 has charaId 11.
// Several rows can share a model, such as 0, 8 and 9 with model 2, but they have the same owner,
// so the first match is enough.
int32_t findCostumeOwnerByModel(int32_t model) {
    for (const CostumeRow& row : kCostumeTable)
        if (row.normalModel == model)
            return getCostumeCharaId(row.owner);
    return -1;
}

// Compares the full model as written in the table, without the fallback of getCostumeFullModel.
// The result is still the first form's id: model 15 gives 11, not 12.
int32_t findCostumeOwnerByFullModel(int32_t model) {
    for (const CostumeRow& row : kCostumeTable)
        if (row.fullModel == model)
            return getCostumeCharaId(row.owner);
    return -1;
}

// True for first forms only; second forms have their own test below.
bool isCostumeChara(int32_t charaId) {
    if (charaId < 0 || charaId >= kCharaIdCount)
        return false;
    for (const CostumeCharaRow& row : kCharaTable)
        if (row.charaId == charaId)
            return true;
    return false;
}

// The counterpart for second forms: 12 is accepted, 11 is not.
bool isCostumeCharaSecondForm(int32_t charaId) {
    if (charaId < 0 || charaId >= kCharaIdCount)
        return false;
    for (const CostumeCharaRow& row : kCharaTable)
        if (row.secondFormId == charaId)
            return true;
    return false;
}

// An unknown charaId becomes index -1, which getCostumeCharaRow turns into null.
const CostumeCharaRow* getCostumeCharaRowOf(int32_t charaId) { return getCostumeCharaRow(findCostumeChara(charaId)); }

const CostumeVoiceRow* findCostumeVoice(int32_t chara, int32_t kind) {
    const CostumeVoiceRow* rows = isChara(chara) ? getCostumeVoiceRows(kind) : nullptr;
    if (rows == nullptr)
        return nullptr;
    // Finds the row by its chara field, so the result does not depend on the order of the rows
    // within a kind.
    for (int32_t c = 0; c < kCharaCount; ++c)
        if (rows[c].chara == chara)
            return &rows[c];
    return nullptr;
}

// ---- the working selection ----

int32_t getSelection(int32_t chara) { return isChara(chara) ? state().selection[chara] : -1; }

// Stores the costume without checking it; repairSelection is the step that replaces unavailable
// ones. The character comes back unchanged, even when it is out of range and nothing was stored.
int32_t setSelection(int32_t chara, int32_t costume) {
    if (isChara(chara))
        state().selection[chara] = costume;
    return chara;
}

int32_t getSelectionOfChara(int32_t charaId) { return getSelection(findCostumeChara(charaId)); }

// Null for an unknown character, because the selection of -1 is not a valid costume either.
const CostumeRow* getSelectedCostumeRowOfChara(int32_t charaId) {
    return getCostumeRow(getSelectionOfChara(charaId));
}

bool isDefaultCostumeSelected(int32_t charaId) {
    const CostumeCharaRow* row = getCostumeCharaRowOf(charaId);
    // A character without costumes counts as wearing the default.
    if (row == nullptr)
        return true;
    return getSelectionOfChara(charaId) == row->defaultCostume;
}

void loadSelection() {
    for (int32_t c = 0; c < kCharaCount; ++c)
        state().selection[c] = UserDataCostume::getCurrentCostume(c);
    // The flags must be refreshed before the repair, which reads them to judge each loaded choice.
    refreshCostumeFlags();
    repairSelection();
}

// Writes all characters, changed or not. Note the argument order of setCurrentCostume: costume
// first, then character.
void storeSelection() {
    for (int32_t c = 0; c < kCharaCount; ++c)
        UserDataCostume::setCurrentCostume(state().selection[c], c);
}

// Replaces each choice that is out of range or not available with the character's default. The
// default itself is not checked for availability.
void repairSelection() {
    for (int32_t c = 0; c < kCharaCount; ++c)
        if (!isCostumeAvailable(state().selection[c]))
            state().selection[c] = kCharaTable[c].defaultCostume;
}

bool isSelectionChanged() {
    for (int32_t c = 0; c < kCharaCount; ++c)
        if (isCharaSelectionChanged(c))
            return true;
    return false;
}

// Compares with the value held in UserDataCostume, so a choice changed and then changed back does
// not count. A character out of range counts as unchanged.
bool isCharaSelectionChanged(int32_t chara) {
    return isChara(chara) && state().selection[chara] != UserDataCostume::getCurrentCostume(chara);
}

// ---- flags ----

bool isCostumeAvailable(int32_t costume) { return isCostume(costume) && UserDataCostume::isAvailable(costume); }

// The result tells whether the index was valid, not whether the flag changed.
bool setCostumeAvailable(int32_t costume) {
    if (!isCostume(costume))
        return false;
    UserDataCostume::setAvailable(costume, true);
    return true;
}

// Lasts only until the next refreshCostumeFlags, which sets the flag from evaluateCostumeAvailable
// again.
bool unsetCostumeAvailable(int32_t costume) {
    if (!isCostume(costume))
        return false;
    UserDataCostume::setAvailable(costume, false);
    return true;
}

void setAllCostumesAvailable() {
    for (int32_t i = 0; i < kCostumeCount; ++i)
        setCostumeAvailable(i);
}

// Being in the table is the whole condition, so refreshCostumeFlags marks all the table's costumes
// available.
bool evaluateCostumeAvailable(int32_t costume) { return getCostumeRow(costume) != nullptr; }

void refreshCostumeFlags() {
    for (int32_t i = 0; i < kCostumeCount; ++i)
        UserDataCostume::setAvailable(i, evaluateCostumeAvailable(i));
}

bool isCostumeNew(int32_t costume) { return isCostume(costume) && UserDataCostume::isNew(costume); }

// An index out of range is ignored, so callers need no check of their own.
void setCostumeNew(int32_t costume, bool value) {
    if (isCostume(costume))
        UserDataCostume::setNew(costume, value);
}

bool hasNewCostume(int32_t chara) {
    if (!isChara(chara))
        return false;
    // A costume marked new counts only while it is also available, so a locked one does not raise
    // the sign.
    for (int32_t i = 0; i < kCostumeCount; ++i)
        if (kCostumeTable[i].owner == chara && isCostumeAvailable(i) && isCostumeNew(i))
            return true;
    return false;
}

// Appends in table order and does not clear out first. For character 0 that gives 0 to 9, then 112
// to 117.
void collectCostumesOf(int32_t chara, std::vector<int32_t>& out) {
    if (!isChara(chara))
        return;
    for (int32_t i = 0; i < kCostumeCount; ++i)
        if (kCostumeTable[i].owner == chara)
            out.push_back(i);
}

// Appends like collectCostumesOf, but leaves out costumes whose availability flag is off.
void collectAvailableCostumesOf(int32_t chara, std::vector<int32_t>& out) {
    if (!isChara(chara))
        return;
    for (int32_t i = 0; i < kCostumeCount; ++i)
        if (kCostumeTable[i].owner == chara && isCostumeAvailable(i))
            out.push_back(i);
}

// ---- substitution switch ----

bool isCostumeApplied() { return !state().suppressed && UserDataCostume::getCostumeDisplay(); }
// Kept in memory only and separate from the player's setting, so lifting the suppression brings
// back whatever setCostumeApplied last stored.
void setCostumeSuppressed(bool on) { state().suppressed = on; }
bool isCostumeSuppressed() { return state().suppressed; }
// Changes the setting in the user data. Costumes still stay off while the suppression is on.
void setCostumeApplied(bool on) { UserDataCostume::setCostumeDisplay(on); }

// ---- the field player's state ----

void setCostumePlayerReader(CostumePlayerReader reader) { state().reader = reader; }

void storePlayerState() {
    // Read into a local first: if the reader fails after filling part of it, the defaults replace
    // it and no half-read state is kept.
    CostumePlayerState read;
    if (state().reader == nullptr || !state().reader(read))
        read = CostumePlayerState();
    state().player = read;
}

// Refers to the shared state, so its contents change with the next storePlayerState.
const CostumePlayerState& getPlayerState() { return state().player; }

// ---- services ----

namespace {

// The base lookups pair up: normal models serve the first form, full models the partner.
// getWornCostume takes a charaId and gives -1 for an unknown one.
CharaCostumeService makeCharaService() {
    CharaCostumeService service;
    service.isFeatureActive = &isCostumeApplied;
    service.isCostumeChara = &isCostumeChara;
    service.isCostumePartnerChara = &isCostumeCharaSecondForm;
    service.findCostumeCharaOfBase = &findCostumeOwnerByModel;
    service.findCostumeCharaOfPartnerBase = &findCostumeOwnerByFullModel;
    service.getWornCostume = &getSelectionOfChara;
    service.getCostumeBase = &getCostumeModel;
    service.getCostumePartnerBase = &getCostumeFullModel;
    return service;
}
// Lives as long as the program, because installCostumeServices hands out its address.
const CharaCostumeService kCharaService = makeCharaService();

} // namespace

namespace costumerecords {

// Passing false sets the same four entries to null, which undoes the installation.
void installSaveServices(bool install) {
    SaveSectionServices& services = saveServices();
    services.defaultCostumeOf = install ? &getDefaultCostume : nullptr;
    // The save code gets the rule itself, not the stored flag that isCostumeAvailable reads.
    services.isCostumeUnlocked = install ? &evaluateCostumeAvailable : nullptr;
    services.loadCostumeSelection = install ? &loadSelection : nullptr;
    services.storeCostumeSelection = install ? &storeSelection : nullptr;
}
} // namespace costumerecords

using costumerecords::installSaveServices;

void installCostumeServices() {
    installSaveServices(true);
    setCharaCostumeService(&kCharaService);
}
} // namespace costume
