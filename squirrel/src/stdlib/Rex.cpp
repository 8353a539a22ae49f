// Regular expression engine of the string library. Patterns use the documented syntax: \ quoting, ^ $
// . | ( ) (?: ) [ ] with ranges and negation, greedy * + ? {n} {n,} {n,m}, the escapes \t \n \r \f \v,
// the classes \a \A \w \W \s \S \d \D \x \X \c \C \p \P \l (lower case) \u (upper case) and the word
// boundaries \b \B. A pattern compiles to a small program run by a backtracking matcher that records
// the (instruction, position) states it has tried, so no pattern takes more than linear work per
// state or loops on empty repetitions; when the record would be too large for the text, it runs
// without it under a step budget and reports no match if the budget runs out.
#include "sqstdstring.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Compiles a pattern in two passes: Parser builds a tree of nodes linked by index, and RexCompiler
// walks it to write a flat list of instructions into the SQRex. A Matcher, made for each match or
// search call, follows one thread of instructions at a time and keeps untried alternatives and
// overwritten captures on one stack. Capture offsets land in the SQRex itself, so
// sqstd_rex_getsubexp reports on the latest call and returns pointers into that call's text.
constexpr int kMaxRepeat = 1000;
// Counted repeats copy their body, so a short pattern can grow fast: (a{1000}){1000} would need a
// million Char instructions.
constexpr size_t kMaxProgram = 20000;
// Bounds the recursion of the parser, and with it that of nullable and emitNode, which descend the
// same tree.
constexpr size_t kMaxRexNesting = 200;
// 2^28 bits are 32 MiB. A program of 100 instructions can thus keep the record for texts of up to
// about 2.6 million characters.
constexpr uint64_t kMaxMemoBits = uint64_t(1) << 28;
// About 67 million steps, counted over the whole life of a Matcher, so all start positions of a
// search share them.
constexpr uint64_t kMaxStepsWithoutMemo = uint64_t(1) << 26;

using CharSet = std::array<uint64_t, 4>;

// The top two bits of c pick the word and the low six the bit: 'A' (65) is bit 1 of word 1. Here
// and in setHas c must be below 256.
void setAdd(CharSet& s, unsigned c) { s[c >> 6] |= uint64_t(1) << (c & 63); }
bool setHas(const CharSet& s, unsigned c) { return (s[c >> 6] >> (c & 63)) & 1; }

bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// Adds the predefined class named by letter (upper case: its complement). False when the letter
// names no class.
bool addPredefinedClass(CharSet& s, char letter)
{
    int (*test)(int) = nullptr;
    bool word = false;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'a': test = std::isalpha; break;
    case 'w': word = true; break;
    case 's': test = std::isspace; break;
    case 'd': test = std::isdigit; break;
    case 'x': test = std::isxdigit; break;
    case 'c': test = std::iscntrl; break;
    case 'p': test = std::ispunct; break;
    case 'l': test = std::islower; break;
    case 'u': test = std::isupper; break;
    default: return false;
    }
    // \l and \u are classes in their lower-case form only; \L and \U are not defined.
    if (letter == 'L' || letter == 'U') {
        return false;
    }
    bool negate = std::isupper(static_cast<unsigned char>(letter)) != 0;
    // Adds to what the set already holds, so [x\d] collects both. The ctype answers are fixed for
    // the current C locale when the pattern is compiled, whereas \b and \B ask again during the
    // match.
    for (unsigned c = 0; c < 256; ++c) {
        bool in = word ? isWordChar(static_cast<unsigned char>(c)) : test(static_cast<int>(c)) != 0;
        if (in != negate) {
            setAdd(s, c);
        }
    }
    return true;
}

enum class NodeType { Char, Any, Class, Bol, Eol, WordBoundary, NotWordBoundary, Group, Concat, Alt, Repeat };

// Children are indices into the parser's node vector, because pointers would dangle when the
// vector grows.
struct Node {
    explicit Node(NodeType t) : type(t) {}
    NodeType type;
    int value = 0; // character, class index or group index (-1: not capturing)
    int min = 0;
    int max = 0;   // -1: unbounded
    std::vector<int> kids;
};

