// The visual of a gimmick that shows nothing (no model, no effect, no icon): every operation of
// the object interface stays a no-op, so the gimmick's own fields are all that change.
#pragma once

#include "field/gimmick/FMIGimmickObject.h"

class FMGimmickObjectDummy final : public FMIGimmickObject {};
