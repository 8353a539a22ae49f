// Tokenizer implementation: identifiers and keywords, numbers, strings, comments and operators.
#include "sqlexer.h"

#include <cstdlib>
#include <cstring>

namespace {
struct Keyword {
    const char* name;
    int token;
};
const Keyword kKeywords[] = {
    {"break", TK_BREAK},       {"case", TK_CASE},         {"catch", TK_CATCH},     {"class", TK_CLASS},
    {"clone", TK_CLONE},       {"continue", TK_CONTINUE}, {"const", TK_CONST},     {"default", TK_DEFAULT},
    {"delegate", TK_DELEGATE}, {"delete", TK_DELETE},     {"else", TK_ELSE},       {"enum", TK_ENUM},
    {"extends", TK_EXTENDS},   {"for", TK_FOR},           {"foreach", TK_FOREACH}, {"function", TK_FUNCTION},
    {"if", TK_IF},             {"in", TK_IN},             {"local", TK_LOCAL},     {"null", TK_NULL},
    {"resume", TK_RESUME},     {"return", TK_RETURN},     {"switch", TK_SWITCH},   {"this", TK_THIS},
    {"throw", TK_THROW},       {"try", TK_TRY},           {"typeof", TK_TYPEOF},   {"while", TK_WHILE},
    {"do", TK_DO},             {"parent", TK_PARENT},     {"yield", TK_YIELD},     {"constructor", TK_CONSTRUCTOR},
    {"vargc", TK_VARGC},       {"vargv", TK_VARGV},       {"instanceof", TK_INSTANCEOF},
    {"true", TK_TRUE},         {"false", TK_FALSE},       {"static", TK_STATIC},
};

bool isIdStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexVal(int c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
}  // namespace

SQLexer::SQLexer(SQLEXREADFUNC read, SQUserPointer up) : m_read(read), m_up(up)
{
    advance();
    // A UTF-8 byte-order mark is not part of the text.
    if (m_ch == 0xEF) {
        advance();
        if (m_ch == 0xBB) {
            advance();
            if (m_ch == 0xBF) {
                advance();
                m_errorPos = 0;
                return;
            }
        }
        setError("invalid byte-order mark", 1, 1);
    }
}

void SQLexer::advance()
{
    SQInteger c = m_read(m_up);
    m_ch = (int)(c & 0xFF);
    if (c == 0) m_ch = 0;
    m_errorPos++;
}

void SQLexer::errorHere(const std::string& msg) { setError(msg, m_line, m_errorPos); }

void SQLexer::setError(const std::string& msg, SQInteger line, SQInteger column)
{
    if (!m_error.empty()) return;
    m_error = msg;
    m_errorLine = line;
    m_errorColumn = column;
    m_token = TK_EOF;
}

int SQLexer::keyword(const std::string& id) const
{
    for (const Keyword& k : kKeywords)
        if (id == k.name) return k.token;
    return TK_IDENTIFIER;
}

const char* SQLexer::tokenName(int tok)
{
    switch (tok) {
    case TK_EOF: return "end of script";
    case TK_IDENTIFIER: return "IDENTIFIER";
    case TK_STRING_LITERAL: return "STRING_LITERAL";
    case TK_INTEGER: return "INTEGER";
    case TK_FLOAT: return "FLOAT";
    default: break;
    }
    for (const Keyword& k : kKeywords)
        if (k.token == tok) return k.name;
    return "operator";
}

int SQLexer::scan()
{
    if (hasError()) return m_token = TK_EOF;
    m_newlineBefore = false;
    for (;;) {
        m_tokenLine = m_line;
        switch (m_ch) {
        case 0: return m_token = TK_EOF;
        case '\n':
            m_line++;
            m_errorPos = 0;
            m_newlineBefore = true;
            advance();
            continue;
        case ' ':
        case '\t':
        case '\r':
            advance();
            continue;
        case '/':
            advance();
            if (m_ch == '/') {
                while (m_ch != '\n' && m_ch != 0) advance();
                continue;
            }
            if (m_ch == '*') {
                advance();
                for (;;) {
                    if (m_ch == 0) {
                        errorHere("missing \"*/\" in comment");
                        return m_token = TK_EOF;
                    }
                    if (m_ch == '*') {
                        advance();
                        if (m_ch == '/') {
                            advance();
                            break;
                        }
                        continue;
                    }
                    if (m_ch == '\n') {
                        m_line++;
                        m_newlineBefore = true;
                    }
                    advance();
                }
                continue;
            }
            if (m_ch == '=') {
                advance();
                return m_token = TK_DIVEQ;
            }
            if (m_ch == '>') {
                advance();
                return m_token = TK_ATTR_CLOSE;
            }
            return m_token = '/';
        case '=':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_EQ;
            }
            if (m_ch == '>') {
                advance();
                return m_token = TK_ARROW;
            }
            return m_token = '=';
        case '<':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_LE;
            }
            if (m_ch == '-') {
                advance();
                return m_token = TK_NEWSLOT;
            }
            if (m_ch == '<') {
                advance();
                return m_token = TK_SHIFTL;
            }
            if (m_ch == '/') {
                advance();
                return m_token = TK_ATTR_OPEN;
            }
            return m_token = '<';
        case '>':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_GE;
            }
            if (m_ch == '>') {
                advance();
                if (m_ch == '>') {
                    advance();
                    return m_token = TK_USHIFTR;
                }
                return m_token = TK_SHIFTR;
            }
            return m_token = '>';
        case '!':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_NE;
            }
            return m_token = '!';
        case '@':
            advance();
            if (m_ch != '"') {
                errorHere("string expected");
                return m_token = TK_EOF;
            }
            return m_token = lexString('"', true);
        case '"':
        case '\'':
            return m_token = lexString(m_ch, false);
        case '{': case '}': case '(': case ')': case '[': case ']': case ';': case ',': case '?': case '^': case '~':
        {
            int c = m_ch;
            advance();
            return m_token = c;
        }
        case '.':
            advance();
            if (m_ch != '.') return m_token = '.';
            advance();
            if (m_ch != '.') {
                errorHere("invalid token '..'");
                return m_token = TK_EOF;
            }
            advance();
            return m_token = TK_VARPARAMS;
        case '&':
            advance();
            if (m_ch == '&') {
                advance();
                return m_token = TK_AND;
            }
            return m_token = '&';
        case '|':
            advance();
            if (m_ch == '|') {
                advance();
                return m_token = TK_OR;
            }
            return m_token = '|';
        case ':':
            advance();
            if (m_ch == ':') {
                advance();
                return m_token = TK_DOUBLE_COLON;
            }
            return m_token = ':';
        case '*':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_MULEQ;
            }
            return m_token = '*';
        case '%':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_MODEQ;
            }
            return m_token = '%';
        case '-':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_MINUSEQ;
            }
            if (m_ch == '-') {
                advance();
                return m_token = TK_MINUSMINUS;
            }
            return m_token = '-';
        case '+':
            advance();
            if (m_ch == '=') {
                advance();
                return m_token = TK_PLUSEQ;
            }
            if (m_ch == '+') {
                advance();
                return m_token = TK_PLUSPLUS;
            }
            return m_token = '+';
        default:
            if (isDigit(m_ch)) return m_token = lexNumber();
            if (isIdStart(m_ch)) {
                m_text.clear();
                while (isIdStart(m_ch) || isDigit(m_ch)) {
                    m_text.push_back((char)m_ch);
                    advance();
                }
                return m_token = keyword(m_text);
            }
            // any other character is a token of its own (which no rule accepts); control characters are refused
            if (m_ch < 0x20 || m_ch == 0x7F) {
                errorHere("unexpected character(control)");
                return m_token = TK_EOF;
            }
            {
                int c = m_ch;
                advance();
                return m_token = c;
            }
        }
    }
}