enum class Op : uint8_t { Char, Any, Class, Bol, Eol, WordBoundary, NotWordBoundary, Save, Split, Jmp, Mark, Check, Match };

// What x means depends on op: a character, a class index, a capture slot, a loop register or a
// jump target. Split uses both operands as targets and tries x first.
struct Inst {
    Op op;
    int x = 0;
    int y = 0;
};

// Recursive descent, from parseAlt through parseConcat and parsePiece to parseAtom, which calls
// parseAlt again for a group. The int-returning parse methods give a node index, or -1 after fail,
// and callers then unwind at once. The pattern must end in a zero character.
class Parser {
public:
    Parser(const char* pattern, std::vector<Node>& nodes, std::vector<CharSet>& classes)
        : m_p(pattern), m_nodes(nodes), m_classes(classes)
    {
    }

    int parse()
    {
        int root = parseAlt();
        // parseAlt stops only at the end or at a ')' that no group has opened, so "a)b" fails
        // here.
        if (root >= 0 && *m_p) {
            fail("unexpected character");
            return -1;
        }
        return root;
    }

    const char* error() const { return m_error; }
    int groupCount() const { return m_groups; }

private:
    int add(Node n)
    {
        m_nodes.push_back(std::move(n));
        return static_cast<int>(m_nodes.size()) - 1;
    }

    int fail(const char* message)
    {
        // Keeps the first message, which is the one nearest the cause.
        if (!m_error) {
            m_error = message;
        }
        return -1;
    }

    int parseAlt()
    {
        // The count goes down again only on success; a failure ends the whole parse, so it no
        // longer matters.
        if (++m_depth > kMaxRexNesting) {
            return fail("pattern nested too deeply");
        }
        Node alt(NodeType::Alt);
        int first = parseConcat();
        if (first < 0) {
            return -1;
        }
        alt.kids.push_back(first);
        while (*m_p == '|') {
            ++m_p;
            int next = parseConcat();
            if (next < 0) {
                return -1;
            }
            alt.kids.push_back(next);
        }
        --m_depth;
        // A single branch is returned as it is, so Alt nodes have at least two children.
        return alt.kids.size() == 1 ? first : add(std::move(alt));
    }

    int parseConcat()
    {
        Node concat(NodeType::Concat);
        while (*m_p && *m_p != '|' && *m_p != ')') {
            int piece = parsePiece();
            if (piece < 0) {
                return -1;
            }
            concat.kids.push_back(piece);
        }
        // A Concat without children is valid and matches the empty text, as in the second branch
        // of "a|" or in "()".
        return add(std::move(concat));
    }

    bool parseNumber(int* out)
    {
        if (!std::isdigit(static_cast<unsigned char>(*m_p))) {
            return false;
        }
        int n = 0;
        while (std::isdigit(static_cast<unsigned char>(*m_p))) {
            n = n * 10 + (*m_p++ - '0');
            // Checked after each digit, so n cannot overflow on a long number: 1000 passes and
            // 1001 is refused.
            if (n > kMaxRepeat) {
                return false;
            }
        }
        *out = n;
        return true;
    }

    int parsePiece()
    {
        int atom = parseAtom();
        if (atom < 0) {
            return -1;
        }
        int min = 0;
        int max = 0;
        switch (*m_p) {
        case '*': min = 0; max = -1; ++m_p; break;
        case '+': min = 1; max = -1; ++m_p; break;
        case '?': min = 0; max = 1; ++m_p; break;
        case '{':
            ++m_p;
            if (!parseNumber(&min)) {
                return fail("number expected");
            }
            // "{2}" gives 2 and 2, "{2,}" gives 2 and -1, and "{2,4}" gives 2 and 4. The -1 is set
            // before the upper number is looked for, so it stays when that number is left out.
            max = min;
            if (*m_p == ',') {
                ++m_p;
                max = -1;
                if (*m_p != '}' && !parseNumber(&max)) {
                    return fail("invalid repeat count");
                }
            }
            if (*m_p != '}') {
                return fail(", or } expected");
            }
            ++m_p;
            if (max >= 0 && max < min) {
                return fail("invalid repeat range");
            }
            break;
        default:
            return atom;
        }
        // A second quantifier is refused, so "a**" is an error and "a+?" is not a non-greedy form.
        if (*m_p == '*' || *m_p == '+' || *m_p == '?' || *m_p == '{') {
            return fail("nothing to repeat");
        }
        Node rep(NodeType::Repeat);
        rep.min = min;
        rep.max = max;
        rep.kids.push_back(atom);
        return add(std::move(rep));
    }

