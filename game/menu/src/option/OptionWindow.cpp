// The options list over "24_config".
#include "menu/option/OptionWindow.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/GameObjectHeap.h"
#include "menu/option/OptionItem.h"
#include "save/systemdata/SystemDataOption.h"
#include "screenlayout/AnimatorSteps.h"

namespace steps = vxgl::scl::steps;

namespace {

// Indexed by row number, so the order has to match the kRow constants. The keys also go into the
// animation names, so their spelling has to match the layout.
constexpr const char* kRowKeys[OptionWindow::kRowCount] = {"bgm",        "voice",  "se",     "movie",
                                                             "vive",       "comskip", "iveskip", "cam_updown",
                                                             "cam_lr",     "btldif", "setdef"};

// How a switch row names its choices' text panes.
enum class TextForm { RowSuffix01, RowSuffix02, RowSuffix00, Plain };

// choices and dots run in parallel: rowNames reads dots[p] for each choice p, so both lists need
// the same length. The position in choices is also the index that switchValue returns.
struct SwitchRow {
    std::vector<const char*> choices;
    TextForm text;
    // The dot letter of each choice.
    std::vector<char> dots;
};

// The text form keeps rows with the same choice words apart: vibration and comskip both have "on",
// which becomes Txt_on_00_01 for the first and Txt_on_00_02 for the second. The two camera rows
// share "nor" and "rev" and differ by 00 and 01 in the same way.
SwitchRow switchRow(int32_t row) {
    switch (row) {
    case OptionWindow::kRowVibration:
        return {{"on", "off"}, TextForm::RowSuffix01, {'l', 'r'}};
    case OptionWindow::kRowComskip:
        return {{"on", "off"}, TextForm::RowSuffix02, {'l', 'r'}};
    case OptionWindow::kRowEventSkip:
        return {{"alr_on", "all_on"}, TextForm::Plain, {'l', 'm'}};
    case OptionWindow::kRowCameraUpDown:
        return {{"nor", "rev"}, TextForm::RowSuffix00, {'l', 'r'}};
    case OptionWindow::kRowCameraLeftRight:
        return {{"nor", "rev"}, TextForm::RowSuffix01, {'l', 'r'}};
    case OptionWindow::kRowDifficulty:
        return {{"easy", "normal", "hard"}, TextForm::Plain, {'l', 'm', 'r'}};
    default:
        return {};
    }
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    // snprintf cuts a name after 31 characters. The longest ones built here, such as
    // Tag_sel_cam_updown_nor_loop, have 27, so a longer key or choice word may need a larger
    // buffer.
    char name[32];
    std::snprintf(name, sizeof name, pattern, args...);
    return name;
}

// Both range tests rely on the kRow constants of a group being consecutive. The constructor picks
// the item class by them, and loadValues casts on the same basis.
bool isSlider(int32_t row) { return row >= OptionWindow::kRowBgm && row <= OptionWindow::kRowMovie; }
bool isSwitch(int32_t row) { return row >= OptionWindow::kRowVibration && row <= OptionWindow::kRowDifficulty; }

// A stored switch value as a choice index; values outside the choices show the first.
int32_t choiceOf(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

// Gives a choice index, not the stored setting. The two on/off rows list "on" first, so on gives 0
// and off gives 1; the other rows store the index itself. The counts given to choiceOf must equal
// the number of choices in switchRow.
int32_t switchValue(int32_t row) {
    switch (row) {
    case OptionWindow::kRowVibration:
        return SystemDataOption::isVibrationOn() ? 0 : 1;
    case OptionWindow::kRowComskip:
        return SystemDataOption::getKeepAutoForward() != 0 ? 0 : 1;
    case OptionWindow::kRowEventSkip:
        return choiceOf(SystemDataOption::getEventSkipMode(), 2);
    case OptionWindow::kRowCameraUpDown:
        return choiceOf(SystemDataOption::getCameraInvertY(), 2);
    case OptionWindow::kRowCameraLeftRight:
        return choiceOf(SystemDataOption::getCameraInvertX(), 2);
    case OptionWindow::kRowDifficulty:
        return choiceOf(SystemDataOption::getGameOptionLevel(), 3);
    default:
        return 0;
    }
}

// Any row without its own case reads as the movie volume, so call this only where isSlider holds.
int32_t sliderValue(int32_t row) {
    switch (row) {
    case OptionWindow::kRowBgm:
        return SystemDataOption::getBgmVolume();
    case OptionWindow::kRowVoice:
        return SystemDataOption::getVoiceVolume();
    case OptionWindow::kRowSe:
        return SystemDataOption::getSeVolume();
    default:
        return SystemDataOption::getMovieVolume();
    }
}

} // namespace

// Builds a row's layout names from its number and key. Fields that a kind of row does not use stay
// empty, and the constructor turns an empty name into a null pointer. A row outside the list gets
// only empty names.
OptionWindow::RowNames OptionWindow::rowNames(int32_t row) {
    RowNames names;
    if (row < 0 || row >= kRowCount)
        return names;
    const char* key = kRowKeys[row];
    names.key = key;
    names.root = format("Null_set_%02d", row);
    if (row == kRowDefaults) {
        names.head = format("Txt_%s", key);
        names.cursorA = format("cursor_%02d", row);
        names.headIn = format("Tag_head_%s_in", key);
        names.selectIn = format("Tag_head_%s_enter", key);
        names.selectLoop = format("Tag_head_%s_loop", key);
        return names;
    }
    names.head = format("Txt_head_%02d", row);
    // Number 00 is the row's own cursor. A slider's second cursor is 01, and the choices of a
    // switch count on from 01: row 5 has cursor_05_00, then cursor_05_01 and cursor_05_02 for two
    // choices.
    names.cursorA = format("cursor_%02d_%02d", row, 0);
    names.headIn = format("Tag_head_%s_in", key);
    if (isSlider(row)) {
        names.cursorB = format("cursor_%02d_%02d", row, 1);
        names.gauge = format("Gg_cfg_gauge_%02d", row);
        names.selectIn = format("Tag_sel_%s_in", key);
        names.selectLoop = format("Tag_sel_%s_loop", key);
        return names;
    }
    const SwitchRow sw = switchRow(row);
    for (size_t p = 0; p < sw.choices.size(); ++p) {
        const char* c = sw.choices[p];
        const std::string s = std::string(key) + "_" + c;
        ChoiceNames choice;
        choice.choice = c;
        choice.cursor = format("cursor_%02d_%02d", row, int32_t(p) + 1);
        choice.selectIn = format("Tag_sel_%s_in", s.c_str());
        choice.selectLoop = format("Tag_sel_%s_loop", s.c_str());
        switch (sw.text) {
        case TextForm::RowSuffix01:
            choice.text = format("Txt_%s_%02d_%02d", c, 0, 1);
            break;
        case TextForm::RowSuffix02:
            choice.text = format("Txt_%s_%02d_%02d", c, 0, 2);
            break;
        case TextForm::RowSuffix00:
            choice.text = format("Txt_%s_%02d_%02d", c, 0, 0);
            break;
        case TextForm::Plain:
            choice.text = format("Txt_%s", c);
            break;
        }
        const char* dotFormat = sw.dots[p] == 'l'   ? "Swt_dot_cursor_l_%02d"
                                : sw.dots[p] == 'm' ? "Swt_dot_cursor_m_%02d"
                                                    : "Swt_dot_cursor_r_%02d";
        // Dot numbers run three behind the row numbers: row 5 uses the dots ending in 02.
        choice.dot = format(dotFormat, row - 3);
        names.choices.push_back(choice);
    }
    return names;
}

// If no layout can be created, the rows are still built, with null panes and animators, and update
// and draw pass over the layout.
OptionWindow::OptionWindow() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        m_layout->load(kLayoutName);
        m_openAnim = m_layout->createAnimator(kOpenAnimation);
        m_closeAnim = m_layout->createAnimator(kCloseAnimation);
    }
    const auto pane = [this](const std::string& name) {
        return m_layout != nullptr && !name.empty() ? m_layout->findPane(name.c_str()) : nullptr;
    };
    const auto animator = [this](const std::string& name) {
        return m_layout != nullptr && !name.empty() ? m_layout->createAnimator(name.c_str()) : nullptr;
    };
    for (int32_t row = 0; row < kRowCount; ++row) {
        const RowNames names = rowNames(row);
        OptionItem* item = nullptr;
        if (isSlider(row)) {
            auto* slider = createGameObject<OptionScrollItem>(pane(names.gauge));
            item = slider;
            if (slider != nullptr) {
                slider->setRootPane(pane(names.root));
                slider->setHeadPane(pane(names.head));
                slider->setCursorPaneA(pane(names.cursorA));
                slider->setCursorPaneB(pane(names.cursorB));
            }
        } else if (row == kRowVibration) {
            // This row gets neither panes nor animators. Its select list stays empty, so setIndex
            // returns at once when loadValues reaches it.
            item = createGameObject<OptionSwitchItem>();
        } else if (isSwitch(row)) {
            auto* sw = createGameObject<OptionSwitchItem>();
            item = sw;
            if (sw != nullptr) {
                sw->setRootPane(pane(names.root));
                sw->setHeadPane(pane(names.head));
                sw->setCursorPaneA(pane(names.cursorA));
                sw->setHeadAnimator(animator(names.headIn));
                OptionSwitchItem::Panes texts, dots, cursors;
                OptionSwitchItem::Animators selects, loops;
                for (const ChoiceNames& choice : names.choices) {
                    texts.push_back(pane(choice.text));
                    dots.push_back(pane(choice.dot));
                    cursors.push_back(pane(choice.cursor));
                    selects.push_back(animator(choice.selectIn));
                    loops.push_back(animator(choice.selectLoop));
                }
                sw->setChoiceTextPanes(texts);
                sw->setChoiceDotPanes(dots);
                sw->setChoiceCursorPanes(cursors);
                sw->setChoiceSelectAnimators(selects);
                sw->setChoiceLoopAnimators(loops);
                // setIndex does nothing while there are no select animators, so it comes after the
                // setters above.
                sw->setIndex(switchValue(row));
            }
        } else {
            item = createGameObject<OptionItem>();
            if (item != nullptr) {
                item->setRootPane(pane(names.root));
                item->setPlainPane(pane(names.head));
                item->setCursorPaneA(pane(names.cursorA));
            }
        }
        // Switch rows are left out here: they keep select and loop animators per choice, set
        // above.
        if (item != nullptr && isSlider(row)) {
            item->setHeadAnimator(animator(names.headIn));
            item->setSelectAnimator(animator(names.selectIn));
            item->setLoopAnimator(animator(names.selectLoop));
        } else if (item != nullptr && row == kRowDefaults) {
            item->setHeadAnimator(animator(names.headIn));
            item->setSelectAnimator(animator(names.selectIn));
            item->setLoopAnimator(animator(names.selectLoop));
        }
        m_items[size_t(row)] = item;
    }
}

