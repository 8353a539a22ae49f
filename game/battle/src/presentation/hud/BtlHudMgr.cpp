// The battle HUD manager.
#include "battle/presentation/hud/BtlHudMgr.h"

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "battle/model/BattleEvents.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlTimeline.h"
#include "battle/presentation/BattleView.h"
#include "battle/presentation/hud/BtlHudActiveCommand.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudChain.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudCutin.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/presentation/hud/BtlHudEther.h"
#include "battle/presentation/hud/BtlHudInfo.h"
#include "battle/presentation/hud/BtlHudLive.h"
#include "battle/presentation/hud/BtlHudMessage.h"
#include "battle/presentation/hud/BtlHudParamPartyS.h"
#include "battle/presentation/hud/BtlHudResult.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "battle/presentation/hud/BtlHudSupportChara.h"
#include "battle/presentation/hud/BtlHudTargetMonster.h"
#include "battle/presentation/hud/BtlHudTargetParty.h"
#include "battle/presentation/hud/BtlHudTurn.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/dialog/GlobalUiSwitch.h"
#include "core/app/TernApp.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

namespace {

// The position in this array is the layout number used by the list and texture tables below and by
// getLayout, so moving an entry means changing those numbers as well.
constexpr const char* kBattleLayoutNames[BtlHudMgr::kLayoutCount] = {
    "00x_battle_bg_eff",      "00x_battle_1st_menu",   "00x_battle_2nd_menu", "00x_battle_2nd_menu_VL",
    "00x_battle_2nd_menu_SL", "00x_battle_3rd_menu",   "00x_battle_support",  "00x_battle_command",
    "00x_battle_live",        "00x_battle_basic",      "00x_battle_react",    "00x_battle_info_VL_00",
    "00x_battle_info_VL_01",  "00x_battle_info_VL_02", "00x_battle_info_SL",  "00x_battle_actdisp",
    "00x_battle_result",      "00x_battle_result_VL",  "03_itemmenu_SL",      "00x_battle_intro",
};

// List area and item layout of each layout list: the rows are copies of the item layout (the
// "_SL" layouts), shown through the list area's root pane (the "_VL" layouts).
constexpr int32_t kBattleListLayouts[BtlHudMgr::kListCount][2] = {
    {17, 18}, {3, 4}, {11, 14}, {12, 14}, {13, 14}};

// External texture sets, in load order.
struct BattleTextureSet {
    // Index into kBattleLayoutNames of the layout that loads the set. A layout may have several
    // sets, and the same set may be loaded into more than one layout, as 00x_battle_basic is for 5
    // and 9.
    int32_t layout;
    const char* name;
};
constexpr BattleTextureSet kBattleTextureSets[] = {
    {1, "00x_battle_1st_menu"}, {2, "00x_battle_2nd_menu"}, {5, "00x_battle_basic"},
    {5, "00x_battle_3rd_menu"}, {9, "00x_battle_basic"},    {9, "x0_btl_enemy_icon"},
    {9, "x0_cmn_skl_icon"},     {8, "00x_battle_live"},     {6, "00x_battle_support"},
    {5, "x0_btl_enemy_icon"},
};

// The parts that showBasic shows together and that isBasicPart recognises.
constexpr int32_t kBasicParts[] = {BTL_HUD_TURN,  BTL_HUD_PARAM_PARTY, BTL_HUD_SKILL, BTL_HUD_MESSAGE,
                                   BTL_HUD_CHAIN, BTL_HUD_CUTIN,       BTL_HUD_ETHER};
// The smaller group that playBasicIn also opens, once per opening of the basic HUD.
constexpr int32_t kBasicOpenedParts[] = {BTL_HUD_TURN, BTL_HUD_PARAM_PARTY, BTL_HUD_ETHER};

} // namespace

const char* BtlHudMgr::getLayoutName(int32_t index) {
    return index >= 0 && index < kLayoutCount ? kBattleLayoutNames[index] : nullptr;
}

bool BtlHudMgr::isBasicPart(int32_t index) {
    for (int32_t part : kBasicParts)
        if (part == index)
            return true;
    return false;
}

// Only stores the battle and the layout system; the layouts and parts come into being in load.
BtlHudMgr::BtlHudMgr(BattleView* battle) : m_battle(battle), m_layoutSystem(TernApp::getLayoutSystem()) {}

