// The default effect vertex program: the position through the camera's view-projection, the
// vertex colour, and a fog factor from the clip depth (bFog0: the linear term vFog.x * z + vFog.y;
// bFog1 as well: its square).
#include "DefaultEffect.hlsli"

bool bFog0;
bool bFog1;
float2 vFog;
float4x4 mLC;

DefaultEffectFragment main(DefaultEffectVertex input) {
    DefaultEffectFragment output;
    output.position = mul(float4(input.position.xyz, 1.0), mLC);
    output.color = input.color;
    float fog = 0.0;
    if (bFog0) {
        fog = saturate(output.position.z * vFog.x + vFog.y);
        if (bFog1)
            fog *= fog;
    }
    output.uvFog = float3(input.uv, fog);
    return output;
}