    // The character an escape stands for when it names no class: \t \n \r \f \v are control
    // characters, any other letter stands for itself.
    static unsigned escapedChar(char e)
    {
        switch (e) {
        case 't': return '\t';
        case 'n': return '\n';
        case 'r': return '\r';
        case 'f': return '\f';
        case 'v': return '\v';
        default: return static_cast<unsigned char>(e);
        }
    }

    // Reads one character of a class or of an escape; sets *isClass when a predefined class was added.
    bool parseClassChar(CharSet& set, unsigned* out, bool* isClass)
    {
        *isClass = false;
        if (*m_p == '\\') {
            ++m_p;
            if (!*m_p) {
                // fail returns -1, which would convert to true; the comma operator makes the
                // result false.
                return fail("trailing '\\'"), false;
            }
            char e = *m_p++;
            // Classes are tried before escapedChar. The control letters t, n, r, f and v name no
            // class, so the two do not clash.
            if (addPredefinedClass(set, e)) {
                *isClass = true;
                return true;
            }
            *out = escapedChar(e);
            return true;
        }
        *out = static_cast<unsigned char>(*m_p++);
        return true;
    }

    // A class lists characters, escapes and ranges up to the first ']' (so "[]" is empty, not a literal
    // ']'). A '-' after a single character makes a range whose end is a character or an escaped character;
    // a range running backwards matches nothing. A '-' first in the class or right after a range stands
    // for itself; after a predefined class it is refused.
    int parseClass()
    {
        // Starts just after the '['. A single character waits in lo until the next one shows
        // whether it begins a range. For "[a-cx]", a waits, "-c" adds a to c, then x waits and is
        // added after the loop.
        CharSet set{};
        bool negate = false;
        if (*m_p == '^') {
            negate = true;
            ++m_p;
        }
        if (*m_p == ']') {
            return fail("empty class");
        }
        bool pending = false; // a single character read that may still start a range
        bool afterClass = false;
        unsigned lo = 0;
        while (*m_p != ']') {
            if (!*m_p) {
                return fail("letter expected");
            }
            if (*m_p == '-' && (pending || afterClass)) {
                if (afterClass) {
                    return fail("cannot use character classes in ranges");
                }
                ++m_p;
                if (!*m_p) {
                    return fail("invalid range");
                }
                // A '-' right before the ']' is refused after a single character, so "[a-]" fails
                // while "[a\-]" works.
                if (*m_p == ']') {
                    return fail("letter expected");
                }
                unsigned hi = 0;
                if (*m_p == '\\') {
                    ++m_p;
                    if (!*m_p) {
                        return fail("letter expected");
                    }
                    // The range end is not looked up as a class: "[a-\d]" runs from a to d.
                    hi = escapedChar(*m_p++);
                } else {
                    hi = static_cast<unsigned char>(*m_p++);
                }
                // The counter is wider than a byte, so the loop also ends when hi is 255.
                for (unsigned c = lo; c <= hi; ++c) {
                    setAdd(set, c);
                }
                pending = false;
                continue;
            }
            // The waiting character turned out to stand alone, so it is added before lo is
            // overwritten.
            if (pending) {
                setAdd(set, lo);
                pending = false;
            }
            if (*m_p == '\\' && !m_p[1]) {
                return fail("letter expected");
            }
            bool isClass = false;
            if (!parseClassChar(set, &lo, &isClass)) {
                return -1;
            }
            afterClass = isClass;
            pending = !isClass;
        }
        if (pending) {
            setAdd(set, lo);
        }
        ++m_p;
        // Inverted after everything has been collected, over all 256 byte values, so "[^a]" also
        // matches a line break.
        if (negate) {
            for (auto& word : set) {
                word = ~word;
            }
        }
        m_classes.push_back(set);
        Node n(NodeType::Class);
        n.value = static_cast<int>(m_classes.size()) - 1;
        return add(std::move(n));
    }

