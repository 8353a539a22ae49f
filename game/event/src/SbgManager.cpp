// Background pictures: the layout table, loading with looping animations, the show and remove
// commands.
#include "event/SbgManager.h"

#include <iterator>

#include "ambrix/layout/AXLayout.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"

namespace {

// Index 0 and index 3 name the same crossing.
constexpr const char* kSbgLayouts[] = {
    "z03_crossing",      "z01_residential",   "z02_residential_evening", "z03_crossing",
    "z04_crossing_evening", "z05_tree",       "z06_tree_evening",        "z07_convenience",
    "z08_convenience_evening", "z09_bridge",  "z10_bridge_evening",      "z11_busstop",
    "z12_busstop_evening", "z13_shrine",      "z14_tumulus",             "z15_karaoke",
    "z16_cinema_out",    "z17_cinema_in",     "z18_station",             "z19_park",
    "z20_haunted",       "z21_bag",           "z22_wallet",              "z23_watch",
    "z24_spa_reception", "z25_spa",           "z26_sea_far",             "z27_sea_near",
    "z28_shop_out",      "z29_shop_in",       "z30_amusement",           "z31_arcade",
    "z32_plaza",
};

constexpr int32_t kSbgLoopMode = 1;

// Kept outside the class instances, so one callback serves every manager. It may stay null;
// execCommand() tests it before the call.
SbgManager::AmbientStop g_sbgAmbientStop = nullptr;

} // namespace

const char* getSbgLayoutName(int32_t index) {
    return index >= 0 && index < int32_t(std::size(kSbgLayouts)) ? kSbgLayouts[index] : nullptr;
}

Sbg::Sbg() : m_layout(ambrix::AXLayout::create()) {}

Sbg::~Sbg() { ambrix::deleteLayout(m_layout); }

void Sbg::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

// True even without a layout, so SbgManager::render() tells whether the list holds a picture, not
// whether something was drawn.
bool Sbg::render() {
    if (m_layout != nullptr)
        m_layout->draw();
    return true;
}

void Sbg::select(int32_t n, bool force) {
    // Selecting the picture already shown leaves its layout and running animations alone; force
    // loads it afresh.
    if (n == m_index && !force)
        return;
    if (const char* name = getSbgLayoutName(n); name != nullptr && m_layout != nullptr) {
        m_layout->release();
        m_layout->load3D(name);
        if (vxgl::scl::CLayout* layout = m_layout->getLayout()) {
            // Each animation section gets its own animator, looked up by the section's name, and a
            // section for which none is created is skipped.
            for (uint32_t i = 0; i < layout->getAnimationSectionCount(); ++i)
                if (vxgl::scl::CAnimatorBase* animator = m_layout->createAnimator(layout->getAnimationSection(i)->getName()))
                    animator->play(kSbgLoopMode, true);
        }
    }
    m_index = n;
}

SbgManager::~SbgManager() {
    while (!m_pictures.empty())
        removeFront();
}

void SbgManager::setAmbientStop(AmbientStop stop) { g_sbgAmbientStop = stop; }

bool SbgManager::isMyCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kShow || cmd.getCode() == kRemove;
}

// Any code other than kShow is taken as a removal, so the caller should ask isMyCommand() first.
bool SbgManager::execCommand(const EventCmdArgList& cmd) {
    if (cmd.getCode() == kShow) {
        // A show command without a picture number falls back to -1, which show() treats as a
        // removal.
        show(cmd.getIntOr(1, -1), false);
        if (g_sbgAmbientStop != nullptr)
            g_sbgAmbientStop();
    } else {
        show(-1, false);
    }
    return true;
}

void SbgManager::update(float dt) {
    for (const std::unique_ptr<Sbg>& picture : m_pictures)
        picture->update(dt);
}

bool SbgManager::render() {
    bool drawn = false;
    // render() stands to the left of the ||, so each picture is drawn even when an earlier one has
    // already set the result.
    for (const std::unique_ptr<Sbg>& picture : m_pictures)
        drawn = picture->render() || drawn;
    return drawn;
}

// Adds a picture only when the list is empty, so later calls reuse the same Sbg and swap its
// layout. With -1 the back picture is destroyed along with its layout; on an empty list one is
// created and dropped again, which leaves the list empty.
bool SbgManager::show(int32_t n, bool force) {
    if (m_pictures.empty())
        m_pictures.push_back(std::make_unique<Sbg>());
    Sbg* picture = getBack();
    if (picture == nullptr)
        return false;
    if (n != -1) {
        picture->select(n, force);
        return true;
    }
    m_pictures.pop_back();
    return true;
}

void SbgManager::removeFront() {
    if (!m_pictures.empty())
        m_pictures.pop_front();
}
