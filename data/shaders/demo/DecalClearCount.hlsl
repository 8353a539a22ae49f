// The decal counter clear: writes nClearValue into the counter at u0 (one group, one thread).
cbuffer DecalClearCount : register(b0) {
    uint nClearValue;
};

RWBuffer<uint> CountBuffer : register(u0);

[numthreads(1, 1, 1)]
void main() {
    CountBuffer[0] = nClearValue;
}
