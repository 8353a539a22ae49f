// The simple-menu controller: entries, building and placing the list, the per-frame steps.
#include "ui/widgets/SimpleMenuCtrl.h"

#include <algorithm>

#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "ui/text/JText.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/SimpleMenu.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

namespace {

// Drives a list menu from a set of entries: it sizes, builds and places a SimpleMenu, then steps
// it each frame. Every change of entries or row count goes through build(), which replaces the
// whole menu. updateInput() stores the menu's result and update() turns it into the state, from
// opening to open to finished. Settings made directly on the pad belong to the current menu, so
// they have to be made again after a build; the cancel flag is applied by build() itself.
constexpr float kBalloonX = 930.0f;
constexpr float kBalloonBaseY = 410.0f;
constexpr float kBalloonRowStep = 30.0f;
constexpr float kEdgeInset = 40.0f;

} // namespace

SimpleMenuCtrl::SimpleMenuCtrl(int32_t placement) : m_placement(placement) {
    m_entries.reserve(32);
    m_values.reserve(32);
}

// Defined here because deleting the owned SimpleMenu needs its full type, which this file
// includes.
SimpleMenuCtrl::~SimpleMenuCtrl() = default;

void SimpleMenuCtrl::reset() {
    m_state = STATE_OPENING;
    m_rows = m_maxRows;
    m_result = -1;
}

void SimpleMenuCtrl::setEntries(std::vector<std::string> texts, const Caption& caption, bool clear) {
    if (clear)
        clearItems();
    for (std::string& text : texts)
        m_entries.push_back(std::move(text));
    // reset() has to come before build(), which only ever lowers m_rows. After a list of three
    // entries m_rows is 3, and without the reset a following list of eight would still show three
    // rows.
    reset();
    build(caption);
}

void SimpleMenuCtrl::setItems(const int32_t* textIds, int32_t captionTextId, bool clear) {
    std::vector<int32_t> ids;
    // The list ends at -1, and a null pointer counts as an empty list.
    for (const int32_t* id = textIds; id != nullptr && *id != -1; ++id)
        ids.push_back(*id);
    setItems(ids, captionTextId, clear);
}

void SimpleMenuCtrl::setItems(const std::vector<int32_t>& textIds, int32_t captionTextId, bool clear) {
    std::vector<std::string> texts;
    for (int32_t id : textIds)
        texts.emplace_back(TextTable::getText(id));
    setEntries(std::move(texts), Caption{captionTextId, {}}, clear);
}

void SimpleMenuCtrl::setItems(const std::vector<std::string>& texts, int32_t captionTextId, bool clear) {
    setEntries(texts, Caption{captionTextId, {}}, clear);
}

void SimpleMenuCtrl::setItems(const std::vector<std::string>& texts, const char* caption, bool clear) {
    // An id of -1 tells build() to use the caption string; a null caption becomes an empty one.
    setEntries(texts, Caption{-1, caption != nullptr ? caption : ""}, clear);
}

// Rebuilds the menu with the caption it had, without touching state or result. The number is cut
// to the entry count, and the next setItems call goes back to m_maxRows.
void SimpleMenuCtrl::setRows(int32_t rows) {
    m_rows = rows;
    build(m_caption);
}

