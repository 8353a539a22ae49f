// The script VM's back ends: scripts and data files read through the framework's files with the
// script library's seek origins mapped exactly, read-only access, and VM memory from the System
// heap.
#include "ambrix/file/ScriptVmHooks.h"

#include "MountedRootSupport.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

#include <sqstdaux.h>
#include <sqstdblob.h>

#include <cstdarg>
#include <cstdio>
#include <string>

using namespace ambrix;

namespace {

// Tests the Squirrel hooks in two ways: through scripts run in a VM, and by calling the file hook
// table directly. The hooks are installed before a VM is opened and removed after it is closed,
// because the VM takes and returns its memory through them. Script output gathers in g_printed, a
// global because Squirrel's print callback is a plain function; run() empties it before each
// script and returns it afterwards. Heap allocation counts taken before and after show which heap
// was used and that all was given back.
std::string g_printed;

// Appends, since a script may print several times in one run. A single print is cut at 1,023
// characters by the buffer.
void capturePrint(HSQUIRRELVM, const SQChar* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    g_printed += buffer;
}

class ScriptGlueTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so the failure is asked
        // for here before the hooks go in.
        if (HasFatalFailure())
            return;
        installScriptVmHooks();
        g_printed.clear();
    }
    // The VM is closed while the hooks are still installed, as closing it frees its blocks and
    // open files through them. m_vm is null when the test opened no VM or closed it itself.
    void TearDown() override {
        if (m_vm != nullptr)
            sq_close(m_vm);
        removeScriptVmHooks();
        MountedRootTest::TearDown();
    }

    void openVm() {
        m_vm = sq_open(1024);
        ASSERT_NE(m_vm, nullptr);
        sq_setprintfunc(m_vm, capturePrint);
        // The two register calls add their classes and functions to the table on top of the stack,
        // so the root table is pushed first and popped once they are done.
        sq_pushroottable(m_vm);
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_iolib(m_vm)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_bloblib(m_vm)));
        sqstd_seterrorhandlers(m_vm);
        sq_poptop(m_vm);
    }

    // Runs source; answers what it printed, or "ERROR" when it failed.
    std::string run(const std::string& source) {
        g_printed.clear();
        // Compiling pushes a closure that the call leaves behind, and a failure may stop at either
        // step. Going back to the saved top evens the stack in every case.
        const SQInteger top = sq_gettop(m_vm);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(m_vm, source.c_str(), SQInteger(source.size()), "test", SQTrue));
        if (ok) {
            // The root table is the script's "this", the one parameter counted in sq_call().
            sq_pushroottable(m_vm);
            ok = SQ_SUCCEEDED(sq_call(m_vm, 1, SQFalse, SQFalse));
        }
        sq_settop(m_vm, top);
        return ok ? g_printed : "ERROR";
    }

    HSQUIRRELVM m_vm = nullptr;
};

} // namespace

TEST_F(ScriptGlueTest, TheVmAllocatesFromTheSystemHeap) {
    // Both counts are taken before the VM exists, so that its whole life, from opening to closing,
    // lies between them and the final check.
    const int64_t systemBefore = getHeapAllocationCount(HEAP_KIND_SYSTEM);
    const int64_t userBefore = getHeapAllocationCount(HEAP_KIND_USER);
    openVm();
    ASSERT_EQ(run("local t = {}\nfor (local i = 0; i < 200; ++i) t[i] <- \"s\" + i; print(t.len());"), "200");
    EXPECT_GT(getHeapAllocationCount(HEAP_KIND_SYSTEM), systemBefore + 10);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBefore);
    vxgl::IMemoryAllocator* system = getHeapByKind(HEAP_KIND_SYSTEM);
    EXPECT_GT(system->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_RAW), 0u);
    // Closed here and not in TearDown(), so that the count can be compared; the null then keeps
    // TearDown() from closing it a second time.
    sq_close(m_vm);
    m_vm = nullptr;
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_SYSTEM), systemBefore) << "the VM gives every block back";
}

TEST_F(ScriptGlueTest, ScriptsLoadThroughTheFramework) {
    writeHostFile("script/hello.nut", "value <- 6 * 7; print(\"loaded \" + value);");
    writeHostFile("script/bom.nut", "\xEF\xBB\xBFprint(\"bom\");");
    // Longer than the loader's 4,096-byte chunks, ending in a part chunk: the reads are whole or
    // nothing, so the tail comes byte by byte and must still arrive complete.
    writeHostFile("script/long.nut", "// " + std::string(5000, '-') + "\nprint(\"long \" + (40 + 2));");
    openVm();
    EXPECT_EQ(run("dofile(\"ROOT:script/hello.nut\");"), "loaded 42");
    EXPECT_EQ(run("dofile(\"ROOT:script/bom.nut\");"), "bom") << "the loader seeks back to the start";
    // A file that cannot be opened makes dofile() raise a script error, which fails sq_call().
    EXPECT_EQ(run("dofile(\"ROOT:script/missing.nut\");"), "ERROR");
    EXPECT_EQ(run("dofile(\"ROOT:script/long.nut\");"), "long 42");
}

