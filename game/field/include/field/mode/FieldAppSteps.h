// The field's parts of the application's start-up and shut-down: the field data manager is made
// with its built-in rows when the application starts, reads its game-data documents while the
// resources load (the archives are mounted by then) and is released at the end; while it lives
// the save data asks it for the area of a field map. The creators of the field-map and town map
// modes, the title's start of a loaded game (the field at the saved place) and the making of the
// field's gather-point data holder (field/data/GatherPointData.h) are installed with them.
#pragma once

void installFieldAppSteps();
void removeFieldAppSteps();
// The field's part of the character screen-position shortcuts (core/gamemode/CurrentModeShortcuts.h),
// installed and removed with the steps above.
void setFieldScreenServices(bool install);
// A goal reward's reset of the field's gimmicks (installed with the steps above): every gimmick's
// state is stored, then the current map's gimmicks are rebuilt from their records. Nothing
// without a field.
void resetFieldGimmicks();