BtlHudMgr::~BtlHudMgr() {
    releaseAll();
    // The texture handles are released here and not in releaseAll, so they outlast a release and
    // reload of the layouts.
    for (ambrix::AXResourceHandle* handle : m_textureLoads)
        if (handle != nullptr)
            handle->release();
    m_textureLoads.clear();
}

// Builds the HUD from the bottom up: layouts first, then the lists, animators and textures that
// need them, then the parts that look up their panes, and last the bindings to the timeline and
// live manager. m_isLoaded is set after all this, and until then update, draw and takeEvents
// return without doing anything.
void BtlHudMgr::load() {
    for (int32_t i = 0; i < kLayoutCount; ++i)
        if (m_layouts[i] == nullptr)
            m_layouts[i] = ambrix::AXLayout::create();
    for (int32_t i = 0; i < kLayoutCount; ++i)
        if (m_layouts[i] != nullptr)
            m_layouts[i]->load(kBattleLayoutNames[i]);
    // The first number of a pair is the list area and the second the item layout. Layout 14
    // supplies the rows of three lists, so an item layout is not owned by a single list.
    for (int32_t l = 0; l < kListCount; ++l)
        if (m_lists[l] == nullptr)
            m_lists[l] = ambrix::AXLayoutList::create(m_layouts[kBattleListLayouts[l][0]],
                                                      m_layouts[kBattleListLayouts[l][1]]);
    createBasicAnimators();
    loadExternalTextures();
    createParts();
    if (m_battle != nullptr) {
        // The timeline receives the turn part together with the basic layout; releaseAll has to
        // take both back before they are destroyed.
        if (BtlTimeline* timeline = m_battle->getTimeline())
            timeline->bindHud(static_cast<BtlHudTurn*>(m_parts[BTL_HUD_TURN]), m_layouts[kBasicLayout]);
        if (BtlLiveMgr* live = m_battle->getLiveMgr())
            live->bindHud(m_parts[BTL_HUD_LIVE]);
    }
    m_isLoaded = true;
    BtlRunStats::noteHud(countLoadedLayouts(), countParts());
}

void BtlHudMgr::createBasicAnimators() {
    m_basicIn = createLayoutAnimator(kBasicLayout, "Tag_battle_basic_in");
    m_basicOut = createLayoutAnimator(kBasicLayout, "Tag_battle_basic_out");
    m_timelineIn = createLayoutAnimator(kBasicLayout, "Tag_timeline_in");
    m_timelineOut = createLayoutAnimator(kBasicLayout, "Tag_timeline_out");
}

// A set whose layout does not exist is passed over.
void BtlHudMgr::loadExternalTextures() {
    for (const BattleTextureSet& set : kBattleTextureSets)
        if (ambrix::AXLayout* layout = m_layouts[set.layout])
            layout->loadExternal(set.name);
}

