// The "knowledge" save section: knowledge levels of items, craft recipes, field maps, monsters,
// potentials and fragment effects. A level only rises unless the change is forced; level 10 of an
// item or a monster marks its library entry new.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataKnowledge : public UserDataBase {
public:
    static constexpr int32_t kItemCount = 265;
    static constexpr int32_t kRecipeCount = 33;
    static constexpr int32_t kFieldMapCount = 368;
    static constexpr int32_t kMonsterCount = 146;
    static constexpr int32_t kPotentialCount = 2;
    static constexpr int32_t kEffCount = 39;
    static constexpr int32_t kAreaCount = 12;
    static constexpr int32_t kLibraryLevel = 10;

    const char* getRecordName() const override { return "knowledge"; }
    void write() override;
    bool read() override;

    static bool setItemLevel(int32_t itemId, int32_t level, bool force);
    static int32_t getItemLevel(int32_t itemId);
    static bool setRecipeLevel(int32_t recipe, int32_t level, bool force);
    static int32_t getRecipeLevel(int32_t recipe);
    static bool setRecipeLevelOfItem(int32_t itemId, int32_t level, bool force);
    static int32_t getRecipeLevelOfItem(int32_t itemId);
    static bool setFieldMapLevel(int32_t map, int32_t level, bool force);
    static int32_t getFieldMapLevel(int32_t map);
    static int32_t getAreaLevel(int32_t area);
    static bool setMonsterLevel(int32_t monsterId, int32_t level, bool force);
    static int32_t getMonsterLevel(int32_t monsterId);
    static bool setPotentialLevel(int32_t index, int32_t level, bool force);
    static int32_t getPotentialLevel(int32_t index);
    static bool setEffLevel(int32_t index, int32_t level, bool force);
    static int32_t getEffLevel(int32_t index);
    static void reset();
};
