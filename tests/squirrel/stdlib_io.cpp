// Io library: file access through embedder hooks (an in-memory back end that reads all or nothing,
// as the game's archive stream does), source encodings, compiled scripts, the read-only policy and
// the file class.
#include "stdlib_fixture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// In-memory files behind the hook table; counts opens and closes so leaks show.
struct MemoryFiles {
    // An open file keeps its name and looks the bytes up at each access, so handles on the same
    // name share the contents but have their own positions.
    struct Handle {
        std::string name;
        int64_t pos = 0;
    };
    // Static, because the hooks are plain functions with no context argument. The contents
    // therefore outlive a test, and reset has to run before the next one.
    static inline std::map<std::string, std::vector<uint8_t>> files;
    static inline std::vector<std::string> openedNames;
    static inline int openCount = 0;
    static inline int closeCount = 0;

    static void reset()
    {
        files.clear();
        openedNames.clear();
        openCount = 0;
        closeCount = 0;
    }

    static SQFILE open(const SQChar* name, const SQChar* mode)
    {
        // Recorded before the lookup, so names that fail to open are listed too.
        openedNames.push_back(name);
        // A mode with 'w' creates the file or empties it at once. Other modes need an existing
        // entry and leave its bytes alone, so "rb+" does not truncate.
        bool writing = std::strchr(mode, 'w') != nullptr;
        if (writing) {
            files[name].clear();
        } else if (!files.count(name)) {
            return nullptr;
        }
        // Counted after the missing-file return, so that a failed open does not upset the
        // comparison with closeCount.
        ++openCount;
        return new Handle{name, 0};
    }

