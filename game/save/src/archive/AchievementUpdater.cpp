// Forwards the save sections' goal notifications to the installed sink.
#include "save/archive/AchievementUpdater.h"

namespace {

// Relays save-side goal notifications to one process-wide sink. Each notify method hands its event
// kind and arguments to send, which packs them into an AchievementEvent, or drops them when no
// sink is installed. Nothing is queued, so an event raised before setSink never reaches a sink
// installed later.
AchievementSink* g_sink = nullptr;

void send(int32_t kind, int32_t arg0 = 0, int32_t arg1 = 0, int32_t arg2 = 0) {
    if (g_sink != nullptr)
        g_sink->handleEvent(AchievementEvent{kind, arg0, arg1, arg2});
}

} // namespace

// Null uninstalls the sink. Only the pointer is kept, so the sink has to outlive its installation.
void AchievementUpdater::setSink(AchievementSink* sink) { g_sink = sink; }
AchievementSink* AchievementUpdater::getSink() { return g_sink; }

void AchievementUpdater::notifyItemObtained(int32_t itemId, int32_t count) {
    send(kAchievementEventItemObtained, itemId, count);
}
void AchievementUpdater::notifyEventExecuted(int32_t eventId) { send(kAchievementEventExecuted, eventId); }
void AchievementUpdater::notifyEventFlagChanged(int32_t index) { send(kAchievementEventFlagChanged, index); }
void AchievementUpdater::notifyMoneyChanged() { send(kAchievementEventMoneyChanged); }
void AchievementUpdater::notifyMissionCleared() { send(kAchievementEventMissionCleared); }

void AchievementUpdater::checkAll() {
    if (g_sink != nullptr)
        g_sink->checkAll();
}