// The items hold panes and animators taken from the layout, so they are destroyed while it still
// exists.
OptionWindow::~OptionWindow() {
    for (OptionItem*& item : m_items)
        destroyGameObject(item);
    ambrix::deleteLayout(m_layout);
}

OptionItem* OptionWindow::getItem(int32_t row) const {
    return row >= 0 && row < kRowCount ? m_items[size_t(row)] : nullptr;
}

// Brings the rows in line with the stored settings, which are only read here. The casts match the
// classes the constructor chose by the same row tests.
void OptionWindow::loadValues() {
    for (int32_t row = 0; row < kRowCount; ++row) {
        OptionItem* item = m_items[size_t(row)];
        if (item == nullptr)
            continue;
        if (isSlider(row))
            static_cast<OptionScrollItem*>(item)->setRange(float(sliderValue(row)), 0.0f, 100.0f);
        else if (isSwitch(row))
            static_cast<OptionSwitchItem*>(item)->setIndex(switchValue(row));
    }
}

// The old row is unfocused first. In the reverse order, setting the cursor to the row it is
// already on would leave that row without focus: focus would return early and unfocus would then
// clear it. As written, the same row replays its focus animations. A row outside the list leaves
// no row focused.
void OptionWindow::setCursor(int32_t row) {
    if (OptionItem* old = getItem(m_cursor))
        old->unfocus();
    if (OptionItem* item = getItem(row))
        item->focus();
    m_cursor = row;
}

