// The field's colour fade core.
#include "field/fade/FMColorFadeCore.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "ambrix/model/AXModelBase.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {

// Brings faded model colours back to white and keeps the looks of numbered object groups.
// onMapChanged collects the map objects that restoreColors treats along with flagged characters,
// and fadeFieldColorsBack gathers those characters from the field. Group states are kept apart
// from the group members, so a state can be recorded and later applied again. Two searches find
// the nearest active object, one in space and one on the ground plane.
void restoreModelColor(ambrix::AXModelBase* model, float seconds) {
    // A model whose colour curve is not playing stays as it is, even if its colour is not white.
    if (model == nullptr || !model->m_colorCurve.isPlaying())
        return;
    // The alpha is carried over, so restoring the colour does not make a see-through model solid.
    Vector4 white = model->m_color;
    white.set(1.0f, 1.0f, 1.0f, model->m_color.w());
    model->fadeColor(white, seconds, 0);
}

} // namespace

// The list is emptied first, so no model pointer of the previous map stays in it.
void FMColorFadeCore::onMapChanged(int32_t, const std::vector<FMFieldObjectRef>& objects) {
    m_fadeObjects.clear();
    for (const FMFieldObjectRef& object : objects)
        if (object.model != nullptr && object.name.find("xGL_") != std::string::npos)
            m_fadeObjects.push_back(object.model);
}

void FMColorFadeCore::restoreColors(float seconds, const std::vector<FMColorFadeCharacter>& characters) {
    for (ambrix::AXModelBase* model : m_fadeObjects)
        restoreModelColor(model, seconds);
    for (const FMColorFadeCharacter& character : characters)
        if ((character.flags & kCharacterFadeFlag) != 0)
            restoreModelColor(character.model, seconds);
}

// The returned pointer leads into the map itself, so it must not be kept once that group may be
// removed. An unknown group gives null.
const std::vector<FMColorFadeGroupObject*>* FMColorFadeCore::getGroup(int32_t group) const {
    const auto found = m_groups.find(group);
    return found != m_groups.end() ? &found->second : nullptr;
}

int32_t FMColorFadeCore::findGroupOfObject(const FMColorFadeGroupObject* object) const {
    for (const auto& [number, members] : m_groups)
        if (std::find(members.begin(), members.end(), object) != members.end())
            return number;
    return -1;
}

int32_t FMColorFadeCore::getGroupState(int32_t group) const {
    const auto found = m_groupStates.find(group);
    return found != m_groupStates.end() ? found->second : -1;
}

// The result -1 has two meanings here: the object is in no group, or its group has no recorded
// state.
int32_t FMColorFadeCore::getStateOfObject(const FMColorFadeGroupObject* object) const {
    const int32_t group = findGroupOfObject(object);
    return group != -1 ? getGroupState(group) : -1;
}

// The look changes only for states 0 to 2 and for objects with a part, but the state is recorded
// in any case, even for a group without members. Group members must not be null.
void FMColorFadeCore::applyGroupState(int32_t group, int32_t state) {
    if (const std::vector<FMColorFadeGroupObject*>* members = getGroup(group))
        for (FMColorFadeGroupObject* object : *members)
            if (object->hasPart() && state >= 0 && state <= 2)
                object->applyGroupLook(state);
    m_groupStates[group] = state;
}

void FMColorFadeCore::reapplyGroupStates() {
    // State 1 turns into 2 before anything is applied: recorded states 1, 0 and 2 are applied as
    // 2, 0 and 2.
    for (auto& [group, state] : m_groupStates)
        if (state == 1)
            state = 2;
    // Applying records into the map being walked; copy the pairs first.
    const std::vector<std::pair<int32_t, int32_t>> states(m_groupStates.begin(), m_groupStates.end());
    for (const auto& [group, state] : states)
        applyGroupState(group, state);
}

void FMColorFadeCore::startGroupMove(int32_t group, float a, float b, float c, float d) {
    if (const std::vector<FMColorFadeGroupObject*>* members = getGroup(group))
        for (FMColorFadeGroupObject* object : *members)
            object->startGroupMove(a, b, c, d, 0);
}

FMColorFadeGroupObject* FMColorFadeCore::findNearest(const Vector3& position) const {
    FMColorFadeGroupObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (FMColorFadeGroupObject* object : m_nearObjects) {
        if (object == nullptr || !object->isActive())
            continue;
        const Vector3 offset = object->getPosition() - position;
        // Squared distances give the same order as real ones and save the square root.
        const float distance = Vector3::dot(offset, offset);
        // With two equally near objects the one earlier in the list stays.
        if (distance < best) {
            best = distance;
            nearest = object;
        }
    }
    return nearest;
}

FMColorFadeGroupObject* FMColorFadeCore::findNearestFlat(const Vector3& position) const {
    FMColorFadeGroupObject* nearest = nullptr;
    // Starting from the squared radius instead of the largest float makes objects outside it lose
    // from the start, so null is returned when none is near enough.
    float best = kFlatSearchRadius * kFlatSearchRadius;
    for (FMColorFadeGroupObject* object : m_nearObjects) {
        if (object == nullptr || !object->isActive())
            continue;
        const Vector3 at = object->getPosition();
        const float dx = at.getX() - position.getX();
        const float dz = at.getZ() - position.getZ();
        const float distance = dx * dx + dz * dz;
        // Equality counts, so an object exactly on the radius is found, and of two equally near
        // ones the later in the list wins. Height plays no part.
        if (distance <= best) {
            best = distance;
            nearest = object;
        }
    }
    return nearest;
}

void fadeFieldColorsBack(float seconds) {
    FMColorFadeCore* fades = FMGlobal::getColorFadeCore();
    if (fades == nullptr)
        return;
    std::vector<FMColorFadeCharacter> characters;
    if (const FMCharacterCore* core = FMGlobal::getCharacterCore()) {
        std::vector<FMICharacter*> all;
        core->collectAll(all);
        // Characters without a model are left out; for the others the build flags go along, and
        // restoreColors picks by them.
        for (const FMICharacter* character : all)
            if (Chara* model = character != nullptr ? character->getModel() : nullptr)
                characters.push_back(FMColorFadeCharacter{uint32_t(model->getBuildFlags()), model});
    }
    fades->restoreColors(seconds, characters);
}
