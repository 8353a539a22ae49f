// Installs the save screens' real parts in the save/load select screen's factory
// (SaveLoadMenuParts.h): the layout window and list and the system message balloon. The
// save-data action keeps the factory's default, which runs on the save-data manager.
#pragma once

void installSaveScreenParts();