    // All or nothing: a request running past the end transfers nothing.
    static SQInteger read(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
    {
        auto* h = static_cast<Handle*>(file);
        const auto& data = files[h->name];
        // Widened before multiplying, so a large size times count cannot overflow a 32-bit script
        // integer.
        int64_t bytes = int64_t(size) * count;
        // seek accepts positions outside the file, so both ends are checked here. At position 8192
        // of a 10000-byte file, a request for 4096 would end at 12288: it returns 0 and the
        // position stays at 8192.
        if (h->pos < 0 || h->pos + bytes > static_cast<int64_t>(data.size())) {
            return 0;
        }
        std::memcpy(buffer, data.data() + h->pos, static_cast<size_t>(bytes));
        h->pos += bytes;
        // Counts elements, not bytes, as fread does.
        return count;
    }

    static SQInteger write(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
    {
        auto* h = static_cast<Handle*>(file);
        auto& data = files[h->name];
        size_t bytes = static_cast<size_t>(size) * static_cast<size_t>(count);
        // Grows the file just enough for the write. With 3 bytes and the position at 5, writing 2
        // makes the size 7, and resize fills bytes 3 and 4 with zeros.
        if (data.size() < static_cast<size_t>(h->pos) + bytes) {
            data.resize(static_cast<size_t>(h->pos) + bytes);
        }
        std::memcpy(data.data() + h->pos, buffer, bytes);
        h->pos += static_cast<int64_t>(bytes);
        return count;
    }

    static SQInteger seek(SQFILE file, SQInteger offset, SQInteger origin)
    {
        auto* h = static_cast<Handle*>(file);
        int64_t size = static_cast<int64_t>(files[h->name].size());
        // The new position is not checked against the size; -1 is returned just for an unknown
        // origin. A position outside the file shows up later, when read returns 0.
        switch (origin) {
        case SQ_SEEK_SET: h->pos = offset; return 0;
        case SQ_SEEK_CUR: h->pos += offset; return 0;
        case SQ_SEEK_END: h->pos = size + offset; return 0;
        default: return -1;
        }
    }

    static SQInteger tell(SQFILE file) { return static_cast<SQInteger>(static_cast<Handle*>(file)->pos); }

    static SQInteger eof(SQFILE file)
    {
        auto* h = static_cast<Handle*>(file);
        // Compares positions, so the end is reported as soon as the last byte has been read. C's
        // feof would wait for a read that fails.
        return h->pos >= static_cast<int64_t>(files[h->name].size()) ? 1 : 0;
    }

    static SQInteger close(SQFILE file)
    {
        ++closeCount;
        delete static_cast<Handle*>(file);
        return 0;
    }
};

// Read-only hooks, as the game installs them: no write, flush or tell entries.
constexpr SQFileHooks kReadOnlyHooks = {MemoryFiles::open, MemoryFiles::read, nullptr, MemoryFiles::seek,
                                        nullptr, nullptr, MemoryFiles::eof, MemoryFiles::close};
// The entries stand in the order open, read, write, seek, tell, flush, eof, close. Flush stays
// null here as well.
constexpr SQFileHooks kReadWriteHooks = {MemoryFiles::open, MemoryFiles::read,  MemoryFiles::write,
                                         MemoryFiles::seek, MemoryFiles::tell,  nullptr,
                                         MemoryFiles::eof,  MemoryFiles::close};

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> head, const std::string& tail = {})
{
    std::vector<uint8_t> out(head);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Puts the byte order mark first, then two bytes per code unit, split by shifts so the result does
// not depend on the host. U+00E9 becomes E9 00 in little-endian order and 00 E9 in big-endian.
// U+1F600 takes two units, D83D and DE00, so it tests surrogate pairs.
std::vector<uint8_t> utf16(const std::u16string& text, bool littleEndian)
{
    std::vector<uint8_t> out;
    if (littleEndian) {
        out = {0xFF, 0xFE};
    } else {
        out = {0xFE, 0xFF};
    }
    for (char16_t u : text) {
        uint8_t lo = static_cast<uint8_t>(u & 0xFF);
        uint8_t hi = static_cast<uint8_t>(u >> 8);
        if (littleEndian) {
            out.push_back(lo);
            out.push_back(hi);
        } else {
            out.push_back(hi);
            out.push_back(lo);
        }
    }
    return out;
}

class StdlibIoTest : public StdlibTest {
protected:
    void SetUp() override
    {
        MemoryFiles::reset();
        StdlibTest::SetUp();
        // Tests start without a write entry; those that write install kReadWriteHooks themselves.
        sqstd_setfilehooks(&kReadOnlyHooks);
    }

    void TearDown() override
    {
        // Runs before the comparison, because closing the VM releases file objects that scripts
        // still hold, and that closes their handles. The base class removes the hooks after
        // sq_close, so those closes still reach MemoryFiles.
        StdlibTest::TearDown();
        EXPECT_EQ(MemoryFiles::openCount, MemoryFiles::closeCount) << "file left open";
    }

    // Loads a file through sqstd_loadfile, runs it and returns its string result or the error.
    std::string loadAndRun(const char* name)
    {
        SQInteger top = sq_gettop(m_vm);
        if (SQ_FAILED(sqstd_loadfile(m_vm, name, SQFalse))) {
            return "ERROR: " + lastError();
        }
        sq_pushroottable(m_vm);
        std::string result;
        if (SQ_FAILED(sq_call(m_vm, 1, SQTrue, SQTrue))) {
            result = "ERROR: " + lastError();
        } else {
            const SQChar* s = nullptr;
            // Pushes the text form of the result, which lets a script that returns nothing be
            // compared as "null".
            sq_tostring(m_vm, -1);
            sq_getstring(m_vm, -1, &s);
            result = s ? s : "";
        }
        // Drops the closure, the result and its text together. The string was copied into result
        // first, as its characters belong to the VM.
        sq_settop(m_vm, top);
        return result;
    }
};

// The good files share one expected UTF-8 text, so the UTF-16 ones must be converted on loading.
// "badbom.nut" begins like a UTF-8 mark but has a wrong third byte, which is an error and not
// plain source. The one-byte and empty files are too short for a mark and still compile; without a
// return they give null.
TEST_F(StdlibIoTest, SourceEncodingsAreRecognisedByTheirMark)
{
    const std::string body = "return \"caf\xC3\xA9 \xF0\x9F\x98\x80\";";
    const std::string expected = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    MemoryFiles::files["plain.nut"] = bytes({}, body);
    MemoryFiles::files["bom.nut"] = bytes({0xEF, 0xBB, 0xBF}, body);
    MemoryFiles::files["le.nut"] = utf16(u"return \"caf\u00E9 \U0001F600\";", true);
    MemoryFiles::files["be.nut"] = utf16(u"return \"caf\u00E9 \U0001F600\";", false);
    MemoryFiles::files["badbom.nut"] = bytes({0xEF, 0xBB, 0x00}, body);
    // Shorter than the loader's read chunk at the end, which the all-or-nothing reads must not lose.
    MemoryFiles::files["long.nut"] = bytes({}, std::string(5000, ' ') + body);
    MemoryFiles::files["tiny.nut"] = bytes({}, "1");
    MemoryFiles::files["empty.nut"] = {};

    EXPECT_EQ(loadAndRun("plain.nut"), expected);
    EXPECT_EQ(loadAndRun("bom.nut"), expected);
    EXPECT_EQ(loadAndRun("le.nut"), expected);
    EXPECT_EQ(loadAndRun("be.nut"), expected);
    EXPECT_EQ(loadAndRun("long.nut"), expected);
    EXPECT_EQ(loadAndRun("badbom.nut"), "ERROR: Unrecognozed ecoding");
    EXPECT_EQ(loadAndRun("tiny.nut"), "null");
    EXPECT_EQ(loadAndRun("empty.nut"), "null");
    EXPECT_EQ(loadAndRun("missing.nut"), "ERROR: cannot open the file");
}

TEST_F(StdlibIoTest, CompiledScriptRoundTripsThroughTheHooks)
{
    sqstd_setfilehooks(&kReadWriteHooks);
    sqstd_setfilewriteaccess(SQTrue);
    MemoryFiles::files["src.nut"] = bytes({}, "local t = [1, 2, 3]; return \"sum\" + (t[0] + t[1] + t[2]);");
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_loadfile(m_vm, "src.nut", SQFalse)));
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_writeclosuretofile(m_vm, "out.cnut")));
    sq_poptop(m_vm);
    const auto& compiled = MemoryFiles::files["out.cnut"];
    ASSERT_GE(compiled.size(), 2u);
    // The tag is stored low byte first, so the second byte is shifted up before comparing.
    EXPECT_EQ(compiled[0] | (compiled[1] << 8), SQ_BYTECODE_STREAM_TAG);
    // Revoked before loading, which shows that reading a compiled script needs no write access.
    // The same loader call takes source and compiled files.
    sqstd_setfilewriteaccess(SQFalse);
    EXPECT_EQ(loadAndRun("out.cnut"), "sum6");
}

