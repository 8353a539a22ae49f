// The gimmick factory: registered classes by kind and by type, the plain gimmick for kinds without
// a class, and the rules of the type table that hold whatever is registered.
#include <memory>

#include "GimmickTestSupport.h"
#include "field/gimmick/FMGimmickFactory.h"

namespace {

using gimmicktest::GimmickTest;
using gimmicktest::record;

// Classes registered from outside, told apart by their action caption.
template <int32_t Caption>
class TaggedGimmick final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    int32_t getActionTextId(int32_t) const override { return Caption; }
};

template <int32_t Caption>
FMGimmickBase* makeTagged(int32_t index, int32_t state, FMGimmickProperty* r) {
    return new TaggedGimmick<Caption>(index, state, r);
}

class FMGimmickFactoryTest : public GimmickTest {
protected:
    // The field's own classes register on the factory's first use; that use comes first, so the
    // registrations a test makes are the last word.
    void SetUp() override {
        GimmickTest::SetUp();
        built(9);
    }
    void TearDown() override {
        for (int32_t kind = 0; kind < FMGimmickFactory::kKindCount; ++kind)
            FMGimmickFactory::registerKind(kind, nullptr);
        for (int32_t type = 0; type < 38; ++type)
            FMGimmickFactory::registerType(type, nullptr);
        // The field's own classes come back for the tests that run after these.
        installFieldGimmickClasses();
        GimmickTest::TearDown();
    }
    // The caption of what the factory builds for a type; -1 for nothing, 0 for the plain gimmick.
    int32_t built(int32_t type, FMGimmickProperty* keep = nullptr) {
        auto* r = new FMGimmickProperty(record(type, Vector3(0.0f)));
        std::unique_ptr<FMGimmickBase> g(FMGimmickFactory::create(3, 4, r));
        if (!g) {
            delete r;
            return -1;
        }
        EXPECT_EQ(g->getIndex(), 3);
        EXPECT_EQ(g->getState(), 4);
        if (keep != nullptr)
            *keep = *g->getData();
        return g->getActionTextId(0) == FMGimmickBase::kDefaultActionTextId ? 0 : g->getActionTextId(0);
    }
};

TEST_F(FMGimmickFactoryTest, KindsBuildTheirRegisteredClassesOrThePlainGimmick) {
    EXPECT_EQ(built(16), 0) << "a kind without a class yet";
    EXPECT_EQ(built(9), 0) << "the plain gimmick by design";
    FMGimmickFactory::registerKind(0, &makeTagged<100>);
    FMGimmickFactory::registerKind(3, &makeTagged<103>);
    EXPECT_EQ(built(16), 100);
    for (int32_t type : {5, 6, 23, 27})
        EXPECT_EQ(built(type), 103) << type;
    EXPECT_EQ(built(9), 0);
    EXPECT_EQ(built(38), -1) << "no row: nothing";
    EXPECT_EQ(built(-1), -1);
}

TEST_F(FMGimmickFactoryTest, KindsHoldingSeveralClassesDispatchByType) {
    FMGimmickFactory::registerType(18, &makeTagged<118>);
    FMGimmickFactory::registerType(19, &makeTagged<119>);
    EXPECT_EQ(built(18), 118);
    EXPECT_EQ(built(19), 119);
    FMGimmickFactory::registerKind(13, &makeTagged<113>);
    FMGimmickFactory::registerType(18, nullptr);
    EXPECT_EQ(built(18), 0) << "kind 13 has no kind-wide class";

    // The interactive kind: the bridge by type, its base for the others of the kind. The field's
    // own delivery class for type 29 is taken off first, so the test's classes decide.
    EXPECT_NE(built(29), -1) << "the field's delivery class";
    FMGimmickFactory::registerType(29, nullptr);
    EXPECT_EQ(built(29), 0);
    FMGimmickFactory::registerKind(23, &makeTagged<123>);
    EXPECT_EQ(built(29), 123);
    FMGimmickFactory::registerType(29, &makeTagged<129>);
    EXPECT_EQ(built(29), 129);
}

TEST_F(FMGimmickFactoryTest, AJumpGetsItsEffectBeforeConstruction) {
    FMGimmickProperty kept;
    built(20, &kept);
    EXPECT_EQ(kept.effect, FMGimmickFactory::kJumpEffect);
    built(9, &kept);
    EXPECT_EQ(kept.effect, -1);
}

} // namespace
