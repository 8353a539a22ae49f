// Checked printf-style formatting: each conversion is parsed, matched with its argument and then
// formatted alone through snprintf with a rebuilt, known-safe conversion.
#include "ui/text/TextFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// One parsed conversion: parseSpec fills it and formatOne rebuilds a format string from it. In
// width and precision, -1 means not given, which is different from 0.
struct Spec {
    std::string flags;
    int32_t width = -1;
    int32_t precision = -1;
    bool longInt = false;
    char conversion = 0;
};

// Digits at *p as a number (*value untouched without digits); false when there are more than
// three or the value passes the limit.
bool readNumber(const char*& p, int32_t* value) {
    int32_t n = 0, digits = 0;
    while (*p >= '0' && *p <= '9') {
        // Counting before the digit is added keeps n at 999 or less, so it cannot overflow.
        // Leading zeros count too: "0001" is refused.
        if (++digits > 3)
            return false;
        n = n * 10 + (*p++ - '0');
    }
    if (digits > 0)
        *value = n;
    return n <= kTextFormatMaxWidth;
}

// Parses the conversion after a '%'; false for anything outside the accepted grammar.
bool parseSpec(const char*& p, Spec* spec) {
    // The '\0' test must come first, because strchr also matches the terminator of its own list
    // and the loop would run past the end.
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
        spec->flags += *p++;
    // A '*' would make snprintf take the width from a further argument, and formatOne passes just
    // one.
    if (*p == '*' || !readNumber(p, &spec->width))
        return false;
    if (*p == '.') {
        ++p;
        // A '.' without digits means precision 0, since readNumber then leaves the value alone:
        // "%.f" prints no decimals.
        spec->precision = 0;
        if (*p == '*' || !readNumber(p, &spec->precision))
            return false;
    }
    // Length modifiers only widen integers; the argument's own kind decides the rest.
    while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't') {
        if (*p == 'l' || *p == 'z' || *p == 'j' || *p == 't')
            spec->longInt = true;
        ++p;
    }
    // This also keeps '\0' away from kindOf, where strchr would match it and report an Int.
    if (*p == '\0')
        return false;
    spec->conversion = *p++;
    return true;
}

// Conversions outside the three lists, such as 'n' and 'p', set *known to false; the Int returned
// with them has no meaning.
TextFormatArg::Kind kindOf(char conversion, bool* known) {
    *known = true;
    if (std::strchr("diuoxXc", conversion) != nullptr)
        return TextFormatArg::Int;
    if (std::strchr("fFeEgGaA", conversion) != nullptr)
        return TextFormatArg::Float;
    if (conversion == 's')
        return TextFormatArg::String;
    *known = false;
    return TextFormatArg::Int;
}

std::string formatOne(const Spec& spec, const TextFormatArg& arg) {
    std::string f = "%" + spec.flags;
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0)
        f += "." + std::to_string(spec.precision);
    // Width and precision are each capped by parseSpec; anything still longer, such as a long
    // string without a precision, is cut by snprintf to fit.
    char buffer[kTextFormatMaxWidth * 2 + 64];
    switch (spec.conversion) {
    case 'd':
    case 'i':
        f += "lld";
        std::snprintf(buffer, sizeof(buffer), f.c_str(), static_cast<long long>(arg.integer));
        break;
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        f += "ll";
        f += spec.conversion;
        // Without a widening modifier the low 32 bits alone are printed: -1 gives ffffffff with %x
        // and sixteen f digits with %lx.
        const unsigned long long value = spec.longInt ? static_cast<unsigned long long>(arg.integer)
                                                      : static_cast<unsigned long long>(uint32_t(arg.integer));
        std::snprintf(buffer, sizeof(buffer), f.c_str(), value);
        break;
    }
    case 'c':
        f += 'c';
        std::snprintf(buffer, sizeof(buffer), f.c_str(), int(uint8_t(arg.integer)));
        break;
    case 's':
        f += 's';
        std::snprintf(buffer, sizeof(buffer), f.c_str(), arg.text);
        break;
    default:
        // kindOf has already turned away unknown letters, so what arrives here is a floating-point
        // conversion.
        f += spec.conversion;
        std::snprintf(buffer, sizeof(buffer), f.c_str(), arg.real);
        break;
    }
    return buffer;
}

} // namespace

bool formatTextChecked(const char* format, std::span<const TextFormatArg> args, std::string* out, size_t limit) {
    if (format == nullptr || out == nullptr)
        return false;
    std::string result;
    size_t next = 0;
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            result += '%';
            ++p;
            continue;
        }
        Spec spec;
        if (!parseSpec(p, &spec))
            return false;
        bool known = false;
        const TextFormatArg::Kind kind = kindOf(spec.conversion, &known);
        // Kinds must match exactly, with no conversion between Int and Float. A failure leaves
        // *out untouched, and surplus arguments are ignored.
        if (!known || next >= args.size() || args[next].kind != kind)
            return false;
        if (kind == TextFormatArg::String && args[next].text == nullptr)
            return false;
        result += formatOne(spec, args[next++]);
    }
    // The limit counts bytes, and passing it shortens the text rather than failing the call.
    if (result.size() > limit)
        result.resize(limit);
    *out = std::move(result);
    return true;
}
