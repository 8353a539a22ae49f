// The field's news header and its line.
#include "field/notices/FMMarquee.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/TextTable.h"
#include "field/data/FMDataMarqueeXml.h"
#include "field/notices/FMMarqueeManager.h"
#include "menu/MenuLayoutSteps.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// Entries of this kind are shown even outside the story stretch tested by isMarqueeNewsOpen().
constexpr int32_t kMarqueeTalkTopicKind = 5;

// The story stretch in which the news of the free-time apps is shown.
bool isMarqueeNewsOpen() {
    return UserDataEvent::isExecuted(36) && UserDataEvent::isExecuted(1098) && !UserDataEvent::isExecuted(1097);
}

std::string numbered(const char* format, int32_t i) {
    char name[48];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

} // namespace

// ---- icons ----

MarqueeIcon::MarqueeIcon(ambrix::AXLayout* layout, const char* root, const char* icon, const char* badge)
    : m_layout(layout), m_root(fmhud::findPane(layout, root)), m_icon(fmhud::findPane(layout, icon)),
      m_badge(fmhud::findPane(layout, badge)) {}

// The format has a fixed 0 before the number, so app 2 selects "fld_icon_frsp_02"; the names fit
// single digits.
void MarqueeIcon::setIcon(int32_t i) {
    icon = i;
    menu_steps::setPaneTexture(m_layout, m_icon, numbered("fld_icon_frsp_0%d", i).c_str());
}

void MarqueeIcon::setBadge(bool visible) {
    badge = visible;
    fmhud::setVisible(m_badge, visible);
}

void MarqueeIcon::setVisible(bool shown) {
    visible = shown;
    fmhud::setVisible(m_root, shown);
}

// ---- the line ----

FMMarquee::MarqueeLog::MarqueeLog(ambrix::AXLayout* layout)
    : FMHudElementBase(layout, "Txt_update_msg", "Tag_update_msg_in", "Tag_update_msg_out") {}

// The timer waits for the in animation to end, so the line gets its full reading time. The limit
// must be exceeded, not just reached: with a limit of 2 seconds and steps of 0.5, the line goes
// out on the fifth step.
void FMMarquee::MarqueeLog::update(float dt) {
    FMHudElementBase::update(dt);
    if (!isIn() || fmhud::isPlaying(getInAnim()))
        return;
    if (m_timer <= kLineSeconds)
        m_timer += dt;
    if (m_timer > kLineSeconds)
        out();
}

// A record without a positive text id shows an empty line, but sound and timing run as usual. The
// timer is reset before in() so that time left over from the previous line can't end this one
// early.
void FMMarquee::MarqueeLog::showMessage(int32_t kind, FMMarqueeHost& host) {
    const int32_t textId = FMDataMarqueeXml::getInstance()->getRecord(kind).textId;
    m_text.clear();
    if (textId > 0)
        TextTable::formatText(textId, "", 0, m_text);
    ambrix::setPaneText(getRoot(), m_text.c_str(), true);
    host.playSe(kLineSe);
    m_timer = 0.0f;
    in();
}

// ---- the header ----

FMMarquee::FMMarquee(ambrix::AXLayout* layout, FMMarqueeHost* host, FMMarqueeManager* manager)
    : FMHudElementBase(layout, "Root_field_header", "Tag_header_in", "Tag_header_out"), m_host(host),
      m_manager(manager), m_log(layout),
      m_mission(layout, "Null_mission_upd_icon", "fld_icon_msn", "Tex_fld_icon_upd") {
    for (int32_t i = 0; i < kAppSlots; ++i)
        m_apps[size_t(i)] = MarqueeIcon(layout, numbered("Null_freespe_upd_icon_0%d", i).c_str(),
                                        numbered("fld_icon_frsp_0%d", i).c_str(),
                                        numbered("Tex_fld_icon_upd_0%d", i).c_str());
}

// Takes one step per call: bring the header in, wait for its animation, then show the queued lines
// one after another. While the out animation plays nothing is decided, so a new entry can't turn
// the header round halfway.
void FMMarquee::update(float dt) {
    FMHudElementBase::update(dt);
    m_log.update(dt);
    if (fmhud::isPlaying(getOutAnim()))
        return;
    const FMMarqueeEntry* entry = m_manager != nullptr ? m_manager->front() : nullptr;
    // A held-back entry is treated as absent but not removed. It stays at the front, and the
    // entries behind it wait as well.
    if (entry != nullptr && entry->kind != kMarqueeTalkTopicKind && !isMarqueeNewsOpen())
        entry = nullptr;
    if (entry == nullptr) {
        // The last line was popped when it appeared, so the queue can be empty while it is still
        // on screen; the header stays until the line is done.
        if (!m_log.isBusy())
            out();
        return;
    }
    // Leaving the normal field state sends header and line out together. Entries still queued are
    // kept and shown once the field is back to normal.
    if (m_host->getCurrentAreaKind() != 0 || !m_host->isNormalFieldState()) {
        out();
        m_log.out();
        return;
    }
    if (!isIn()) {
        // Icons are refreshed only as the header comes in, so a change while it is up appears the
        // next time.
        refreshIcons();
        in();
        return;
    }
    if (fmhud::isPlaying(getInAnim()) || m_log.isBusy())
        return;
    m_log.showMessage(entry->kind, *m_host);
    // Popped last, because entry points at the queue's front and is still read by the call above.
    m_manager->popFront();
}

// Unlocked apps are packed to the left. If only apps 0 and 2 are unlocked, slots 0 and 1 show them
// and the remaining slots are hidden. Each icon gets the app's number, not the slot's, so picture
// and badge belong together.
void FMMarquee::refreshIcons() {
    m_mission.setBadge(m_host->hasNewMission());
    int32_t slot = 0;
    for (int32_t app = 0; app < kAppSlots && slot < kAppSlots; ++app) {
        if (!m_host->isAppUnlocked(app))
            continue;
        MarqueeIcon& icon = m_apps[size_t(slot)];
        icon.setIcon(app);
        icon.setVisible(true);
        icon.setBadge(m_host->appHasNews(app));
        ++slot;
    }
    for (; slot < kAppSlots; ++slot)
        m_apps[size_t(slot)].setVisible(false);
}
