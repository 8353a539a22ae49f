// Pass 3: the spectrum at the current time, h0 e^(iwt) + conj(h0(-k)) e^(-iwt), and its
// displacement and slope fields.
#include "ChoppyWater.hlsli"

[numthreads(CHOPPY_WATER_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (i >= nXxZ)
        return;
    const float2 k = choppyWaveVector(i);
    const float kLength = length(k);
    const float w0 = 2.0 * kChoppyPi / max(fCycleTime, 1e-6);
    const float w = floor(sqrt(fGravity * kLength) / w0) * w0;
    float phaseSin;
    float phaseCos;
    sincos(w * fTime, phaseSin, phaseCos);
    const float2 h0 = float2(Height0RealBuffer[i], Height0ImagBuffer[i]);
    const float2 hNeg = float2(HeightNegRealBuffer[i], HeightNegImagBuffer[i]);
    const float2 h = float2((h0.x + hNeg.x) * phaseCos - (h0.y - hNeg.y) * phaseSin,
                            (h0.x - hNeg.x) * phaseSin + (h0.y + hNeg.y) * phaseCos);
    const float2 unit = kLength > 1e-6 ? k / kLength : float2(0.0, 0.0);
    UAVBuffer[i] = h.x;
    UAVBuffer[nXxZ + i] = h.y;
    UAVBuffer[2 * nXxZ + i] = h.y * unit.x;
    UAVBuffer[3 * nXxZ + i] = -h.x * unit.x;
    UAVBuffer[4 * nXxZ + i] = h.y * unit.y;
    UAVBuffer[5 * nXxZ + i] = -h.x * unit.y;
    UAVBuffer[6 * nXxZ + i] = -h.y * k.x;
    UAVBuffer[7 * nXxZ + i] = h.x * k.x;
    UAVBuffer[8 * nXxZ + i] = -h.y * k.y;
    UAVBuffer[9 * nXxZ + i] = h.x * k.y;
}
