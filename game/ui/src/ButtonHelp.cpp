// The button-help bar.
#include "ui/ButtonHelp.h"

#include <utility>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/PaneBase.h"

ButtonHelp::ButtonHelp() = default;

ButtonHelp::~ButtonHelp() {
    // Both layouts belong to this object, so they are released here; the text panes were looked up
    // inside them and must not be used afterwards.
    ambrix::deleteLayout(m_normalLayout);
    ambrix::deleteLayout(m_eventLayout);
}

void ButtonHelp::initialize() {
    m_layoutSystem = ambrix::AXLayoutSystem::getInstance();
    // A second call starts over: layouts from the earlier one are released before their pointers
    // are overwritten.
    ambrix::deleteLayout(m_normalLayout);
    ambrix::deleteLayout(m_eventLayout);
    m_normalLayout = ambrix::AXLayout::create();
    m_eventLayout = ambrix::AXLayout::create();
    if (m_normalLayout != nullptr) {
        m_normalLayout->load(kNormalLayoutName);
        m_normalLayout->setDrawList(kBarDrawList);
        m_normalText = m_normalLayout->findPane(kTextPaneName);
    }
    if (m_eventLayout != nullptr) {
        m_eventLayout->load(kEventLayoutName);
        m_eventLayout->setDrawList(kBarDrawList);
        m_eventText = m_eventLayout->findPane(kTextPaneName);
    }
    // Style and text come last because both act on the panes found above. Text given to setText()
    // before this point was kept in m_shownText and reaches the panes here.
    setEventStyle(false);
    setText(m_shownText.c_str());
}

bool ButtonHelp::update(float dt) {
    if (m_normalLayout != nullptr)
        m_normalLayout->update(dt);
    if (m_eventLayout != nullptr)
        m_eventLayout->update(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    return true;
}

void ButtonHelp::draw() {
    if (m_drawnThisFrame)
        return;
    // The request is used up even when the bar is invisible, so it cannot hide a later draw. A
    // repeated call in the same frame returns earlier and leaves it pending.
    const bool hideRequested = std::exchange(m_hideRequested, false);
    if (!m_visible)
        return;
    m_drawnThisFrame = true;
    m_shownAtLastDraw = !hideRequested;
    // Both layouts are drawn in either style; setEventStyle() picks the caption by showing just
    // one of the two text panes.
    if (m_shownAtLastDraw && m_normalLayout != nullptr)
        m_normalLayout->draw();
    if (m_shownAtLastDraw && m_eventLayout != nullptr)
        m_eventLayout->draw();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
}

void ButtonHelp::setText(const char* text) {
    m_shownText = text != nullptr ? text : "";
    ambrix::setPaneText(m_normalText, m_shownText.c_str());
    ambrix::setPaneText(m_eventText, m_shownText.c_str());
}

void ButtonHelp::setEventStyle(bool on) {
    if (m_eventText != nullptr)
        m_eventText->setVisible(on);
    if (m_normalText != nullptr)
        m_normalText->setVisible(!on);
    m_eventStyle = on;
}
