// A compute program that does nothing, for the light propagation benchmark: dispatched as the
// propagation is, its time is what the device charges for the dispatches, their groups and their
// invocations before a program does any work. GROUP_X, GROUP_Y and GROUP_Z give its group size.
#ifndef GROUP_X
#define GROUP_X 8
#define GROUP_Y 4
#define GROUP_Z 4
#endif

[numthreads(GROUP_X, GROUP_Y, GROUP_Z)]
void main() {}