int SQLexer::lexNumber()
{
    m_text.clear();
    // Integer literals wrap to 32 bits, as hexadecimal constants with the top bit set must.
    uint32_t value = 0;
    if (m_ch == '0') {
        advance();
        if (m_ch == 'x' || m_ch == 'X') {
            advance();
            int digits = 0;
            while (isHex(m_ch)) {
                value = value * 16 + (uint32_t)hexVal(m_ch);
                digits++;
                advance();
            }
            if (digits > (int)(sizeof(SQInteger) * 2)) {
                errorHere("too many digits for an Hex number");
                return TK_EOF;
            }
            m_int = (SQInteger)value;
            return TK_INTEGER;
        }
        // 0 followed by octal digits is octal; 08 and 09 are plain decimal numbers
        if (m_ch >= '0' && m_ch <= '7') {
            while (m_ch >= '0' && m_ch <= '7') {
                value = value * 8 + (uint32_t)(m_ch - '0');
                advance();
            }
            if (isDigit(m_ch)) {
                errorHere("invalid octal number");
                return TK_EOF;
            }
            m_int = (SQInteger)value;
            return TK_INTEGER;
        }
        m_text.push_back('0');
    }
    while (isDigit(m_ch)) {
        m_text.push_back((char)m_ch);
        advance();
    }
    bool isFloat = false;
    if (m_ch == '.') {
        isFloat = true;
        m_text.push_back('.');
        advance();
        while (isDigit(m_ch)) {
            m_text.push_back((char)m_ch);
            advance();
        }
    }
    if (m_ch == 'e' || m_ch == 'E') {
        // an exponent belongs to a number with a decimal point: 1e5 is refused, 1.e5 is not
        if (!isFloat) {
            errorHere("invalid numeric format");
            return TK_EOF;
        }
        m_text.push_back('e');
        advance();
        if (m_ch == '+' || m_ch == '-') {
            m_text.push_back((char)m_ch);
            advance();
        }
        if (!isDigit(m_ch)) {
            errorHere("exponent expected");
            return TK_EOF;
        }
        while (isDigit(m_ch)) {
            m_text.push_back((char)m_ch);
            advance();
        }
    }
    if (isFloat) {
        m_float = (SQFloat)std::strtod(m_text.c_str(), nullptr);
        return TK_FLOAT;
    }
    for (char c : m_text) value = value * 10 + (uint32_t)(c - '0');
    m_int = (SQInteger)value;
    return TK_INTEGER;
}

