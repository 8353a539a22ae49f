// The facility gimmicks whose use only asks for a field state: the save point, the crafting place,
// the school gate and the bed (the time-part transition of kinds 18 and 19), the message object
// (the barrels state with system message P0; P0 -1 asks nothing) and the container.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickSaveAndLoad final : public FMGimmickBase {
public:
    static constexpr int32_t kActionTextId = 0x400038;
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
    int32_t getActionTextId(int32_t) const override { return kActionTextId; }
};

class FMGimmickMakingSystem final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
    int32_t getActionTextId(int32_t) const override { return FMGimmickSaveAndLoad::kActionTextId; }
};

class FMGimmickLeaveSchool final : public FMGimmickBase {
public:
    static constexpr int32_t kTransitionKind = 18;
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};

class FMGimmickBed final : public FMGimmickBase {
public:
    static constexpr int32_t kTransitionKind = 19;
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};

class FMGimmickMotionAndMessage final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};

class FMGimmickContainer final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};
