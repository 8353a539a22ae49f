// The character's emissive ranges: defaults, set, reset and moves per material group.
#include "event/chara/CharaEmissiveParam.h"

#include <algorithm>

#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaMaterialTables.h"

namespace {

// Remembers a default pair of values for each material group and writes new pairs to the
// materials, at once or over time. captureDefaults has to run before resets and moves can do
// anything, as it fills both the defaults and the movers. update then advances the moving groups
// and writes them out. Setting a group also snaps its movers, so an older move cannot overwrite
// the new values on the next update. In the material the pair is stored swapped, with value1 in
// element 1 and value2 in element 0.
constexpr const char* kEmissiveParameter = "emRange";

// A group outside the 16-bit range names no group.
int32_t checkedEmissiveGroup(int32_t group) {
    return group < 0 || group > 0xFFFF ? -1 : group;
}

} // namespace

// A move of zero length: value and target become equal and no time remains.
void CharaValueMover::setValue(float value) { start(value, value, 0.0f, 0); }

void CharaValueMover::start(float from, float to, float seconds, int32_t curve) {
    m_curve.setCurveData(curve, from, to, seconds);
    // With no time to run, the value is the target from the outset: 0 to 2 over 0 seconds reads 2
    // at once.
    m_value = seconds > 0.0f ? from : to;
    m_target = to;
    m_remaining = seconds > 0.0f ? seconds : 0.0f;
}

void CharaValueMover::update(float dt) {
    // Tests the time left after this step, so the step that reaches the end skips the curve and
    // lands exactly on the target. With 0.5 left and steps of 0.2, two steps follow the curve,
    // leaving 0.3 and 0.1, and the third sets the target.
    if (m_remaining > 0.0f && m_remaining - dt > 0.0f) {
        m_curve.update(dt);
        if (m_curve.isPlaying())
            m_value = m_curve.getValue();
        m_remaining -= dt;
        return;
    }
    // Arrived, or idle: the target holds.
    m_value = m_target;
    m_remaining = 0.0f;
    m_curve.clear();
}

void CharaEmissiveParam::clear() {
    m_defaults.clear();
    m_movers.clear();
}

void CharaEmissiveParam::captureDefaults() {
    m_defaults.clear();
    for (vxgl::ModelDataTable* table : m_tables()) {
        for (uint32_t m = 0; m < table->groupCount; ++m) {
            // The low 16 bits are kept as a signed number, which is why later comparisons cast
            // their group to int16_t before matching.
            const int16_t group = int16_t(table->groups[m]->materialGroup & 0xFFFFu);
            // The first material that yields the parameter supplies its group's default. One that
            // yields nothing adds no entry, so the next material of that group is tried.
            const bool known = std::any_of(m_defaults.begin(), m_defaults.end(),
                                           [&](const Default& d) { return d.group == group; });
            if (known)
                continue;
            // One material at a time: a table of this one material's parameters.
            vxgl::S_MODEL_TABLE_GROUP* only[] = {table->groups[m]};
            vxgl::ModelDataTable single{1, 0, only};
            forEachMaterialParameter(&single, kAnyMaterialGroup, kEmissiveParameter, kMaterialKindFloat2,
                                     true, [&](int32_t, float* values) {
                                         m_defaults.push_back({group, values[1], values[0]});
                                     });
        }
    }
    // Movers are rebuilt at rest on the defaults, which drops a move still running.
    m_movers.clear();
    for (const Default& d : m_defaults) {
        Mover mover;
        mover.group = d.group;
        mover.mover1.setValue(d.value1);
        mover.mover2.setValue(d.value2);
        m_movers.push_back(mover);
    }
}

void CharaEmissiveParam::update(float dt) {
    for (Mover& mover : m_movers) {
        // Groups at rest are not written, so values from setParamAll, which leaves the movers
        // alone, can stand. The test comes before the step, so the step on which a move arrives
        // still reaches the materials.
        if (!mover.mover1.isMoving() && !mover.mover2.isMoving())
            continue;
        mover.mover1.update(dt);
        mover.mover2.update(dt);
        // Snapping here would call setValue on the movers and end the very move being applied.
        apply(mover.group, mover.mover1.getValue(), mover.mover2.getValue(), false);
    }
}

int32_t CharaEmissiveParam::groupOfIndex(int32_t index) {
    if (index < 0 || index >= kIndexCount)
        return -1;
    // An index the table's list does not reach names no group (not the list getter's 0, which
    // would write the materials of group 0).
    const CharaDataTable* table = CharaDataTable::getInstance();
    if (table == nullptr || index >= table->getEmissiveGroupCount())
        return -1;
    return table->getEmissiveGroupId(index);
}

void CharaEmissiveParam::setParamByIndex(int32_t index, float value1, float value2) {
    if (index >= 0 && index < kIndexCount)
        setParam(groupOfIndex(index), value1, value2);
}

void CharaEmissiveParam::setParam(int32_t group, float value1, float value2) {
    apply(checkedEmissiveGroup(group), value1, value2, true);
}

void CharaEmissiveParam::apply(int32_t group, float value1, float value2, bool snapMovers) {
    for (vxgl::ModelDataTable* table : m_tables())
        forEachMaterialParameter(table, group, kEmissiveParameter, kMaterialKindFloat2, false,
                                 [&](int32_t, float* values) {
                                     values[0] = value2;
                                     values[1] = value1;
                                 });
    if (!snapMovers)
        return;
    for (Mover& mover : m_movers) {
        if (mover.group != int16_t(group))
            continue;
        mover.mover1.setValue(value1);
        mover.mover2.setValue(value2);
    }
}

void CharaEmissiveParam::setParamAll(float value1, float value2) {
    for (vxgl::ModelDataTable* table : m_tables())
        forEachMaterialParameter(table, kAnyMaterialGroup, kEmissiveParameter, kMaterialKindFloat2, false,
                                 [&](int32_t, float* values) {
                                     values[0] = value2;
                                     values[1] = value1;
                                 });
}

void CharaEmissiveParam::resetParamByIndex(int32_t index) {
    if (index >= 0 && index < kIndexCount)
        resetParam(groupOfIndex(index));
}

void CharaEmissiveParam::resetParam(int32_t group) {
    group = checkedEmissiveGroup(group);
    for (const Default& d : m_defaults) {
        if (d.group != int16_t(group))
            continue;
        // Snapping also ends a move running on the group. A group without a captured default is
        // left as it is.
        apply(group, d.value1, d.value2, true);
        return;
    }
}

void CharaEmissiveParam::resetParamAll() {
    const std::vector<Default> defaults = m_defaults;
    for (const Default& d : defaults)
        resetParam(d.group);
}

void CharaEmissiveParam::startMoveByIndex(int32_t index, float from1, float from2, float to1, float to2,
                                          float seconds, int32_t curve) {
    if (index >= 0 && index < kIndexCount)
        startMove(groupOfIndex(index), from1, from2, to1, to2, seconds, curve);
}

void CharaEmissiveParam::startMove(int32_t group, float from1, float from2, float to1, float to2,
                                   float seconds, int32_t curve) {
    group = checkedEmissiveGroup(group);
    for (Mover& mover : m_movers) {
        if (mover.group != int16_t(group))
            continue;
        // With a positive length, the materials get their first values from the next update, one
        // step into the move. A group without a mover is passed over.
        mover.mover1.start(from1, to1, seconds, curve);
        mover.mover2.start(from2, to2, seconds, curve);
    }
}