    // parseConcat calls this only when the next character is not the end, '|' or ')', so those
    // need no case here.
    int parseAtom()
    {
        char c = *m_p;
        switch (c) {
        case '(': {
            ++m_p;
            int group = -1;
            if (m_p[0] == '?' && m_p[1] == ':') {
                m_p += 2;
            } else {
                // The number is taken before the inner part is parsed, so groups count by their
                // opening parenthesis: in "((a)b)" the outer is 1 and the inner 2. Group 0 is the
                // whole match.
                group = ++m_groups;
            }
            int inner = parseAlt();
            if (inner < 0) {
                return -1;
            }
            if (*m_p != ')') {
                return fail("expected paren");
            }
            ++m_p;
            Node n(NodeType::Group);
            n.value = group;
            n.kids.push_back(inner);
            return add(std::move(n));
        }
        case '[':
            ++m_p;
            return parseClass();
        case '.':
            ++m_p;
            return add(Node(NodeType::Any));
        case '^':
            ++m_p;
            return add(Node(NodeType::Bol));
        case '$':
            ++m_p;
            return add(Node(NodeType::Eol));
        case '*':
        case '+':
        case '?':
        case '{':
            return fail("nothing to repeat");
        case '\\': {
            // Handled before the general escapes, where b names no class and would stand for
            // itself.
            if (m_p[1] == 'b' || m_p[1] == 'B') {
                m_p += 2;
                return add(Node(m_p[-1] == 'b' ? NodeType::WordBoundary : NodeType::NotWordBoundary));
            }
            CharSet set{};
            unsigned ch = 0;
            bool isClass = false;
            if (!parseClassChar(set, &ch, &isClass)) {
                return -1;
            }
            if (isClass) {
                m_classes.push_back(set);
                Node n(NodeType::Class);
                n.value = static_cast<int>(m_classes.size()) - 1;
                return add(std::move(n));
            }
            Node n(NodeType::Char);
            n.value = static_cast<int>(ch);
            return add(std::move(n));
        }
        // Also takes ']' and '}' outside a class or count, which then stand for themselves.
        default: {
            ++m_p;
            Node n(NodeType::Char);
            n.value = static_cast<unsigned char>(c);
            return add(std::move(n));
        }
        }
    }

    const char* m_p;
    std::vector<Node>& m_nodes;
    std::vector<CharSet>& m_classes;
    const char* m_error = nullptr;
    int m_groups = 0;
    size_t m_depth = 0;
};

} // namespace

// The program and classes stay fixed after compiling, but each match rewrites slots and base. One
// SQRex therefore must not be matched from two threads at once, and captures must be read before
// the next match.
struct SQRex {
    std::vector<Inst> program;
    std::vector<CharSet> classes;
    int groups = 1;       // capture groups, the whole match included
    int registers = 0;    // loop progress registers
    bool anchored = false;
    // Result of the last successful match: slot 2n and 2n+1 bound group n (offsets, -1 when unset).
    std::vector<int> slots;
    const SQChar* base = nullptr;
};

namespace {

// Writes the code so that falling off the end of a node's instructions means it has matched. "a|b"
// becomes 0 Save 0, 1 Split 2 4, 2 Char a, 3 Jmp 5, 4 Char b, 5 Save 1, 6 Match.
class RexCompiler {
public:
    RexCompiler(const std::vector<Node>& nodes, SQRex& rex) : m_nodes(nodes), m_rex(rex) {}