// Fills only slots that are still null, so parts that already exist are kept when this runs again.
void BtlHudMgr::createParts() {
    // In index order: every constructor finds its panes in the layouts loaded above, and some read
    // parts made before them.
    BattleView* b = m_battle;
    if (m_parts[BTL_HUD_TURN] == nullptr)
        m_parts[BTL_HUD_TURN] = createGameObject<BtlHudTurn>(b);
    if (m_parts[BTL_HUD_PARAM_PARTY] == nullptr)
        m_parts[BTL_HUD_PARAM_PARTY] = createGameObject<BtlHudParamPartyS>(b);
    if (m_parts[BTL_HUD_TARGET_MONSTER] == nullptr)
        m_parts[BTL_HUD_TARGET_MONSTER] = createGameObject<BtlHudTargetMonster>(b);
    if (m_parts[BTL_HUD_TARGET_PARTY] == nullptr)
        m_parts[BTL_HUD_TARGET_PARTY] = createGameObject<BtlHudTargetParty>(b);
    if (m_parts[BTL_HUD_SUPPORT_CHARA] == nullptr)
        m_parts[BTL_HUD_SUPPORT_CHARA] = createGameObject<BtlHudSupportChara>(b);
    if (m_parts[BTL_HUD_COMMAND] == nullptr)
        m_parts[BTL_HUD_COMMAND] = createGameObject<BtlHudCommand>(b);
    if (m_parts[BTL_HUD_RESULT] == nullptr)
        m_parts[BTL_HUD_RESULT] = createGameObject<BtlHudResult>(b);
    if (m_parts[BTL_HUD_DAMAGE] == nullptr)
        m_parts[BTL_HUD_DAMAGE] = createGameObject<BtlHudDamage>(b);
    if (m_parts[BTL_HUD_SKILL] == nullptr)
        m_parts[BTL_HUD_SKILL] = createGameObject<BtlHudSkill>(b);
    // The skill menu shows the menu kind the first menu's cursor stands on as it opens.
    if (auto* skills = dynamic_cast<BtlHudSkill*>(m_parts[BTL_HUD_SKILL]))
        skills->setCommandCursor([this] {
            const auto* commands = dynamic_cast<const BtlHudCommand*>(getPart(BTL_HUD_COMMAND));
            return commands != nullptr ? commands->getCursor() : -1;
        });
    // Unlike the other parts this one is given its layout directly; 15 is 00x_battle_actdisp in
    // the name table.
    if (m_parts[BTL_HUD_MESSAGE] == nullptr)
        m_parts[BTL_HUD_MESSAGE] = createGameObject<BtlHudMessage>(m_layouts[15]);
    if (m_parts[BTL_HUD_CHAIN] == nullptr)
        m_parts[BTL_HUD_CHAIN] = createGameObject<BtlHudChain>(b);
    if (m_parts[BTL_HUD_CUTIN] == nullptr)
        m_parts[BTL_HUD_CUTIN] = createGameObject<BtlHudCutin>(b);
    if (m_parts[BTL_HUD_LIVE] == nullptr)
        m_parts[BTL_HUD_LIVE] = createGameObject<BtlHudLive>(b);
    if (m_parts[BTL_HUD_INFO] == nullptr)
        m_parts[BTL_HUD_INFO] = createGameObject<BtlHudInfo>(b);
    if (m_parts[BTL_HUD_ETHER] == nullptr)
        m_parts[BTL_HUD_ETHER] = createGameObject<BtlHudEther>(b);
    if (m_parts[BTL_HUD_BG_EFF] == nullptr)
        m_parts[BTL_HUD_BG_EFF] = createGameObject<BtlHudBgEff>(b);
    if (m_parts[BTL_HUD_ACTIVE_COMMAND] == nullptr)
        m_parts[BTL_HUD_ACTIVE_COMMAND] = createGameObject<BtlHudActiveCommand>(b);
}

// Takes the HUD down in the opposite order to load: the timeline and live manager let go of their
// parts, then the parts are destroyed, then the lists, and the layouts last, since parts and lists
// refer to them. A second call finds empty slots and leaves the release count alone.
void BtlHudMgr::releaseAll() {
    const bool hadAnything = m_isLoaded;
    // The global UI switch is held at 0 for the whole teardown and gets its earlier value back at
    // the end, so an early return added in between would leave it at 0.
    const uint8_t uiSwitch = getGlobalUiSwitch();
    setGlobalUiSwitch(0);
    if (m_battle != nullptr) {
        if (BtlTimeline* timeline = m_battle->getTimeline();
            timeline != nullptr && timeline->getHudTurn() != nullptr)
            timeline->bindHud(nullptr, nullptr);
        if (BtlLiveMgr* live = m_battle->getLiveMgr())
            live->bindHud(nullptr);
    }
    for (BtlHud*& part : m_parts) {
        if (part != nullptr)
            destroyGameObject(part);
        part = nullptr;
    }
    for (ambrix::AXLayoutList*& list : m_lists)
        ambrix::deleteLayoutList(list);
    for (ambrix::AXLayout*& layout : m_layouts)
        ambrix::deleteLayout(layout);
    // The animators were made by the layouts just deleted, so these pointers must not be kept.
    m_basicIn = m_basicOut = m_timelineIn = m_timelineOut = nullptr;
    m_currentTargetPanel = nullptr;
    setGlobalUiSwitch(uiSwitch);
    // Nothing is left to update or draw.
    m_isLoaded = false;
    // Cleared so that playBasicIn opens its parts again after the next load.
    m_isBasicOpen = false;
    // Only the release of a loaded HUD counts; the destructor's call after an explicit release
    // adds nothing.
    if (hadAnything)
        ++m_releaseCount;
}

// Passes over the result part, which keeps its request; clearAllRequests includes it.
void BtlHudMgr::clearRequests() {
    for (int32_t i = 0; i < kPartCount; ++i)
        if (i != BTL_HUD_RESULT && m_parts[i] != nullptr)
            m_parts[i]->clearRequest(this);
}

void BtlHudMgr::clearAllRequests() {
    for (BtlHud* part : m_parts)
        if (part != nullptr)
            part->clearRequest(this);
}

