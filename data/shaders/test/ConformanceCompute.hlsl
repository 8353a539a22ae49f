// The conformance compute program: each thread writes a value of its index into a structured
// buffer and its texel coordinates into a typed (32-bit float) texture.
RWStructuredBuffer<uint> conformanceValues : register(u0);
RWTexture2D<float4> conformanceImage : register(u1);

cbuffer ConformanceDispatch : register(b0) {
    uint valueCount;
    uint imageWidth;
    uint multiplier;
    uint addend;
};

[numthreads(64, 1, 1)]
void main(uint3 thread : SV_DispatchThreadID) {
    const uint i = thread.x;
    if (i >= valueCount)
        return;
    conformanceValues[i] = i * multiplier + addend;
    conformanceImage[uint2(i % imageWidth, i / imageWidth)] = float4(float(i % imageWidth), float(i / imageWidth), 0.5, float(i));
}
