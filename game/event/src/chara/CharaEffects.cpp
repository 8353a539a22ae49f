// The character's effect slots: built from its effect records at set-up, played, stopped and
// removed by index, and freed on release.
#include <cstring>

#include "ambrix/model/AXEffectManager.h"
#include "ambrix/render/RenderManager.h"
#include "event/chara/Chara.h"
#include "vxgl/model/ModelData.h"

namespace {

// Keeps a character's effect slots in the order of its effect records, so a slot index is a
// record's position. Building removes running effects, recreates the slots and starts those
// flagged automatic; the indexed calls then act on one slot with the manager the caller supplies.
// Building, releasing, the resident effects and the effect commands look the manager up
// themselves, through the renderer or this resolver, which the characters share.
Chara::EffectHostResolver g_effectHostResolver = nullptr;

} // namespace

void Chara::setEffectHostResolver(EffectHostResolver resolver) {
    g_effectHostResolver = resolver;
}

Chara::EffectHostResolver Chara::getEffectHostResolver() {
    return g_effectHostResolver;
}

// The effect manager of the renderer the character was added to comes first; without one the
// installed resolver answers (the battle's, else the field's).
CharaEffectHost* Chara::getEffectManager() const {
    if (m_renderer != nullptr)
        if (auto* host = dynamic_cast<CharaEffectHost*>(m_renderer->getEffectManager()))
            return host;
    // Null is a normal answer: the callers here test for it or hand it to slot calls that ignore
    // it.
    return g_effectHostResolver != nullptr ? g_effectHostResolver(*this) : nullptr;
}

int32_t Chara::findNodeIndex(const char* name) const { return findNodeIndexByName(name); }

void Chara::buildEffectSlots() {
    std::vector<const CharaEffectRecord*> records;
    CharaDataTable::getInstance()->collectCharaEffects(m_charaId, records);
    // A slot built earlier may still play its effect: it is removed with the slot, or it would
    // play on with nothing left to stop it.
    CharaEffectHost* manager = getEffectManager();
    for (CharaEffectSlot* slot : m_effectSlots)
        if (slot != nullptr)
            slot->kill(manager);
    // The vector holds raw pointers, so slots past the new count are deleted before resize drops
    // them. With 5 old slots and 3 records, 3 and 4 go here, and 0 to 2 are replaced in the loop
    // below.
    for (size_t i = records.size(); i < m_effectSlots.size(); ++i)
        delete m_effectSlots[i];
    // New places are filled with null, which makes the delete in the loop harmless for them.
    m_effectSlots.resize(records.size(), nullptr);
    for (size_t i = 0; i < records.size(); ++i) {
        const CharaEffectRecord& record = *records[i];
        // Node names are looked up on the model's data; until that is there, the slot attaches to
        // index 0.
        const int32_t node = m_binary != nullptr ? findNodeIndex(record.node.c_str()) : 0;
        delete m_effectSlots[i];
        m_effectSlots[i] = CharaEffectSlot::create(this, node);
        CharaEffectParams params;
        params.group = record.type;
        params.number = record.number;
        params.value1 = -1.0f;
        params.position = record.position;
        params.rotation = record.rotation;
        params.scale = record.scale;
        params.colour = record.colour;
        params.automatic = record.addEffect;
        params.followAlpha = record.followAlpha;
        m_effectSlots[i]->setParams(params);
    }
    // A second pass, so effects start only after the slots have their parameters. The null
    // argument makes each slot play with the ones just stored.
    if (manager != nullptr)
        for (CharaEffectSlot* slot : m_effectSlots)
            slot->playIfAuto(manager, nullptr);
}

void Chara::freeEffectSlots() {
    CharaEffectHost* manager = getEffectManager();
    for (CharaEffectSlot* slot : m_effectSlots) {
        if (slot == nullptr)
            continue;
        slot->kill(manager);
        delete slot;
    }
    // Drops the freed pointers, so a repeated release finds nothing to delete.
    m_effectSlots.clear();
}

void Chara::addNodeEffect(int32_t slot, CharaEffectHost* manager, CharaEffectParams* params) {
    // playIfAuto tests the flag already stored in the slot, so parameters passed for a slot that
    // is not automatic are ignored.
    if (slot >= 0 && size_t(slot) < m_effectSlots.size())
        m_effectSlots[size_t(slot)]->playIfAuto(manager, params);
}

void Chara::stopNodeEffect(int32_t slot, CharaEffectHost* manager) {
    if (slot >= 0 && size_t(slot) < m_effectSlots.size())
        m_effectSlots[size_t(slot)]->stop(manager);
}

void Chara::killNodeEffect(int32_t slot, CharaEffectHost* manager) {
    if (slot >= 0 && size_t(slot) < m_effectSlots.size())
        m_effectSlots[size_t(slot)]->kill(manager);
}

void Chara::killAllNodeEffects(CharaEffectHost* manager) {
    for (CharaEffectSlot* slot : m_effectSlots)
        slot->kill(manager);
}

void Chara::fadeOutNodeEffect(int32_t slot, CharaEffectHost* manager) {
    if (manager == nullptr || slot < 0 || size_t(slot) >= m_effectSlots.size())
        return;
    const int32_t handle = m_effectSlots[size_t(slot)]->getHandle();
    // Unlike stop, this keeps the slot's handle, so the effect can still be queried or removed
    // while it fades.
    if (handle != -1)
        manager->fadeOutEffect(handle);
}

void Chara::updateResidentEffects(float dt) {
    CharaEffectHost* manager = getEffectManager();
    // The manager can differ from the one bound earlier, for example once a renderer is set. The
    // old one is unbound first, and with no manager the effects stay unbound.
    if (manager != m_residentEffects.getManager()) {
        m_residentEffects.unbind();
        if (manager != nullptr)
            m_residentEffects.bind(manager);
    }
    m_residentEffects.update(dt);
}

bool Chara::execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor) {
    CharaEffectHost* manager = getEffectManager();
    return manager == nullptr || manager->execEffectCommand(cmd, cursor);
}

bool Chara::isEffectCommandDone(const EventCmdArgList& cmd, int32_t& cursor) {
    CharaEffectHost* manager = getEffectManager();
    // Without a manager the command counts as done and the cursor stays where it is; answering
    // false would keep a caller that waits on it waiting.
    return manager == nullptr || manager->isEffectCommandDone(cmd, cursor);
}
