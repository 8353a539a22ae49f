// The field notices.
#include "field/notices/FMAdvertiseCore.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMMarqueeManager.h"
#include "menu/mission/MissionInfoPanel.h"
#include "menu/MissionManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Keeps the notices shown over the running field: map name, icons over characters and gimmicks,
// prompts, logs, mission cards, marquee and feeling gauge. The constructor installs free functions
// in the save, achievement and mission services, and these find the published core through
// FMGlobal. load builds two layouts and the parts that use them; release gives them back. Each
// frame, update reads the front state and screen positions from the host, places the icons and
// steps the parts, and draw then shows them. Parts may be absent at any call, so they are tested
// before use.
std::string noticePrefix(const char* format, int32_t id) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, id);
    return buffer;
}

} // namespace

// ---- panes ----

FMAdvertiseCore::MapName::MapName(ambrix::AXLayout* layout)
    : FMHudElementBase(layout, "Null_field_name", "Tag_field_name_in", "Tag_field_name_out"),
      textPane(fmhud::findPane(layout, "Txt_field_name")) {}

void FMAdvertiseCore::MapName::setText(const std::string& value) {
    // The string is kept beside the pane, so the text can be read back without asking the layout.
    text = value;
    ambrix::setPaneText(textPane, value.c_str());
}

namespace {

// Prompt 0 and 1 of the gimmick layout: root, text, in, loop and out names.
constexpr const char* kGimmickInfoNames[2][5] = {
    {"Null_gim_10b", "Txt_field_name_00", "Tag_fld_gim_10b_in", "Tag_fld_gim_10b_loop", "Tag_fld_gim_10b_out"},
    {"Null_gim_11b", "Txt_field_name_01", "Tag_fld_gim_11b_in", "Tag_fld_gim_11b_loop", "Tag_fld_gim_11b_out"}};

} // namespace

// index picks a row of the name table without a range check, so it must be 0 or 1. Column 1 is the
// text pane; columns 0, 2, 3 and 4 go to the base as root, in, loop and out.
FMAdvertiseCore::GimmickInfo::GimmickInfo(ambrix::AXLayout* layout, int32_t index)
    : FMLoopHudElementBase(layout, kGimmickInfoNames[index][0], kGimmickInfoNames[index][2],
                           kGimmickInfoNames[index][3], kGimmickInfoNames[index][4]),
      textPane(fmhud::findPane(layout, kGimmickInfoNames[index][1])) {}

void FMAdvertiseCore::GimmickInfo::setText(const std::string& value) {
    text = value;
    ambrix::setPaneText(textPane, value.c_str());
}

// ---- core ----

namespace {

// The published notices' item image log for the mission save; false without notices.
bool copyNoticeItemLog(std::vector<int32_t>& pairs) {
    // Cleared first, so a false result leaves an empty list instead of old pairs.
    pairs.clear();
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    if (notices == nullptr)
        return false;
    // Notices that have no log at the moment still answer true, with an empty list.
    if (const FMItemImageLog* log = notices->getItemImageLog())
        log->copyQueued(pairs);
    return true;
}

// A goal of an active mission advanced: its card joins the mission notices (once while queued).
void queueGoalOnNotices(int32_t goal) {
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    if (FMMissionNoticeList* cards = notices != nullptr ? notices->getMissionNotices() : nullptr)
        cards->addTargetAdvanced(goal);
}

// The mission manager issued or completed a mission: its card joins the mission notices.
void queueMissionIssued(int32_t mission) {
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    if (FMMissionNoticeList* cards = notices != nullptr ? notices->getMissionNotices() : nullptr)
        cards->addMissionIssued(mission);
}

void queueMissionCompleted(int32_t mission) {
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    if (FMMissionNoticeList* cards = notices != nullptr ? notices->getMissionNotices() : nullptr)
        cards->addMissionCleared(mission);
}

} // namespace

