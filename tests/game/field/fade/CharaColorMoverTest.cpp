// The character colour mover against a recording character.
#include <gtest/gtest.h>

#include <vector>

#include "field/fade/CharaColorMover.h"

namespace {

// Checks which colour writes a mover sends to its target. The target reports four models and
// appends each write to a vector, so the vector's size tells whether a write happened and its last
// entry what was sent. Both tests call init first, then pick a model and start a fade: a time of 0
// writes without update, while a timed fade advances through update once the mover is enabled.
class RecordingColorChara : public CharaColorTarget {
public:
    int32_t getModelCount() const override { return 4; }
    void setModelColor(int32_t model, int32_t parameter, const Vector3& color) override {
        writes.push_back({model, parameter, color});
    }
    struct Write {
        int32_t model;
        int32_t parameter;
        Vector3 color;
    };
    std::vector<Write> writes;
};

void expectColorNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.getX(), b.getX(), 1e-6f);
    EXPECT_NEAR(a.getY(), b.getY(), 1e-6f);
    EXPECT_NEAR(a.getZ(), b.getZ(), 1e-6f);
}

TEST(CharaColorMoverTest, TintAtOnceAndFadesOnlyWhileEnabled) {
    RecordingColorChara chara;
    CharaColorMover mover(&chara);
    mover.init();
    mover.setModelIndex(0);
    mover.setParameterIndex(3);
    mover.setIntensity(0.5f);
    mover.fadeToTint(0.0f);
    ASSERT_FALSE(chara.writes.empty());
    EXPECT_EQ(chara.writes.back().model, 0);
    EXPECT_EQ(chara.writes.back().parameter, 3);
    expectColorNear(chara.writes.back().color, Vector3(0.375f, 0.135f, 0.15f));

    mover.fadeToBase(1.0f);
    // Counted after fadeToBase, so a write made by that call itself would not matter here.
    const size_t before = chara.writes.size();
    mover.update(0.5f);  // disabled: the pending move waits
    EXPECT_EQ(chara.writes.size(), before);
    expectColorNear(mover.getValue(), Vector3(0.375f, 0.135f, 0.15f));

    mover.setEnabled(true);
    // Half of the one-second fade. The disabled half second before must not have counted, or this
    // step would already arrive at 1.
    mover.update(0.5f);
    ASSERT_EQ(chara.writes.size(), before + 1);
    const Vector3 half = chara.writes.back().color;
    EXPECT_GT(half.getX(), 0.375f);
    EXPECT_LT(half.getX(), 1.0f);
    mover.update(0.5f);
    EXPECT_EQ(chara.writes.back().color.getX(), 1.0f);
    EXPECT_EQ(chara.writes.back().color.getY(), 1.0f);
    EXPECT_EQ(chara.writes.back().color.getZ(), 1.0f);
}

TEST(CharaColorMoverTest, ModelOutsideTheCharacterIsNotWritten) {
    RecordingColorChara chara;
    CharaColorMover mover(&chara);
    mover.init();
    const size_t afterInit = chara.writes.size();
    // getModelCount returns 4, so models run from 0 to 3 and these are the nearest indices on
    // either side.
    for (int32_t model : {-1, 4}) {
        mover.setModelIndex(model);
        mover.fadeToTint(0.0f);
    }
    EXPECT_EQ(chara.writes.size(), afterInit);
}

} // namespace
