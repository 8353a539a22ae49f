// Registers this folder's gimmick classes with the gimmick factory.
#pragma once

void installItemGimmickClasses();
