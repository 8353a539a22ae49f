// The resident effect sets of a character: their timeline, visibility and loop, and the start of
// each entry's effect by its placement rules.
#include "event/chara/CharaResidentEffects.h"

#include <algorithm>

#include "ambrix/model/AXClothModelObject.h"
#include "vxgl/model/ModelData.h"
#include "data/character/ResidentEffectData.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"

namespace {

// Plays the timed effects tied to a character. bind picks the character's set from the data table,
// and each update advances the sets' timers, starts and ends their entries, and then erases the
// sets that are done. An entry moves from waiting to started to done, and hiding the character or
// reaching the loop end puts it back to waiting. Effects live in the host and are known here by
// handle, so they are ended through the host.
float frameSeconds(int32_t frame) {
    // Negative frames become -1 seconds. As an end that means the entry has no set end; as a start
    // it is already reached at timer 0.
    return frame < 0 ? -1.0f : float(frame) / ResidentEffectSet::kFramesPerSecond;
}

// The node of the entry's parent name in the owner's model: 0 when the model lacks it, -1 when
// the owner has no model to look in.
int32_t parentNodeOf(const Chara* owner, const ResidentEffectEntry& data) {
    if (owner == nullptr || owner->getCurrentModelObject() == nullptr ||
        owner->getCurrentModelObject()->getModelData() == nullptr)
        return -1;
    return std::max(owner->findNodeIndex(data.parentObjectName.c_str()), 0);
}

} // namespace

// ---- set ----

std::unique_ptr<ResidentEffectSet> ResidentEffectSet::create(int32_t id, Chara* owner, CharaEffectHost* manager) {
    const ResidentEffectData* table = ResidentEffectData::getInstance();
    const ResidentEffectGroup* data = table != nullptr ? table->findGroup(id) : nullptr;
    // A set id without a record starts nothing.
    if (data == nullptr)
        return nullptr;
    return std::make_unique<ResidentEffectSet>(id, *data, owner, manager);
}

ResidentEffectSet::ResidentEffectSet(int32_t id, const ResidentEffectGroup& data, Chara* owner,
                                     CharaEffectHost* manager)
    : m_id(id), m_data(&data), m_manager(manager), m_owner(owner) {
    // Entries match the data by index and point into it, so the group must stay in place for as
    // long as the set lives.
    m_entries.resize(data.entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ResidentEffectEntry& source = data.entries[i];
        ResidentEffectTimelineEntry& entry = m_entries[i];
        entry.data = &source;
        entry.start = frameSeconds(source.startFrame);
        entry.end = frameSeconds(source.endFrame);
        entry.attachToWeapon = source.isAttachWeapon;
        // Looked up once, in the model the owner has at this moment. Without a model it stays -1,
        // and startEffect then places nothing on a node for this entry.
        entry.node = parentNodeOf(owner, source);
    }
    m_loopStart = float(data.loopStartFrame) / kFramesPerSecond;
    m_loopEnd = float(data.loopEndFrame) / kFramesPerSecond;
}

// The fourth colour component must be full: a character fading at 0.99 already counts as hidden
// and loses its effects.
bool ResidentEffectSet::isVisible() const {
    return m_owner == nullptr || (m_owner->isShown() && m_owner->getColor()[3] >= 1.0f);
}

// Removes the effect only; handle and flags stay as they are, and the callers set what they need.
void ResidentEffectSet::kill(ResidentEffectTimelineEntry& entry) {
    if (entry.handle != -1 && m_manager != nullptr && m_manager->isEffectAlive(entry.handle))
        m_manager->removeEffect(entry.handle);
}

void ResidentEffectSet::step(float dt) {
    // The timer runs on while the character is hidden, so an effect due in that time starts at the
    // first step after it shows.
    if (m_active && m_timer < kTimerLimit)
        m_timer += dt;
    const bool visible = isVisible();
    for (ResidentEffectTimelineEntry& entry : m_entries) {
        if (entry.data == nullptr)
            continue;
        // An inactive entry counts as done, otherwise it would keep the set from ever finishing.
        if (!entry.data->activity) {
            entry.done = true;
            continue;
        }
        if (!visible) {
            // Hidden: the effect goes and starts again once the character shows.
            if (entry.handle != -1 && m_manager != nullptr && m_manager->isEffectAlive(entry.handle)) {
                m_manager->removeEffect(entry.handle);
                entry.handle = -1;
                entry.started = false;
                entry.done = false;
            }
            continue;
        }
        if (entry.done)
            continue;
        // The end is tested before the start. With start 1.0 and end 2.0, an entry that was hidden
        // until 2.5 is finished without being started.
        if (entry.end >= 0.0f && m_timer >= entry.end) {
            kill(entry);
            entry.done = true;
        } else if (entry.started && entry.end < 0.0f) {
            if (m_manager == nullptr || !m_manager->isEffectAlive(entry.handle))
                entry.done = true;
        } else if (!entry.started && m_timer >= entry.start) {
            startEffect(entry);
            // Set even if startEffect created nothing, so a start is tried once and not at each
            // step.
            entry.started = true;
        }
    }
    // Runs after the entries and before updateDone, so a set that loops in this step is not
    // reported as done. A loop end of 0 or less means no loop. With a loop from 1.0 to 3.0,
    // entries that start at or before 1.0 and end later begin again at the next step.
    if (m_loopEnd > 0.0f && m_timer >= m_loopEnd) {
        for (ResidentEffectTimelineEntry& entry : m_entries) {
            kill(entry);
            entry.handle = -1;
            entry.started = false;
            entry.done = false;
        }
        m_timer = m_loopStart < 0.0f ? 0.0f : m_loopStart;
    }
    updateDone();
}

