// Simple menus: the scene built from the shared templates and its rows.
#include "ui/widgets/SimpleMenu.h"

#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

// Builds a menu scene out of shared template files and fills it with rows. setup() loads the
// template, moves its menu node under the root, rebuilds it in the named style and then loads the
// animations and the line format that belongs to that style. addItemWithText() clones the line
// format for each row, so setup() has to succeed first. Until then the other calls do nothing or
// return a neutral value such as null, zero or the origin.
std::string SimpleMenu::lineFormatOf(const std::string& templatePath) {
    const std::string prefix = kMenuTemplatePrefix;
    const size_t start = templatePath.find(prefix);
    if (start != std::string::npos) {
        const size_t nameStart = start + prefix.size();
        const size_t end = templatePath.find(".xml", nameStart);
        // The part between the prefix and .xml becomes the name: a path made of the prefix and
        // list.xml gives lf_list. Without the prefix, or without .xml after it, the default below
        // is used.
        if (end != std::string::npos)
            return "lf_" + templatePath.substr(nameStart, end - nameStart);
    }
    return kDefaultLineFormat;
}

bool SimpleMenu::setup(int32_t rows, float width, bool scrollBarAlways, const char* styleName) {
    reset(true);
    // Both pointers lead into the node tree that reset() clears, so they are dropped at once. If
    // setup() fails further down they stay null, and adding rows is refused.
    m_menu = nullptr;
    m_lineFormats = nullptr;
    getAnimSet().load(kCommonAnimPath);

    UINode* templates = createNodeOfKind(UI_NODE_KIND_NODE);
    templates->setName("template");
    templates->attachTo(getRoot(), true);
    loadInto(kTemplatePath, templates);
    UINode* menuNode = UINode::findNode(templates, "*", UI_NODE_KIND_MENU);
    if (menuNode == nullptr)
        return false;
    m_menu = menuNode->asMenu();
    // Moves the menu out of the template node to the root, where it stands beside the animation
    // and line format nodes.
    m_menu->attachTo(getRoot(), true);
    // The shared template's own parts give way to the named style's.
    while (UINode* child = m_menu->getFirstChild())
        deleteNode(child);

    UI_MENU_CREATE_DATA data;
    data.disp_lines = rows;
    data.size_w = width;
    data.disp_scroll_bar = scrollBarAlways;
    const UIStyleMenu* style = findMenuStyle(styleName != nullptr ? styleName : "");
    data.setFromStyle(style);
    const std::string templatePath = style != nullptr ? style->templateXml : std::string();
    m_menu->buildFromTemplate(nullptr, templatePath.c_str());
    m_menu->initialize(data);

    UINode* animation = createNodeOfKind(UI_NODE_KIND_NODE);
    // The node gathers what the animation file brings in; fadeIn() and fadeOut() later look their
    // controllers up by name.
    animation->setName("animation");
    animation->attachTo(getRoot(), true);
    loadInto(kAnimCtrlPath, animation);

    m_lineFormat = lineFormatOf(templatePath);
    m_lineFormats = createNodeOfKind(UI_NODE_KIND_NODE);
    m_lineFormats->setName("lf");
    m_lineFormats->attachTo(getRoot(), true);
    // The same name serves twice: as part of the file path here and as the name of the model node
    // that addItemWithText() searches for. The two must agree, or no row can be added.
    loadInto((kLineFormatPrefix + m_lineFormat + ".xml").c_str(), m_lineFormats);
    return true;
}

UINode* SimpleMenu::addItemWithText(int32_t textId, const char* text) {
    if (m_menu == nullptr || m_lineFormats == nullptr)
        return nullptr;
    UINode* model = UINode::findNode(m_lineFormats, m_lineFormat.c_str());
    if (model == nullptr)
        return nullptr;
    // Each row is its own copy, so the model stays unchanged for the next one.
    UINode* row = cloneTree(model, nullptr);
    // The text goes to the row's first child if that is a text node. A row without one is still
    // added, just without a label.
    if (UINode* first = row->getFirstChild())
        if (UIText* label = first->asText())
            label->setText(textId, text);
    m_menu->addItem(row);
    return row;
}

UINode* SimpleMenu::addItemText(int32_t textId) { return addItemWithText(textId, nullptr); }

UINode* SimpleMenu::addItemString(const char* text) {
    // The inline id marks the string itself as the text to show, in place of an entry of the text
    // table.
    return addItemWithText(UIText::kInlineTextId, text != nullptr ? text : "");
}

void SimpleMenu::fadeIn() {
    if (UIAnimCtrl* ctrl = findAnimCtrl(kFadeInName))
        ctrl->play();
}

void SimpleMenu::fadeOut() {
    if (UIAnimCtrl* ctrl = findAnimCtrl(kFadeOutName))
        ctrl->play();
}

// A controller that was not found counts as not playing, so a menu without animations never
// reports a fade.
bool SimpleMenu::isFading() const {
    const UIAnimCtrl* in = findAnimCtrl(kFadeInName);
    const UIAnimCtrl* out = findAnimCtrl(kFadeOutName);
    return (in != nullptr && in->isPlaying()) || (out != nullptr && out->isPlaying());
}

void SimpleMenu::setPosition(const Vector3& position) {
    if (m_menu != nullptr)
        m_menu->setPosition(position);
}

Vector3 SimpleMenu::getPosition() const {
    return m_menu != nullptr ? m_menu->getPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

void SimpleMenu::clearItems() {
    if (m_menu != nullptr)
        m_menu->clearItems();
}

int32_t SimpleMenu::getItemCount() const { return m_menu != nullptr ? m_menu->getItemCount() : 0; }

// Zero is also the first row, so getItemCount() is needed to tell an empty or missing menu apart.
int32_t SimpleMenu::getCursor() const { return m_menu != nullptr ? m_menu->getCursor() : 0; }

void SimpleMenu::setCursor(int32_t index) {
    if (m_menu != nullptr)
        m_menu->setCursor(index);
}

int32_t SimpleMenu::getScrollTop() const { return m_menu != nullptr ? m_menu->getScrollTop() : 0; }

void SimpleMenu::setDecideEnabled(bool on) {
    if (m_menu != nullptr)
        m_menu->setDecideEnabled(on);
}

PadConStrID* SimpleMenu::getPadController() const {
    return m_menu != nullptr ? m_menu->getPadController() : nullptr;
}

void SimpleMenu::setDisableOnResult(bool on) {
    if (m_menu != nullptr)
        m_menu->setDisableOnResult(on);
}
