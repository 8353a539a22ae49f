// The extras background and menu pages.
#include "menu/extra/menu/ExtraMenuPages.h"

#include <algorithm>

#include "core/gamemode/GameObjectHeap.h"
#include "menu/extra/catalogue/ExtraCatalog.h"
#include "ui/text/JText.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// Plays ctrl from its start point with its first frame applied now.
void playExtraCtrlFromStart(UIAnimCtrl* ctrl) {
    // Stopping first makes a controller that is already running begin again.
    ctrl->stop();
    ctrl->play(true);
}

} // namespace

// If the load fails, the empty scene object is kept and no opening animation is started; the root
// is used only after a successful load. The destructor frees the object in both cases.
ExtraBackground::ExtraBackground() {
    m_scene = createGameObject<UIDataBase>();
    if (m_scene == nullptr)
        return;
    m_scene->reset();
    if (!m_scene->load(kScenePath))
        return;
    if (UIAnimCtrl* open = m_scene->getRoot()->findAnimCtrl(kOpenCtrl))
        playExtraCtrlFromStart(open);
}

ExtraBackground::~ExtraBackground() {
    // The scene's contents are released while the object still exists, and only then is the object
    // destroyed.
    if (m_scene != nullptr)
        m_scene->release();
    destroyGameObject(m_scene);
}

void ExtraBackground::update(float dt) {
    if (m_scene != nullptr)
        m_scene->update(dt);
}

void ExtraBackground::render() {
    // m_visible stops only the drawing. update ignores it, so animations move on while the
    // background is hidden.
    if (m_scene != nullptr && m_visible)
        m_scene->render(false, false);
}

// Only loads the scene. The menu is looked up in initialize, which has to run before entries can
// be built.
ExtraMenuCommon::ExtraMenuCommon(const char* scenePath) {
    m_scene.reset();
    m_scene.load(scenePath);
}

void ExtraMenuCommon::initialize() {
    if (UINode* root = m_scene.getRoot())
        m_menu = root->findMenu(kMenuNode);
}

UIAnimCtrl* ExtraMenuCommon::findController(const char* name) const {
    UINode* root = m_scene.getRoot();
    return root != nullptr ? root->findAnimCtrl(name) : nullptr;
}

// Returns false and plays nothing if the scene has no controller of that name.
bool ExtraMenuCommon::playFromStart(const char* name) {
    UIAnimCtrl* ctrl = findController(name);
    if (ctrl == nullptr)
        return false;
    playExtraCtrlFromStart(ctrl);
    return true;
}

void ExtraMenuCommon::enter() {
    UIAnimCtrl* ctrl = findController(kEnterCtrl);
    if (ctrl == nullptr)
        return;
    // The top node is shown just before the animation starts; without an enter controller neither
    // happens.
    if (UINode* top = UINode::findNode(m_scene.getRoot(), kTopNode))
        top->setVisible(true);
    playExtraCtrlFromStart(ctrl);
}

void ExtraMenuCommon::exit() { playFromStart(kExitCtrl); }

// A scene without an exit controller counts as finished. Otherwise the top menu, which waits for
// this before ending the extras, would never leave.
bool ExtraMenuCommon::isExitFinished() const {
    const UIAnimCtrl* ctrl = findController(kExitCtrl);
    return ctrl == nullptr || ctrl->getFinishCount() > 0;
}

void ExtraMenuCommon::handleInputs(float dt) { m_scene.handleInputs(dt); }

void ExtraMenuCommon::update(float dt) { m_scene.update(dt); }

void ExtraMenuCommon::render() { m_scene.render(false, false); }

// Clones the template into a new menu row and sets its text. widest is a running maximum passed
// from row to row, which applyLayout later turns into the menu's width.
UINode* ExtraMenuCommon::addEntry(UINode* rowTemplate, int32_t textId, float& widest) {
    if (rowTemplate == nullptr || m_menu == nullptr)
        return nullptr;
    UINode* row = m_scene.cloneTree(rowTemplate, nullptr);
    if (row == nullptr)
        return nullptr;
    // Set on the clone, so a row shows even if the template itself is hidden.
    row->setVisible(true);
    if (UIText* text = row->findText(kEntryTextNode)) {
        text->setTextById(textId);
        if (JText* words = text->getJText())
            widest = std::max(widest, words->getWidth());
    }
    m_menu->addItem(row);
    return row;
}

// Needs m_menu to be set, which buildEntries checks. It starts from the current create data, so
// only the line count and width change. With 3 entries and a larger kMaxRows the menu shows 3
// lines; beyond kMaxRows the count stays at that limit.
void ExtraMenuCommon::applyLayout(int32_t count, float widest) {
    UI_MENU_CREATE_DATA data = m_menu->getCreateData();
    data.disp_lines = std::min(count, kMaxRows);
    data.size_w = std::max(kMinWidth, widest + kWidthMargin);
    m_menu->setCreateData(data);
}