void SimpleMenuCtrl::build(const Caption& caption) {
    m_caption = caption;
    // There are never more visible rows than entries; a limit of 6 with 4 entries gives 4.
    m_rows = std::min(m_rows, int32_t(m_entries.size()));
    float widest = 0.0f;
    for (const std::string& entry : m_entries)
        widest = std::max(widest, JText::measureWidth(entry.c_str()));
    m_menu = std::make_unique<SimpleMenu>();
    // The longest entry sets the width, since all rows share one window. Short lists still get the
    // minimum width.
    const float width = std::max(widest + kWidthPadding, kMinimumWidth);
    m_menu->setup(m_rows, width, false, kStyleName);
    UIMenu* menu = m_menu->getMenu();
    // The result of setup() is not tested, because a failed setup leaves no menu and this check
    // then skips placing and filling.
    if (menu != nullptr) {
        const float w = menu->getWindowWidth();
        const float h = menu->getWindowHeight();
        const float middle = kScreenHeight / 2.0f;
        switch (m_placement) {
        case PLACE_LEFT:
            // Half the window height is taken off the middle, so a window 200 high starts 100
            // before it.
            menu->setPosition(Vector3(kSafeLeft + kEdgeInset, middle - h / 2.0f, 0.0f));
            break;
        case PLACE_RIGHT:
            menu->setPosition(Vector3(kSafeRight - w, middle - h / 2.0f, 0.0f));
            break;
        case PLACE_BALLOON: {
            // The window starts at 930 and is pushed back to end at the right safe edge if it
            // would reach beyond it.
            const float x = kBalloonX + w > kSafeRight ? kSafeRight - w : kBalloonX;
            // Two rows stand at 410 and each further row moves the start by 30: four rows give
            // 350, while a single row gives 440.
            menu->setPosition(Vector3(x, kBalloonBaseY - float(m_rows - 2) * kBalloonRowStep, 0.0f));
            // Only the balloon placement fades in by itself; with the others the caller starts the
            // fade. It relies on m_menu being set already.
            fadeIn();
            break;
        }
        case PLACE_TOP_LEFT:
            menu->setPosition(Vector3(kSafeLeft + kEdgeInset, kSafeTop + kEdgeInset, 0.0f));
            break;
        default:
            break;
        }
        for (const std::string& entry : m_entries)
            m_menu->addItemString(entry.c_str());
        if (caption.textId != -1)
            menu->setScrollCaptionById(caption.textId);
        else
            menu->setScrollCaption(caption.text.c_str());
    }
    // The new menu comes with its own pad controller, so the remembered cancel flag is applied
    // again, with the default caption.
    setCancelEnabled(m_cancelEnabled, TextTable::nameToId(kCancelCaptionName));
}

bool SimpleMenuCtrl::updateInput(float dt) {
    if (!m_active || m_entries.empty() || !m_inputEnabled || m_menu == nullptr)
        return true;
    // Sounds are on while the menu is open, or in any state with m_keepSounds. This is set before
    // the message log check, so it stays up to date while the log covers the menu.
    if (PadConStrID* pad = getPadController())
        pad->setOption(ambrix::AXPadController::kOptionSounds, m_state == STATE_OPEN || m_keepSounds);
    if (uiqueries::isMessageLogOpen())
        return true;
    m_menu->handleInputs(dt);
    // Frames that return earlier leave m_result as it was, so update() may still act on the last
    // result.
    if (UIMenu* menu = m_menu->getMenu())
        m_result = menu->getResult();
    return true;
}

bool SimpleMenuCtrl::update(float dt) {
    if (!m_active || m_entries.empty())
        return true;
    if (m_menu != nullptr)
        m_menu->update(dt);
    // Opening lasts a single update and does not wait for a fade. Because of the else, a result
    // can finish the menu on the following update at the earliest.
    if (m_state == STATE_OPENING)
        m_state = STATE_OPEN;
    else if (m_state == STATE_OPEN && (m_result == 0 || m_result == 1))
        m_state = STATE_FINISHED;
    return true;
}

bool SimpleMenuCtrl::draw() {
    if (m_menu != nullptr && m_active && !m_entries.empty())
        m_menu->render(0, 0);
    return true;
}

void SimpleMenuCtrl::setEnabled(bool on) {
    m_inputEnabled = on;
    // Dropping the result keeps a choice made just before disabling from finishing the menu in the
    // next update().
    if (!on)
        m_result = -1;
    if (on && m_state == STATE_FINISHED)
        m_state = STATE_OPEN;
    if (m_menu != nullptr)
        m_menu->setDecideEnabled(on);
}

void SimpleMenuCtrl::setCancelEnabled(bool enabled, int32_t cancelTextId) {
    m_cancelEnabled = enabled;
    if (PadConStrID* pad = getPadController())
        pad->setButtonText(UIMenu::kButtonCancel, enabled, cancelTextId);
}

int32_t SimpleMenuCtrl::getValue() const {
    const int32_t cursor = getCursor();
    // With values 5 and 9, row 1 gives 9; a row without a value gives its own number.
    return cursor >= 0 && cursor < int32_t(m_values.size()) ? m_values[size_t(cursor)] : cursor;
}

// Takes the first match if a value occurs twice, and leaves the cursor alone if the value is
// unknown.
void SimpleMenuCtrl::setCursorByValue(int32_t value) {
    auto found = std::find(m_values.begin(), m_values.end(), value);
    if (found != m_values.end())
        setCursor(int32_t(found - m_values.begin()));
}

