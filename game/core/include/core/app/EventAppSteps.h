// The event system's parts of the application's loading and shut-down: the event process data and
// the choice texts are read on the loading thread and freed at the end; the run's event record
// counts the framework's frames; the conversation modes are registered with the mode factory.
#pragma once

void installEventAppSteps();
