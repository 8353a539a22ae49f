// Shared libraries opened at run time: a present library and export resolve, a missing library or
// export gives null, the typed lookup leaves its pointer null on failure, and the load hooks
// bracket every load.
#include "platform/system/Library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(LibraryTest, AnExportOfALoadedLibraryIsCalledThroughItsAddress) {
    void* const libc = platform::LoadLibraryA("libc.so.6");
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(platform::LoadLibraryA("libc.so.6"), libc);
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(platform::GetProcAddress(libc, "strlen", length));
    EXPECT_EQ(length("seven c"), 7u);
}

TEST(LibraryTest, AMissingLibraryOrExportGivesNull) {
    EXPECT_EQ(platform::LoadLibraryA("libnerith-no-such-library.so.1"), nullptr);
    EXPECT_EQ(platform::LoadLibraryA(nullptr), nullptr);
    void* const libc = platform::LoadLibraryA("libc.so.6");
    EXPECT_EQ(platform::GetProcAddress(libc, "nerith_no_such_function"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(nullptr, "strlen"), nullptr);

    decltype(&std::strlen) length = &std::strlen;
    EXPECT_FALSE(platform::GetProcAddress(libc, "nerith_no_such_function", length));
    EXPECT_EQ(length, nullptr);
    length = &std::strlen;
    EXPECT_FALSE(platform::GetProcAddress(nullptr, "strlen", length));
    EXPECT_EQ(length, nullptr);
}

namespace {

std::string g_hookCalls;

} // namespace

TEST(LibraryTest, TheLoadHooksBracketEveryLoadThatIsTried) {
    g_hookCalls.clear();
    platform::setLibraryLoadHooks([] { g_hookCalls += '('; }, [] { g_hookCalls += ')'; });
    EXPECT_NE(platform::LoadLibraryA("libc.so.6"), nullptr);
    EXPECT_EQ(platform::LoadLibraryA("libnerith-no-such-library.so.1"), nullptr);
    EXPECT_EQ(platform::LoadLibraryA(nullptr), nullptr);
    platform::setLibraryLoadHooks(nullptr, nullptr);
    EXPECT_NE(platform::LoadLibraryA("libc.so.6"), nullptr);
    EXPECT_EQ(g_hookCalls, "()()") << "a null name loads nothing; null hooks are not called";
}