int32_t SimpleMenuCtrl::getCursor() const { return m_menu != nullptr ? m_menu->getCursor() : 0; }

void SimpleMenuCtrl::setCursor(int32_t index) {
    if (m_menu != nullptr)
        m_menu->setCursor(index);
}

void SimpleMenuCtrl::setPosition(const Vector3& position) {
    // Keeps a later build() from moving the new menu to one of the preset places.
    m_placement = PLACE_EXPLICIT;
    if (m_menu != nullptr)
        m_menu->setPosition(position);
}

Vector3 SimpleMenuCtrl::getPosition() const {
    return m_menu != nullptr ? m_menu->getPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

// Without a menu there is nothing to show, and the shown flag stays as it is.
void SimpleMenuCtrl::fadeIn() {
    if (m_menu == nullptr)
        return;
    m_menu->fadeIn();
    m_shown = true;
}

void SimpleMenuCtrl::fadeOut() {
    if (m_menu == nullptr)
        return;
    m_menu->fadeOut();
    m_shown = false;
}

bool SimpleMenuCtrl::isFading() const { return m_menu != nullptr && m_menu->isFading(); }

PadConStrID* SimpleMenuCtrl::getPadController() const {
    return m_menu != nullptr ? m_menu->getPadController() : nullptr;
}

void SimpleMenuCtrl::setItems(const std::vector<int32_t>& textIds, const char* caption, bool clear) {
    std::vector<std::string> texts;
    for (int32_t id : textIds)
        texts.emplace_back(TextTable::getText(id));
    setItems(texts, caption, clear);
}

void SimpleMenuCtrl::setItems(const char* const* texts, const char* caption, bool clear) {
    std::vector<std::string> entries;
    for (const char* const* text = texts; text != nullptr && *text != nullptr; ++text)
        entries.emplace_back(*text);
    setItems(entries, caption, clear);
}

void SimpleMenuCtrl::setItemsFromChoiceGroup(int32_t choiceGroup, int32_t captionTextId, bool clear) {
    // The group number is kept for later; the texts are fetched once here and do not follow
    // changes in the query.
    m_choiceGroup = choiceGroup;
    setItems(uiqueries::getChoiceGroupTexts(choiceGroup), captionTextId, clear);
}

void SimpleMenuCtrl::setItemsFromChoiceGroup(int32_t choiceGroup, const char* caption, bool clear) {
    m_choiceGroup = choiceGroup;
    setItems(uiqueries::getChoiceGroupTexts(choiceGroup), caption, clear);
}

// The flag is remembered even without a menu, but the caption is not: the next build() shows the
// default cancel caption.
void SimpleMenuCtrl::setCancelEnabled(bool enabled, const char* caption) {
    m_cancelEnabled = enabled;
    if (PadConStrID* pad = getPadController())
        pad->setButtonString(UIMenu::kButtonCancel, enabled, caption);
}

// Without a pad controller the call is dropped and not made up for later, so it belongs after
// setItems.
void SimpleMenuCtrl::setButtonText(int32_t button, bool enabled, int32_t textId) {
    if (PadConStrID* pad = getPadController())
        pad->setButtonText(button, enabled, textId);
}

void SimpleMenuCtrl::setButtonString(int32_t button, bool enabled, const char* caption) {
    if (PadConStrID* pad = getPadController())
        pad->setButtonString(button, enabled, caption);
}

void SimpleMenuCtrl::setValues(const int32_t* values, int32_t count) {
    // A null pointer or a count of zero or less gives an empty range, which clears the list.
    m_values.assign(values, values + (values != nullptr && count > 0 ? count : 0));
}

Vector4 SimpleMenuCtrl::getSize() const {
    const UIMenu* menu = m_menu != nullptr ? m_menu->getMenu() : nullptr;
    if (menu == nullptr)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    // Width and height come first. The last component is 1 for a real menu and 0 when there is
    // none.
    return Vector4(menu->getWindowWidth(), menu->getWindowHeight(), 0.0f, 1.0f);
}

void SimpleMenuCtrl::enableItem(int32_t row) {
    if (PadConStrID* pad = getPadController())
        pad->enableCell(0, row);
}

// The state sits in the current menu's pad, so a rebuild through setItems or setRows loses it.
void SimpleMenuCtrl::disableItem(int32_t row) {
    if (PadConStrID* pad = getPadController())
        pad->disableCell(0, row);
}