    bool compile(int root)
    {
        emit({Op::Save, 0});
        if (!emitNode(root)) {
            return false;
        }
        emit({Op::Save, 1});
        emit({Op::Match});
        return !m_tooLarge;
    }

private:
    int emit(Inst inst)
    {
        if (m_rex.program.size() >= kMaxProgram) {
            // Once the program is full, the index of its last instruction is returned, so callers
            // that fill in jump targets stay in range. The flag makes compile fail, and the
            // damaged program is thrown away.
            m_tooLarge = true;
            return static_cast<int>(m_rex.program.size()) - 1;
        }
        m_rex.program.push_back(inst);
        return static_cast<int>(m_rex.program.size()) - 1;
    }

    int here() const { return static_cast<int>(m_rex.program.size()); }

    // Tells whether a node can match without consuming a character. An unbounded loop over such a
    // body could spin in place, so emitNode gives it a guard.
    bool nullable(int idx) const
    {
        const Node& n = m_nodes[idx];
        switch (n.type) {
        case NodeType::Char:
        case NodeType::Any:
        case NodeType::Class:
            return false;
        case NodeType::Bol:
        case NodeType::Eol:
        case NodeType::WordBoundary:
        case NodeType::NotWordBoundary:
            return true;
        case NodeType::Group:
            return nullable(n.kids[0]);
        case NodeType::Concat:
            for (int k : n.kids) {
                if (!nullable(k)) {
                    return false;
                }
            }
            return true;
        case NodeType::Alt:
            for (int k : n.kids) {
                if (nullable(k)) {
                    return true;
                }
            }
            return false;
        case NodeType::Repeat:
            return n.min == 0 || nullable(n.kids[0]);
        }
        return true;
    }

    bool emitNode(int idx)
    {
        if (m_tooLarge) {
            return false;
        }
        const Node& n = m_nodes[idx];
        switch (n.type) {
        case NodeType::Char: emit({Op::Char, n.value}); break;
        case NodeType::Any: emit({Op::Any}); break;
        case NodeType::Class: emit({Op::Class, n.value}); break;
        case NodeType::Bol: emit({Op::Bol}); break;
        case NodeType::Eol: emit({Op::Eol}); break;
        case NodeType::WordBoundary: emit({Op::WordBoundary}); break;
        case NodeType::NotWordBoundary: emit({Op::NotWordBoundary}); break;
        case NodeType::Group:
            if (n.value >= 0) {
                emit({Op::Save, 2 * n.value});
            }
            if (!emitNode(n.kids[0])) {
                return false;
            }
            if (n.value >= 0) {
                emit({Op::Save, 2 * n.value + 1});
            }
            break;
        case NodeType::Concat:
            for (int k : n.kids) {
                if (!emitNode(k)) {
                    return false;
                }
            }
            break;
        case NodeType::Alt: {
            std::vector<int> exits;
            for (size_t i = 0; i < n.kids.size(); ++i) {
                if (i + 1 < n.kids.size()) {
                    // Jump targets are unknown until the branch has been written, so they are
                    // filled in afterwards by index; a reference could dangle when the program
                    // grows.
                    int split = emit({Op::Split});
                    m_rex.program[split].x = here();
                    if (!emitNode(n.kids[i])) {
                        return false;
                    }
                    exits.push_back(emit({Op::Jmp}));
                    m_rex.program[split].y = here();
                } else if (!emitNode(n.kids[i])) {
                    return false;
                }
            }
            // The exits of all branches but the last meet behind the whole alternation, while the
            // last one simply runs on.
            for (int e : exits) {
                m_rex.program[e].x = here();
            }
            break;
        }
        case NodeType::Repeat: {
            int body = n.kids[0];
            // The required copies come first and share the same capture slots, so the last pass
            // wins: "(a|b){2}" on "ab" leaves b in group 1.
            for (int i = 0; i < n.min; ++i) {
                if (!emitNode(body)) {
                    return false;
                }
            }
            if (n.max < 0) {
                bool guard = nullable(body);
                int reg = guard ? m_rex.registers++ : 0;
                // For "a*" at address L this writes L Split L+1 L+3, L+1 Char a, L+2 Jmp L. Trying
                // the body before the exit is what makes the loop greedy.
                int loop = emit({Op::Split});
                m_rex.program[loop].x = here();
                if (guard) {
                    emit({Op::Mark, reg});
                }
                if (!emitNode(body)) {
                    return false;
                }
                if (guard) {
                    emit({Op::Check, reg});
                }
                emit({Op::Jmp, loop});
                m_rex.program[loop].y = here();
            } else {
                std::vector<int> splits;
                // One optional copy for each count between min and max, each behind a Split that
                // can leave for the common end: "a{1,3}" is a, Split, a, Split, a.
                for (int i = n.min; i < n.max; ++i) {
                    int split = emit({Op::Split});
                    m_rex.program[split].x = here();
                    splits.push_back(split);
                    if (!emitNode(body)) {
                        return false;
                    }
                }
                for (int s : splits) {
                    m_rex.program[s].y = here();
                }
            }
            break;
        }
        }
        return !m_tooLarge;
    }

