// The field's effect-object names: a field object whose name contains one of the 22 tags is an
// effect object, with the record's look values and the two events that gate it.
#pragma once

#include <array>
#include <cstdint>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMIData.h"
#include "vxgl/math/Vector.h"

struct FMEffectObjectRecord {
    const char* name = nullptr;
    float a = -1.0f;
    float b = 0.0f;
    Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t c = -1;
    int32_t d = 1;
    int32_t afterEvent = -1;  // must have run; -1 none
    int32_t beforeEvent = -1; // must not have run yet; -1 none
};

class FMDataEffect : public FMIData, public ambrix::AXSingleton<FMDataEffect> {
public:
    static constexpr int32_t kRecordCount = 22;

    FMDataEffect();
    ~FMDataEffect() override;

    void initialize(int index) override;
    // The first row whose tag occurs in name; -1 when none (or for a null name).
    int32_t findIndexByName(const char* name) const;
    const FMEffectObjectRecord* findByName(const char* name) const;
    // The row when it is 0 .. 21 and its two events hold, else null.
    const FMEffectObjectRecord* getActiveRecord(int32_t row) const;

private:
    // In the User heap; null when it could not be had.
    std::array<FMEffectObjectRecord, kRecordCount>* m_records = nullptr;
};
