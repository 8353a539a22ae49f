// The reset of an element's indirect draw arguments before its vertex pass: no vertices yet, the
// instance count given, from the first vertex and instance. One thread.
#include "GpuParticle.hlsli"

// Byte offset of the arguments behind the records, and the instance count.
uint2 nIndirectOffset;

RWByteAddressBuffer ParticleBuffer : register(u0);

[numthreads(1, 1, 1)]
void main() {
    const uint bytes = gpuRawBufferBytes(ParticleBuffer);
    if (nIndirectOffset.x % 4 != 0 || nIndirectOffset.x + 16 > bytes)
        return;
    ParticleBuffer.Store4(nIndirectOffset.x, uint4(0, nIndirectOffset.y, 0, 0));
}