int SQLexer::lexString(int delim, bool verbatim)
{
    m_text.clear();
    advance();
    for (;;) {
        if (m_ch == 0) {
            errorHere("unfinished string");
            return TK_EOF;
        }
        if (m_ch == '\n') {
            if (!verbatim) {
                errorHere("newline in a constant");
                return TK_EOF;
            }
            m_line++;
        }
        if (m_ch == delim) {
            advance();
            if (verbatim && m_ch == delim) {  // doubled quote inside a verbatim string
                m_text.push_back((char)delim);
                advance();
                continue;
            }
            break;
        }
        if (m_ch == '\\' && !verbatim) {
            advance();
            switch (m_ch) {
            case 't': m_text.push_back('\t'); advance(); break;
            case 'a': m_text.push_back('\a'); advance(); break;
            case 'b': m_text.push_back('\b'); advance(); break;
            case 'n': m_text.push_back('\n'); advance(); break;
            case 'r': m_text.push_back('\r'); advance(); break;
            case 'v': m_text.push_back('\v'); advance(); break;
            case 'f': m_text.push_back('\f'); advance(); break;
            case '0': m_text.push_back('\0'); advance(); break;
            case '\\': case '"': case '\'': m_text.push_back((char)m_ch); advance(); break;
            case 'x': {
                advance();
                if (!isHex(m_ch)) {
                    errorHere("hexadecimal number expected");
                    return TK_EOF;
                }
                unsigned v = 0;
                for (int n = 0; n < 4 && isHex(m_ch); n++) {
                    v = v * 16 + (unsigned)hexVal(m_ch);
                    advance();
                }
                m_text.push_back((char)(v & 0xFF));
                break;
            }
            default:
                errorHere("unrecognised escaper char");
                return TK_EOF;
            }
            continue;
        }
        m_text.push_back((char)m_ch);
        advance();
    }
    if (delim == '\'') {
        if (m_text.empty()) {
            errorHere("empty constant");
            return TK_EOF;
        }
        if (m_text.size() != 1) {
            errorHere("constant too long");
            return TK_EOF;
        }
        m_int = (SQInteger)(unsigned char)m_text[0];
        return TK_INTEGER;
    }
    return TK_STRING_LITERAL;
}
