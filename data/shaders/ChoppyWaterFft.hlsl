// Passes 4 and 5: one radix-2 butterfly stage of the inverse transform over the ten fields, along
// the rows (ROWS defined) or the columns, with the twiddle factors of half a row.
#include "ChoppyWater.hlsli"

[numthreads(CHOPPY_WATER_THREADS, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    const uint halfCount = nXxZ / 2;
    if (i >= halfCount)
        return;
#ifdef ROWS
    const uint length = max(nResolutionX, 2u);
    const uint run = i / (length / 2);
    const uint j = i % (length / 2);
    const uint even = run * length + j;
    const uint odd = even + length / 2;
#else
    const uint length = max(nResolutionZ, 2u);
    const uint run = i / (length / 2);
    const uint j = i % (length / 2);
    const uint even = j * nResolutionX + run;
    const uint odd = even + (length / 2) * nResolutionX;
#endif
    const float2 twiddle = float2(TwiddleTableRowReal[j], -TwiddleTableRowImag[j]);
    for (uint field = 0; field < 10; field += 2) {
        const uint re = field * nXxZ;
        const uint im = re + nXxZ;
        const float2 a = float2(UAVBuffer[re + even], UAVBuffer[im + even]);
        const float2 b = float2(UAVBuffer[re + odd], UAVBuffer[im + odd]);
        const float2 t = float2(b.x * twiddle.x - b.y * twiddle.y, b.x * twiddle.y + b.y * twiddle.x);
        UAVBuffer[re + even] = a.x + t.x;
        UAVBuffer[im + even] = a.y + t.y;
        UAVBuffer[re + odd] = a.x - t.x;
        UAVBuffer[im + odd] = a.y - t.y;
    }
}