// The mission notice list lives as long as the core: the cards asked for stay queued across map
// loads, which give back only a card already under way.
FMAdvertiseCore::FMAdvertiseCore(FMAdvertiseHost* host, FMMarqueeHost* marqueeHost)
    : m_host(host), m_marqueeHost(marqueeHost), m_missionNotices(std::make_unique<FMMissionNoticeList>()) {
    // The hooks are plain functions that carry no object, so they look up the core when called and
    // do nothing useful before it is published in FMGlobal.
    saveServices().copyItemLog = &copyNoticeItemLog;
    achievementServices().queueGoalOnItemLog = &queueGoalOnNotices;
    MissionManager::fieldHooks().missionIssued = &queueMissionIssued;
    MissionManager::fieldHooks().missionCompleted = &queueMissionCompleted;
}

FMAdvertiseCore::~FMAdvertiseCore() {
    release();
    // Each hook is cleared only while it still holds the function installed here; one that has
    // been replaced since is left in place.
    if (saveServices().copyItemLog == &copyNoticeItemLog)
        saveServices().copyItemLog = nullptr;
    if (achievementServices().queueGoalOnItemLog == &queueGoalOnNotices)
        achievementServices().queueGoalOnItemLog = nullptr;
    if (MissionManager::fieldHooks().missionIssued == &queueMissionIssued)
        MissionManager::fieldHooks().missionIssued = nullptr;
    if (MissionManager::fieldHooks().missionCompleted == &queueMissionCompleted)
        MissionManager::fieldHooks().missionCompleted = nullptr;
}

void FMAdvertiseCore::load() {
    // A second load starts from nothing: the layouts and parts of the first are given back.
    release();
    m_gimmickLayout = ambrix::AXLayout::create();
    if (m_gimmickLayout != nullptr)
        m_gimmickLayout->load("05_field_gimmick");
    // The icon templates never show themselves: every icon shows its own copy.
    for (int32_t kind = 0; kind < 10; ++kind)
        fmhud::setVisible(fmhud::findPane(m_gimmickLayout, FMIconPane::paneName(kind).c_str()), false);
    for (int32_t i = 0; i < 2; ++i)
        m_gimmickInfo[i] = std::make_unique<GimmickInfo>(m_gimmickLayout, i);
    // These two panes are hidden for good here; the prompts live under the roots whose names end
    // in 10b and 11b.
    fmhud::setVisible(fmhud::findPane(m_gimmickLayout, "Null_gim_10"), false);
    fmhud::setVisible(fmhud::findPane(m_gimmickLayout, "Null_gim_11"), false);
    m_fieldLayout = ambrix::AXLayout::create();
    if (m_fieldLayout != nullptr)
        m_fieldLayout->load("05_field");
    m_mapName = std::make_unique<MapName>(m_fieldLayout);
    m_tweetLog = std::make_unique<FMTweetLog>();
    m_feeling = std::make_unique<FMFieldFeeling>();
    m_itemImageLog = std::make_unique<FMItemImageLog>();
    // The receiver is a bare pointer to a log owned by this class, so release must take it back
    // before destroying the log.
    FMItemLog::setReceiver(m_itemImageLog.get());
    // Without a marquee host no marquee is made, and update passes over it.
    if (m_marqueeHost != nullptr)
        m_marquee = std::make_unique<FMMarquee>(m_fieldLayout, m_marqueeHost, FMMarqueeManager::getInstance());
}

void FMAdvertiseCore::release() {
    // Icons, banner, marquee and prompts were built on the layouts, so they are destroyed first
    // and the layouts last. Reversing this would leave them with panes that are gone.
    m_characterIcons.clear();
    m_charaEmotionIcons.clear();
    m_gimmickIcons.clear();
    m_mapName.reset();
    m_marquee.reset();
    m_tweetLog.reset();
    m_feeling.reset();
    // Taken back only if this object has a log to withdraw, so a release before the first load
    // leaves the receiver alone.
    if (m_itemImageLog)
        FMItemLog::setReceiver(nullptr);
    m_itemImageLog.reset();
    // The list comes from the constructor and is not reset here, so cards that are still queued
    // outlive the release.
    m_missionNotices->dropStartedCard();
    for (auto& pane : m_gimmickInfo)
        pane.reset();
    m_accessIcon.reset();
    ambrix::deleteLayout(m_fieldLayout);
    ambrix::deleteLayout(m_gimmickLayout);
}