// Replaces all rows and returns them in the order of textIds. A row that couldn't be cloned is
// returned as null, so the indexes still match the input.
std::vector<UINode*> ExtraMenuCommon::buildEntries(const std::vector<int32_t>& textIds) {
    std::vector<UINode*> rows;
    if (m_menu == nullptr)
        return rows;
    // Cleared before the template is looked up, so a scene without one ends up with an empty menu
    // and not the old rows.
    m_menu->clearItems();
    UINode* rowTemplate = UINode::findNode(m_scene.getRoot(), kTemplateNode);
    if (rowTemplate == nullptr)
        return rows;
    // With no entries this stays 0, and the width becomes the larger of kMinWidth and
    // kWidthMargin.
    float widest = 0.0f;
    for (int32_t id : textIds)
        rows.push_back(addEntry(rowTemplate, id, widest));
    applyLayout(int32_t(textIds.size()), widest);
    return rows;
}

void ExtraMenuCommon::setEntries(const std::vector<int32_t>& textIds) { buildEntries(textIds); }

UIText* ExtraMenuCommon::getEntryText(int32_t index) const {
    // An index outside the current items gives null, which setTitleText accepts and ignores.
    if (m_menu == nullptr || index < 0 || index >= m_menu->getItemCount())
        return nullptr;
    UINode* item = m_menu->getItemNode(index);
    return item != nullptr ? item->findText(kEntryTextNode) : nullptr;
}

void ExtraMenuCommon::setTitleImageVisible(bool visible) {
    if (UINode* image = UINode::findNode(m_scene.getRoot(), kTitleImageNode))
        image->setVisible(visible);
}

void ExtraMenuCommon::setTitleText(const UIText* text) {
    if (text == nullptr)
        return;
    UINode* root = m_scene.getRoot();
    // Passes on both the text id and the string of the source, so the title matches the chosen
    // row.
    if (UIText* title = root != nullptr ? root->findText(kTitleTextNode) : nullptr)
        title->setText(text->getTextId(), text->getString().c_str());
}

PadConStrID* ExtraMenuCommon::getPadController() const {
    return m_menu != nullptr ? m_menu->getPadController() : nullptr;
}

// Without a menu this is -1, which is neither the 0 of a decision nor the 1 of a cancel that the
// states test for.
int32_t ExtraMenuCommon::getResult() const { return m_menu != nullptr ? m_menu->getResult() : -1; }

void ExtraMenuCommon::clearResult() {
    if (m_menu != nullptr)
        m_menu->clearResult();
}

int32_t ExtraMenuCommon::getCursor() const { return m_menu != nullptr ? m_menu->getCursor() : 0; }

UINode* ExtraMenuCommon::getCursorItem() const {
    return m_menu != nullptr ? m_menu->getItem(m_menu->getCursor()) : nullptr;
}

void ExtraMenuCommon::setDecideEnabled(bool enabled) {
    if (m_menu != nullptr)
        m_menu->setDecideEnabled(enabled);
}

void ExtraMenuCommon::setFreezeAfterDecision(bool freeze) {
    if (m_menu != nullptr)
        m_menu->setDisableOnResult(freeze);
}

void ExtraMenuCommon::setInputEnabled(bool enabled) {
    if (m_menu != nullptr)
        m_menu->setInputEnabled(enabled);
}

void ExtraMenuBgm::initialize() {
    // The base version finds the menu, which setMusicEntries needs in order to build its rows.
    ExtraMenuCommon::initialize();
    m_info = UINode::findNode(m_scene.getRoot(), kInfoNode);
}

void ExtraMenuBgm::setMusicEntries(const std::vector<ExtraEntry>& entries) {
    std::vector<int32_t> textIds;
    for (const ExtraEntry& entry : entries)
        textIds.push_back(entry.textId);
    // rows[i] belongs to entries[i], but it may be null or have no icon, and is then skipped.
    // Looping tracks get image 1, the others image 0.
    const std::vector<UINode*> rows = buildEntries(textIds);
    for (size_t i = 0; i < rows.size(); ++i)
        if (UIImage* icon = rows[i] != nullptr ? rows[i]->findImage(kLoopIconNode) : nullptr)
            icon->setImageIndex(entries[i].loop != 0 ? 1 : 0, true);
}

void ExtraMenuBgm::showInfo() {
    // A repeated call returns here, so an info panel that is already shown doesn't play its
    // entrance again.
    if (!m_infoHidden)
        return;
    if (UIAnimCtrl* ctrl = findController(kInfoEnterCtrl)) {
        if (m_info != nullptr)
            m_info->setVisible(true);
        playExtraCtrlFromStart(ctrl);
    }
    // Updated even if the controller is missing, so the flag follows the request and not the
    // animation.
    m_infoHidden = false;
}

void ExtraMenuBgm::hideInfo() {
    if (m_infoHidden)
        return;
    // The node itself stays visible; only the exit animation is played on it.
    playFromStart(kInfoExitCtrl);
    m_infoHidden = true;
}
