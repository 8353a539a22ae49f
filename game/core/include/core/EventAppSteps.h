// The event system's parts of the application's loading and shut-down: the event process data is
// created and read on the loading thread and freed at the end; the run's event record counts the
// framework's frames.
#pragma once

void installEventAppSteps();
