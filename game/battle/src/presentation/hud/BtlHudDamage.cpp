// Damage numbers and reaction texts.
#include "battle/presentation/hud/BtlHudDamage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/model/BtlRunStats.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudDamageNumber.h"
#include "camera/PositionTarget.h"
#include "core/gamemode/GameObjectHeap.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/math/Matrix4.h"

namespace {

// Each constructed BtlHudDamage sets this to its own react layout, or to null when it has none.
// The destructor clears it only while it still holds that instance's layout, so a different layout
// set in the meantime stays in place.
ambrix::AXLayout* g_damageLayout = nullptr;

// The number pane a reaction writes, inside its clone; null for text-only reactions.
const char* reactionNumberPane(int32_t d) {
    switch (d) {
    case 0:
        return "Num_dmg_hp";
    case 1:
        return "Num_dmg_mp";
    case 2:
        return "Num_dmg_critical";
    case 6:
        return "Num_buff_maxhp";
    case 7:
        return "Num_buff_maxmp";
    default:
        return nullptr;
    }
}

// The character's point that numbers float over: model point 5, or for a part of the boss (whose
// body is large) point 1 moved by the part's focus offset turned with the model's heading; its
// place without a model.
Vector3 numberAnchorOf(const BtlChara* chara, const BtlBoss* boss) {
    if (chara == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const Chara* model = chara->getModel();
    if (model == nullptr)
        return chara->getModelPosition();
    if (boss == nullptr || !boss->isBossPart(chara))
        return getCharaPoint(*model, 5);
    // Turning about Y makes a sideways or forward offset follow the boss as it turns and leaves
    // the height of the offset unchanged.
    const Matrix4 heading = Matrix4::makeRotationY(chara->getModelRotation().getY());
    return getCharaPoint(*model, 1) + Matrix4::transform(heading, chara->getFocusOffset());
}

} // namespace

void BtlHudDamage::setDamageLayout(ambrix::AXLayout* layout) {
    g_damageLayout = layout;
}

BtlHudDamage::BtlHudDamage(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(BtlHudLayouts::kReactLayout) : nullptr;
    setDamageLayout(m_layout);
    if (m_layout == nullptr)
        return;
    // Templates are taken by number up to the first gap: with react_str_00 to react_str_07 present
    // and react_str_08 missing, the loop ends with eight entries. The four vectors grow together,
    // so one index d names the same reaction in each of them.
    for (int32_t d = 0;; ++d) {
        vxgl::scl::CPaneBase* pane = btlhud::findPanef(m_layout, "react_str_%02d", d);
        if (pane == nullptr)
            break;
        pane->setVisible(false);
        char name[32];
        std::snprintf(name, sizeof(name), "Grp_react_str_%02d", d);
        m_reactionPanes.push_back(pane);
        m_reactionGroups.push_back(m_layout->findPaneGroup(name));
        m_reactionAnims.push_back(btlhud::createAnimatorf(m_layout, "Tag_react_str_%02d", d));
        // A negative delay means no animation is waiting; update skips such entries.
        m_reactionDelays.push_back(-1.0f);
    }
}

BtlHudDamage::~BtlHudDamage() {
    // The panes stay with the layout, which is released after the parts.
    for (BtlHudDamageNumber* number : m_numbers)
        destroyGameObject(number);
    m_numbers.clear();
    if (g_damageLayout == m_layout)
        g_damageLayout = nullptr;
}

// Drops the oldest entry before appending once the list is full, so it stays within
// kShownRecordSize and runs from oldest to newest.
void BtlHudDamage::record(std::vector<Shown>& list, const Shown& shown) {
    if (list.size() >= kShownRecordSize)
        list.erase(list.begin());
    list.push_back(shown);
}

// Turns a value and its kind into a template and a displayed sign. Kinds 0 and 1 are negated, so a
// value of -250 reads 250; kind 3 uses template 1 with the value as given, and other kinds use
// template 0. The request is recorded first, even if no pane can be made for it.
void BtlHudDamage::addNumber(int32_t value, int32_t kind, BtlChara* chara) {
    record(m_requestedNumbers, Shown{kind, value, chara != nullptr ? chara->getBattleId() : -1});
    int32_t d = 0;
    int32_t shown = value;
    switch (kind) {
    case 0:
        d = chara != nullptr && chara->getFlag(BTL_FLAG_LAST_HIT) ? 2 : 0;
        shown = -value;
        break;
    case 1:
        d = 1;
        shown = -value;
        break;
    case 3:
        d = 1;
        break;
    default:
        break;
    }
    if (vxgl::scl::CPaneBase* pane = makeNumberPane(d, shown))
        addFloatingNumber(pane, chara, BtlHudDamageNumber::kStyleNumber, d);
}

// The caller picks the template directly and the value keeps its sign. For a template without a
// number pane the value only reaches the record.
void BtlHudDamage::addMessage(int32_t d, BtlChara* chara, int32_t value) {
    record(m_requestedMessages, Shown{d, value, chara != nullptr ? chara->getBattleId() : -1});
    if (vxgl::scl::CPaneBase* pane = makeNumberPane(d, value))
        addFloatingNumber(pane, chara, BtlHudDamageNumber::kStyleReaction, d);
}

// Returns a visible pane with the value written into it, or null when d is out of range, the
// layout is missing or cloning fails. A clone the layout already holds is preferred to a new one.
// The caller has to pass the result to addFloatingNumber, which either gives it an owner or
// releases it.
vxgl::scl::CPaneBase* BtlHudDamage::makeNumberPane(int32_t d, int32_t value) {
    if (d < 0 || d >= getTemplateCount() || m_layout == nullptr)
        return nullptr;
    vxgl::scl::CPaneBase* source = m_reactionPanes[size_t(d)];
    vxgl::scl::CPaneBase* pane = m_layout->acquireClonedPane(source);
    if (pane == nullptr) {
        char prefix[32];
        // The running count keeps the names of different clones apart, so findPane below can reach
        // the panes of this one.
        std::snprintf(prefix, sizeof(prefix), "Txt_Dmg_%03d_", m_cloneCount);
        vxgl::scl::CPaneGroup* group = m_reactionGroups[size_t(d)];
        pane = m_layout->clonePane(prefix, source, &group, 1);
        ++m_cloneCount;
        if (pane == nullptr)
            return nullptr;
    }
    pane->setVisible(true);
    if (const char* numberPane = reactionNumberPane(d)) {
        // The clone's name is its prefix followed by the template's name; the prefix grows past
        // 12 characters from the thousandth clone on, so its length is taken from the names.
        const size_t cloneLength = std::strlen(pane->getName());
        const size_t sourceLength = std::strlen(source->getName());
        // A clone named Txt_Dmg_007_react_str_02 has 24 characters and its template react_str_02
        // has 12, so the prefix is the first 12 and the pane looked up is
        // Txt_Dmg_007_Num_dmg_critical.
        const size_t prefixLength = cloneLength > sourceLength ? cloneLength - sourceLength : 0;
        char name[64];
        std::snprintf(name, sizeof(name), "%.*s%s", int(prefixLength), pane->getName(), numberPane);
        vxgl::scl::CPaneBase* number = m_layout->findPane(name);
        ambrix::setPaneNumber(number, value, true, false);
        if (number != nullptr)
            BtlRunStats::noteFirstDamageNumber(number->getText(), number->getName(), number->getSize()[0],
                                               number->getSize()[1]);
    }
    ++m_shownCount;
    BtlRunStats::countDamageNumberShown();
    return pane;
}

void BtlHudDamage::addFloatingNumber(vxgl::scl::CPaneBase* pane, BtlChara* chara, int32_t style, int32_t d) {
    // New numbers go to the back, so the front one is the oldest and gives up its clone first.
    if (m_numbers.size() > kMaxNumbers) {
        dropNumber(m_numbers.front());
        m_numbers.pop_front();
    }
    // The rows are kept per character in its variables, while the time since the last number is
    // shared by all characters.
    int32_t numberRow = chara != nullptr ? chara->getVar(kNumberStackValue) : 0;
    int32_t reactionRow = chara != nullptr ? chara->getVar(kReactionStackValue) : 0;
    if (m_sinceLastNumber > kStackWindow) {
        numberRow = 0;
        reactionRow = 0;
    }
    m_sinceLastNumber = 0.0f;
    Camera* camera = m_battle != nullptr ? m_battle->getCamera() : nullptr;
    const Vector3 anchor = numberAnchorOf(chara, m_battle != nullptr ? m_battle->getBoss() : nullptr);
    const int32_t row = style == BtlHudDamageNumber::kStyleNumber ? numberRow : reactionRow;
    // If no object is created, nothing would own the clone, so it goes straight back to the
    // layout.
    if (auto* number = createGameObject<BtlHudDamageNumber>(camera, pane, anchor, style, kNumberLife, row))
        m_numbers.push_back(number);
    else if (m_layout != nullptr)
        m_layout->releaseClonedPane(pane);
    if (d >= 0 && d < int32_t(m_reactionDelays.size())) {
        // The reaction's animation waits when the other style already has a row on this character;
        // otherwise it starts at the next update. The rows compared are those from before the
        // increment below.
        const bool otherStacked = style == BtlHudDamageNumber::kStyleNumber ? reactionRow > 0 : numberRow > 0;
        m_reactionDelays[size_t(d)] = otherStacked ? kReactionDelay : 0.0f;
    }
    if (style == BtlHudDamageNumber::kStyleNumber)
        ++numberRow;
    else
        ++reactionRow;
    if (chara != nullptr) {
        chara->setVar(kNumberStackValue, numberRow);
        chara->setVar(kReactionStackValue, reactionRow);
    }
}

// Releases the clone before destroying the number, because the pane is read from it. Taking the
// pointer out of m_numbers is left to the caller.
void BtlHudDamage::dropNumber(BtlHudDamageNumber* number) {
    if (number == nullptr)
        return;
    if (m_layout != nullptr)
        m_layout->releaseClonedPane(number->getPane());
    destroyGameObject(number);
}

void BtlHudDamage::clearNumbers() {
    for (BtlHudDamageNumber* number : m_numbers)
        dropNumber(number);
    m_numbers.clear();
}

// Removes finished numbers, moves the remaining ones and then runs the waiting animations. Delays
// count down only while at least one number is alive.
bool BtlHudDamage::update(float dt) {
    m_sinceLastNumber += dt;
    for (auto it = m_numbers.begin(); it != m_numbers.end();) {
        if ((*it)->isFinished()) {
            dropNumber(*it);
            it = m_numbers.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_numbers.empty()) {
        for (BtlHudDamageNumber* number : m_numbers)
            number->update(dt);
        for (size_t d = 0; d < m_reactionDelays.size(); ++d) {
            float& delay = m_reactionDelays[d];
            if (delay < 0.0f)
                continue;
            if (delay > 0.0f) {
                // A delay that reaches zero here starts its animation at the next update, not in
                // this one.
                delay = std::max(delay - dt, 0.0f);
            } else {
                btlhud::stop(m_reactionAnims[d]);
                btlhud::playOnce(m_reactionAnims[d]);
                delay = -1.0f;
            }
        }
    }
    return BtlHud::update(dt);
}
