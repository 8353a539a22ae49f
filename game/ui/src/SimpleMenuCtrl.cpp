// The small selection menu's rows, cursor and result.
#include "ui/SimpleMenuCtrl.h"

#include <algorithm>

#include "data/PadConStrID.h"
#include "data/TextTable.h"

namespace {

// Shared by all menus. Without it openChoice() can fill in only group 0.
SimpleMenuCtrl::ChoiceGroupLookup g_choiceLookup = nullptr;
// Optional; when null, input is not blocked from outside.
SimpleMenuCtrl::InputBlockedQuery g_inputBlocked = nullptr;

} // namespace

void SimpleMenuCtrl::setChoiceGroupLookup(ChoiceGroupLookup lookup) { g_choiceLookup = lookup; }
void SimpleMenuCtrl::setInputBlockedQuery(InputBlockedQuery query) { g_inputBlocked = query; }

SimpleMenuCtrl::SimpleMenuCtrl(int32_t kind) : m_kind(kind), m_pad(std::make_unique<PadConStrID>()) { reset(); }

SimpleMenuCtrl::~SimpleMenuCtrl() = default;

// Also run by the constructor. m_cancelEnabled is not touched, so rebuildPad() keeps the cancel
// setting made by setButtonCaption().
void SimpleMenuCtrl::reset() {
    m_rows.clear();
    m_values.clear();
    m_heading.clear();
    m_pendingInput = m_result = kResultNone;
    m_enabled = true;
    m_hasMenu = false;
    m_hideSeconds = 0.0f;
    m_pad->setCursor(0);
    rebuildPad();
}

void SimpleMenuCtrl::rebuildPad() {
    using ambrix::AXPadController;
    m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
    m_pad->setButtonString(AXPadController::kOptionCancel, m_cancelEnabled, "");
    m_pad->setOption(AXPadController::kOptionWrapVertical, true);
    // The row is read before the grid changes and then fitted to the new rows: row 4 in a menu cut
    // to three rows becomes 2. An empty menu is handled apart, because std::clamp needs its upper
    // bound to be no lower than the lower one.
    const int32_t cursor = m_pad->getRow();
    m_pad->setGrid(1, int32_t(m_rows.size()), kTextMove);
    m_pad->setCursor(m_rows.empty() ? 0 : std::clamp(cursor, 0, int32_t(m_rows.size()) - 1));
}

void SimpleMenuCtrl::setItemsByTextId(const int32_t* ids, int32_t headingTextId, bool clear) {
    if (clear) {
        m_rows.clear();
        m_values.clear();
    }
    // The list ends at -1; a null list adds no rows.
    for (; ids != nullptr && *ids != -1; ++ids)
        m_rows.emplace_back(TextTable::getText(*ids));
    m_heading = headingTextId != -1 ? TextTable::getText(headingTextId) : "";
    m_hasMenu = true;
    rebuildPad();
}

void SimpleMenuCtrl::setItemsByString(const char* const* texts, const char* heading, bool clear,
                                      const std::vector<int32_t>& values) {
    if (clear)
        m_rows.clear();
    // The list ends at a null pointer. Each text is copied into m_rows, so the caller's strings
    // need not outlive the call.
    for (; texts != nullptr && *texts != nullptr; ++texts)
        m_rows.emplace_back(*texts);
    m_values = values;
    m_heading = heading != nullptr ? heading : "";
    m_hasMenu = true;
    rebuildPad();
}

void SimpleMenuCtrl::openChoice(int32_t group, int32_t headingTextId, bool clear) {
    std::vector<std::string> texts;
    if (g_choiceLookup == nullptr || !g_choiceLookup(group, texts)) {
        // A failed lookup may have left texts behind, so they are dropped. Group 0 falls back to
        // yes and no; any other group adds no rows.
        texts.clear();
        if (group == 0)
            texts = {TextTable::getText(kTextYes), TextTable::getText(kTextNo)};
    }
    // These pointers refer to the strings in texts, which must stay unchanged until
    // setItemsByString() has copied them.
    std::vector<const char*> list;
    for (const std::string& text : texts)
        list.push_back(text.c_str());
    list.push_back(nullptr);
    setItemsByString(list.data(), headingTextId != -1 ? TextTable::getText(headingTextId) : nullptr, clear);
}

void SimpleMenuCtrl::setPosition(float x, float y, float z) {
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
}

void SimpleMenuCtrl::setCursor(int32_t row) {
    if (!m_rows.empty())
        m_pad->setCursor(std::clamp(row, 0, int32_t(m_rows.size()) - 1));
}

int32_t SimpleMenuCtrl::getCursor() const { return m_pad->getRow(); }

void SimpleMenuCtrl::updateInput(float dt) {
    if (!m_enabled || m_rows.empty() || isHiding() || (g_inputBlocked != nullptr && g_inputBlocked()))
        return;
    const int32_t input = m_pad->update(dt);
    // Kept until update() takes it. With several polls in between, the last input other than
    // kResultNone wins.
    if (input != kResultNone)
        m_pendingInput = input;
}

void SimpleMenuCtrl::update(float dt) {
    // Publishes the pending input as the result for one update; the next call replaces it with
    // kResultNone unless new input has come in.
    m_result = m_enabled ? m_pendingInput : kResultNone;
    m_pendingInput = kResultNone;
    if (m_hideSeconds > 0.0f)
        m_hideSeconds = std::max(0.0f, m_hideSeconds - dt);
}

int32_t SimpleMenuCtrl::getSelectedValue() const {
    const int32_t row = getCursor();
    // Rows without a value return their own number: with values {10, 20}, row 1 gives 20 and row 2
    // gives 2.
    return row >= 0 && size_t(row) < m_values.size() ? m_values[size_t(row)] : row;
}

void SimpleMenuCtrl::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Dropping the pending input keeps an old press from appearing as a result once the menu is
    // enabled again.
    if (!enabled)
        m_pendingInput = m_result = kResultNone;
}

void SimpleMenuCtrl::setButtonCaption(bool enabled, int32_t textId) {
    // Remembered because rebuildPad() sets the cancel button again whenever the rows change.
    m_cancelEnabled = enabled;
    m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, enabled, textId);
}

bool SimpleMenuCtrl::draw() {
    if (!m_enabled || m_rows.empty())
        return false;
    ++m_drawCount;
    return true;
}

void SimpleMenuCtrl::hide() { m_hideSeconds = kHideSeconds; }
