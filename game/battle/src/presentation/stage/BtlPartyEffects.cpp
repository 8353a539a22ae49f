// The party-effect table.
#include "battle/presentation/stage/BtlPartyEffects.h"

#include <vector>

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/presentation/BattleView.h"
#include "camera/PositionTarget.h"
#include "event/chara/Chara.h"

// Plays one effect for each target of the current command and keeps the handles in a grid of row
// by target position, so that stop can end a whole row at once. A cell of -1 holds no effect,
// which is why the constructor fills the grid before anything plays.
BtlPartyEffects::BtlPartyEffects(const BattleView& view) : m_view(view) {
    for (auto& row : m_handles)
        for (int32_t& handle : row)
            handle = -1;
}

void BtlPartyEffects::play(int32_t row, int32_t id, float scale, int32_t node, const Vector3& offset,
                           const Vector4& rotation, const Vector4& scaleVector, const Vector4& colour) {
    BtlCmdSelect* select = m_view.getCmdSelect();
    if (row < 0 || row >= kRows || select == nullptr)
        return;
    std::vector<BtlChara*> targets;
    select->copyTargets(targets);
    // Targets past kColumns get no effect, since the row has no cell to keep their handle.
    for (size_t i = 0; i < targets.size() && i < size_t(kColumns); ++i) {
        const Chara* model = targets[i]->getModel();
        // A target without a model falls back to its model position, and node is then ignored.
        Vector3 p = model != nullptr ? getCharaPoint(*model, node) : targets[i]->getModelPosition();
        p += offset;
        m_handles[row][i] = m_view.playEffect(id, scale, Vector4(p.getX(), p.getY(), p.getZ(), 1.0f),
                                              rotation, scaleVector, colour);
    }
}

void BtlPartyEffects::stop(int32_t row) {
    if (row < 0 || row >= kRows)
        return;
    for (int32_t& handle : m_handles[row]) {
        m_view.stopEffect(handle);
        handle = -1;
    }
}
