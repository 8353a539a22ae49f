// Selector nodes.
#include "ui/widgets/UISelector.h"

#include <tinyxml2.h>

#include <algorithm>

#include "data/text/PadConStrID.h"
#include "ui/nodes/UITraverser.h"

namespace {

constexpr int32_t kResultDecide = 0;
constexpr int32_t kResultCancel = 1;

} // namespace

UISelector::UISelector(UINodeScene* owner) : UINode(owner), m_pad(std::make_unique<PadConStrID>()) {}
// Defined here, where PadConStrID is a complete type, because unique_ptr needs that to delete the
// pad.
UISelector::~UISelector() = default;

// Each "option_list" becomes a column and each "option" in it a row. Nodes are looked up from the
// selector's parent.
void UISelector::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    m_options.clear();
    for (const tinyxml2::XMLElement* list = element.FirstChildElement("option_list"); list != nullptr;
         list = list->NextSiblingElement("option_list")) {
        std::vector<UINode*>& column = m_options.emplace_back();
        for (const tinyxml2::XMLElement* option = list->FirstChildElement("option"); option != nullptr;
             option = option->NextSiblingElement("option")) {
            const char* path = option->Attribute("node");
            // An option without a node still takes its place as null, so the options after it keep
            // their row numbers.
            column.push_back(path != nullptr && *path != '\0' ? findNode(getParent(), path) : nullptr);
        }
    }
    setUpController();
}

// The grid is as high as the longest column, and cells without an option are disabled. Columns of
// 3 and 1 options give a grid of 2 by 3 in which rows 1 and 2 of column 1 are off.
void UISelector::setUpController() {
    size_t rows = 0;
    for (const std::vector<UINode*>& column : m_options)
        rows = std::max(rows, column.size());
    m_pad->setGrid(int32_t(m_options.size()), int32_t(rows), -1);
    // A new controller takes neither decide nor cancel; the options' "on_ok" and "on_cancel" need
    // both (without captions: the selector's screen shows its own).
    m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, true, -1);
    m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, true, -1);
    for (size_t c = 0; c < m_options.size(); ++c)
        for (size_t r = 0; r < rows; ++r) {
            if (getOption(int32_t(c), int32_t(r)) != nullptr)
                m_pad->enableCell(int32_t(c), int32_t(r));
            else
                m_pad->disableCell(int32_t(c), int32_t(r));
        }
}

// Gives null outside the grid and past the end of a shorter column, so callers need no range check
// of their own.
UINode* UISelector::getOption(int32_t column, int32_t row) const {
    if (column < 0 || size_t(column) >= m_options.size())
        return nullptr;
    const std::vector<UINode*>& list = m_options[size_t(column)];
    return row >= 0 && size_t(row) < list.size() ? list[size_t(row)] : nullptr;
}

UINode* UISelector::getCurrentOption() const { return getOption(m_pad->getColumn(), m_pad->getRow()); }

void UISelector::handleInput(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == kResultDecide)
        playAnimByName(getCurrentOption(), "on_ok");
    else if (m_lastResult == kResultCancel)
        playAnimByName(getCurrentOption(), "on_cancel");
    const int32_t column = m_pad->getColumn();
    const int32_t row = m_pad->getRow();
    // The first call goes on even when the cursor has not moved, so that the option it starts on
    // gets its "on_select".
    if (!m_firstUpdate && column == m_lastColumn && row == m_lastRow)
        return;
    playAnimByName(getOption(m_lastColumn, m_lastRow), "on_unselect");
    playAnimByName(getCurrentOption(), "on_select");
    m_lastColumn = column;
    m_lastRow = row;
    m_firstUpdate = false;
}

void UISelector::cloneFrom(const UINode& source) {
    UINode::cloneFrom(source);
    if (source.getKind() != UI_NODE_KIND_SELECTOR || &source == this)
        return;
    // The pointers are copied as they are, so both selectors refer to the same option nodes. The
    // pad is not copied, so its grid is set up again from them.
    m_options = static_cast<const UISelector&>(source).m_options;
    setUpController();
}
