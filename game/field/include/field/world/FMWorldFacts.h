// What the field's parts read of the published world without taking its header: the current map's
// number and the kind the world stored at its last map load (0 school, 1 off-campus, 3 the dungeon
// hub, 4..11 dungeon areas), the job manager its sections run on, the characters' and the effects'
// far distances, its screen contrast's state and whether completed missions' follow-ups wait.
// The world hands in where each is read when it is published; without it every query answers as
// no world would: -1, null, a negative distance (no far limit), false.
#pragma once

#include <cstdint>

#include "field/data/FMMapKinds.h"

namespace ambrix {
class IJobManager;
}

int32_t getCurrentFieldMapId();
int32_t getCurrentFieldMapKind();
ambrix::IJobManager* getFieldWorldJobs();
float getFieldCharacterFadeDistance();
float getFieldEffectViewDistance();
// The screen contrast is busy (a fade runs or waits), or only moving between its states.
bool isFieldContrastBusy();
bool isFieldContrastInTransition();
bool hasFieldMissionKeysPending();

struct FMWorldFactsSource {
    int32_t (*mapId)() = nullptr;
    int32_t (*mapKind)() = nullptr;
    ambrix::IJobManager* (*jobs)() = nullptr;
    float (*characterFadeDistance)() = nullptr;
    float (*effectViewDistance)() = nullptr;
    bool (*contrastBusy)() = nullptr;
    bool (*contrastInTransition)() = nullptr;
    bool (*missionKeysPending)() = nullptr;
};
void setFieldWorldFactsSource(const FMWorldFactsSource& source);
