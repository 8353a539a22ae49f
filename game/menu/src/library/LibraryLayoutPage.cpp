// The library content pages' shared body.
#include "menu/library/LibraryLayoutPage.h"

#include "menu/MenuLayoutSteps.h"

// Serves as the common body of the library's content pages: it keeps the layout and its page-in
// animator, and passes input, updates and activation on to a tab strip that exists between
// initialize() and finalize().
LibraryLayoutPage::LibraryLayoutPage(ambrix::AXLayout* layout, const char* pageIn, int32_t tabPage)
    : m_layout(layout), m_tabPage(tabPage) {
    m_pageIn = menu_steps::createAnimator(layout, pageIn);
}

LibraryLayoutPage::~LibraryLayoutPage() = default;

int32_t LibraryLayoutPage::initialize() {
    // A page made with kNoTabs gets no strip, which is why the later calls test the pointer.
    if (m_tabPage != kNoTabs)
        m_tabStrip = std::make_unique<LibraryTabStrip>(m_layout, m_tabPage);
    return 0;
}

int32_t LibraryLayoutPage::finalize() {
    m_tabStrip.reset();
    return 0;
}

void LibraryLayoutPage::updateInput(float dt) {
    if (m_tabStrip != nullptr)
        m_tabStrip->updateInput(dt);
}

bool LibraryLayoutPage::update(float dt) {
    if (m_tabStrip != nullptr)
        m_tabStrip->update(dt);
    return true;
}

void LibraryLayoutPage::setActive(bool active) {
    m_active = active;
    if (m_tabStrip != nullptr)
        m_tabStrip->setActive(active);
}