TEST_F(StdlibIoTest, WritingIsRefusedUnlessAllowed)
{
    // These hooks can write, so the refusals below come from the access setting and not from a
    // missing entry.
    sqstd_setfilehooks(&kReadWriteHooks);
    MemoryFiles::files["data.bin"] = bytes({1, 2, 3});
    EXPECT_EQ(sqstd_fopen("data.bin", "wb"), nullptr);
    EXPECT_EQ(sqstd_fopen("data.bin", "rb+"), nullptr);
    EXPECT_EQ(sqstd_fopen("data.bin", "a"), nullptr);
    EXPECT_EQ(eval("file(\"data.bin\", \"wb\");"), "ERROR: cannot open file");
    EXPECT_EQ(eval("writeclosuretofile(\"x.cnut\", function() {});"), "ERROR: cannot open the file");
    // The open hook empties a file for 'w', so three remaining bytes show that the refusal came
    // before the hook was called.
    EXPECT_EQ(MemoryFiles::files["data.bin"].size(), 3u) << "a refused open must not truncate";
    // Uses count, because indexing the map would create the entry it looks for.
    EXPECT_EQ(MemoryFiles::files.count("x.cnut"), 0u);
    // Reading stays allowed.
    EXPECT_EQ(eval("local f = file(\"data.bin\", \"rb\"); print(f.readn('b'));"), "1");
}

