// UI menus: building from a template, layout from the style, items, the row window, cursor and
// input.
#include "ui/widgets/UIMenu.h"

#include <tinyxml2.h>

#include <algorithm>
#include <vector>

#include "ui/text/JText.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIScrollBar.h"
#include "ui/scene/UIStyleTable.h"
#include "ui/text/UIText.h"
#include "ui/nodes/UITraverser.h"
#include "vxgl/system/Log.h"

namespace {

// Walks depth first and visits a node before its children. The next sibling is read after the
// visit returns, so a visitor must not delete or unlink the node it is given.
template <class Visit>
void visitSubtree(UINode* node, const Visit& visit) {
    visit(node);
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        visitSubtree(child, visit);
}

constexpr const char* kMenuLogTag = "ui";

// The "on_active" controllers play and the "on_inactive" ones stop (or the reverse); a stopped
// looping controller shows its rewound pose at once.
void setItemActive(UINode* node, bool active) {
    visitSubtree(node, [active](UINode* n) {
        UIAnimCtrl* ctrl = n->asAnimCtrl();
        if (ctrl == nullptr)
            return;
        const bool isActive = n->getName() == "on_active";
        if (!isActive && n->getName() != "on_inactive")
            return;
        // Comparing the two flags covers both directions: with active false, an "on_inactive"
        // controller has isActive false and plays, while "on_active" differs and stops.
        if (isActive == active) {
            ctrl->play(true);
        } else {
            ctrl->stop();
            if (ctrl->isLooping())
                ctrl->applyBindings();
        }
    });
}

void playOnMove(UINode* node) {
    visitSubtree(node, [](UINode* n) {
        if (UIAnimCtrl* ctrl = n->asAnimCtrl(); ctrl != nullptr && n->getName() == "on_move")
            ctrl->play(true);
    });
}

// A row's embedded cursor marks: the active one shown with input on, the inactive one with it off.
void showEmbeddedCursor(UINode* row, bool shown, bool inactive) {
    // With shown false both marks are hidden, whatever inactive says.
    visitSubtree(row, [shown, inactive](UINode* n) {
        if (n->getName() == UIMenu::kCursorActiveName)
            n->setVisible(shown && !inactive);
        else if (n->getName() == UIMenu::kCursorInactiveName)
            n->setVisible(shown && inactive);
    });
}

// The first node named name below from in walk order, the subtree of skip left out.
UINode* findOutside(UINode* from, const char* name, const UINode* skip) {
    for (UINode* child = from->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child == skip)
            continue;
        if (child->getName() == name)
            return child;
        if (UINode* found = findOutside(child, name, skip))
            return found;
    }
    return nullptr;
}

} // namespace

// Recolours the texts at or below node, except those whose item colour is cancelled, which keep
// their own. Bold colour and size apply just to texts that have a JText.
void applyMenuFontInfo(UINode* node, const UIMenuFontInfo& font) {
    visitSubtree(node, [&font](UINode* n) {
        UIText* text = n->asText();
        if (text == nullptr || text->isMenuItemColorCancel())
            return;
        text->setFontColor(font.color);
        if (JText* rich = text->getJText()) {
            rich->setBoldColor(font.boldColor.toWord());
            rich->setBoldSize(font.boldSize);
        }
    });
}

// Takes the row height and the looks of the states, but neither the width nor the row count. A
// null style is stored as well and leaves the other values as they were.
void UI_MENU_CREATE_DATA::setFromStyle(const UIStyleMenu* menuStyle) {
    style = menuStyle;
    if (menuStyle == nullptr)
        return;
    item_height = menuStyle->itemHeight;
    for (int32_t state = 0; state < UI_MENU_FONT_STATE_COUNT; ++state) {
        const UIStyleMenu::StateLook& look = menuStyle->states[state];
        fonts[state] = UIMenuFontInfo{look.fontColor, look.boldColor, look.boldSize};
    }
}

UIMenu::UIMenu(UINodeScene* owner) : UINode(owner) {}

