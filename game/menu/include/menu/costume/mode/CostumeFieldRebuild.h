// Putting the field's characters into their new costumes when the costume screen ends: the event
// characters whose costume changed are taken out of the character lists and built again through
// the lists' reload (which applies the costume substitution), the field player is made again
// where it stood, playing what it played, and the map's non-player characters come back.
#pragma once

#include <cstdint>
#include <vector>

#include "data/screens/CostumeChangeController.h"

namespace costume {
struct CostumePlayerState;
}

// The four event-character lists as the rebuild uses them, with the costume a character wears
// now; tests put their own in.
class CostumeCharaLists {
public:
    virtual ~CostumeCharaLists() = default;
    // The list a character id belongs to by the list rules, -1 for none.
    virtual int32_t listOf(int32_t charaId);
    // The list that holds the character now, -1 when none does.
    virtual int32_t findList(int32_t charaId);
    // The base model the held character was built with, -1 when no list holds it.
    virtual int32_t currentModel(int32_t charaId);
    // The normal model of the costume the character has selected, -1 when none.
    virtual int32_t selectedModel(int32_t charaId);
    // Destroys every character of the list.
    virtual void empty(int32_t list);
    virtual void remove(int32_t list, int32_t charaId);
    // defer false builds the list's characters now.
    virtual void setActive(int32_t list, bool defer);
};

// The registry's lists; the one the rebuild uses unless a test hands it another.
CostumeCharaLists& getRegistryCostumeCharaLists();

inline constexpr int32_t kCostumeRebuildRecords = 15;

// Only with the field's character core: removes the changed characters (the player when its
// character is among the records; a list-2 character unless it already shows the selected
// costume's model), reloads lists 0 and 2, makes the player again from the stored state, makes
// the map's non-player characters again. Marks the records it dealt with as handled.
void rebuildFieldCharacters(std::vector<CostumeChangeEntry>& records, const costume::CostumePlayerState& player,
                            CostumeCharaLists& lists);

// Shows the loading indicator, rebuilds, then empties and reloads each list that still holds a
// changed character no step above dealt with (list 0 reloaded inactive, the others active).
void applyCostumeChanges(std::vector<CostumeChangeEntry>& records, const costume::CostumePlayerState& player,
                         CostumeCharaLists& lists);