// The logs stand still in both encounter states. update applies the suppression flag separately.
bool FMAdvertiseCore::isLogUpdateAllowed() const {
    const int32_t front = m_host->getFrontStateId();
    return front != kStateEncount && front != kStateForceEncount;
}

// Only the two logs have work at the start of a frame; before load neither exists and this does
// nothing.
void FMAdvertiseCore::beginFrame() {
    if (m_itemImageLog)
        m_itemImageLog->beginFrame();
    if (m_tweetLog)
        m_tweetLog->beginFrame();
}

bool FMAdvertiseCore::update(float dt) {
    const bool busy = m_host->isNumberedEventRunning() || m_host->getFrontStateId() == kStateBusy;
    // Under an event the icons keep their places while the camera moves on, and in a talk they
    // would stand over its windows: the icons over characters and the access icon go out of sight.
    setIconsOutOfSight(busy || m_host->getFrontStateId() == kStateTalk);
    if (!busy) {
        if (!m_suppressed && m_marquee)
            m_marquee->update(dt);
        // This call also removes finished icons of all three maps, gimmick icons included. A
        // gimmick icon that finishes in the next call therefore stays in its map until the
        // following update.
        updateCharacterIcons(dt);
        updateGimmickIcons(dt);
        updateAccessIcon(dt);
        for (auto& pane : m_gimmickInfo)
            if (pane)
                pane->update(dt);
        // The logs wait while an encounter takes over or the notices are suppressed.
        if (isLogUpdateAllowed() && !m_suppressed) {
            if (m_itemImageLog)
                m_itemImageLog->update(dt);
            if (m_tweetLog)
                m_tweetLog->update(dt);
            // A mission card waits only while some other state than free movement is in front;
            // with no state in front (-1: no state queue, or an empty one) nothing holds it back.
            if (m_missionNotices) {
                const int32_t front = m_host->getFrontStateId();
                m_missionNotices->update(dt, front == kStateNormal || front == kNoFrontState);
            }
        }
        // Undoes the switch-off from the busy branch in the first frame that is free again, even
        // while the notices are suppressed.
        if (m_itemImageLog && !m_itemImageLog->isEnabled())
            m_itemImageLog->setEnabled(true);
    } else {
        // Without force, the icon of a near person survives this call. The closing icon is not
        // destroyed here but in updateAccessIcon, which does not run from this method while it is
        // busy.
        hideAccessIcon(false);
        hideMapName();
        // Off while an event runs or the event state is in front; what waits is dropped then.
        if (m_itemImageLog)
            m_itemImageLog->setEnabled(false);
    }
    // Banner and gauge are stepped outside the busy test, so the banner's way out, started just
    // above, keeps playing under an event.
    if (m_mapName)
        m_mapName->update(dt);
    if (m_feeling)
        m_feeling->update(dt);
    // Suppression freezes the field layout, while the gimmick layout with its icons and prompts
    // keeps running.
    if (!m_suppressed && m_fieldLayout != nullptr)
        m_fieldLayout->update(dt);
    if (m_gimmickLayout != nullptr)
        m_gimmickLayout->update(dt);
    if (m_missionWindow != nullptr)
        m_missionWindow->update(dt);
    return true;
}

// Draws the gimmick layout first and the feeling gauge last. Suppression leaves out the field
// layout, logs and mission cards; the gimmick layout, mission window and gauge are drawn
// regardless. The result records which groups were drawn.
FMAdvertiseCore::Drawn FMAdvertiseCore::draw() {
    Drawn drawn;
    if (m_gimmickLayout != nullptr) {
        m_gimmickLayout->draw();
        drawn.gimmickLayout = true;
    }
    if (!m_suppressed) {
        if (m_fieldLayout != nullptr) {
            m_fieldLayout->draw();
            drawn.fieldLayout = true;
        }
        if (m_itemImageLog)
            m_itemImageLog->draw();
        if (m_tweetLog)
            m_tweetLog->draw();
        if (m_missionNotices)
            m_missionNotices->draw();
        // True as soon as one of the three exists, even if it has nothing to show at the moment.
        drawn.logs = m_itemImageLog || m_tweetLog || m_missionNotices;
    }
    if (m_missionWindow != nullptr) {
        m_missionWindow->draw();
        drawn.missionWindow = true;
    }
    if (m_feeling)
        m_feeling->draw();
    return drawn;
}