int32_t OptionWindow::getCurrentKind() const {
    const OptionItem* item = getCurrentItem();
    return item != nullptr ? item->getKind() : -1;
}

// The kind is tested before the cast; a row that is not a slider reads as 0.
float OptionWindow::getSliderValue() const {
    const OptionItem* item = getCurrentItem();
    return item != nullptr && item->getKind() == OptionItem::kKindScroll
               ? static_cast<const OptionScrollItem*>(item)->getValue()
               : 0.0f;
}

void OptionWindow::setSliderValue(float value) {
    OptionItem* item = getCurrentItem();
    if (item != nullptr && item->getKind() == OptionItem::kKindScroll)
        static_cast<OptionScrollItem*>(item)->setValue(value);
}

void OptionWindow::decideCurrent() {
    if (OptionItem* item = getCurrentItem())
        item->decide();
}

// m_shown changes when the animation starts, not when it ends; isAnimating uses it to know which
// of the two animations to ask about.
void OptionWindow::open() {
    if (m_shown)
        return;
    steps::stop(m_openAnim);
    steps::playOnce(m_openAnim);
    m_shown = true;
}

void OptionWindow::close() {
    if (!m_shown)
        return;
    steps::stop(m_closeAnim);
    steps::playOnce(m_closeAnim);
    m_shown = false;
}

bool OptionWindow::isAnimating() const { return steps::isPlaying(m_shown ? m_openAnim : m_closeAnim); }

// The rows go first, so an animation that a row starts in this frame has been started before the
// layout is updated.
void OptionWindow::update(float dt) {
    for (OptionItem* item : m_items)
        if (item != nullptr)
            item->update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void OptionWindow::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}
