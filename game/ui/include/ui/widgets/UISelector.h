// A selector node of a UI scene (element "selector"): a grid of option nodes chosen with the pad.
// Each "option_list" child is one column and its "option" children ("node": a path from the
// selector's parent) its rows; an empty path leaves a hole the cursor skips. Moving the cursor
// plays the controllers named "on_unselect" in the option left and "on_select" in the option
// reached; decide and cancel play "on_ok" and "on_cancel" in the current option.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/nodes/UINode.h"

class PadConStrID;

class UISelector final : public UINode {
public:
    explicit UISelector(UINodeScene* owner);
    ~UISelector() override;

    int32_t getKind() const override { return UI_NODE_KIND_SELECTOR; }
    UISelector* asSelector() override { return this; }
    void handleInput(float dt) override;
    // The copy keeps pointing at the source's option nodes.
    void cloneFrom(const UINode& source) override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // Null for a negative column, a column past the lists or a row past that list.
    UINode* getOption(int32_t column, int32_t row) const;
    UINode* getCurrentOption() const;
    size_t getColumnCount() const { return m_options.size(); }
    PadConStrID& getPadController() { return *m_pad; }
    // The cursor controller's answer of the last input step (-1 nothing, 0 decide, 1 cancel, 2 moved).
    int32_t getLastResult() const { return m_lastResult; }

private:
    void setUpController();

    std::vector<std::vector<UINode*>> m_options;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    int32_t m_lastColumn = 0;
    int32_t m_lastRow = 0;
    bool m_firstUpdate = true;
};