// Runs one step in a fixed order: turn markers, layouts, lists, layout system, requests, and
// finally the parts. Before load and after releaseAll it does nothing and still returns true.
bool BtlHudMgr::update(float dt) {
    if (!m_isLoaded)
        return true;
    ++m_updateCount;
    // The markers of the turn bar take their cards' places before the layouts compute where their
    // panes are drawn: the cards moved since the last update (by the timeline, and by the states
    // after the HUD's update), and a marker placed only in the parts' update below would be drawn
    // a frame behind its card, an empty frame where the card was.
    if (auto* turn = static_cast<BtlHudTurn*>(m_parts[BTL_HUD_TURN]))
        turn->followCards();
    {
        // draw takes the same lock, so layouts are not updated and drawn at the same time. The
        // guard's block ends before the parts run, so their updates happen without the lock.
        SpinLockGuard guard(&m_lock);
        for (ambrix::AXLayout* layout : m_layouts)
            if (layout != nullptr)
                layout->update(dt);
        for (ambrix::AXLayoutList* list : m_lists)
            if (list != nullptr)
                list->updateItems(dt);
        if (m_layoutSystem != nullptr)
            m_layoutSystem->update(dt);
    }
    // Requests are dealt with for all parts before the first one updates, so a request raised
    // during a part's update waits for the next call.
    for (BtlHud* part : m_parts)
        if (part != nullptr && part->isRequested())
            part->clearRequest(this);
    for (BtlHud* part : m_parts)
        if (part != nullptr)
            part->update(dt);
    return true;
}

bool BtlHudMgr::draw() {
    if (!m_isLoaded)
        return true;
    ++m_drawCount;
    {
        SpinLockGuard guard(&m_lock);
        for (ambrix::AXLayout* layout : m_layouts)
            if (layout != nullptr)
                layout->draw();
        for (ambrix::AXLayoutList* list : m_lists)
            if (list != nullptr)
                list->drawItems();
        // The react layout's templates are hidden, so what it records is the damage numbers'
        // copies.
        const ambrix::AXLayout* react = m_layouts[kReactLayout];
        // Read just before the render, so that the difference afterwards covers this render alone:
        // 120 before and 132 after means 12 packets.
        const uint64_t reactPackets = react != nullptr ? react->getPacketsRecorded() : 0;
        // The render's flag argument is not read by the layout system.
        if (m_layoutSystem != nullptr)
            m_layoutSystem->render(0);
        const auto* damage = static_cast<const BtlHudDamage*>(m_parts[BTL_HUD_DAMAGE]);
        // The frame is counted only if a number is alive, the layout shader is there and the react
        // layout really recorded something, so a frame in which nothing could be drawn does not
        // enter the statistics.
        if (react != nullptr && damage != nullptr && !damage->getLiveNumbers().empty() &&
            m_layoutSystem != nullptr && m_layoutSystem->hasLayoutShader())
            if (const uint64_t drawn = react->getPacketsRecorded() - reactPackets; drawn > 0)
                BtlRunStats::countDamageNumberFrame(int32_t(drawn));
    }
    // The turn bar's dirty mark is taken off only after the layouts have been drawn.
    if (auto* turn = static_cast<BtlHudTurn*>(m_parts[BTL_HUD_TURN]))
        turn->setLayoutDirty(false);
    return true;
}

// Returns the part after opening it, or null when the slot is empty.
BtlHud* BtlHudMgr::openPart(int32_t index) {
    BtlHud* part = getPart(index);
    if (part != nullptr)
        part->open(this);
    return part;
}

void BtlHudMgr::closePart(int32_t index) {
    if (BtlHud* part = getPart(index))
        part->close(this);
}

BtlHudChain* BtlHudMgr::getChain() const {
    return static_cast<BtlHudChain*>(m_parts[BTL_HUD_CHAIN]);
}

BtlHudDamage* BtlHudMgr::getDamage() const { return static_cast<BtlHudDamage*>(m_parts[BTL_HUD_DAMAGE]); }

