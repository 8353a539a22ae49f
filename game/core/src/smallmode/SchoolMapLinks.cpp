// The school map's link table behind the game-mode request's link lookup.
#include "core/smallmode/SchoolMapLinks.h"

#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeCreateData.h"
#include "ui/overlays/SchoolMapLinkTable.h"

namespace {

bool lookUpLink(MapLinkEntry& out, const int32_t key[3], bool remember) {
    // The result is copied to the output before the check, so the caller's entry is overwritten
    // even when no link is found.
    const MapLinkResult result = SchoolMapLinkTable::find({key[0], key[1], key[2]}, nullptr);
    out.kind = result.kind;
    out.destination.mapNumber = result.destination.fieldMap;
    out.destination.linkValue = result.destination.rotation;
    for (int i = 0; i < 3; ++i)
        out.destination.position[i] = result.destination.position[i];
    out.destination.value = result.destination.sub;
    if (result.kind == -1)
        return false;
    // Only a link that was found is recorded as the change request; a failed lookup leaves the
    // earlier request as it was.
    if (remember)
        FieldTransition::setChangeRequest(key[0], key[1], key[2]);
    return true;
}

} // namespace

// Passing false takes the lookup out again by setting it to null.
void installSchoolMapLinkTable(bool install) { setMapLinkLookup(install ? &lookUpLink : nullptr); }
