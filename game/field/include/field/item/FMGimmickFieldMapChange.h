// A map door (types 1 and 3): a passage to another field map, taken on entering (type 1) or with a
// button (type 3). Its destination comes from its parameters: map, angle in degrees and the
// position in centimetres, kept in metres as every map entry is.
#pragma once

#include "field/states/FMIState.h"
#include "field/gimmick/FMGimmickBase.h"

class FMGimmickFieldMapChange final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 1;
    static constexpr int32_t kActionText = 0x400034;

    FMGimmickFieldMapChange(int32_t index, int32_t state, FMGimmickProperty* record)
        : FMGimmickBase(index, state, record) {}

    void initialize() override;
    bool canAccess() override;
    void execute() override;
    bool isEnabled() const override { return m_isEnabled; }
    int32_t getInfoKind(bool second) const override;
    int32_t getActionTextId(int32_t) const override { return kActionText; }

    // The destination; map -1 before initialize or without parameters.
    const FMMapEntry& getDestination() const { return m_destination; }

private:
    FMMapEntry m_destination;
    bool m_hasDestination = false;
};