// ---- banner ----

void FMAdvertiseCore::setMapName(int32_t map) {
    if (!m_mapName)
        return;
    // A map without a name keeps the text of the previous one, so nothing is blanked.
    if (const char* text = m_host->getAreaNameText(map))
        m_mapName->setText(text);
}

void FMAdvertiseCore::showMapName() {
    const int32_t kind = m_host->getCurrentAreaKind();
    // Area kinds 3 to 11 get no banner: 2 and 12 show it, 3 and 11 do not. The kind is that of the
    // current map, not of the map last given to setMapName.
    if (!m_mapName || (kind >= 3 && kind <= 11))
        return;
    m_mapName->in();
}

void FMAdvertiseCore::hideMapName() {
    // Called in every busy frame by update, so out is repeated on a banner that is already closing
    // or closed.
    if (m_mapName)
        m_mapName->out();
}

// ---- feeling gauge ----

void FMAdvertiseCore::showFeelingOfCharacter(int32_t charaId) {
    if (m_feeling)
        m_feeling->showForCharacter(charaId);
}

void FMAdvertiseCore::showFeeling(int32_t flagIndex) {
    if (m_feeling)
        m_feeling->showSlot(flagIndex);
}

void FMAdvertiseCore::hideFeeling() {
    if (m_feeling)
        m_feeling->hide();
}

void FMAdvertiseCore::addFeeling(int32_t amount) {
    if (m_feeling)
        m_feeling->add(amount);
}

void FMAdvertiseCore::showFeelingChange(int32_t from, int32_t to) {
    if (m_feeling)
        m_feeling->showRange(from, to);
}

// Without a gauge the answer is false, so a caller waiting for the animation to end is not held
// up.
bool FMAdvertiseCore::isFeelingAnimating() const { return m_feeling && m_feeling->isAnimating(); }

// ---- gimmick information ----

FMAdvertiseCore::GimmickInfo* FMAdvertiseCore::getGimmickInfo(int32_t index) {
    // Any other index gives null, which the callers take as nothing to do. Null also comes back
    // between release and the next load.
    return index == 0 || index == 1 ? m_gimmickInfo[index].get() : nullptr;
}

void FMAdvertiseCore::showGimmickInfo(int32_t index, int32_t gimmickId, const std::string& text) {
    GimmickInfo* pane = getGimmickInfo(index);
    if (pane == nullptr)
        return;
    // The text is written only when the prompt changes hands. A new text for the gimmick already
    // shown is ignored until the prompt has been hidden, while in is called each time.
    if (pane->gimmickId != gimmickId) {
        pane->gimmickId = gimmickId;
        pane->setText(text);
    }
    pane->in();
}

void FMAdvertiseCore::hideGimmickInfo(int32_t index, int32_t gimmickId) {
    GimmickInfo* pane = getGimmickInfo(index);
    // Only the gimmick that holds the prompt can close it. If gimmick 7 took it over from 5, a
    // late hide for 5 changes nothing.
    if (pane == nullptr || pane->gimmickId != gimmickId)
        return;
    // With the id at -1, the next showGimmickInfo sets its text again, even for the same gimmick.
    pane->gimmickId = -1;
    pane->out();
}

void FMAdvertiseCore::hideAllGimmickInfo() {
    for (int32_t i = 0; i < 2; ++i)
        if (GimmickInfo* pane = getGimmickInfo(i)) {
            // Unlike hideGimmickInfo, this asks for no owner: both prompts close whoever holds
            // them.
            pane->gimmickId = -1;
            pane->out();
        }
}

// ---- character icons ----

