// The one place where the field's gimmick classes are registered with the factory: each folder
// that holds gimmick classes offers one install function and is called from here.
#include "field/facility/FacilityGimmickClasses.h"
#include "field/gimmick/FMGimmickFactory.h"
#include "field/interactive/FMIntaractiveGimmick.h"
#include "field/item/FieldItemGimmicks.h"

void installFieldGimmickClasses() {
    installFacilityGimmickClasses();
    installItemGimmickClasses();
    installInteractiveGimmickClasses();
}
