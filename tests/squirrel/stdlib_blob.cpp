// Blob library: the blob as a growable stream (numbers of every width, seeking, resizing), byte access
// and iteration, cloning, byte swapping and the number casts, and the C interface.
#include "stdlib_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using StdlibBlobTest = StdlibTest;

// The stream holds no type marks, so the reads must follow the order of the writes. The widths add
// up to 4 + 4 + 2 + 2 + 1 + 1 + 4 + 8 = 26. 's' and 'c' come back signed, 'w' and 'b' unsigned.
TEST_F(StdlibBlobTest, NumbersRoundTripAtEveryWidth)
{
    EXPECT_EQ(eval(R"(
        // 'l' is the width of a script integer: 32 bits.
        local b = blob();
        b.writen(-5, 'l'); b.writen(0x12345678, 'i'); b.writen(-2, 's'); b.writen(65535, 'w');
        b.writen(-1, 'c'); b.writen(200, 'b'); b.writen(1.5, 'f'); b.writen(-0.25, 'd');
        print(b.len() + " " + b.tell() + " " + (b.eos() != null) + "|");
        b.seek(0);
        print(b.readn('l') + " " + b.readn('i') + " " + b.readn('s') + " " + b.readn('w') + " ");
        print(b.readn('c') + " " + b.readn('b') + " " + b.readn('f') + " " + b.readn('d'));
    )"),
              "26 26 true|-5 305419896 -2 65535 -1 200 1.5 -0.25");
}

// Four bytes written at position 2 of a four-byte blob end at 6, so it grows by two. The low byte
// lands first: b[2] is 4 and b[5] is 1. The two skipped bytes read as 0, and so does the last byte
// added by resize(5).
TEST_F(StdlibBlobTest, WritingPastTheEndGrowsAndSeekIsBounded)
{
    EXPECT_EQ(eval(R"(
        local b = blob(4);
        b.seek(2); b.writen(0x01020304, 'i');
        print(b.len() + " " + b[0] + b[1] + " " + b[2] + "," + b[5]);
        b.seek(-1, 'e'); print(" " + b.tell());
        b.seek(-3, 'c'); print(" " + b.tell());
        b.resize(2); print(" " + b.len() + " " + b.tell());
        b.resize(5); print(" " + b[4]);
    )"),
              "6 00 4,1 5 2 2 2 0");
    // seek answers 0 when it moved, -1 (and stays) when the target is outside the blob
    EXPECT_EQ(eval("local b = blob(4); b.seek(1); print(b.seek(4) + \" \" + b.seek(5) + \" \" + b.seek(-1) + \" \" + b.tell());"),
              "0 -1 -1 4");
    EXPECT_EQ(eval("blob(4).seek(0, 'x');"), "ERROR: invalid origin");
    EXPECT_EQ(eval("blob(-1);"), "ERROR: cannot create blob with negative size");
    EXPECT_EQ(eval("local b = blob(2); b.seek(1); b.readn('w');"), "ERROR: io error");
}

// A stored value keeps its low eight bits, so 0x1FF and -1 both become 255.
TEST_F(StdlibBlobTest, IndexingIterationAndTypeof)
{
    EXPECT_EQ(eval(R"(
        local b = blob(3);
        b[0] = 65; b[1] = 0x1FF; b[2] = -1;
        foreach (i, v in b) print(i + "=" + v + " ");
        print(typeof b);
    )"),
              "0=65 1=255 2=255 blob");
    EXPECT_EQ(eval("local b = blob(3); print(b[3]);"), "ERROR: the index '3' does not exist");
    EXPECT_EQ(eval("local b = blob(3); b[-1] = 0;"), "ERROR: the index '-1' does not exist");
    EXPECT_EQ(eval("local n = 0; foreach (v in blob(0)) n++; print(n);"), "0");
}

// The clone's write lands on byte 0 and replaces the 9 with 7, so its length stays 2 while a[0] is
// still 1.
TEST_F(StdlibBlobTest, CloneOwnsItsOwnBytes)
{
    EXPECT_EQ(eval(R"(
        local a = blob(2); a[0] = 1;
        local c = clone a;
        c[0] = 9; c.writen(7, 'b');
        print(a[0] + " " + a.len() + " " + c[0] + " " + c.len());
    )"),
              "1 2 7 2");
}

// From position 1 of the bytes 1, 2, 3, 4 a request for 8 yields 2, 3, 4. Written twice, that puts
// 2, 4, 2, 4 at indices 0, 2, 3 and 5. A short read succeeds, but one with nothing left is an
// error.
TEST_F(StdlibBlobTest, ReadBlobAndWriteBlobCopyRanges)
{
    EXPECT_EQ(eval(R"(
        local a = blob();
        a.writen(0x04030201, 'i');
        a.seek(1);
        local part = a.readblob(8);
        local c = blob();
        c.writeblob(part); c.writeblob(part);
        print(part.len() + " " + c.len() + " " + c[0] + c[2] + c[3] + c[5]);
    )"),
              "3 6 2424");
    EXPECT_EQ(eval("local a = blob(2); a.seek(2); a.readblob(1);"), "ERROR: no data left to read");
    // A size far past the end (as corrupt data would give) reads what is there, without allocating it.
    EXPECT_EQ(eval("local a = blob(3); a.seek(1); print(a.readblob(0x7FFFFFFF).len());"), "2");
    EXPECT_EQ(eval("blob(2).writeblob(3);"), "ERROR: parameter 1 has an invalid type 'integer' ; expected: 'instance'");
}

