// Fuzzes the string library's regular expressions, whose patterns come from scripts: the input's
// first line is the pattern, the rest the subject. Compiling must fail cleanly or give a program
// whose search and match stay inside the subject and end.
#include "sqstdstring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string pattern = input.substr(0, newline).c_str();
    std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern.c_str(), &error);
    if (!rex) {
        return 0;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    const SQChar* matchBegin = nullptr;
    const SQChar* matchEnd = nullptr;
    if (sqstd_rex_searchrange(rex, begin, end, &matchBegin, &matchEnd)) {
        for (SQInteger i = 0; i < sqstd_rex_getsubexpcount(rex); ++i) {
            SQRexMatch m;
            sqstd_rex_getsubexp(rex, i, &m);
            if (m.begin && (m.begin < begin || m.begin + m.len > end)) {
                std::abort();
            }
        }
    }
    sqstd_rex_matchrange(rex, begin, end);
    sqstd_rex_free(rex);
    return 0;
}