FMIconEmotion* FMAdvertiseCore::setCharaEmotionIcon(int32_t charaId, int32_t kind) {
    // The lookup creates an empty entry for a new character, which must be filled before returning
    // because the update loops use the icons without a null test.
    std::unique_ptr<FMIconEmotion>& icon = m_charaEmotionIcons[charaId];
    if (!icon) {
        icon = std::make_unique<FMIconEmotion>(m_gimmickLayout);
        // A new icon starts inactive at an unknown place; updateCharacterIcons activates it once
        // its character has been projected.
        icon->setActive(false);
    }
    // The prefix sets this character's panes apart from those of others: id 7 gives
    // EmotionIcon_007_, and id 1234 simply grows wider.
    icon->setKind(kind, noticePrefix("EmotionIcon_%03d_", charaId), charaId);
    return icon.get();
}

void FMAdvertiseCore::hideCharaEmotionIcon(int32_t charaId) {
    if (FMIconEmotion* icon = findCharaEmotionIcon(charaId))
        icon->hideAndRemove();
}

FMIconEmotion* FMAdvertiseCore::prepareCharacterIcon(int32_t key, int32_t kind) {
    std::unique_ptr<FMIconEmotion>& icon = m_characterIcons[key];
    if (!icon)
        icon = std::make_unique<FMIconEmotion>(m_gimmickLayout);
    // Done for an existing icon too, so asking again for the same key also switches it off. The
    // caller turns it on through setCharacterIconActive or the returned pointer.
    icon->setActive(false);
    // The icon gets its panes, so it shows and can finish when it is hidden.
    icon->setKind(kind, noticePrefix("CharacterIcon_%03d_", key), key);
    return icon.get();
}

FMIconEmotion* FMAdvertiseCore::showCharacterIcon(int32_t mapSymbol, int32_t kind, FMIconTarget* target) {
    FMIconEmotion* icon = prepareCharacterIcon(mapSymbol, kind);
    // The icon keeps a bare pointer to the character. It has to be dropped through
    // removeCharacterIcon or releaseCharacter before the character is destroyed.
    icon->setTarget(target);
    return icon;
}

void FMAdvertiseCore::removeCharacterIcon(int32_t mapSymbol) {
    if (FMIconEmotion* icon = findCharacterIcon(mapSymbol)) {
        // The target goes first, so the icon can play its closing without touching a character
        // that may vanish meanwhile. hideCharacterIcon keeps the target and suits a character that
        // stays.
        icon->setTarget(nullptr);
        icon->hideAndRemove();
    }
}

// Meant for a character about to go: every icon that points at it lets go and closes. The entries
// stay in the map until updateCharacterIcons finds them finished, so a finished icon is not erased
// during this loop.
void FMAdvertiseCore::releaseCharacter(const FMIconTarget* character) {
    for (auto& [key, icon] : m_characterIcons)
        if (icon->getTarget() == character) {
            icon->setTarget(nullptr);
            icon->hideAndRemove();
        }
}

void FMAdvertiseCore::hideCharacterIcon(int32_t key) {
    if (FMIconEmotion* icon = findCharacterIcon(key))
        icon->hideAndRemove();
}

FMIconEmotion* FMAdvertiseCore::findCharacterIcon(int32_t key) const {
    // find is used instead of the index operator, because asking for an unknown key must not
    // create an empty entry.
    auto it = m_characterIcons.find(key);
    return it == m_characterIcons.end() ? nullptr : it->second.get();
}

FMIconEmotion* FMAdvertiseCore::findCharaEmotionIcon(int32_t charaId) const {
    auto it = m_charaEmotionIcons.find(charaId);
    return it == m_charaEmotionIcons.end() ? nullptr : it->second.get();
}

// An unknown key is ignored, so a caller need not know whether the icon has already finished and
// been removed.
void FMAdvertiseCore::setCharacterIconActive(int32_t key, bool active, bool force) {
    if (FMIconEmotion* icon = findCharacterIcon(key))
        icon->setActive(active, force);
}

void FMAdvertiseCore::setCharaEmotionIconActive(int32_t charaId, bool active, bool force) {
    if (FMIconEmotion* icon = findCharaEmotionIcon(charaId))
        icon->setActive(active, force);
}

// Turns pixels with y down and the origin at the top left into layout units with y up and the
// origin in the centre of a 1920 by 1080 area. On a 1280 by 720 screen, pixel (320, 180) becomes
// (-480, 270). Depth passes through unchanged, and width and height must not be 0.
Vector3 FMAdvertiseCore::toLayoutPosition(const Vector3& pixels, float width, float height) {
    return Vector3((pixels.getX() - width * 0.5f) * 1920.0f / width, (height * 0.5f - pixels.getY()) * 1080.0f / height,
                   pixels.getZ());
}

