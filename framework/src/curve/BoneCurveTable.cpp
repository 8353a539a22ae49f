// Per-bone offset curves of an event character.
#include "ambrix/curve/BoneCurveTable.h"

namespace {

// Runs the offset curves of each bone and hands their current values to the owner on every update.
// startCurve creates a bone's entry on demand, and update drops the entry once none of its curves
// plays.
bool isPart(int part) { return part >= 0 && part < BoneCurveTable::PART_COUNT; }

} // namespace

void BoneCurveTable::update(float dt) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const int32_t bone = it->first;
        Curves& curves = it->second;
        bool anyPlaying = false;
        for (int part = 0; part < PART_COUNT; ++part) {
            ambrix::AXCurve<Vector3>& curve = curves[part];
            curve.update(dt);
            // Asked after the advance, so a curve that reports itself stopped after this step
            // sends no value.
            if (!curve.isPlaying())
                continue;
            anyPlaying = true;
            if (m_owner == nullptr)
                continue;
            Vector3 value = curve.getValue();
            if (part == PART_SCALE)
                m_owner->setBoneScale(bone, value);
            else if (part == PART_ROTATION)
                m_owner->setBoneRotation(bone, value);
            else
                m_owner->setBonePosition(bone, value);
        }
        // erase returns the next iterator; stepping from an erased one would be undefined.
        it = anyPlaying ? std::next(it) : m_entries.erase(it);
    }
}

void BoneCurveTable::startCurve(int part, int32_t bone, const Vector3& start, const Vector3& target, float duration,
                                int curveId) {
    if (!isPart(part))
        return;
    m_entries[bone][part].setCurveData(curveId, start, target, duration);
}

void BoneCurveTable::stopCurve(int part, int32_t bone) {
    if (!isPart(part))
        return;
    // find, unlike the operator[] in startCurve, adds no entry for an unknown bone.
    auto it = m_entries.find(bone);
    if (it != m_entries.end())
        it->second[part].clear();
}

