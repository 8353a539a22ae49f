// The one place where the field's gimmick classes are registered with the factory: each folder
// that holds gimmick classes offers one install function and is called from here.
#include "field/gimmick/FMGimmickFactory.h"

void installFieldGimmickClasses() {}