void UIMenu::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (const UIMenu* menu = const_cast<UINode&>(source).asMenu())
        m_data = menu->m_data;
}

// The order matters: findParts measures the copied nodes and overwrites both template sizes, so
// the source's values are put in after it, and initialize comes last because its layout starts
// from them.
void UIMenu::cloneFrom(const UINode& source) {
    copyFrom(source);
    findParts();
    // The copied window and bar may already be laid out: the sizes to grow from are the source's.
    // A copy of a menu built from a template node keeps that node, so it keeps the template's
    // geometry as its source does instead of being laid out again by its style's rows.
    if (const UIMenu* menu = const_cast<UINode&>(source).asMenu()) {
        m_templateWindowHeight = menu->m_templateWindowHeight;
        m_templateScrollLength = menu->m_templateScrollLength;
        m_templateNode = menu->m_templateNode;
    }
    initialize(m_data);
}

void UIMenu::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    // With this flag set the style gives no defaults, so an attribute left out of the element
    // keeps the value already in m_data. Otherwise the order is attribute first, then style, then
    // m_data.
    const bool prefilled = testFlags(kFlagTemplateCopy);
    const char* styleName = element.Attribute("style");
    const UIStyleMenu* style = styleName != nullptr ? scene.findMenuStyle(styleName) : nullptr;
    // Reached both without a style attribute and with a name that is not found. The default may be
    // missing too, so style can still be null below.
    if (style == nullptr)
        style = scene.findMenuStyle(kDefaultStyle);
    UI_MENU_CREATE_DATA data = m_data;
    data.style = style;
    data.disp_scroll_bar = uiReadBool(element, "disp_scroll_bar", data.disp_scroll_bar);
    const bool fromStyle = !prefilled && style != nullptr;
    data.item_height = element.FloatAttribute("item_height", fromStyle ? style->itemHeight : data.item_height);
    data.size_w = element.FloatAttribute("size_w", fromStyle ? style->sizeW : data.size_w);
    const int32_t lines = fromStyle ? style->dispLines : data.disp_lines;
    data.disp_lines = element.IntAttribute("disp_lines", lines);
    if (data.disp_lines < 1) {
        // The controller's page: a menu shows at least one row.
        vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, kMenuLogTag,
                       "menu \"%s\": disp_lines %d is not a row count; %d rows are shown\n", getName().c_str(),
                       data.disp_lines, lines);
        // The fallback count can itself be below 1, hence the second limit: with disp_lines 0 in
        // the element and 5 in the style 5 rows are shown, and with 0 in both, 1 row.
        data.disp_lines = std::max(lines, 1);
    }
    // The row looks; the inactive row under the cursor always looks like the inactive one.
    static constexpr const char* kStateNames[] = {"normal", "selected", "decided", "inactive"};
    // The state number indexes kStateNames, so the names must stay in the order of the
    // enumeration. They also form the attribute names: state 1 reads "selected_font_color",
    // "selected_bold_font_color" and "selected_bold_font_size".
    for (int32_t state = 0; state < UI_MENU_FONT_INACTIVE_SELECTED; ++state) {
        UIMenuFontInfo& font = data.fonts[state];
        if (fromStyle) {
            const UIStyleMenu::StateLook& look = style->states[state];
            font = UIMenuFontInfo{look.fontColor, look.boldColor, look.boldSize};
        }
        const std::string name = kStateNames[state];
        font.color = uiReadColor(element, (name + "_font_color").c_str(), font.color);
        font.boldColor = uiReadColor(element, (name + "_bold_font_color").c_str(), font.boldColor);
        font.boldSize = uiReadFloat(element, (name + "_bold_font_size").c_str(), font.boldSize);
    }
    // Copied after the loop, so that colours the element sets for the inactive state reach this
    // one too.
    data.fonts[UI_MENU_FONT_INACTIVE_SELECTED] = data.fonts[UI_MENU_FONT_INACTIVE];
    if (const char* path = element.Attribute("template_node"))
        data.template_node = path;
    // Stored before the build, which may replace the row count and height with those of the
    // template node and gives the stored fonts to the rows it adds.
    m_data = data;
    m_templateNode = findNode(scene.getRoot(), m_data.template_node.c_str());
    buildFromTemplate(m_templateNode, style != nullptr ? style->templateXml.c_str() : nullptr);
    initialize(m_data);
}

