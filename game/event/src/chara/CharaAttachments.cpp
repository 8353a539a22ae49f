// Characters carried by a character: the weapon characters of its equip records, the child
// characters held at its effect slots' nodes, and the follow nodes that trail those nodes.
#include <algorithm>
#include <cmath>

#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/render/RenderManager.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "vxgl/math/Matrix4.h"

// Replaces the weapon characters with new ones made from the equip records. Without a renderer, or
// with no records at all, it returns before touching the weapons that already exist.
void Chara::rebuildWeapons(ambrix::RenderManager* renderer) {
    if (renderer == nullptr)
        renderer = m_renderer;
    if (renderer == nullptr)
        return;
    std::vector<const WeaponEquipRecord*> records;
    CharaDataTable::getInstance()->collectEquippedWeapons(m_charaId, records);
    if (records.empty())
        return;
    std::vector<Chara*> old;
    // The list is emptied before the old weapons are destroyed, so m_weapons never names a
    // character that is already gone.
    old.swap(m_weapons);
    for (Chara* weapon : old) {
        if (weapon->getParent() == this)
            weapon->unlinkCharacter();
        // A weapon has to leave its renderer before destroyChara(), or the renderer would go on
        // holding a destroyed object.
        if (weapon->m_renderer != nullptr)
            weapon->removeFromRenderer(weapon->m_renderer);
        destroyChara(weapon);
    }
    m_weaponRecords.clear();
    m_firstWeapon = nullptr;
    for (const WeaponEquipRecord* record : records) {
        if (record->weaponChara == -1)
            continue;
        Chara* weapon = createChara(record->weaponChara, m_scene, -1, -1, false);
        if (weapon == nullptr)
            continue;
        weapon->addToRenderer(renderer);
        // New weapons start hidden; setWeaponVisible() or an action shows them later.
        weapon->setVisible(false, nullptr);
        weapon->linkToCharacter(this, findNodeIndex(record->attach.c_str()));
        addWeaponChara(weapon, record);
    }
}

Chara* Chara::findWeaponChara(int32_t charaId) const {
    if (charaId < 0 || charaId >= kCharaIdCount)
        return nullptr;
    for (Chara* weapon : m_weapons)
        if (weapon->getCharaId() == charaId)
            return weapon;
    return nullptr;
}

// Sets both sides of the relation, the child's m_holder and this character's list, which must
// always change together. A child that already has a holder is refused.
void Chara::attachChild(Chara* child) {
    if (child == nullptr || child == this || child->m_holder != nullptr)
        return;
    child->m_holder = this;
    m_childCharas.push_back(child);
}

void Chara::attachChildChara(int32_t slotIndex, Chara* other) {
    if (slotIndex < 0 || size_t(slotIndex) >= m_effectSlots.size() || other == nullptr || other == this)
        return;
    // A character already held here stays on its present node, even when another slot is asked
    // for. To move it, detach it first.
    if (std::find(m_childCharas.begin(), m_childCharas.end(), other) != m_childCharas.end())
        return;
    // A character has one holder: it leaves the previous one first.
    other->detachFromParent();
    // Works only because the previous holder has been left, since attachChild() refuses a held
    // character and the link below would then have no matching holder.
    attachChild(other);
    other->linkToCharacter(this, int32_t(m_effectSlots[size_t(slotIndex)]->getNode()->attachment));
}

// Ends the hold without letting the character jump: its linked world matrix is split into
// translation, rotation and scale and stored as its own transform.
void Chara::detachFromHolder() {
    if (m_holder == nullptr)
        return;
    if (getCurrentModelObject() != nullptr && m_parent != nullptr) {
        // The world placement the link gave becomes the character's own.
        Matrix4 world = m_linkedWorld;
        Vector3 scale;
        // The scale is the length of each row, and must be read before orthonormalize() brings the
        // rows to length 1. A row of (0, 2, 0) gives a scale of 2.
        for (int r = 0; r < 3; ++r)
            scale[r] = std::sqrt(world.at(r, 0) * world.at(r, 0) + world.at(r, 1) * world.at(r, 1) +
                                 world.at(r, 2) * world.at(r, 2));
        const Vector3 position(world.at(3, 0), world.at(3, 1), world.at(3, 2));
        world.orthonormalize();
        Vector3 rotation;
        Matrix4::toEulerAngles(&rotation, world);
        m_transforms[0].translation = position;
        m_transforms[0].rotation = rotation;
        m_transforms[0].scale = scale;
        m_transforms.changed = true;
    }
    // The link is cut only after m_linkedWorld has been read, and only when it leads to the
    // holder; a link to another character stays.
    if (m_parent == m_holder)
        unlinkCharacter();
    std::erase(m_holder->m_childCharas, this);
    m_holder = nullptr;
}

void Chara::detachChildChara(Chara* child) {
    if (child == nullptr ||
        std::find(m_childCharas.begin(), m_childCharas.end(), child) == m_childCharas.end())
        return;
    child->detachFromHolder();
    // detachFromHolder() has normally removed the child already. Erasing again guarantees that the
    // list shrinks, which the loop in detachAllChildren() needs in order to end.
    std::erase(m_childCharas, child);
}

void Chara::detachAllChildren() {
    // Takes the last child each time instead of iterating, because every detach changes the list.
    while (!m_childCharas.empty())
        detachChildChara(m_childCharas.back());
}

// With no children, out is left as it was and not cleared, so the caller should pass in an empty
// vector.
void Chara::copyChildList(std::vector<Chara*>& out) const {
    if (m_childCharas.empty())
        return;
    out.assign(m_childCharas.begin(), m_childCharas.end());
}

void Chara::detachFromParent() {
    if (m_holder != nullptr)
        m_holder->detachChildChara(this);
}

// ---- follow nodes ----

void Chara::createFollowNode() {
    // Needs a loaded model, and does nothing when a follow node already exists.
    if (m_binary == nullptr || m_followNode != nullptr)
        return;
    // One step without time brings the model's node matrices up to date for the node to start at.
    update(0.0f);
    m_followNode =
        std::make_unique<CharaFollowNode>(getCurrentModelObject(), std::vector<CharaFollowNode::Bone>{});
    m_followNode->initialize();
}

// Makes the other character trail a slot's node through its own follow node, without becoming a
// held child. createFollowNode() must have run on it before, otherwise nothing happens.
void Chara::addNodeFollow(int32_t slotIndex, Chara* other, float spacing, const Vector3& translation,
                          const Vector3& rotation, const Vector3& scale) {
    if (slotIndex < 0 || size_t(slotIndex) >= m_effectSlots.size() || other == nullptr)
        return;
    CharaFollowNode* follow = other->getFollowNode();
    if (follow == nullptr)
        return;
    follow->setTarget(m_effectSlots[size_t(slotIndex)]->getNode());
    follow->setSpacing(spacing);
    follow->setOffsetTranslation(translation);
    follow->setOffsetRotation(rotation);
    follow->setOffsetScale(scale);
}

// Works on the other character alone. Its follow node is kept and only loses its target, so
// addNodeFollow() can be used again without creating a new one.
void Chara::removeNodeFollow(Chara* other) {
    if (other == nullptr)
        return;
    if (ambrix::AXClothModelObject* object = other->getCurrentModelObject())
        object->detach();
    if (other->m_followNode != nullptr)
        other->m_followNode->setTarget(nullptr);
}
