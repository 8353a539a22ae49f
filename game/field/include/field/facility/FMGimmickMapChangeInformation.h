// An area that shows a notice while the player stands in it: text P0 in the map-change panel (0),
// or in the common-information panel (1) for the common-information type. It executes by itself
// every selection step in range and hides its panel on leaving, if the panel still shows it.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickMapChangeInformation final : public FMGimmickBase {
public:
    static constexpr int32_t kCommonInfoType = 13;

    using FMGimmickBase::FMGimmickBase;
    bool isEnabled() const override { return m_isEnabled; }
    bool canAccess() override { return isEnabled(); }
    void execute() override;
    void onLeaveRange() override;
    bool isAutoExecute() const override { return true; }
    int32_t panel() const { return getTypeId() == kCommonInfoType ? 1 : 0; }
};
