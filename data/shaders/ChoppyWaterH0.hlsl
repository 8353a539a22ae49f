// Pass 1: the starting heights, noise times the square root of the Phillips spectrum.
#include "ChoppyWater.hlsli"

[numthreads(CHOPPY_WATER_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (i >= nXxZ || nIsUpdateH0 == 0)
        return;
    const float2 k = choppyWaveVector(i);
    const float k2 = max(dot(k, k), 1e-12);
    const float windSpeed = max(length(vWind.xy), 1e-6);
    const float l = windSpeed * windSpeed / fGravity;
    const float2 direction = vWind.xy / windSpeed;
    const float facing = pow(abs(dot(normalize(k + 1e-12), direction)), fDirectionalDependence);
    const float phillips = fPhillipsConst * exp(-1.0 / (k2 * l * l)) / (k2 * k2) * facing *
                           exp(-k2 * fSmallWavesSupressLength * fSmallWavesSupressLength);
    const float amplitude = sqrt(max(phillips, 0.0) * 0.5);
    Height0RealBuffer[i] = XiReal[i] * amplitude;
    Height0ImagBuffer[i] = XiImag[i] * amplitude;
}