Vector3 FMAdvertiseCore::layoutOf(const Vector3& pixels) const {
    return toLayoutPosition(pixels, m_host->getScreenWidth(), m_host->getScreenHeight());
}

void FMAdvertiseCore::updateCharacterIcons(float dt) {
    // Fetched once for the whole pass, so all icons of a frame are updated against the same lead
    // character.
    const FMIconTarget* lead = m_host->getLeadIconTarget();
    Vector3 pixels(0.0f);
    for (auto& [key, icon] : m_characterIcons) {
        if (m_host->projectCharacterByKey(key, pixels)) {
            if (icon->isActive())
                icon->setActive(pixels.getZ() >= -1.0f);
            // An icon of a field character sits above its projected point.
            icon->setLayoutPosition(layoutOf(icon->getTarget() != nullptr ? icon->placeAbove(pixels) : pixels));
        } else {
            // Its character has gone: the icon closes without reaching back to it.
            icon->setTarget(nullptr);
            // The icon is only told to close; it is still updated below so that it can reach its
            // finished state.
            icon->hideAndRemove();
        }
        icon->update(dt, lead);
    }
    for (auto& [charaId, icon] : m_charaEmotionIcons) {
        if (m_host->projectCharacterByCharaId(charaId, pixels)) {
            // z is the negated clip depth, so -0.5 shows the icon and -1.5 hides it. Emotion icons
            // are switched both ways here, whereas character icons are only tested while active,
            // so one that was switched off stays off.
            icon->setActive(pixels.getZ() >= -1.0f);
            icon->setLayoutPosition(layoutOf(pixels));
        } else {
            icon->hideAndRemove();
        }
        icon->update(dt, lead);
    }
    // Erasing waits until both loops are done, since removing an entry inside a range loop would
    // invalidate its iterator.
    eraseFinishedIcons(m_characterIcons);
    eraseFinishedIcons(m_charaEmotionIcons);
    eraseFinishedIcons(m_gimmickIcons);
}

template <class Icons> void FMAdvertiseCore::eraseFinishedIcons(Icons& icons) {
    // erase returns the entry after the removed one, so the loop advances in both cases without
    // touching an erased iterator.
    for (auto it = icons.begin(); it != icons.end();)
        it = it->second->isFinished() ? icons.erase(it) : std::next(it);
}

// ---- access icon ----

void FMAdvertiseCore::showAccessIcon(int32_t owner, int32_t kind, int32_t secondKind) {
    // Refused without a player, while the player's brain is in state 1, or while a forced talk
    // owns the icon. In these cases the present owner and icon stay as they are.
    if (!m_host->hasPlayer() || m_host->getPlayerBrainState() == 1 || m_accessOwner == kAccessOwnerForcedTalk)
        return;
    // The same owner asking again with its icon still there changes nothing, so the icon does not
    // restart when this is called every frame. A new kind from that owner is not taken over
    // either.
    if (!m_accessIcon || owner != m_accessOwner) {
        // This starts the closing but leaves the object in place, so it can be reused for the new
        // kind; a new one is made only if none exists.
        hideAccessIcon(true);
        if (!m_accessIcon)
            m_accessIcon = std::make_unique<FMIconEmotion>(m_gimmickLayout);
        // The two-choice form shows nothing.
        if (secondKind == -1)
            m_accessIcon->setKind(kind, "PlayerGimmickAccess_first_", -1);
        // A step of zero seconds places the icon over the lead character now, without advancing
        // its animation time.
        updateAccessIcon(0.0f);
    }
    // Must follow hideAccessIcon, which resets the owner to -1.
    m_accessOwner = owner;
}

void FMAdvertiseCore::hideAccessIcon(bool force) {
    // The icon of a near person yields only to a forced hide, as used by hideNearAccessIcon and by
    // a change of owner in showAccessIcon.
    if (!force && m_accessOwner == kAccessOwnerNearPerson)
        return;
    if (m_accessIcon)
        m_accessIcon->hideAndRemove();
    m_accessOwner = -1;
}