// The blob starts as 44 33 22 11, 66 55, 77. Swapping pairs gives 33 44 11 22, 55 66 and leaves
// the odd last byte alone; swapping fours then turns the front into 22 11 44 33. The number form
// of swap2 drops the upper half of 0xABCD1234. The casts keep the bits, so 1.0 becomes 0x3F800000,
// which is 1065353216.
TEST_F(StdlibBlobTest, SwapsAndCasts)
{
    EXPECT_EQ(eval(R"(
        local b = blob();
        b.writen(0x11223344, 'i'); b.writen(0x5566, 'w'); b.writen(0x77, 'b');
        b.swap2();
        print(format("%02x%02x%02x%02x %02x%02x %02x ", b[0], b[1], b[2], b[3], b[4], b[5], b[6]));
        b.swap4();
        print(format("%02x%02x%02x%02x ", b[0], b[1], b[2], b[3]));
        print(format("%x %x %x ", swap2(0x1234), swap4(0x11223344), swap2(0xABCD1234)));
        print(castf2i(1.0) + " " + casti2f(0x40490fdb) + " " + castf2i(swapfloat(swapfloat(2.5))));
    )"),
              "33441122 5566 77 22114433 3412 44332211 3412 1065353216 3.14159 1075838976");
}

TEST_F(StdlibBlobTest, CInterfaceCreatesAndReadsBlobs)
{
    SQUserPointer payload = sqstd_createblob(m_vm, 8);
    ASSERT_NE(payload, nullptr);
    std::memcpy(payload, "abcdefgh", 8);
    EXPECT_EQ(sqstd_getblobsize(m_vm, -1), 8);
    SQUserPointer again = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(m_vm, -1, &again)));
    EXPECT_EQ(again, payload);
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, "cblob", -1);
    // The blob lies below the table and the key, hence -3. With the copy pushed, the table is at
    // -3 in turn; newslot takes the key and value off, which leaves the table and the blob for the
    // pop.
    sq_push(m_vm, -3);
    sq_newslot(m_vm, -3, SQFalse);
    sq_pop(m_vm, 2);
    EXPECT_EQ(eval("print(cblob.len() + \" \" + cblob[7]);"), "8 104");
    sq_pushinteger(m_vm, 3);
    EXPECT_EQ(sqstd_getblobsize(m_vm, -1), -1);
    EXPECT_TRUE(SQ_FAILED(sqstd_getblob(m_vm, -1, &again)));
    sq_poptop(m_vm);
    EXPECT_EQ(sqstd_createblob(m_vm, -1), nullptr);
}

SQUnsignedInteger g_largestAllocation = 0;
// Signed, so giving back more than was counted shows as a negative number instead of wrapping.
int64_t g_blobLiveBytes = 0;

void* blobCountingAlloc(SQUnsignedInteger size)
{
    g_largestAllocation = size > g_largestAllocation ? size : g_largestAllocation;
    g_blobLiveBytes += size;
    return std::malloc(size);
}

void* blobCountingRealloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize)
{
    g_largestAllocation = newsize > g_largestAllocation ? newsize : g_largestAllocation;
    // A resize counts the difference: going from 100 to 250 bytes adds 150.
    g_blobLiveBytes += int64_t(newsize) - int64_t(oldsize);
    return std::realloc(p, newsize);
}

void blobCountingFree(void* p, SQUnsignedInteger size)
{
    g_blobLiveBytes -= size;
    std::free(p);
}

TEST(StdlibBlobMemory, BlobBuffersComeFromTheVmAllocator)
{
    g_largestAllocation = 0;
    g_blobLiveBytes = 0;
    // Set before sq_open and restored after sq_close, because a block must be freed by the
    // allocator that made it. The test does without the fixture, whose SetUp would open a VM
    // before these functions are in place.
    sq_setallocator(blobCountingAlloc, blobCountingRealloc, blobCountingFree);
    HSQUIRRELVM v = sq_open(1024);
    ASSERT_NE(v, nullptr);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    SQUserPointer payload = sqstd_createblob(v, 100000);
    EXPECT_NE(payload, nullptr);
    EXPECT_GE(g_largestAllocation, 100000u);
    sq_pop(v, 2);
    sq_close(v);
    sq_setallocator(nullptr, nullptr, nullptr);
    EXPECT_EQ(g_blobLiveBytes, 0) << "every byte handed out was given back with its size";
}

} // namespace
