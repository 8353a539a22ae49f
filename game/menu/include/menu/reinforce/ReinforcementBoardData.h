// The working model behind the reinforcement edit screen: three fragment boards, six current
// support-member fields and twelve field templates, a copy of the fragment table, and per board
// the skill groups gathered from it. Neighbouring cells link when the neighbour holds a fragment of
// the common type; a board's skill groups collect, for each attack-type cell, the effects of the
// fragments linked to it.
//
// A cell's fragment value is read as a fragment index (through the fragment's base) when cells
// are linked, and as a fragment base index directly when skill groups are collected and cell types
// asked: nothing fills the boards yet, and an editor that does will settle one reading.
//
// The fragment save section calls the save and load hooks around its record (creating the object
// on the first one); the application destroys it at shut-down.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/items/FragmentData.h"
#include "menu/reinforce/FragmentField.h"

struct SkillGroup {
    int32_t skill = -1;
    std::vector<int32_t> values;
};

class ReinforcementBoardData {
public:
    static constexpr int32_t kBoardCount = 3;
    static constexpr int32_t kFieldCount = 6;
    static constexpr int32_t kTemplateCount = 12;
    // Fragment base kinds.
    static constexpr int32_t kTypeAttack = 0;
    static constexpr int32_t kTypeRecovery = 1;
    static constexpr int32_t kTypeCommon = 2;

    // The object, created on first use; null only when no memory is left.
    static ReinforcementBoardData* getInstance();
    // The object when it exists; never creates it.
    static ReinforcementBoardData* findInstance();
    static void release();

    // The fragment section's hooks after reading and before writing its record: each visits the
    // 132 fragments with a per-fragment hook that keeps nothing, so neither changes the boards.
    void onLoaded();
    void onSave();

    // Fragment record i of the copy; null outside 0..131.
    const FragmentRecord* getFragmentEntry(int32_t i) const;
    // The base record of fragment i's base; null outside 0..131 or when the base is outside
    // 0..223 (or not loaded).
    const FragmentBaseRecord* getFragmentEffectRecord(int32_t i) const;

    // Copies the fragment table and empties every cell of the boards, fields and templates (the
    // fields keep their support member).
    void reset();
    // Empties the skill groups and links the cells of every board, then of every field.
    void relink();
    // Appends board's skill groups (0..2; nothing otherwise): one per cell whose value names an
    // attack-type base, its skill that base's first effect, its values the three effects of each
    // linked fragment's base.
    void collectSkillGroups(int32_t board);
    // Field a (0..5) takes, cell by cell, template b's cell, or template c's where b's holds no
    // fragment (templates 0..11; nothing for indices outside).
    void composeField(int32_t a, int32_t b, int32_t c);
    // The kind of the base named by the value of the field's cell (x, y); -1 outside the field or
    // for a value outside 0..223.
    int32_t getFieldCellType(const SupportMemberField& field, int32_t x, int32_t y) const;

    // Null outside their ranges.
    FragmentBoard* getBoard(int32_t i) { return i >= 0 && i < kBoardCount ? &m_boards[size_t(i)] : nullptr; }
    SupportMemberField* getField(int32_t i) { return i >= 0 && i < kFieldCount ? &m_fields[size_t(i)] : nullptr; }
    SupportMemberField* getTemplate(int32_t i) {
        return i >= 0 && i < kTemplateCount ? &m_templates[size_t(i)] : nullptr;
    }
    const std::vector<SkillGroup>* getSkillGroups(int32_t board) const {
        return board >= 0 && board < kBoardCount ? &m_skillGroups[size_t(board)] : nullptr;
    }

private:
    template <class Grid>
    void link(Grid& grid);
    bool isCommonFragment(int32_t fragment) const;

    std::array<std::vector<SkillGroup>, kBoardCount> m_skillGroups;
    std::array<FragmentRecord, kFragmentCount> m_fragments{};
    std::array<FragmentBoard, kBoardCount> m_boards{};
    std::array<SupportMemberField, kFieldCount> m_fields{};
    std::array<SupportMemberField, kTemplateCount> m_templates{};
};