void FMAdvertiseCore::hideNearAccessIcon() {
    // Touches the icon only if a near person owns it, so the icon of a gimmick or talk is not
    // closed by mistake.
    if (m_accessOwner == kAccessOwnerNearPerson)
        hideAccessIcon(true);
}

void FMAdvertiseCore::setAccessIcon(int32_t owner, bool active, bool force) {
    if (!m_accessIcon)
        return;
    m_accessIcon->setActive(active, force);
    // The owner changes only together with an existing icon; without one the call leaves
    // m_accessOwner alone.
    m_accessOwner = owner;
}

// Covers the icons over characters and the access icon. Gimmick icons are not included and stay
// governed by their own view test.
void FMAdvertiseCore::setIconsOutOfSight(bool value) {
    for (auto& [key, icon] : m_characterIcons)
        icon->setOutOfSight(value);
    for (auto& [charaId, icon] : m_charaEmotionIcons)
        icon->setOutOfSight(value);
    if (m_accessIcon)
        m_accessIcon->setOutOfSight(value);
}

void FMAdvertiseCore::updateAccessIcon(float dt) {
    if (!m_accessIcon)
        return;
    Vector3 pixels(0.0f);
    // If the lead character cannot be projected, the icon keeps its last position but is still
    // updated, so a closing icon can finish.
    if (m_host->projectLeadCharacter(pixels))
        m_accessIcon->setLayoutPosition(layoutOf(pixels));
    m_accessIcon->update(dt, m_host->getLeadIconTarget());
    // Tested after the update, so an icon that finishes in this step is gone at once. Callers must
    // not use m_accessIcon afterwards without testing it again.
    if (m_accessIcon->isFinished())
        m_accessIcon.reset();
}

// ---- gimmick icons ----

void FMAdvertiseCore::setGimmickIcon(int32_t gimmickId, int32_t kind) {
    std::unique_ptr<FMIconGimmick>& icon = m_gimmickIcons[gimmickId];
    if (!icon)
        icon = std::make_unique<FMIconGimmick>(m_gimmickLayout);
    icon->setIcon(kind, noticePrefix("GimmickIcon_%03d_", gimmickId));
    // A step of zero seconds gives the new icon its position and view state before the next draw.
    // It runs over all gimmick icons, not just this one.
    updateGimmickIcons(0.0f);
}

void FMAdvertiseCore::hideGimmickIcon(int32_t gimmickId) {
    // The icon is only closed here; its entry leaves the map once it reports itself finished in
    // updateCharacterIcons.
    if (FMIconGimmick* icon = findGimmickIcon(gimmickId))
        icon->close(1);
}

void FMAdvertiseCore::setGimmickIconActive(int32_t gimmickId, bool active, bool force) {
    if (FMIconGimmick* icon = findGimmickIcon(gimmickId))
        icon->setActive(active, force);
}

void FMAdvertiseCore::startGimmickIconBlink(int32_t gimmickId, float period) {
    if (FMIconGimmick* icon = findGimmickIcon(gimmickId))
        icon->startBlink(period);
}

void FMAdvertiseCore::stopGimmickIconBlink(int32_t gimmickId) {
    if (FMIconGimmick* icon = findGimmickIcon(gimmickId))
        icon->stopBlink();
}

FMIconGimmick* FMAdvertiseCore::findGimmickIcon(int32_t gimmickId) const {
    // As with the character icons, looking up an unknown id adds no entry.
    auto it = m_gimmickIcons.find(gimmickId);
    return it == m_gimmickIcons.end() ? nullptr : it->second.get();
}

void FMAdvertiseCore::updateGimmickIcons(float dt) {
    Vector3 pixels(0.0f);
    for (auto& [id, icon] : m_gimmickIcons) {
        bool inView = false;
        // A gimmick that cannot be projected leaves its icon at the last position and view state.
        // Unlike a character icon, it is not closed; that takes hideGimmickIcon.
        if (m_host->projectGimmick(id, pixels, inView))
            icon->setPosition(layoutOf(pixels), inView);
        icon->update(dt);
    }
}
