// The 38 gimmick types: for each type id the class kind the factory builds, the behaviours a
// gimmick of the type creates, the reactions the reaction stream plays, how the player reaches it,
// what the gimmick info pane shows and from how far its icon shows. The table is compiled in; the
// field data copies it when it is created.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMIData.h"

// Behaviour kinds of the behaviour slots.
enum FMGimmickBehaviorKind : int32_t {
    FM_GIMMICK_BEHAVIOR_NONE = -1,
    FM_GIMMICK_BEHAVIOR_NORMAL = 0,
    FM_GIMMICK_BEHAVIOR_WAND_ACTION = 1,
    FM_GIMMICK_BEHAVIOR_REACT_HAVE_ITEM = 2,
    FM_GIMMICK_BEHAVIOR_SELECT_ITEM_FLAGGED = 3,
    FM_GIMMICK_BEHAVIOR_SELECT_ITEM = 4,
};

// Access modes: never, by a button in range, at once in range (2 behaves like 1 and is unused).
enum FMGimmickAccessMode : int32_t {
    FM_GIMMICK_ACCESS_NEVER = -1,
    FM_GIMMICK_ACCESS_BUTTON = 0,
    FM_GIMMICK_ACCESS_AUTO = 1,
    FM_GIMMICK_ACCESS_AUTO_UNUSED = 2,
};

struct FMGimmickTypeRecord {
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kReactValues = 5;

    const char* typeName = nullptr;
    int32_t kind = 0;
    std::array<int32_t, kSlotCount> behaviorKind{};
    // One reaction descriptor per behaviour slot, read by the reaction stream.
    std::array<std::array<int32_t, kReactValues>, kSlotCount> react{};
    int32_t accessMode = FM_GIMMICK_ACCESS_NEVER;
    int32_t infoKind = -1;
    int32_t infoKindSecond = -1;
    // Metres within which the icon shows; negative: no limit.
    float iconDistance = -1.0f;
    int32_t last = 0;
};

class FMDataGimmick : public FMIData, public ambrix::AXSingleton<FMDataGimmick> {
public:
    static constexpr int32_t kTypeCount = 38;

    void initialize(int index) override;
    // Null outside 0 .. 37 and before initialize.
    const FMGimmickTypeRecord* getType(int32_t index) const;

    // The compiled-in row of a type id; null outside 0 .. 37.
    static const FMGimmickTypeRecord* getStaticType(int32_t index);

private:
    std::array<FMGimmickTypeRecord, kTypeCount> m_types{};
    bool m_filled = false;
};

// The row the gimmicks use: the field data's when it exists, else the compiled-in one; null outside
// 0 .. 37.
const FMGimmickTypeRecord* findGimmickType(int32_t typeId);
