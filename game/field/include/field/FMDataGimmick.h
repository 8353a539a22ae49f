// The 38 gimmick types: the kind that selects the gimmick class the factory builds and the
// parameters the gimmick classes read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ambrix/core/AXSingleton.h"
#include "field/FMIData.h"

struct FMGimmickTypeRecord {
    const char* typeName = nullptr;
    int32_t kind = 0;
    std::array<int32_t, 21> params{}; // p0 .. p20
    float value = -1.0f;
    int32_t last = 0;
};

class FMDataGimmick : public FMIData, public ambrix::AXSingleton<FMDataGimmick> {
public:
    static constexpr int32_t kTypeCount = 38;

    void initialize(int index) override;
    // Null outside 0 .. 37 and before initialize.
    const FMGimmickTypeRecord* getType(int32_t index) const;

private:
    std::array<FMGimmickTypeRecord, kTypeCount> m_types{};
    bool m_filled = false;
};
