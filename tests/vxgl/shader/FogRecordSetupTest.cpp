// Fog record initialisers: each writes exactly the words of its kind and leaves the others.
#include "vxgl/shader/FogRecordSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace fogsetuptest {

// No test below passes -7, since a word written with the filler's value would count as untouched.
constexpr float kUntouched = -7.0f;

// Word indices of the record that differ from the filler.
std::set<int> writtenWords(const vxgl::S_FOG_RECORD& fog) {
    // The record is handled as 22 four-byte words. This copy is sized by the array and the one in
    // filled() by the record, so both need the record to be exactly 88 bytes.
    float words[22];
    std::memcpy(words, &fog, sizeof words);
    std::set<int> out;
    for (int i = 0; i < 22; ++i) {
        float filler = kUntouched;
        // Word 4 is the integer kind. Its filler is the integer -7, whose bits differ from those
        // of -7.0f, so the float comparison below would report it as written every time.
        if (i == 4) {
            int32_t kind;
            std::memcpy(&kind, &words[4], sizeof kind);
            if (kind != -7)
                out.insert(i);
            continue;
        }
        if (std::memcmp(&words[i], &filler, sizeof filler) != 0)
            out.insert(i);
    }
    return out;
}

vxgl::S_FOG_RECORD filled() {
    vxgl::S_FOG_RECORD fog;
    float words[22];
    for (float& w : words)
        w = kUntouched;
    std::memcpy(&fog, words, sizeof fog);
    // Must follow the copy, which leaves the bits of -7.0f in kind.
    fog.kind = -7;
    return fog;
}

TEST(FogRecordSetup, EachInitialiserWritesOnlyItsWords) {
    vxgl::S_FOG_RECORD fog = filled();
    vxgl::initFog(fog, 2, 10.0f, 20.0f, Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(writtenWords(fog), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(fog.kind, 2);
    EXPECT_EQ(fog.end, 20.0f);

    fog = filled();
    vxgl::initHeightFog(fog, 1.0f, 2.0f, Vector3(3, 4, 5), Vector3(6, 7, 8), 9.0f, 10.0f, 11.0f);
    EXPECT_EQ(writtenWords(fog), (std::set<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    float words[22];
    std::memcpy(words, &fog, sizeof words);
    EXPECT_EQ(fog.kind, 4);
    // Words 5 to 15 do not follow the argument order: the last argument, 11, lands in word 7, the
    // second vector in words 8 to 10, 10 in word 11, the first vector in words 12 to 14 and 9 in
    // word 15.
    const float expected[] = {1, 2, 11, 6, 7, 8, 10, 3, 4, 5, 9};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(words[5 + i], expected[i]) << "word " << 5 + i;

    fog = filled();
    vxgl::initFogKind6(fog, 1.0f, 2.0f, 3.0f, 4.0f, Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12));
    // The scalars alternate between two areas: 1 and 3 go to words 5 and 6, 2 and 4 to words 16
    // and 17. The first vector starts at word 18, the second at word 0, and words 7 to 15 stay
    // untouched.
    EXPECT_EQ(writtenWords(fog), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 16, 17, 18, 19, 20, 21}));
    std::memcpy(words, &fog, sizeof words);
    EXPECT_EQ(fog.kind, 6);
    EXPECT_EQ(words[5], 1.0f);
    EXPECT_EQ(words[16], 2.0f);
    EXPECT_EQ(words[6], 3.0f);
    EXPECT_EQ(words[17], 4.0f);
    EXPECT_EQ(words[18], 5.0f);
    EXPECT_EQ(words[0], 9.0f);
}

} // namespace fogsetuptest
