// The choppy water tile's GPU passes: the constants every pass shares, the buffers they pass along
// and the grid vertex the stream-out reads. One thread per grid point.
#ifndef CHOPPY_WATER_HLSLI
#define CHOPPY_WATER_HLSLI

#define CHOPPY_WATER_THREADS 256

uint nIsUpdateH0;
uint nResolutionX;
uint nResolutionZ;
uint nXxZ;
float fSizeX;
float fSizeZ;
float4 vWind;
float fGravity;
float fSmallWavesSupressLength;
float fDirectionalDependence;
float fPhillipsConst;
float fCycleTime;
float fTime;
float fChoppyFactor;

// One point of the vertex grid: position, then the x and z slopes as two 16-bit halves.
struct ChoppyWaterVertex {
    float3 position;
    uint slopes;
};

// Gaussian noise, the spectrum's starting heights and their mirrored copies.
StructuredBuffer<float> XiReal : register(t32);
StructuredBuffer<float> XiImag : register(t33);
RWStructuredBuffer<float> Height0RealBuffer : register(u0);
RWStructuredBuffer<float> Height0ImagBuffer : register(u1);
RWStructuredBuffer<float> HeightNegRealBuffer : register(u2);
RWStructuredBuffer<float> HeightNegImagBuffer : register(u3);
// The ten field arrays one after another, nXxZ values each: height, x and z displacement and
// slopes, real and imaginary parts.
RWStructuredBuffer<float> UAVBuffer : register(u4);
RWStructuredBuffer<ChoppyWaterVertex> DoubleBuffer0 : register(u5);
// The transform's twiddle factors, half a row: cos and -sin.
StructuredBuffer<float> TwiddleTableRowReal : register(t18);
StructuredBuffer<float> TwiddleTableRowImag : register(t19);

static const float kChoppyPi = 3.14159265;

// The wave vector of a grid point, centred on the patch.
float2 choppyWaveVector(uint index) {
    const float x = float(index % max(nResolutionX, 1u)) - float(nResolutionX / 2);
    const float z = float(index / max(nResolutionX, 1u)) - float(nResolutionZ / 2);
    return float2(2.0 * kChoppyPi * x / max(fSizeX, 1e-6), 2.0 * kChoppyPi * z / max(fSizeZ, 1e-6));
}

#endif
