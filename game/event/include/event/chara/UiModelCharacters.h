// The event characters as the UI toolkit's model nodes show them: installs the maker through which
// a "model" node of a UI scene gets its character (made by the character registry in the node's
// render manager and given back to it when the node goes).
#pragma once

// Installed by the application with the character registry and removed before it goes.
void installUiModelCharacters();
void removeUiModelCharacters();
