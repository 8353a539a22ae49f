// The party-effect table: rows of scene effects that the battle's event commands start at each
// current command target (one handle per target, at most kColumns a row) and stop a row at a time.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class BattleView;

class BtlPartyEffects {
public:
    static constexpr int32_t kRows = 10;
    static constexpr int32_t kColumns = 13;

    explicit BtlPartyEffects(const BattleView& view);
    BtlPartyEffects(const BtlPartyEffects&) = delete;
    BtlPartyEffects& operator=(const BtlPartyEffects&) = delete;

    // The effect at the node of each target's model (its position without a model) moved by the
    // offset, placed, turned and scaled; a row outside the table plays nothing.
    void play(int32_t row, int32_t id, float scale, int32_t node, const Vector3& offset,
              const Vector4& rotation, const Vector4& scaleVector, const Vector4& colour);
    // Every effect of the row stopped and its handles cleared; a row outside the table is ignored.
    void stop(int32_t row);

private:
    friend struct BattleProbe;

    const BattleView& m_view;
    int32_t m_handles[kRows][kColumns];
};