    const std::vector<Node>& m_nodes;
    SQRex& m_rex;
    bool m_tooLarge = false;
};

// Restore frames lie above the Branch that was pushed before them. They are popped first, so a
// resumed alternative sees the captures and registers as they were when it was put aside.
struct Frame {
    enum Kind : uint8_t { Branch, RestoreSlot, RestoreRegister } kind;
    int a; // pc or slot/register index
    int b; // position or previous value
};

class Matcher {
public:
    Matcher(SQRex& rex, const unsigned char* text, int length) : m_rex(rex), m_text(text), m_length(length)
    {
        // One bit for each instruction and position, with the position after the last character
        // counted too. Callers keep length below INT32_MAX so that length + 1 does not overflow.
        uint64_t bits = uint64_t(rex.program.size()) * uint64_t(length + 1);
        if (bits <= kMaxMemoBits) {
            m_visited.assign((bits + 63) / 64, 0);
            m_memo = true;
        }
        // No position equals -1, so a register that has not been marked cannot stop a loop.
        m_registers.assign(static_cast<size_t>(rex.registers), -1);
    }

    // Runs from start; with wholeText the match must end at the end of the text.
    bool run(int start, bool wholeText)
    {
        // Captures start afresh on each run, but the record of tried states is kept. Whether a
        // state can match depends only on instruction and position, so one that failed from an
        // earlier start fails again. This holds only while wholeText stays the same and no run has
        // succeeded yet.
        m_rex.slots.assign(static_cast<size_t>(2 * m_rex.groups), -1);
        m_stack.clear();
        m_stack.push_back({Frame::Branch, 0, start});
        while (!m_stack.empty()) {
            Frame f = m_stack.back();
            m_stack.pop_back();
            if (f.kind == Frame::RestoreSlot) {
                m_rex.slots[static_cast<size_t>(f.a)] = f.b;
                continue;
            }
            if (f.kind == Frame::RestoreRegister) {
                m_registers[static_cast<size_t>(f.a)] = f.b;
                continue;
            }
            if (step(f.a, f.b, wholeText)) {
                return true;
            }
            if (m_outOfSteps) {
                return false;
            }
        }
        return false;
    }

    bool outOfSteps() const { return m_outOfSteps; }

private:
    // The ends of the text count as non-word: "ab" has boundaries at 0 and 2, and an empty text
    // has none.
    bool atWordBoundary(int pos) const
    {
        bool before = pos > 0 && isWordChar(m_text[pos - 1]);
        bool after = pos < m_length && isWordChar(m_text[pos]);
        return before != after;
    }

