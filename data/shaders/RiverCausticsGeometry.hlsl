// The caustics geometry program: the tangent frame of each triangle from its corners' positions
// and texture coordinates, written with every corner.
#include "RiverCaustics.hlsli"

[maxvertexcount(3)]
void main(triangle RiverCausticsPoint input[3], inout TriangleStream<RiverCausticsCorner> stream) {
    const float3 edge1 = input[1].position.xyz - input[0].position.xyz;
    const float3 edge2 = input[2].position.xyz - input[0].position.xyz;
    const float2 uv1 = input[1].uv - input[0].uv;
    const float2 uv2 = input[2].uv - input[0].uv;
    const float3 normal = normalize(cross(edge1, edge2) + float3(0.0, 0.0, 1e-6));
    const float3 tangent = normalize(edge1 * uv2.y - edge2 * uv1.y + float3(1e-6, 0.0, 0.0));
    const float3 binormal = cross(normal, tangent);
    for (uint i = 0; i < 3; ++i) {
        RiverCausticsCorner corner;
        corner.position = input[i].position;
        corner.normal = normal;
        corner.tangent = tangent;
        corner.binormal = binormal;
        stream.Append(corner);
    }
}
