// Cursor and value controllers whose button-help captions are given as text ids: each caption
// slot remembers its id, and the text is fetched from the text table only when the id changes.
#pragma once

#include <cstdint>

#include "ambrix/input/AXPadController.h"
#include "ambrix/input/AXPadControllerNo.h"
#include "data/text/TextTable.h"

// The id bookkeeping shared by both controllers; Base is the framework controller.
template <class Base>
class PadConTextIds : public Base {
public:
    static constexpr int kGridColumnsBit = ambrix::AXPadController::kOptionHorizontal;  // 10
    static constexpr int kGridRowsBit = ambrix::AXPadController::kOptionVertical;       // 9

    using Base::Base;

    // Sets whether input bit is enabled and its caption; answers the bit's state afterwards.
    bool setButtonText(int32_t bit, bool enabled, int32_t textId) {
        const int slot = Base::tagSlot(bit);
        const char* caption = "";
        if (slot < 0 || textId == -1) {
            if (slot >= 0)
                m_textIds[slot] = -1;
        } else if (textId == m_textIds[slot]) {
            if (enabled == Base::hasOption(bit))
                return Base::hasOption(bit);
            const char* current = Base::getOptionTag(bit);
            caption = current != nullptr ? current : TextTable::getText(textId);
        } else {
            m_textIds[slot] = textId;
            caption = TextTable::getText(textId);
        }
        Base::setOption(bit, enabled, caption);
        return Base::hasOption(bit);
    }

    // Sets only the caption of bit; answers its caption slot, -1 for a bit without one.
    int32_t setButtonCaption(int32_t bit, int32_t textId) {
        const int slot = Base::tagSlot(bit);
        if (slot < 0)
            return -1;
        if (textId == -1) {
            m_textIds[slot] = -1;
            Base::m_tags[slot] = "";
        } else if (textId != m_textIds[slot]) {
            m_textIds[slot] = textId;
            Base::m_tags[slot] = TextTable::getText(textId);
        }
        return slot;
    }

    void setGrid(int32_t columns, int32_t rows, int32_t textId) {
        int32_t& columnsId = m_textIds[Base::tagSlot(kGridColumnsBit)];
        int32_t& rowsId = m_textIds[Base::tagSlot(kGridRowsBit)];
        const char* caption = "";
        if (textId == -1) {
            columnsId = -1;
            rowsId = -1;
        } else if (textId == columnsId && textId == rowsId) {
            caption = Base::getOptionTag(kGridColumnsBit);
        } else {
            if (columns > 1)
                columnsId = textId;
            if (rows > 1)
                rowsId = textId;
            if (columns > 1 || rows > 1)
                caption = TextTable::getText(textId);
        }
        Base::setSize(columns, rows, caption);
    }
    void setColumns(int32_t columns, int32_t textId) { setGrid(columns, 1, textId); }
    void setRows(int32_t rows, int32_t textId) { setGrid(1, rows, textId); }

    // The base's operations with a ready text; no id is recorded.
    bool setButtonString(int32_t bit, bool enabled, const char* caption) {
        Base::setOption(bit, enabled, caption);
        return Base::hasOption(bit);
    }
    void setRowsString(int32_t rows, const char* caption) { Base::setSize(1, rows, caption); }

    // The recorded id of a caption slot 0..6; -1 when none.
    int32_t getSlotTextId(int slot) const {
        return slot >= 0 && slot < ambrix::AXPadController::kTagSlotCount ? m_textIds[slot] : -1;
    }

protected:
    // The caption for a new grid or range id on bits 10 and 9 recorded in both slots at once.
    const char* takeRangeCaption(int32_t textId) {
        int32_t& columnsId = m_textIds[Base::tagSlot(kGridColumnsBit)];
        int32_t& rowsId = m_textIds[Base::tagSlot(kGridRowsBit)];
        if (textId == -1) {
            columnsId = rowsId = -1;
            return "";
        }
        if (textId == columnsId && textId == rowsId)
            return Base::getOptionTag(kGridColumnsBit);
        columnsId = rowsId = textId;
        return TextTable::getText(textId);
    }

    int32_t m_textIds[ambrix::AXPadController::kTagSlotCount] = {-1, -1, -1, -1, -1, -1, -1};
};

class PadConStrID : public PadConTextIds<ambrix::AXPadController> {
public:
    PadConStrID() = default;
    PadConStrID(int32_t columns, int32_t rows, int32_t textId)
        : PadConTextIds(columns, rows, TextTable::getText(textId)) {}
    PadConStrID(int32_t rows, int32_t textId) : PadConTextIds(rows, TextTable::getText(textId)) {}
};

class PadConNoStrID : public PadConTextIds<ambrix::AXPadControllerNo> {
public:
    PadConNoStrID() = default;
    PadConNoStrID(float value, float minimum, float maximum, int32_t step, int32_t textId)
        : PadConTextIds(value, minimum, maximum, float(step), TextTable::getText(textId)) {}

    // The base's range set-up with the text of textId as the caption of bits 10 and 9.
    void setRange(float value, float minimum, float maximum, int32_t step, int32_t textId) {
        AXPadControllerNo::setRange(value, minimum, maximum, float(step), takeRangeCaption(textId));
    }
};