    // Follows one thread until it matches (true) or fails (false); alternatives go on the stack.
    bool step(int pc, int pos, bool wholeText)
    {
        for (;;) {
            if (m_memo) {
                // One row for each instruction: with a text of length 4, instruction 2 at position
                // 3 is bit 2 * 5 + 3 = 13.
                uint64_t bit = uint64_t(pc) * uint64_t(m_length + 1) + uint64_t(pos);
                uint64_t mask = uint64_t(1) << (bit & 63);
                // The earlier visit has either failed or still has its other alternatives on the
                // stack, so following the state again could add nothing. This also ends loops that
                // consume nothing.
                if (m_visited[bit >> 6] & mask) {
                    return false;
                }
                m_visited[bit >> 6] |= mask;
            } else if (++m_steps > kMaxStepsWithoutMemo) {
                m_outOfSteps = true;
                return false;
            }
            const Inst& in = m_rex.program[static_cast<size_t>(pc)];
            switch (in.op) {
            case Op::Char:
                if (pos >= m_length || m_text[pos] != static_cast<unsigned char>(in.x)) {
                    return false;
                }
                ++pos;
                ++pc;
                break;
            // Matches any byte, line breaks included.
            case Op::Any:
                if (pos >= m_length) {
                    return false;
                }
                ++pos;
                ++pc;
                break;
            case Op::Class:
                if (pos >= m_length || !setHas(m_rex.classes[static_cast<size_t>(in.x)], m_text[pos])) {
                    return false;
                }
                ++pos;
                ++pc;
                break;
            // Only the start of the given text counts, not the place after a line break; Eol
            // likewise accepts only the very end.
            case Op::Bol:
                if (pos != 0) {
                    return false;
                }
                ++pc;
                break;
            case Op::Eol:
                if (pos != m_length) {
                    return false;
                }
                ++pc;
                break;
            case Op::WordBoundary:
                if (!atWordBoundary(pos)) {
                    return false;
                }
                ++pc;
                break;
            case Op::NotWordBoundary:
                if (atWordBoundary(pos)) {
                    return false;
                }
                ++pc;
                break;
            case Op::Save:
                // The old value is saved before the overwrite, so that backtracking past this
                // point brings the earlier capture back.
                m_stack.push_back({Frame::RestoreSlot, in.x, m_rex.slots[static_cast<size_t>(in.x)]});
                m_rex.slots[static_cast<size_t>(in.x)] = pos;
                ++pc;
                break;
            case Op::Split:
                // The second choice waits on the stack while the thread goes on with the first,
                // which gives earlier branches and longer repeats priority.
                m_stack.push_back({Frame::Branch, in.y, pos});
                pc = in.x;
                break;
            case Op::Jmp:
                pc = in.x;
                break;
            case Op::Mark:
                // With the state record on, revisits are cut already and the guard must not prune.
                if (!m_memo) {
                    m_stack.push_back({Frame::RestoreRegister, in.x, m_registers[static_cast<size_t>(in.x)]});
                    m_registers[static_cast<size_t>(in.x)] = pos;
                }
                ++pc;
                break;
            case Op::Check:
                // The loop body has consumed nothing since its Mark, so another round would repeat
                // the same state without end. Only this thread fails; the loop's exit is still
                // waiting on the stack.
                if (!m_memo && m_registers[static_cast<size_t>(in.x)] == pos) {
                    return false;
                }
                ++pc;
                break;
            case Op::Match:
                // A match that ends too early sends the matcher back for other ways: "a|ab" on
                // "ab" first stops after a, then succeeds with the second branch.
                if (wholeText && pos != m_length) {
                    return false;
                }
                return true;
            }
        }
    }

    SQRex& m_rex;
    const unsigned char* m_text;
    int m_length;
    bool m_memo = false;
    bool m_outOfSteps = false;
    uint64_t m_steps = 0;
    std::vector<uint64_t> m_visited;
    std::vector<int> m_registers;
    std::vector<Frame> m_stack;
};

} // namespace

