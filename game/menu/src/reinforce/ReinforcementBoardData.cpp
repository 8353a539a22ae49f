// The reinforcement board data.
#include "menu/reinforce/ReinforcementBoardData.h"

#include "../MenuObjectHolder.h"

namespace {

MenuObjectHolder<ReinforcementBoardData> g_boardData;

bool isBoardFragment(int32_t value) { return value >= 0 && value < kFragmentCount; }
bool isBoardFragmentBase(int32_t value) { return value >= 0 && value < kFragmentBaseCount; }

// An empty cell holds -1, which fails the range test, so callers can pass a cell's fragment
// straight in and need only test for null.
const FragmentBaseRecord* boardBaseRecord(int32_t base) {
    const FragmentData* data = FragmentData::getInstance();
    return data != nullptr && isBoardFragmentBase(base) ? data->getFragmentBase(base) : nullptr;
}

// The per-fragment hooks of the save and load walks: the save record carries nothing of the
// boards, so they keep nothing.
bool fragmentLoaded(int32_t, const FragmentRecord&) { return false; }
bool fragmentSaving(int32_t, const FragmentRecord&) { return false; }

template <class Grid>
void clearBoardCells(Grid& grid) {
    for (RFFragmentCell& cell : grid.cells)
        cell = RFFragmentCell();
}

} // namespace

ReinforcementBoardData* ReinforcementBoardData::getInstance() { return g_boardData.get(); }
ReinforcementBoardData* ReinforcementBoardData::findInstance() { return g_boardData.peek(); }
void ReinforcementBoardData::release() { g_boardData.release(); }

void ReinforcementBoardData::onLoaded() {
    for (int32_t i = 0; i < kFragmentCount; ++i)
        fragmentLoaded(i, m_fragments[size_t(i)]);
}

void ReinforcementBoardData::onSave() {
    for (int32_t i = 0; i < kFragmentCount; ++i)
        fragmentSaving(i, m_fragments[size_t(i)]);
}

const FragmentRecord* ReinforcementBoardData::getFragmentEntry(int32_t i) const {
    return isBoardFragment(i) ? &m_fragments[size_t(i)] : nullptr;
}

// Goes through the fragment's entry: its baseIndex, not i itself, chooses the base record. Null
// when either number is out of range or there is no fragment data.
const FragmentBaseRecord* ReinforcementBoardData::getFragmentEffectRecord(int32_t i) const {
    return isBoardFragment(i) ? boardBaseRecord(m_fragments[size_t(i)].baseIndex) : nullptr;
}

// Puts the fragment entries back to copies of the loaded records and resets the cells of boards,
// fields and templates. A fragment without a record gets a default one, so no entry keeps its old
// values.
void ReinforcementBoardData::reset() {
    const FragmentData* data = FragmentData::getInstance();
    for (int32_t i = 0; i < kFragmentCount; ++i) {
        const FragmentRecord* record = data != nullptr ? data->getFragment(i) : nullptr;
        m_fragments[size_t(i)] = record != nullptr ? *record : FragmentRecord();
    }
    for (FragmentBoard& board : m_boards)
        clearBoardCells(board);
    for (SupportMemberField& field : m_fields)
        clearBoardCells(field);
    for (SupportMemberField& field : m_templates)
        clearBoardCells(field);
}

bool ReinforcementBoardData::isCommonFragment(int32_t fragment) const {
    if (!isBoardFragmentBase(fragment) || !isBoardFragment(fragment))
        return false;
    const FragmentBaseRecord* base = getFragmentEffectRecord(fragment);
    return base != nullptr && base->type == kTypeCommon;
}

// Finds the common fragments next to each cell. Links hold fragment numbers in the order left,
// right, up, down; a corner cell gets at most two, an inner one at most four. A number found on
// two sides is listed twice.
template <class Grid>
void ReinforcementBoardData::link(Grid& grid) {
    // Links are appended below, so without this a second run would double them.
    for (RFFragmentCell& cell : grid.cells)
        cell.links.clear();
    for (int32_t y = 0; y < Grid::kLines; ++y) {
        for (int32_t x = 0; x < Grid::kColumns; ++x) {
            RFFragmentCell& cell = grid.cell(x, y);
            const auto consider = [&](int32_t nx, int32_t ny) {
                const int32_t neighbour = grid.cell(nx, ny).fragment;
                if (isCommonFragment(neighbour))
                    cell.links.push_back(neighbour);
            };
            if (x > 0)
                consider(x - 1, y);
            if (x < Grid::kColumns - 1)
                consider(x + 1, y);
            if (y > 0)
                consider(x, y - 1);
            if (y < Grid::kLines - 1)
                consider(x, y + 1);
        }
    }
}

// The skill groups are emptied because they were collected from links that are now rebuilt; they
// stay empty until collectSkillGroups runs again. Templates are not linked.
void ReinforcementBoardData::relink() {
    for (std::vector<SkillGroup>& groups : m_skillGroups)
        groups.clear();
    for (FragmentBoard& board : m_boards)
        link(board);
    for (SupportMemberField& field : m_fields)
        link(field);
}

// Appends one group for each attack cell: the skill is the attack fragment's first effect, the
// values are the effects of its linked fragments, one after another. It needs the links from
// relink, and a second call without relink in between would add the same groups again.
void ReinforcementBoardData::collectSkillGroups(int32_t board) {
    if (board < 0 || board >= kBoardCount)
        return;
    const FragmentBoard& grid = m_boards[size_t(board)];
    for (int32_t y = 0; y < FragmentBoard::kLines; ++y) {
        for (int32_t x = 0; x < FragmentBoard::kColumns; ++x) {
            const RFFragmentCell& cell = grid.cell(x, y);
            const FragmentBaseRecord* base = boardBaseRecord(cell.fragment);
            if (base == nullptr || base->type != kTypeAttack)
                continue;
            SkillGroup group;
            group.skill = base->effects[0];
            for (int32_t linked : cell.links) {
                if (const FragmentBaseRecord* linkedBase = getFragmentEffectRecord(linked))
                    group.values.insert(group.values.end(), linkedBase->effects.begin(), linkedBase->effects.end());
            }
            m_skillGroups[size_t(board)].push_back(std::move(group));
        }
    }
}

// Lays template b over template c into field a: where b has 5 and c has 12 the field gets 5, and
// where b has -1 it gets c's cell, even if that is empty too. Whole cells are copied, links
// included, so relink has to run before the links describe the field's own neighbours.
void ReinforcementBoardData::composeField(int32_t a, int32_t b, int32_t c) {
    if (a < 0 || a >= kFieldCount || b < 0 || b >= kTemplateCount || c < 0 || c >= kTemplateCount)
        return;
    SupportMemberField& field = m_fields[size_t(a)];
    const SupportMemberField& first = m_templates[size_t(b)];
    const SupportMemberField& second = m_templates[size_t(c)];
    for (size_t i = 0; i < field.cells.size(); ++i)
        field.cells[i] = first.cells[i].fragment != -1 ? first.cells[i] : second.cells[i];
}

// The answer -1 covers a place outside the grid, an empty cell and a fragment without a base
// record alike.
int32_t ReinforcementBoardData::getFieldCellType(const SupportMemberField& field, int32_t x, int32_t y) const {
    if (!SupportMemberField::isCell(x, y))
        return -1;
    const FragmentBaseRecord* base = boardBaseRecord(field.cell(x, y).fragment);
    return base != nullptr ? base->type : -1;
}