TEST_F(StdlibIoTest, ReadOnlyBackEndFailsWritesCleanly)
{
    MemoryFiles::files["data.bin"] = bytes({1, 2, 3});
    sqstd_setfilewriteaccess(SQTrue);
    // The hooks have no write entry: the open is passed on, the write fails as an io error.
    EXPECT_EQ(eval("local f = file(\"data.bin\", \"rb+\"); f.writen(1, 'b');"), "ERROR: io error");
    EXPECT_EQ(eval("local f = file(\"data.bin\", \"rb\"); print(\"\" + f.tell() + \" \" + (f.flush() == null));"),
              "-1 true");
}

TEST_F(StdlibIoTest, FileClassReadsNumbersBlobsAndSeeks)
{
    // Little-endian fields of 4 + 2 + 1 + 1 + 4 + 2 = 14 bytes. The pair FF FE is 0xFEFF, which
    // reads as -257 with 's' and as 65279 with 'w'. The last two bytes, 0x68 and 0x69, give 0x6968
    // = 26984. The seek by -2 from position 6 returns to 4, so 65279 appears twice.
    std::vector<uint8_t> data = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFE, 0xFF, 0x80, 0x00, 0x00, 0xC0, 0x3F, 'h', 'i'};
    MemoryFiles::files["data.bin"] = data;
    EXPECT_EQ(eval(R"(
        local f = file("data.bin", "rb");
        print(format("%x ", f.readn('i')));
        print("" + f.readn('s') + " " + f.readn('b') + " " + f.readn('c') + " ");
        print("" + f.readn('f') + " ");
        local b = f.readblob(2);
        print("" + b.len() + ":" + b[0] + "," + b[1] + " " + (f.eos() != null));
        f.seek(-2, 'e');
        print(" " + f.readn('w'));
        f.seek(4);
        print(" " + f.readn('w'));
        f.seek(-2, 'c');
        print(" " + f.readn('w') + " " + typeof f);
    )"),
              "12345678 -257 255 -128 1.5 2:104,105 true 26984 65279 65279 file");
    // One byte is left at 13 and an integer needs four, so the read fails as a whole.
    EXPECT_EQ(eval("local f = file(\"data.bin\", \"rb\"); f.seek(13); f.readn('i');"), "ERROR: io error");
    EXPECT_EQ(eval("local f = file(\"data.bin\", \"rb\"); f.seek(14); f.readblob(4);"),
              "ERROR: no data left to read");
    EXPECT_EQ(eval("file(\"nothere.bin\", \"rb\");"), "ERROR: cannot open file");
    // These hooks cannot tell the position, so the length is unknown: a huge size is read piecewise
    // down to the last byte although the back end reads all or nothing.
    MemoryFiles::files["big.bin"] = std::vector<uint8_t>(10000, 7);
    EXPECT_EQ(eval("local f = file(\"big.bin\", \"rb\"); local b = f.readblob(0x7FFFFFFF); print(b.len() + \" \" + b.tell() + \" \" + b[8191]);"),
              "10000 0 7");
    EXPECT_EQ(eval("local f = file(\"data.bin\", \"rb\"); f.readn('z');"), "ERROR: invalid format");
}

TEST_F(StdlibIoTest, DoFileRunsWithTheCallersThisAndReturnsItsValue)
{
    MemoryFiles::files["lib.nut"] = bytes({}, "answer <- 42; return this.base + 1;");
    MemoryFiles::files["bad.nut"] = bytes({}, "local = ;");
    // The file runs with the root table as its this: it finds base there, returns 9 + 1, and
    // leaves the new slot answer where the caller can read it.
    EXPECT_EQ(eval("base <- 9; print(\"\" + dofile(\"lib.nut\") + \" \" + answer);"), "10 42");
    EXPECT_EQ(eval("local f = loadfile(\"lib.nut\"); print(typeof f);"), "function");
    std::string r = eval("loadfile(\"bad.nut\", true);");
    // rfind with position 0 tests for a prefix: the script call fails as well as printing the
    // message.
    EXPECT_EQ(r.rfind("ERROR: ", 0), 0u) << r;
    EXPECT_NE(m_output.find("bad.nut"), std::string::npos) << "raiseerror prints the compile error: " << m_output;
    m_output.clear();
    eval("loadfile(\"bad.nut\");");
    EXPECT_EQ(m_output.find("bad.nut"), std::string::npos) << "without raiseerror nothing is printed";
    // The loader opened exactly the names it was given.
    EXPECT_EQ(MemoryFiles::openedNames.front(), "lib.nut");
}

