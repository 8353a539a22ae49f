// Pass 2: the conjugate of h0 at the mirrored wave vector.
#include "ChoppyWater.hlsli"

[numthreads(CHOPPY_WATER_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (i >= nXxZ)
        return;
    const uint x = i % nResolutionX;
    const uint z = i / nResolutionX;
    const uint mirrored = ((nResolutionZ - z) % nResolutionZ) * nResolutionX + (nResolutionX - x) % nResolutionX;
    HeightNegRealBuffer[i] = Height0RealBuffer[mirrored];
    HeightNegImagBuffer[i] = -Height0ImagBuffer[mirrored];
}
