// The published world's facts, answered by the source the world hands in.
#include "field/world/FMWorldFacts.h"

namespace {

FMWorldFactsSource g_source;

// A query left null yields the caller's fallback, so each getter can be called before any world
// has published its facts.
template <typename T>
T ask(T (*query)(), T none) {
    return query != nullptr ? query() : none;
}

} // namespace

int32_t getCurrentFieldMapId() { return ask(g_source.mapId, -1); }
int32_t getCurrentFieldMapKind() { return ask(g_source.mapKind, -1); }
// The type is spelled out because nullptr alone would make the template deduce two different
// types.
ambrix::IJobManager* getFieldWorldJobs() { return ask<ambrix::IJobManager*>(g_source.jobs, nullptr); }
float getFieldCharacterFadeDistance() { return ask(g_source.characterFadeDistance, -1.0f); }
float getFieldEffectViewDistance() { return ask(g_source.effectViewDistance, -1.0f); }
bool isFieldContrastBusy() { return ask(g_source.contrastBusy, false); }
bool isFieldContrastInTransition() { return ask(g_source.contrastInTransition, false); }
bool hasFieldMissionKeysPending() { return ask(g_source.missionKeysPending, false); }

// Replaces the whole source; handing in null queries returns the getters to their fallbacks.
void setFieldWorldFactsSource(const FMWorldFactsSource& source) { g_source = source; }
