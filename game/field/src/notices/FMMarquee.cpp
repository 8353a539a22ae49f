// The field's news header and its line.
#include "field/notices/FMMarquee.h"

#include "data/text/TextTable.h"
#include "field/data/FMDataMarqueeXml.h"
#include "field/notices/FMMarqueeManager.h"
#include "save/sections/UserDataEvent.h"

namespace {

constexpr int32_t kMarqueeTalkTopicKind = 5;

// The story stretch in which the news of the free-time apps is shown.
bool isMarqueeNewsOpen() {
    return UserDataEvent::isExecuted(36) && UserDataEvent::isExecuted(1098) && !UserDataEvent::isExecuted(1097);
}

} // namespace

void FMMarquee::MarqueeLog::update(float dt) {
    FMTimedHudElement::update(dt);
    if (getPhase() != Phase::Shown)
        return;
    if (m_timer <= kLineSeconds)
        m_timer += dt;
    if (m_timer > kLineSeconds)
        hide();
}

void FMMarquee::MarqueeLog::showMessage(int32_t kind, FMMarqueeHost& host) {
    const int32_t textId = FMDataMarqueeXml::getInstance()->getRecord(kind).textId;
    m_text.clear();
    if (textId > 0)
        TextTable::formatText(textId, "", 0, m_text);
    host.playSe(kLineSe);
    m_timer = 0.0f;
    show();
}

void FMMarquee::update(float dt) {
    FMTimedHudElement::update(dt);
    m_log.update(dt);
    if (isOutPlaying())
        return;
    const FMMarqueeEntry* entry = m_manager != nullptr ? m_manager->front() : nullptr;
    if (entry != nullptr && entry->kind != kMarqueeTalkTopicKind && !isMarqueeNewsOpen())
        entry = nullptr;
    if (entry == nullptr) {
        if (!m_log.isBusy())
            hide();
        return;
    }
    if (m_host->getCurrentAreaKind() != 0 || !m_host->isNormalFieldState()) {
        hide();
        m_log.hide();
        return;
    }
    if (!isShown()) {
        refreshIcons();
        show();
        return;
    }
    if (isInPlaying() || m_log.isBusy())
        return;
    m_log.showMessage(entry->kind, *m_host);
    m_manager->popFront();
}

void FMMarquee::refreshIcons() {
    m_mission.badge = m_host->hasNewMission();
    int32_t slot = 0;
    for (int32_t app = 0; app < kAppSlots && slot < kAppSlots; ++app) {
        if (!m_host->isAppUnlocked(app))
            continue;
        m_apps[size_t(slot)] = {true, m_host->appHasNews(app), app};
        ++slot;
    }
    for (; slot < kAppSlots; ++slot)
        m_apps[size_t(slot)] = {};
}
