// The library's background window.
#include "menu/library/LibraryWinBG.h"

#include "ambrix/layout/AXLayout.h"
#include "menu/MenuLayoutSteps.h"
#include "screenlayout/AnimatorSteps.h"

namespace steps = vxgl::scl::steps;

namespace {

// The sprite sheets whose textures the content windows look up by name in the shared layout:
// item icons, status symbols, the library's own pictures and the fragment symbols.
constexpr const char* kLibraryExternalSheets[] = {"x0_cmn_item_icon", "02x_statusmenu", "21_database", "13_fragment"};

} // namespace

LibraryWinBG::LibraryWinBG() : m_layout(ambrix::AXLayout::create()) {}

LibraryWinBG::~LibraryWinBG() {
    ambrix::deleteLayout(m_layout);
}

int32_t LibraryWinBG::initialize() {
    if (m_layout == nullptr)
        return 0;
    m_layout->load(kLayoutName);
    for (const char* sheet : kLibraryExternalSheets)
        m_layout->loadExternal(sheet);
    m_base = m_layout->findPane("base");
    m_in = menu_steps::createAnimator(m_layout, "database_TOP_IN");
    m_out = menu_steps::createAnimator(m_layout, "database_TOP_OUT");
    // The entry list's scroll arrows start out of sight; the list slides them in when needed.
    for (const char* arrow : {"scroll_arrow_up_in", "scroll_arrow_down_in"})
        steps::setStartNow(menu_steps::createAnimator(m_layout, arrow));
    m_layout->update(0.0f);
    return 0;
}

bool LibraryWinBG::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
    return true;
}

bool LibraryWinBG::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
    return true;
}

void LibraryWinBG::open() {
    if (!m_open) {
        steps::stop(m_out);
        menu_steps::playForwards(m_in);
        m_open = true;
    }
    m_closeRequested = false;
}

void LibraryWinBG::close() {
    if (m_open) {
        steps::stop(m_in);
        menu_steps::playForwards(m_out);
        m_open = false;
    }
    m_closeRequested = true;
}

bool LibraryWinBG::isAnimating() const {
    return isPlaying(m_open ? m_in : m_out);
}

void LibraryWinBG::setVisible(bool visible) {
    steps::setVisible(m_base, visible);
}
