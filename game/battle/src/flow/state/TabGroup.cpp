// The tab row cursor.
#include "battle/flow/state/TabGroup.h"

#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"

namespace {

// Keeps a single row of tabs on top of the pad cursor: the cursor column is the selected tab, and
// each tab holds a key and a few values for its user. attach must give it the scene root before
// tabs can be drawn; without one, keys and selection still work. update moves the column from the
// pad, while select, setTabEnabled and fixCursor can change it from code. Drawing goes through
// drawTab, which swaps the image and the on and off texts.
constexpr const char* kTabListName = "tab_group";
constexpr const char* kTabImageName = "tab_image";
constexpr const char* kTextOffName = "tab_text_off";
constexpr const char* kTextOnName = "tab_text_on";
constexpr int32_t kSelectedImage = 1;
constexpr int32_t kUnselectedImage = 0;

bool isTabIndex(int32_t index) { return index >= 0 && index < TabGroup::kTabCount; }

void setImage(UINode* tab, const char* name, int32_t index) {
    if (UIImage* image = UIImage::find(tab, name))
        image->setImageIndex(index, false);
}

void setShown(UINode* tab, const char* name, bool shown) {
    if (UINode* node = UINode::findNode(tab, name))
        node->setVisible(shown);
}

} // namespace

TabGroup::TabGroup() { setSize(kTabCount, 1, ""); }

void TabGroup::attach(UINode* root) {
    m_root = root;
    // Up and down do not switch tabs, so they carry no caption; the shoulders do, silently.
    setButtonCaption(kGridRowsBit, -1);
    setButtonText(kOptionHorizontal, true, -1);
    setButtonText(kOptionShouldersOnly, true, -1);
}

int32_t TabGroup::update(float dt) {
    // A hidden or missing row reads no input and returns the state it last had.
    if (m_root == nullptr || !m_root->isVisible())
        return m_state;
    m_state = PadConStrID::update(dt);
    if (m_state == kStateMoved)
        redrawAll();
    return m_state;
}

UINode* TabGroup::tabNode(int32_t index) const {
    if (m_root == nullptr || !isTabIndex(index))
        return nullptr;
    UINode* list = UINode::findNode(m_root, kTabListName);
    // Tabs are matched by child order, so the list's first child is tab 0.
    return list != nullptr ? list->getChild(index) : nullptr;
}

void TabGroup::drawTab(int32_t index, bool selected) {
    UINode* tab = tabNode(index);
    if (tab == nullptr)
        return;
    setImage(tab, kTabImageName, selected ? kSelectedImage : kUnselectedImage);
    setShown(tab, kTextOffName, !selected);
    setShown(tab, kTextOnName, selected);
}

void TabGroup::redrawAll() {
    for (int32_t i = 0; i < kTabCount; ++i)
        drawTab(i, i == getColumn());
}

void TabGroup::redraw(int32_t selected, int32_t old) {
    // Nothing is drawn when the tab is selected already; redrawAll is the call that sets the look
    // regardless.
    if (selected == old)
        return;
    drawTab(old, false);
    drawTab(selected, true);
}

void TabGroup::setTab(int32_t index, int32_t key) {
    if (!isTabIndex(index))
        return;
    // The key is stored even when the tab has no node, and the remembered values start again at 0.
    m_tabs[index] = Tab{key, {0, 0, 0}};
    UINode* tab = tabNode(index);
    if (tab == nullptr)
        return;
    if (key == -1) {
        // The cell stays: a hidden tab keeps its place in the cursor row.
        tab->setVisible(false);
        return;
    }
    tab->setVisible(true);
    // The key doubles as the image index of both texts, so key 2 shows image 2 in each.
    setImage(tab, kTextOffName, key);
    setImage(tab, kTextOnName, key);
}

void TabGroup::setTabColour(int32_t index, uint32_t rgba) {
    if (UINode* tab = tabNode(index))
        tab->setColour(rgba);
}

void TabGroup::select(int32_t index) {
    if (!isTabIndex(index))
        return;
    // The old column is read before setColumn, or redraw would not know which tab to switch off.
    const int32_t old = getColumn();
    setColumn(index);
    redraw(index, old);
}

int32_t TabGroup::findKey(int32_t key) const {
    // With equal keys the lowest tab wins.
    for (int32_t i = 0; i < kTabCount; ++i)
        if (m_tabs[i].key == key)
            return i;
    return -1;
}

void TabGroup::selectByKey(int32_t key) {
    const int32_t index = findKey(key);
    if (index != -1)
        select(index);
}

void TabGroup::setTabEnabled(int32_t index, bool enabled) {
    if (!isTabIndex(index))
        return;
    if (enabled) {
        // Enabling leaves the cursor where it is. Only disabling may move it, so only that path
        // redraws the whole row.
        enableCell(index, 0);
        setTabColour(index, kEnabledColour);
        return;
    }
    disableCell(index, 0);
    // The pad cursor's own rule: a disabled selected tab moves on to the next enabled one, the
    // tab a player is most likely to want, rather than jumping back to the first.
    resetCursorIfDisabled();
    setTabColour(index, kDisabledColour);
    redrawAll();
}

void TabGroup::setTabEnabledByKey(int32_t key, bool enabled) {
    const int32_t index = findKey(key);
    if (index != -1)
        setTabEnabled(index, enabled);
}

void TabGroup::fixCursor() {
    resetCursorIfDisabled();
    redrawAll();
}

int32_t TabGroup::countEnabled() const {
    int32_t n = 0;
    for (int32_t i = 0; i < kTabCount; ++i)
        n += isCellEnabled(i, 0) ? 1 : 0;
    return n;
}

int32_t TabGroup::getSelectedKey() const {
    const int32_t column = getColumn();
    return isTabIndex(column) ? m_tabs[column].key : -1;
}

TabGroup::Tab* TabGroup::getTab(int32_t index) { return isTabIndex(index) ? &m_tabs[index] : nullptr; }

bool TabGroup::accepts(int32_t, int32_t) const { return true; }

void TabGroup::setVisible(bool visible) {
    if (m_root != nullptr)
        m_root->setVisible(visible);
    // update returns the held state while hidden, so an old move is cleared here.
    if (!visible)
        m_state = -1;
}

bool TabGroup::isVisible() const { return m_root != nullptr && m_root->isVisible(); }