// Returns a pattern that the caller releases with sqstd_rex_free, or null with a message in *error
// if error is given. The nodes are needed only during this call, while the classes are parsed
// straight into the SQRex.
SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error)
{
    if (!pattern) {
        if (error) {
            *error = _SC("null pattern");
        }
        return nullptr;
    }
    SQRex* rex = new (std::nothrow) SQRex;
    if (!rex) {
        if (error) {
            *error = _SC("out of memory");
        }
        return nullptr;
    }
    std::vector<Node> nodes;
    Parser parser(pattern, nodes, rex->classes);
    int root = parser.parse();
    if (root < 0) {
        // The parser's messages are string literals, so they remain valid after the parser is
        // gone.
        if (error) {
            *error = parser.error();
        }
        delete rex;
        return nullptr;
    }
    rex->groups = parser.groupCount() + 1;
    RexCompiler compiler(nodes, *rex);
    if (!compiler.compile(root)) {
        if (error) {
            *error = _SC("pattern too large");
        }
        delete rex;
        return nullptr;
    }
    // Instruction 0 is the Save of the match start, so a leading ^ shows up at index 1. "^a|b" has
    // a Split there and is searched from each position, as is "(^a)", which begins with a Save.
    rex->anchored = rex->program.size() > 1 && rex->program[1].op == Op::Bol;
    // Sized before any match, so asking for a group early finds it unset instead of reading past
    // the end.
    rex->slots.assign(static_cast<size_t>(2 * rex->groups), -1);
    return rex;
}

void sqstd_rex_free(SQRex* exp) { delete exp; }

SQBool sqstd_rex_matchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end)
{
    if (!exp || !text_begin || !text_end || text_end < text_begin ||
        text_end - text_begin > static_cast<ptrdiff_t>(INT32_MAX - 1)) {
        return SQFalse;
    }
    Matcher matcher(*exp, reinterpret_cast<const unsigned char*>(text_begin),
                    static_cast<int>(text_end - text_begin));
    exp->base = text_begin;
    return matcher.run(0, true) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text)
{
    if (!text) {
        return SQFalse;
    }
    return sqstd_rex_matchrange(exp, text, text + std::strlen(text));
}

SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                             const SQChar** out_begin, const SQChar** out_end)
{
    if (!exp || !text_begin || !text_end || text_end < text_begin ||
        text_end - text_begin > static_cast<ptrdiff_t>(INT32_MAX - 1)) {
        return SQFalse;
    }
    int length = static_cast<int>(text_end - text_begin);
    Matcher matcher(*exp, reinterpret_cast<const unsigned char*>(text_begin), length);
    exp->base = text_begin;
    // The position after the last character is tried too, so "$" or "x*" can match there. An
    // anchored pattern can match only at 0.
    int lastStart = exp->anchored ? 0 : length;
    for (int start = 0; start <= lastStart; ++start) {
        if (matcher.run(start, false)) {
            if (out_begin) {
                *out_begin = text_begin + exp->slots[0];
            }
            if (out_end) {
                *out_end = text_begin + exp->slots[1];
            }
            return SQTrue;
        }
        // The step count carries over between starts, so each later run would stop at its first
        // step.
        if (matcher.outOfSteps()) {
            break;
        }
    }
    // A run cut off by the budget leaves partly filled captures behind; they are cleared so that a
    // failed search reports no groups.
    exp->slots.assign(exp->slots.size(), -1);
    return SQFalse;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end)
{
    if (!text) {
        return SQFalse;
    }
    return sqstd_rex_searchrange(exp, text, text + std::strlen(text), out_begin, out_end);
}

// Counts the whole match as well: "(a)(b)" gives 3.
SQInteger sqstd_rex_getsubexpcount(SQRex* exp) { return exp ? exp->groups : 0; }

// Returns false for bad arguments only. A group that took no part still gives true, with a null
// begin and length 0, while a group that matched the empty text has a non-null begin. For
// "(a)|(b)" on "b", group 1 is null and group 2 is b.
SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp)
{
    if (!exp || !subexp || n < 0 || n >= exp->groups) {
        return SQFalse;
    }
    int begin = exp->slots[static_cast<size_t>(2 * n)];
    int end = exp->slots[static_cast<size_t>(2 * n + 1)];
    if (begin < 0 || end < begin || !exp->base) {
        subexp->begin = nullptr;
        subexp->len = 0;
    } else {
        subexp->begin = exp->base + begin;
        subexp->len = end - begin;
    }
    return SQTrue;
}
