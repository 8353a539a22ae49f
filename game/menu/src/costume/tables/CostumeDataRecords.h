// The costume tables' save services step that CostumeData.cpp keeps. Private to the menus: the
// services install through it, and the tests' reset (tests/support/menu) withdraws them.
#pragma once

namespace costume::costumerecords {

// Installs the costume's save section services (default costume, unlock test, selection load and
// store), or withdraws them.
void installSaveServices(bool install);

} // namespace costume::costumerecords