// Passes the battle's events on to the parts in list order. Events that come while the HUD is not
// loaded are dropped, and an event whose part is missing is skipped without holding up the rest.
void BtlHudMgr::takeEvents(const BattleEvents& events) {
    if (!m_isLoaded)
        return;
    BtlHudDamage* damage = getDamage();
    BtlHudChain* chain = getChain();
    auto* message = static_cast<BtlHudMessage*>(m_parts[BTL_HUD_MESSAGE]);
    for (const BattleEvent& event : events.all()) {
        switch (event.kind) {
        case BattleEventKind::NumberShown:
            if (damage != nullptr)
                damage->addNumber(event.value, event.code, event.target);
            break;
        case BattleEventKind::MessageShown:
            if (damage != nullptr)
                damage->addMessage(event.code, event.target, event.value);
            break;
        case BattleEventKind::ChainHit:
            if (chain != nullptr)
                chain->addHit(event.source, event.target, event.value);
            break;
        case BattleEventKind::ActionNameShown:
            if (message == nullptr)
                break;
            // event.value says what event.code refers to: a built-in action, a skill or an item.
            // Any other value is treated as a command, whose text comes from the skill's comment
            // id.
            if (event.value == BattleEvent::kFieldActionName)
                message->showFieldActionName(event.code);
            else if (event.value == BattleEvent::kSkillName)
                message->showSkillName(event.code);
            else if (event.value == BattleEvent::kItemName)
                message->showItemMessage(event.code);
            else
                message->showCommandName(event.code);
            break;
        case BattleEventKind::BasicHudHidden:
            setBasicHidden(event.flag);
            break;
        case BattleEventKind::EtherButtonShown:
            // Here code is the button's index and flag its visibility; setButtonVisible ignores an
            // index out of range.
            if (auto* buttons = static_cast<BtlHudActiveCommand*>(m_parts[BTL_HUD_ACTIVE_COMMAND]))
                buttons->setButtonVisible(event.code, event.flag);
            break;
        case BattleEventKind::EtherKindShown:
            if (auto* buttons = static_cast<BtlHudActiveCommand*>(m_parts[BTL_HUD_ACTIVE_COMMAND]))
                buttons->showKind(event.code);
            break;
        case BattleEventKind::ChainReset:
            if (chain != nullptr)
                chain->resetChain();
            break;
        case BattleEventKind::HelpChosen:
            if (auto* buttons = static_cast<BtlHudSupportChara*>(m_parts[BTL_HUD_SUPPORT_CHARA]))
                buttons->pressButton(event.code);
            break;
        case BattleEventKind::GaugeChanged:
            // Only the party panel is told of the change. The ether gauge part needs no event,
            // since its update reads the ether manager itself.
            if (auto* panel = getPartAs<BtlHudParamPartyS>(BTL_HUD_PARAM_PARTY))
                panel->setEther(event.amount);
            break;
        default:
            break;
        }
    }
}

ambrix::AXLayout* BtlHudMgr::getLayout(int32_t index) const {
    return index >= 0 && index < kLayoutCount ? m_layouts[index] : nullptr;
}

ambrix::AXLayoutList* BtlHudMgr::getLayoutList(int32_t index) const {
    return index >= 0 && index < kListCount ? m_lists[index] : nullptr;
}

// Gives null for an index out of range or a layout that was not created, so the animator members
// can be null after load.
vxgl::scl::CAnimatorBase* BtlHudMgr::createLayoutAnimator(int32_t index, const char* name) {
    ambrix::AXLayout* layout = getLayout(index);
    return layout != nullptr ? layout->createAnimator(name) : nullptr;
}

void BtlHudMgr::setPaneGroupVisible(vxgl::scl::CPaneGroup* group, bool visible) {
    if (group == nullptr)
        return;
    for (uint32_t i = 0; i < group->getPaneCount(); ++i)
        btlhud::setVisible(group->getPane(i), visible);
}

int32_t BtlHudMgr::countLoadedLayouts() const {
    int32_t loaded = 0;
    // A layout counts only once its inner layout exists, so one that was created but holds no data
    // is left out.
    for (const ambrix::AXLayout* layout : m_layouts)
        loaded += layout != nullptr && layout->getLayout() != nullptr ? 1 : 0;
    return loaded;
}

int32_t BtlHudMgr::countParts() const {
    int32_t parts = 0;
    for (const BtlHud* part : m_parts)
        parts += part != nullptr ? 1 : 0;
    return parts;
}

// ---- the basic HUD ----

void BtlHudMgr::showBasic(float dt) {
    // All basic parts are shown, but opening is left to playBasicIn and covers only the turn,
    // party and ether parts.
    for (int32_t index : kBasicParts)
        if (m_parts[index] != nullptr)
            m_parts[index]->show(dt);
    playBasicIn();
}

