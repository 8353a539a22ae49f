// Clears the effect's live counter before update pass 2 counts into it. One thread.
RWStructuredBuffer<uint> ParticleCountBuffer : register(u0);

[numthreads(1, 1, 1)]
void main() {
    ParticleCountBuffer[0] = 0;
}
