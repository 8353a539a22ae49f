// Lookups over the shader table's entry list, the well-known shader slots and neo paths.
#include "ambrix/resource/ShaderTableLookups.h"

#include <gtest/gtest.h>

using namespace ambrix;

namespace {

// Carries no data, because the lookups are checked by address alone.
class Plain : public vxgl::CResource {};

} // namespace

TEST(ShaderTableLookupsTest, ListLookupsAndWellKnownSlots) {
    Plain rlr;
    Plain wid;
    Plain typed;
    AXResourceHandle rlrHandle(0, 1);
    AXResourceHandle widHandle(0, 2);
    AXResourceHandle typedHandle(0, 3);
    // Never gets a resource, so it stands for an entry whose load brought nothing.
    AXResourceHandle emptyHandle(0, 4);
    rlrHandle.setResource(&rlr);
    widHandle.setResource(&wid);
    typedHandle.setResource(&typed);
    auto entry = [](AXResourceHandle* handle, int32_t kind, const char* name) {
        ShaderTableEntry made;
        made.handle = handle;
        made.kind = kind;
        made.name = name;
        return made;
    };
    // widHandle is listed twice, with kinds 3 and 8. The typed collection therefore takes it from
    // the last entry only, and places it after the null of the empty handle: nulls are kept, not
    // skipped.
    shaderTableEntries() = {entry(&rlrHandle, 8, "RLR"), entry(&widHandle, 3, "WID"), entry(&typedHandle, 14, "X"),
                            entry(&emptyHandle, 8, "EMPTY"), entry(&widHandle, 8, "WID")};
    EXPECT_EQ(getResourceByIndex(1), &wid);
    EXPECT_EQ(findResourceByName("WID"), &wid);
    // Names are compared with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ(findResourceByName("wid"), nullptr);
    std::vector<vxgl::CResource*> collected;
    collectTypedResources(collected);
    EXPECT_EQ(collected, (std::vector<vxgl::CResource*>{&rlr, &typed, nullptr, &wid})) << "kinds 8 and 14 only";
    fillWellKnownShaders();
    EXPECT_EQ(getWellKnownShader(kShaderRlr), &rlr);
    EXPECT_EQ(getWellKnownShader(kShaderWid), &wid);
    // A slot whose name is not in the list answers null.
    EXPECT_EQ(getWellKnownShader(kShaderDsCll), nullptr);
    // The list outlives this test but points at local handles, so it is emptied and the slots are
    // filled again from the empty list.
    shaderTableEntries().clear();
    fillWellKnownShaders();
    // The resources are locals that no handle may release, so each handle lets go of its resource
    // before it is destroyed.
    for (auto* h : {&rlrHandle, &widHandle, &typedHandle})
        h->setResource(nullptr);
}

// The text "neo/neo_" goes in after the last separator, be it a slash or a backslash, and at the
// front when there is none. Dots in the file name play no part.
TEST(ShaderTableLookupsTest, NeoPaths) {
    EXPECT_EQ(makeNeoPath("RES:chara/pc01.g1m"), "RES:chara/neo/neo_pc01.g1m");
    EXPECT_EQ(makeNeoPath("model\\a.b.g1t"), "model\\neo/neo_a.b.g1t");
    EXPECT_EQ(makeNeoPath("plain"), "neo/neo_plain");
}
