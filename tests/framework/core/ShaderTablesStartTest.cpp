// The framework's shader-table start-up: the shader system's accessory creators are registered
// (once, however often it runs) and the light-propagation parameter object exists until the
// shader tables end.
#include "HeapTestSupport.h"

#include "ambrix/core/Subsystems.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int countCreatorsNamed(const char* name) {
    int count = 0;
    for (auto* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext())
        count += std::string(c->getName()) == name ? 1 : 0;
    return count;
}

} // namespace

TEST(ShaderTablesStartTest, RegistersTheAccessoryCreatorsAndMakesTheLightPropagationObject) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    ambrix::AXSubsystems subsystems;
    const int64_t before = vxgl::getSystem()->getAllocator()->getUsedBlockCount();
    subsystems.startShaderTables();
    subsystems.startShaderTables();
    EXPECT_EQ(countCreatorsNamed("ToneMap"), 1);
    EXPECT_EQ(countCreatorsNamed("LPV"), 1);
    ASSERT_NE(vxgl::getLPVParameter(), nullptr);
    EXPECT_EQ(vxgl::getLPVParameter()->getRefCount(), 1) << "one object however often it starts";
    subsystems.endShaderTables();
    EXPECT_EQ(vxgl::getLPVParameter(), nullptr);
    EXPECT_EQ(vxgl::getSystem()->getAllocator()->getUsedBlockCount(), before) << "object and shared table freed";
}
