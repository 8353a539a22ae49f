// Pass 6: the transformed fields into the vertex grid (a one-point border around the patch):
// displaced position, slopes packed as two 16-bit fixed-point halves.
#include "ChoppyWater.hlsli"

uint packSlope(float slope) {
    return uint(clamp(slope * 0.5 + 0.5, 0.0, 1.0) * 65535.0);
}

[numthreads(CHOPPY_WATER_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (i >= nXxZ)
        return;
    const uint x = i % nResolutionX;
    const uint z = i / nResolutionX;
    const float sign = ((x + z) & 1) != 0 ? -1.0 : 1.0;
    ChoppyWaterVertex v;
    v.position = float3((float(x) - float(nResolutionX / 2)) * fSizeX / float(nResolutionX) +
                            sign * fChoppyFactor * UAVBuffer[2 * nXxZ + i],
                        sign * UAVBuffer[i],
                        (float(z) - float(nResolutionZ / 2)) * fSizeZ / float(nResolutionZ) +
                            sign * fChoppyFactor * UAVBuffer[4 * nXxZ + i]);
    v.slopes = packSlope(sign * UAVBuffer[6 * nXxZ + i]) | packSlope(sign * UAVBuffer[8 * nXxZ + i]) << 16;
    DoubleBuffer0[(z + 1) * (nResolutionX + 3) + x + 1] = v;
}