TEST_F(StdlibIoTest, CDoFileLeavesThisAndOptionallyTheResult)
{
    MemoryFiles::files["ret.nut"] = bytes({}, "return 5;");
    MemoryFiles::files["throws.nut"] = bytes({}, "throw \"nope\";");
    SQInteger top = sq_gettop(m_vm);
    sq_pushroottable(m_vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(m_vm, "ret.nut", SQTrue, SQFalse)));
    // The table pushed as this stays, with the result above it. Without a result, or after a
    // failure, the table alone remains, as the checks of top + 1 below confirm.
    ASSERT_EQ(sq_gettop(m_vm), top + 2);
    SQInteger result = 0;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(m_vm, -1, &result)));
    EXPECT_EQ(result, 5);
    EXPECT_EQ(sq_gettype(m_vm, -2), OT_TABLE);
    sq_poptop(m_vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(m_vm, "ret.nut", SQFalse, SQFalse)));
    EXPECT_EQ(sq_gettop(m_vm), top + 1);
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(m_vm, "throws.nut", SQTrue, SQFalse)));
    EXPECT_EQ(sq_gettop(m_vm), top + 1);
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(m_vm, "absent.nut", SQTrue, SQFalse)));
    EXPECT_EQ(sq_gettop(m_vm), top + 1);
    sq_settop(m_vm, top);
}

TEST_F(StdlibIoTest, DefaultHooksUseRuntimeFilesAndStandardStreamsExist)
{
    sqstd_setfilehooks(nullptr);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "nerith_sqstd_io_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "script.cnut").string();
    ASSERT_TRUE(run("source_fn <- function(a) { return a * 3; }"));
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, "source_fn", -1);
    // The lookup replaces the key with the function, which puts the closure on top, where the file
    // writer expects it. The refused write leaves it there for the second attempt.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_vm, -2)));
    EXPECT_TRUE(SQ_FAILED(sqstd_writeclosuretofile(m_vm, path.c_str()))) << "refused without write access";
    sqstd_setfilewriteaccess(SQTrue);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_writeclosuretofile(m_vm, path.c_str())));
    sqstd_setfilewriteaccess(SQFalse);
    sq_pop(m_vm, 2);
    // The file holds the function itself, not a script that creates it, so what loadfile returns
    // can be called directly: 14 * 3 = 42.
    EXPECT_EQ(eval("print(loadfile(\"" + path + "\")(14));"), "42");
    EXPECT_EQ(eval("print(typeof stdout + typeof stdin + typeof stderr);"), "filefilefile");
    std::filesystem::remove_all(dir);
}

TEST_F(StdlibIoTest, CreateFileAndGetFileWrapAHandle)
{
    MemoryFiles::files["h.bin"] = bytes({7});
    SQFILE handle = sqstd_fopen("h.bin", "rb");
    ASSERT_NE(handle, nullptr);
    // SQTrue hands the handle over to the file object, so the test must not close it.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_createfile(m_vm, handle, SQTrue)));
    SQFILE back = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getfile(m_vm, -1, &back)));
    EXPECT_EQ(back, handle);
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, "h", -1);
    sq_push(m_vm, -3);
    sq_newslot(m_vm, -3, SQFalse);
    sq_pop(m_vm, 2);
    // After the pops above, the slot h holds the last reference. Setting it to null destroys the
    // object at once, so the close is counted before the VM goes.
    EXPECT_EQ(eval("print(h.readn('b')); h = null;"), "7");
    EXPECT_EQ(MemoryFiles::closeCount, 1) << "an owned handle is closed with its object";
    sq_pushinteger(m_vm, 1);
    EXPECT_TRUE(SQ_FAILED(sqstd_getfile(m_vm, -1, &back)));
    sq_poptop(m_vm);
}

} // namespace
