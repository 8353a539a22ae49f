// Registers the facility, message, passage and wall gimmick classes and the dungeon entrance with
// the gimmick factory.
#pragma once

void installFacilityGimmickClasses();
