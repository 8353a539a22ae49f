// Registers the facility, message, passage and wall gimmick classes and the dungeon entrance with
// the gimmick factory, and the character and icon objects with the gimmick base.
#pragma once

void installFacilityGimmickClasses();