TEST_F(ScriptGlueTest, FileObjectsSeekAndMeasureLikeTheCLibrary) {
    writeHostFile("data.bin", "0123456789");
    openVm();
    EXPECT_EQ(run("local f = file(\"ROOT:data.bin\", \"rb\"); print(f.len() + \" \" + f.tell());"), "10 0");
    // Three back from the end of 10 bytes is position 7, where the character '7' has the byte
    // value 55.
    EXPECT_EQ(run("local f = file(\"ROOT:data.bin\", \"rb\"); f.seek(-3, 'e'); print(f.tell() + \" \" + f.readn('b'));"),
              "7 55");
    // Without an origin, seek() counts from the start: 4, then 2 further from the current
    // position, gives 6.
    EXPECT_EQ(run("local f = file(\"ROOT:data.bin\", \"rb\"); f.seek(4); f.seek(2, 'c'); print(f.tell());"), "6");
    EXPECT_EQ(run("local f = file(\"ROOT:data.bin\", \"rb\"); f.seek(8); print(f.readblob(5).len());"), "2")
        << "readblob asks for no more than the file still holds";
    // seek answers 0 when it moved and -1 when the position lies outside the file
    EXPECT_EQ(run("local f = file(\"ROOT:data.bin\", \"rb\"); print(f.seek(10) + \" \" + f.seek(11) + \" \" + f.seek(-1));"),
              "0 -1 -1");
}

TEST_F(ScriptGlueTest, HooksReadSeekAndRefuseWriting) {
    writeHostFile("hooks.bin", "abcdef");
    const SQFileHooks& hooks = scriptFileHooks();
    const int64_t userBefore = getHeapAllocationCount(HEAP_KIND_USER);
    SQFILE file = hooks.open("ROOT:hooks.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBefore + 1) << "the file object lives in the User heap";

    char buffer[8] = {};
    // Size comes before count, as in fread(), and the answer counts elements, not bytes: 2
    // elements of 2 bytes.
    EXPECT_EQ(hooks.read(buffer, 2, 2, file), 2);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(hooks.read(buffer, 4, 1, file), 0) << "no whole element is left";
    EXPECT_EQ(hooks.read(buffer, 1, 4, file), 0) << "a read past the end reads nothing, not the two bytes left";
    // The two refused reads left the position where the first one put it.
    EXPECT_EQ(hooks.tell(file), 4);
    // End of file is judged by position, 4 of 6, so a read that failed past the end does not set
    // it as it would in C.
    EXPECT_EQ(hooks.eof(file), 0);
    struct Seek {
        SQInteger offset;
        SQInteger origin;
        SQInteger result;
        SQInteger position;
    };
    // The rows share one open file, so each starts where the one before stopped: 3 + 2 = 5, then 5
    // - 1 = 4. Position 6, the size itself, is allowed; 7, -1 and the unknown origin 3 are refused
    // and leave the position at 0.
    const Seek seeks[] = {
        {0, SQ_SEEK_SET, 0, 0},  {3, SQ_SEEK_SET, 0, 3}, {2, SQ_SEEK_CUR, 0, 5}, {-1, SQ_SEEK_CUR, 0, 4},
        {0, SQ_SEEK_END, 0, 6},  {-6, SQ_SEEK_END, 0, 0}, {1, SQ_SEEK_END, -1, 0}, {-1, SQ_SEEK_SET, -1, 0},
        {0, 3, -1, 0},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(hooks.seek(file, s.offset, s.origin), s.result) << s.offset << " " << s.origin;
        EXPECT_EQ(hooks.tell(file), s.position) << s.offset << " " << s.origin;
    }
    hooks.seek(file, 0, SQ_SEEK_END);
    EXPECT_EQ(hooks.eof(file), 1);
    // Write and flush are null, not functions that fail, so code using the table must test them
    // before a call.
    EXPECT_EQ(hooks.write, nullptr);
    EXPECT_EQ(hooks.flush, nullptr);
    EXPECT_EQ(hooks.close(file), 0);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBefore);

    // The file exists, so it is the mode that is refused; "r+" is turned down too because it also
    // asks for writing.
    EXPECT_EQ(hooks.open("ROOT:hooks.bin", "wb"), nullptr);
    EXPECT_EQ(hooks.open("ROOT:hooks.bin", "r+"), nullptr);
    EXPECT_EQ(hooks.open("ROOT:absent.bin", "rb"), nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_USER), userBefore) << "failed opens free their object";
}