// Fills the menu with its parts, either cloned from templateNode or, without one, loaded from
// templateFile, then puts the element's own rows into the new item list as items.
void UIMenu::buildFromTemplate(UINode* templateNode, const char* templateFile) {
    UIDataBase* scene = getScene();
    // Rows written inside the menu element wait beside the menu while the parts are built.
    std::vector<UINode*> rows;
    for (UINode* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        rows.push_back(child);
    // Moved in a second loop because attaching a row elsewhere changes the sibling links that the
    // first loop follows.
    for (UINode* row : rows)
        row->attachTo(getParent(), true);
    if (templateNode != nullptr) {
        scene->cloneChildren(templateNode, this);
        // The children of the template's item list are sample rows. They give the row count, the
        // pitch and the place of the first row, and are then deleted to make room for real items.
        if (UINode* list = findNode(this, kItemListName)) {
            std::vector<UINode*> samples;
            for (UINode* sample = list->getFirstChild(); sample != nullptr; sample = sample->getNextSibling())
                samples.push_back(sample);
            const int32_t n = int32_t(samples.size());
            m_data.disp_lines = n;
            // The pitch is the mean distance between samples: five of them with the first at y 10
            // and the last at y 210 give (210 - 10) / 4 = 50. A single sample has no distance to
            // measure, so the height stays.
            if (n > 1)
                m_data.item_height =
                    (samples[n - 1]->getPosition().getY() - samples[0]->getPosition().getY()) / float(n - 1);
            if (n > 0) {
                // refreshItems puts the top row at y 0 of the list, so the first sample's offset
                // moves into the list itself and the rows appear where the samples were.
                Vector3 position = list->getPosition();
                position += samples[0]->getPosition();
                list->setPosition(position);
            }
            for (UINode* sample : samples)
                scene->deleteNode(sample);
        }
    } else if (templateFile != nullptr) {
        scene->loadInto(templateFile, this);
    }
    // Done while the rows are still outside the menu, so the flag marks the template's nodes and
    // not the rows.
    for (UINode* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        visitSubtree(child, [](UINode* n) { n->setFlags(kFlagInsideWidgetTemplate, true); });
    // Must come before the rows are added, since insertItem gives up when the item list is not
    // known.
    findParts();
    for (UINode* row : rows)
        addItem(row);
}

// Looks up the parts by name and measures the window and the bar. A part that is missing or of
// another kind becomes null, and the methods that use it check for that.
void UIMenu::findParts() {
    UINode* window = findNode(this, kWindowName);
    UINode* bar = findNode(this, kScrollBarName);
    m_window = window != nullptr ? window->asImage() : nullptr;
    m_scrollBar = bar != nullptr ? bar->asScrollBar() : nullptr;
    m_itemList = findNode(this, kItemListName);
    m_cursor = findNode(this, kCursorName);
    // Searched below the cursor and not below the whole menu, because rows may carry marks with
    // the same names.
    m_cursorActive = m_cursor != nullptr ? findNode(m_cursor, kCursorActiveName) : nullptr;
    m_cursorInactive = m_cursor != nullptr ? findNode(m_cursor, kCursorInactiveName) : nullptr;
    // These are the sizes relayout grows from, so they have to be taken before the window and the
    // bar are resized.
    m_templateWindowHeight = m_window != nullptr ? m_window->getHeight() : 0.0f;
    m_templateScrollLength = m_scrollBar != nullptr ? m_scrollBar->getParams().height : 0.0f;
}

void UIMenu::initialize(const UI_MENU_CREATE_DATA& data) {
    m_pad.setButtonText(kButtonDecide, true, kDecideCaptionId);
    m_pad.setButtonText(kButtonCancel, true, kCancelCaptionId);
    m_pad.setOption(kButtonPageStep, false);
    setCreateData(data);
}

// Completes the data from the style, then hands the page size to the pad before the layout,
// because refreshItems at the end of relayout reads the scroll position from the pad.
void UIMenu::setCreateData(const UI_MENU_CREATE_DATA& data) {
    m_data = data;
    if (const UIStyleMenu* style = m_data.style) {
        // Just an exact 0 asks for the style's height. A negative height stays, and getItemHeight
        // then measures the window's image instead.
        if (m_data.item_height == 0.0f)
            m_data.item_height = style->itemHeight;
        if (m_data.size_w <= 0.0f)
            m_data.size_w = style->sizeW;
        // The minimum holds for a width from either source: a size_w of 0 with a style width of
        // 300 and a minimum of 320 ends at 320.
        if (style->minSizeW > m_data.size_w)
            m_data.size_w = style->minSizeW;
    }
    m_pad.setPageSize(m_data.disp_lines);
    m_pad.updateScroll();
    relayout();
}

float UIMenu::getItemHeight() const {
    if (m_data.item_height > 0.0f)
        return m_data.item_height;
    if (m_window == nullptr || m_window->getStyle() == nullptr)
        return 0.0f;
    // The height of the window's centre slice.
    const UIStyleImageInterface* style = m_window->getStyle();
    // The second and fourth margins come off the image height: a slice 60 high with margins of 12
    // and 8 gives rows of 40.
    const Vector4 margin = style->getEdgeMargin(0);
    return style->getUvwh(0).w() - margin.getY() - margin.w();
}

float UIMenu::getWindowWidth() const { return m_window != nullptr ? m_window->getWidth() : 0.0f; }

float UIMenu::getWindowHeight() const { return m_window != nullptr ? m_window->getHeight() : 0.0f; }

// Fits the window, the bar and the row backgrounds to the row count. A menu built from a template
// node keeps its geometry, and one with neither node nor style is left alone with a single
// warning. The items are refreshed in each case.
void UIMenu::relayout() {
    if (m_templateNode == nullptr && m_data.style == nullptr) {
        if (!m_warnedNoStyle && (m_window != nullptr || m_scrollBar != nullptr)) {
            m_warnedNoStyle = true;
            vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, kMenuLogTag,
                           "menu \"%s\": no menu style and no \"%s\"; its window and bar keep their size\n",
                           getName().c_str(), kDefaultStyle);
        }
    } else if (m_templateNode == nullptr) {
        // The template was drawn for template_disp_lines rows; the window and the bar grow or
        // shrink from there by whole rows.
        const float pitch = getItemHeight();
        // With a template 200 high drawn for 3 rows of 40, templateExtra is 80. Showing 5 rows
        // makes rowsExtra 160 and the window 200 - 80 + 160 = 280. Starting from the stored
        // template size keeps repeated layouts from adding up.
        const float templateExtra = m_data.item_height * (float(m_data.style->templateDispLines) - 1.0f);
        const float rowsExtra = (float(m_data.disp_lines) - 1.0f) * pitch;
        if (m_window != nullptr) {
            const float width = m_data.size_w > 0.0f ? m_data.size_w : m_window->getWidth();
            m_window->setSize(width, m_templateWindowHeight - templateExtra + rowsExtra);
        }
        if (m_scrollBar != nullptr) {
            // Changed on a copy of the current parameters, so the bar keeps its style and line
            // counts.
            UIScrollParams params = m_scrollBar->getParams();
            params.height = m_templateScrollLength - templateExtra + rowsExtra;
            m_scrollBar->setParams(params);
        }
        UINode* bases = findNode(this, kBaseListName);
        // The backgrounds carry the model's name: the model is looked for outside their list. A
        // list without a model keeps what it holds.
        UINode* model = bases != nullptr ? findOutside(this, kBaseModelName, bases) : nullptr;
        if (model != nullptr) {
            // Backgrounds from an earlier layout go first, otherwise each layout would add another
            // set.
            while (UINode* old = bases->getFirstChild())
                getScene()->deleteNode(old);
            // There is one background per visible row, not per item. They stay in place while the
            // items scroll over them.
            for (int32_t i = 0; i < m_data.disp_lines; ++i) {
                UINode* background = getScene()->cloneTree(model, nullptr);
                if (background == nullptr)
                    break;
                background->attachTo(bases, true);
                background->setPosition(Vector3(0.0f, float(i) * m_data.item_height, 0.0f));
            }
        }
    }
    refreshItems();
}

// Wraps node in a new item that starts with the menu's fonts, and returns the item, or null
// without an item list, in which case node is not attached. An index of 0 or less means the front,
// and one at or past the count means the end.
UIMenuItem* UIMenu::insertItem(int32_t index, UINode* node) {
    if (m_itemList == nullptr)
        return nullptr;
    auto* item = static_cast<UIMenuItem*>(getScene()->createNodeOfKind(UI_NODE_KIND_MENU_ITEM));
    for (int32_t state = 0; state < UI_MENU_FONT_STATE_COUNT; ++state)
        item->fonts[state] = m_data.fonts[state];
    if (node != nullptr)
        node->attachTo(item, true);
    const int32_t count = getItemCount();
    if (index <= 0 || count == 0) {
        item->attachTo(m_itemList, false);
    } else if (index >= count) {
        item->attachTo(m_itemList, true);
    } else {
        // Right before the item that had the index.
        item->attachTo(m_itemList, true);
        // The item was appended at the tail, so the children before it keep their indices. With
        // index 2 of 4 it goes after child 1 and becomes child 2, and the old child 2 becomes
        // child 3.
        item->insertAfter(m_itemList->getChild(index - 1));
    }
    m_dirty = true;
    // Gives the pad the new row count at once, while the rows' places and looks wait for the next
    // refresh.
    applyScrollCaption();
    return item;
}

// The pad's row count is not touched here. It follows at the next applyScrollCaption, which both
// handleInput and update call.
void UIMenu::removeItem(UINode* node) {
    getScene()->deleteNode(node);
    m_dirty = true;
}

void UIMenu::clearItems() {
    if (m_itemList != nullptr)
        while (UINode* child = m_itemList->getFirstChild())
            getScene()->deleteNode(child);
    m_pad.setCursor(0);
    m_pad.setScrollTop(0);
    m_pad.updateScroll();
    m_dirty = true;
}

int32_t UIMenu::getItemCount() const { return m_itemList != nullptr ? m_itemList->getChildCount() : 0; }

UINode* UIMenu::getItemNode(int32_t index) const {
    if (m_itemList == nullptr || index < 0)
        return nullptr;
    return m_itemList->getChild(index);
}

UINode* UIMenu::getCursorItemNode() const { return getItemNode(getCursor()); }

UIMenuItem* UIMenu::getItem(int32_t index) const {
    UINode* node = getItemNode(index);
    return node != nullptr ? node->asMenuItem() : nullptr;
}

// The cursor is clamped before the scroll is updated, so that the window follows a row that
// exists. The rows are marked for a refresh just when the resulting row differs from the earlier
// one.
void UIMenu::setCursor(int32_t index) {
    const int32_t before = m_pad.getRow();
    m_pad.setCursor(index);
    m_pad.clampCursor();
    m_pad.updateScroll();
    if (m_pad.getRow() != before)
        m_dirty = true;
}

void UIMenu::setScrollTop(int32_t row) {
    const int32_t before = m_pad.getScrollTop();
    m_pad.setScrollTop(row);
    m_pad.updateScroll();
    if (m_pad.getScrollTop() != before)
        m_dirty = true;
}

void UIMenu::setDecideEnabled(bool on) {
    m_pad.setButtonText(kButtonInput, on, -1);
    // A decide or cancel read earlier is dropped, so that it is not taken for a new one while
    // input is off.
    if (!on)
        m_result = -1;
    // The cursor row changes between its selected and decided looks with this switch, so the rows
    // need a refresh.
    m_dirty = true;
}

// The caption is either a text id or a string, and an id of -1 means that the string counts.
// Setting one form therefore resets the other.
void UIMenu::setScrollCaptionById(int32_t textId) {
    m_captionId = textId;
    m_captionText.clear();
    m_captionNull = false;
    applyScrollCaption();
}

void UIMenu::setScrollCaption(const char* text) {
    m_captionId = -1;
    m_captionText = text != nullptr ? text : "";
    // Null and an empty string differ: null selects the standard page caption in refreshItems,
    // while an empty string is shown as it is.
    m_captionNull = text == nullptr;
    applyScrollCaption();
}

// Brings the pad's row count in line with the item list and decides whether the bar shows. It is
// cheap to call often, as the pad is touched just when the count has changed.
void UIMenu::applyScrollCaption() {
    const int32_t count = getItemCount();
    if (count != m_pad.getRows()) {
        if (m_captionId != -1)
            m_pad.setRows(count, m_captionId);
        else
            m_pad.setRowsString(count, m_captionText.c_str());
        // After rows are removed the cursor may lie past the end, so it is brought back before the
        // scroll is worked out from it.
        m_pad.clampCursor();
        m_pad.updateScroll();
    }
    // Unless disp_scroll_bar forces it, the bar appears once the items no longer fit: with 5
    // visible rows, from the sixth item on.
    if (m_scrollBar != nullptr)
        m_scrollBar->setVisible(m_data.disp_scroll_bar || count > m_data.disp_lines);
}

// Applies the pad's state to the rows: which are visible, where they stand, and their colours,
// controllers and cursor marks. It then updates the page caption and the bar. It moves neither
// cursor nor scroll, so the pad must be up to date before the call.
void UIMenu::refreshItems() {
    m_dirty = false;
    if (m_itemList == nullptr)
        return;
    const int32_t top = m_pad.getScrollTop();
    const int32_t cursor = m_pad.getRow();
    const bool inputOn = isDecideEnabled();
    const bool locked = m_pad.hasOption(kButtonInputLock);
    const float pitch = getItemHeight();
    int32_t i = 0;
    for (UINode* row = m_itemList->getFirstChild(); row != nullptr; row = row->getNextSibling(), ++i) {
        // With top 2 and 5 visible rows, rows 2 to 6 are shown.
        if (i < top || i >= top + m_data.disp_lines) {
            // The row the cursor has just left may have scrolled out of the window, and it has to
            // become inactive before it is hidden.
            if (i == m_prevCursor)
                setItemActive(row, false);
            row->setVisible(false);
            // Hidden rows hold no glyph or primitive memory.
            UIFreeRenderMemTraverser release;
            row->traverse(release);
            continue;
        }
        row->setVisible(true);
        Vector3 position = row->getPosition();
        // Places count from the first visible row: row 4 with top 2 and a pitch of 40 stands at y
        // 80. The other coordinates are kept.
        position.y() = pitch * float(i - top);
        row->setPosition(position);
        // The row's looks: a cell that is off or cannot be decided shows the inactive ones.
        static constexpr UIMenuFontInfo kDefaultLooks[UI_MENU_FONT_STATE_COUNT] = {
            UIMenuFontInfo::grey(255), UIMenuFontInfo::grey(255), UIMenuFontInfo::grey(192), UIMenuFontInfo::grey(128),
            UIMenuFontInfo::grey(128)};
        const UIMenuFontInfo* looks = row->asMenuItem() != nullptr ? row->asMenuItem()->fonts : kDefaultLooks;
        // The menu is a grid of one column, so the item's index is the pad's row in column 0.
        const bool usable = m_pad.isCellEnabled(0, i) && m_pad.isCellDecidable(0, i);
        const UIMenuFontInfo& normal = looks[usable ? UI_MENU_FONT_NORMAL : UI_MENU_FONT_INACTIVE];
        const UIMenuFontInfo& selected = looks[usable ? UI_MENU_FONT_SELECTED : UI_MENU_FONT_INACTIVE_SELECTED];
        const UIMenuFontInfo& decided = looks[usable ? UI_MENU_FONT_DECIDED : UI_MENU_FONT_INACTIVE];
        if (i == cursor && !locked) {
            // With input off the cursor row takes the decided look, which is how a choice stays
            // visible after it is made. A row that is not usable looks inactive either way.
            applyMenuFontInfo(row, inputOn ? selected : decided);
            setItemActive(row, inputOn);
            showEmbeddedCursor(row, true, !inputOn);
        } else {
            applyMenuFontInfo(row, normal);
            // Just the row that had the cursor before the last pad update is switched off. The
            // other rows' controllers are left as they are.
            if (i == m_prevCursor)
                setItemActive(row, false);
            showEmbeddedCursor(row, false, false);
        }
    }
    // The page caption is shown just when there are more items than visible rows. Its text is the
    // id or string that was set, or the standard caption after a null string.
    const bool paging = getItemCount() > m_data.disp_lines;
    if (!paging)
        m_pad.setButtonText(kButtonPageScroll, false, -1);
    else if (m_captionId != -1 || m_captionNull)
        m_pad.setButtonText(kButtonPageScroll, true, m_captionNull ? kPageCaptionId : m_captionId);
    else
        m_pad.setButtonString(kButtonPageScroll, true, m_captionText.c_str());
    if (m_scrollBar != nullptr) {
        UIScrollParams params = m_scrollBar->getParams();
        params.shownLines = m_data.disp_lines;
        params.totalLines = getItemCount();
        params.selectedLine = cursor;
        params.pageHead = top;
        m_scrollBar->setParams(params);
    }
}

// The row count is synchronised before the pad reads input, so the cursor moves over the current
// items. The old row is kept for refreshItems, which switches its controllers off.
void UIMenu::handleInput(float dt) {
    applyScrollCaption();
    m_prevCursor = m_pad.getRow();
    const int32_t r = m_pad.update(dt);
    m_result = r;
    if (m_disableOnResult && (r == ambrix::AXPadController::kResultDecide || r == ambrix::AXPadController::kResultCancel)) {
        // Input is switched off directly and not through setDecideEnabled, which would reset
        // m_result before the caller could read it.
        m_pad.setButtonText(kButtonInput, false, -1);
        m_dirty = true;
    } else if (r == ambrix::AXPadController::kResultMoved) {
        m_dirty = true;
        playOnMove(this);
    }
}

void UIMenu::update(float) {
    if (m_dirty)
        refreshItems();
    // Runs before updateCursor because it may change the cursor and the scroll, from which the
    // cursor's place is worked out.
    applyScrollCaption();
    updateCursor();
}

void UIMenu::updateCursor() {
    if (m_cursor == nullptr)
        return;
    // Uses the same measure as the rows, so cursor and row line up: row 4 with top 2 and a height
    // of 40 gives y 80.
    const float y = float(m_pad.getRow() - m_pad.getScrollTop()) * getItemHeight();
    if (m_cursor->getPosition().getY() != y) {
        Vector3 position = m_cursor->getPosition();
        position.y() = y;
        m_cursor->setPosition(position);
    }
    // While the pad's input is locked the whole cursor is hidden, just as refreshItems then marks
    // no row as selected.
    if (m_pad.hasOption(kButtonInputLock)) {
        m_cursor->setVisible(false);
        return;
    }
    m_cursor->setVisible(true);
    const bool inputOn = isDecideEnabled();
    if (m_cursorActive != nullptr)
        m_cursorActive->setVisible(inputOn);
    if (m_cursorInactive != nullptr)
        m_cursorInactive->setVisible(!inputOn);
    setItemActive(m_cursor, inputOn);
}