// Hides every part, not just the basic ones, and sets the out-animation to its end instead of
// playing it. Clearing m_isBasicOpen lets the next playBasicIn open its parts again.
void BtlHudMgr::hideBasic(float dt) {
    for (BtlHud* part : m_parts)
        if (part != nullptr)
            part->hide(dt);
    btlhud::stop(m_basicIn);
    btlhud::stop(m_timelineIn);
    btlhud::setEndNow(m_basicOut);
    m_isBasicOpen = false;
}

// Clears what the fight left on screen: floating numbers, which return their clones to the layout,
// the action line and the chain display. The other parts and the basic HUD's state are not
// touched.
void BtlHudMgr::resetForEnd() {
    if (auto* damage = dynamic_cast<BtlHudDamage*>(m_parts[BTL_HUD_DAMAGE]))
        damage->clearNumbers();
    if (auto* message = dynamic_cast<BtlHudMessage*>(m_parts[BTL_HUD_MESSAGE]))
        message->hideText();
    if (BtlHudChain* chain = getChain()) {
        chain->resetChain();
        chain->close(this);
    }
}

// Restarts the in-animations at each call but opens the parts only if the basic HUD is not open
// yet, so a second call does not open them twice.
void BtlHudMgr::playBasicIn() {
    btlhud::stop(m_basicOut);
    btlhud::playOnce(m_basicIn);
    btlhud::playOnce(m_timelineIn);
    if (m_isBasicOpen)
        return;
    for (int32_t index : kBasicOpenedParts)
        if (m_parts[index] != nullptr)
            m_parts[index]->open(this);
    m_isBasicOpen = true;
}

// Leaves m_isBasicOpen set, so a playBasicIn that follows only replays the animations. hideBasic
// and releaseAll are what clear it.
void BtlHudMgr::playBasicOut() {
    btlhud::stop(m_basicIn);
    btlhud::stop(m_timelineIn);
    btlhud::playOnce(m_basicOut);
    if (auto* panels = static_cast<BtlHudParamPartyS*>(m_parts[BTL_HUD_PARAM_PARTY]))
        panels->stopSubInfo();
}

// Skips to the finished look by putting both in-animations at their end. It opens no parts and
// does not change m_isBasicOpen.
void BtlHudMgr::finishBasicIn() {
    btlhud::stop(m_basicIn);
    btlhud::stop(m_timelineIn);
    btlhud::setEndNow(m_basicIn);
    btlhud::setEndNow(m_timelineIn);
}

// The counterpart for the way out: the out-animation is set to its end, without hiding the parts
// as hideBasic does.
void BtlHudMgr::finishBasicOut() {
    btlhud::stop(m_basicIn);
    btlhud::stop(m_timelineIn);
    btlhud::setEndNow(m_basicOut);
}

bool BtlHudMgr::isTimelineInPlaying() const {
    return btlhud::isPlaying(m_timelineIn);
}

// True while either of the two in-animations runs, whereas isTimelineInPlaying looks at the
// timeline's alone.
bool BtlHudMgr::isFrameShowing() const {
    return btlhud::isPlaying(m_basicIn) || btlhud::isPlaying(m_timelineIn);
}

bool BtlHudMgr::isBasicOutPlaying() const {
    return btlhud::isPlaying(m_basicOut) || btlhud::isPlaying(m_timelineOut);
}

// Affects only the turn bar and the party panels, through their own hidden state rather than
// through show and hide.
void BtlHudMgr::setBasicHidden(bool hidden) {
    if (auto* turn = static_cast<BtlHudTurn*>(m_parts[BTL_HUD_TURN]))
        turn->setHidden(hidden);
    if (auto* panels = static_cast<BtlHudParamPartyS*>(m_parts[BTL_HUD_PARAM_PARTY]))
        panels->setHidden(hidden);
}

// ---- texture loads ----

void BtlHudMgr::addTextureLoad(const char* name) {
    // Only handles that exist are stored, which is why isTextureLoadDone can use each one without
    // a null check. A texture that gave no handle is not waited for.
    if (ambrix::AXResourceHandle* handle = ambrix::loadTexture(name, 1, -1))
        m_textureLoads.push_back(handle);
}

bool BtlHudMgr::isTextureLoadDone() const {
    // One unsettled handle is enough to answer false; with no loads at all the answer is true.
    for (const ambrix::AXResourceHandle* handle : m_textureLoads)
        if (!handle->isSettled())
            return false;
    return true;
}