void ResidentEffectSet::stop() {
    for (ResidentEffectTimelineEntry& entry : m_entries) {
        if (entry.done)
            continue;
        kill(entry);
        // The entries are finished for good, but the set is not erased here; update does that, so
        // stopSet and stopAll can walk m_sets freely.
        entry.done = true;
    }
    updateDone();
}

void ResidentEffectSet::updateDone() {
    // True for a set without entries too, so such a set goes at its first update.
    m_done = std::all_of(m_entries.begin(), m_entries.end(),
                         [](const ResidentEffectTimelineEntry& entry) { return entry.done; });
}

// Tries the placements in order: on the ground without a node, on a weapon carrier, free for a
// camera effect, and on the owner's node. The first that applies decides, even if it creates
// nothing.
void ResidentEffectSet::startEffect(ResidentEffectTimelineEntry& entry) {
    if (m_manager == nullptr || m_owner == nullptr)
        return;
    const ResidentEffectEntry& data = *entry.data;
    CharaEffectHost::Placement placement;
    placement.position = data.translation;
    placement.rotation = data.quaternion;
    placement.scale = data.scale;
    placement.colour = data.sourceColor;
    placement.warmupFrames = data.warmupFrameNum;
    placement.fadeoutFrames = data.fadeoutFrameNum;
    placement.followMode = data.onGroundType;
    placement.cameraEffect = data.cameraEffect;
    // Resident effects play in the first resident group.
    placement.group = 0;
    if (data.onGroundType > 0) {
        entry.groundFlags[0] = entry.groundFlags[1] = true;
        // Ground type 1 sets all three flags; type 2 gives true, true, false.
        entry.groundFlags[2] = data.onGroundType == 1;
        for (int i = 0; i < 3; ++i)
            placement.groundFlags[i] = entry.groundFlags[i];
        entry.handle = m_manager->createPlacedEffect(nullptr, data.effectNo, placement);
        return;
    }
    if (data.isAttachWeapon) {
        // The weapon character comes first; failing that, the first child with the character id
        // named in the data carries the effect.
        Chara* carrier = m_owner->getWeaponChara();
        if (carrier == nullptr)
            for (Chara* child : m_owner->getChildCharas())
                if (child != nullptr && child->getCharaId() == data.chara) {
                    carrier = child;
                    break;
                }
        if (carrier != nullptr && entry.node >= 0)
            entry.handle = m_manager->createPlacedEffect(carrier->getEffectNode(entry.node), data.effectNo, placement);
        return;
    }
    if (entry.node < 0) {
        // A camera effect without a node plays free, tinted by its source colour; any other needs
        // its node.
        if (data.cameraEffect > 0)
            entry.handle = m_manager->createFreeEffect(data.effectNo, -1.0f, 0.0f, data.sourceColor, 0);
        return;
    }
    entry.handle = m_manager->createPlacedEffect(m_owner->getEffectNode(entry.node), data.effectNo, placement);
}

// ---- player ----

void CharaResidentEffects::bind(CharaEffectHost* manager) {
    // Stored before the tests, so the manager is kept even when no set is started.
    m_manager = manager;
    if (m_owner == nullptr || manager == nullptr)
        return;
    const CharaDataTable* table = CharaDataTable::getInstance();
    const int32_t id = table != nullptr ? table->getResidentEffectTag(m_owner->getCharaId()) : -1;
    if (id == -1)
        return;
    // Character 0 gets its set only while on the base kPlayerResidentBase.
    if (m_owner->getCharaId() == 0 && m_owner->getBaseId() != kPlayerResidentBase)
        return;
    // Binding again while the set still plays adds no second copy.
    for (const std::unique_ptr<ResidentEffectSet>& set : m_sets)
        if (set->getId() == id)
            return;
    if (std::unique_ptr<ResidentEffectSet> set = ResidentEffectSet::create(id, m_owner, manager))
        m_sets.push_back(std::move(set));
}

void CharaResidentEffects::unbind() {
    // Sets keep their own pointer to the manager, so they are cleared before it is let go.
    clear();
    m_manager = nullptr;
}

void CharaResidentEffects::update(float dt) {
    for (const std::unique_ptr<ResidentEffectSet>& set : m_sets)
        set->step(dt);
    // Erased after all sets have stepped, since erasing inside the loop would invalidate its
    // iterator.
    std::erase_if(m_sets, [](const std::unique_ptr<ResidentEffectSet>& set) { return set->isDone(); });
}

void CharaResidentEffects::stopSet(int32_t id) {
    if (id < 0 || id >= kResidentEffectKeyCount)
        return;
    for (const std::unique_ptr<ResidentEffectSet>& set : m_sets)
        if (set->getId() == id)
            set->stop();
}

void CharaResidentEffects::stopAll() {
    for (const std::unique_ptr<ResidentEffectSet>& set : m_sets)
        set->stop();
}
