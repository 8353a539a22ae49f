// Registry of the current field objects. The field mode registers them as it creates them and
// clears them as it destroys them; every getter answers null outside the field map.
#pragma once

class FMCharacterCore;
class FMElementHelper;
class FMFieldCollision;
class FMICharacter;

class FMGlobal {
public:
    static FMICharacter* getPlayer();
    static FMCharacterCore* getCharacterCore() { return s_characterCore; }
    static FMElementHelper* getElementHelper() { return s_elementHelper; }
    static FMFieldCollision* getFieldCollision() { return s_fieldCollision; }

    static void setCharacterCore(FMCharacterCore* core) { s_characterCore = core; }
    static void setElementHelper(FMElementHelper* helper) { s_elementHelper = helper; }
    static void setFieldCollision(FMFieldCollision* collision) { s_fieldCollision = collision; }
    // Forgets every registered object.
    static void clear();

private:
    static inline FMCharacterCore* s_characterCore = nullptr;
    static inline FMElementHelper* s_elementHelper = nullptr;
    static inline FMFieldCollision* s_fieldCollision = nullptr;
};
