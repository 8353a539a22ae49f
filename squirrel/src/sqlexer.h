// Tokenizer for script source (UTF-8, with or without a byte-order mark), fed one byte at a time.
#pragma once

#include "squirrel.h"

#include <string>

enum SQToken {
    TK_EOF = 0,
    TK_IDENTIFIER = 256,
    TK_STRING_LITERAL,
    TK_INTEGER,
    TK_FLOAT,
    TK_EQ,
    TK_NE,
    TK_LE,
    TK_GE,
    TK_AND,
    TK_OR,
    TK_NEWSLOT,
    TK_PLUSEQ,
    TK_MINUSEQ,
    TK_MULEQ,
    TK_DIVEQ,
    TK_MODEQ,
    TK_PLUSPLUS,
    TK_MINUSMINUS,
    TK_SHIFTL,
    TK_SHIFTR,
    TK_USHIFTR,
    TK_DOUBLE_COLON,
    TK_VARPARAMS,
    TK_ATTR_OPEN,
    TK_ATTR_CLOSE,
    TK_ARROW,
    // keywords
    TK_BREAK,
    TK_CASE,
    TK_CATCH,
    TK_CLASS,
    TK_CLONE,
    TK_CONTINUE,
    TK_CONST,
    TK_DEFAULT,
    TK_DELEGATE,
    TK_DELETE,
    TK_ELSE,
    TK_ENUM,
    TK_EXTENDS,
    TK_FOR,
    TK_FOREACH,
    TK_FUNCTION,
    TK_IF,
    TK_IN,
    TK_LOCAL,
    TK_NULL,
    TK_RESUME,
    TK_RETURN,
    TK_SWITCH,
    TK_THIS,
    TK_THROW,
    TK_TRY,
    TK_TYPEOF,
    TK_WHILE,
    TK_DO,
    TK_PARENT,
    TK_YIELD,
    TK_CONSTRUCTOR,
    TK_VARGC,
    TK_VARGV,
    TK_INSTANCEOF,
    TK_TRUE,
    TK_FALSE,
    TK_STATIC,
};

class SQLexer {
public:
    SQLexer(SQLEXREADFUNC read, SQUserPointer up);
    // Reads the next token; returns it. After an error every token is TK_EOF.
    int next()
    {
        m_prevToken = m_token;
        return scan();
    }
    int token() const { return m_token; }
    const std::string& text() const { return m_text; }
    SQInteger intValue() const { return m_int; }
    SQFloat floatValue() const { return m_float; }
    SQInteger line() const { return m_tokenLine; }
    bool newlineBefore() const { return m_newlineBefore; }
    // The token read before the current one, or '\n' when a line break separates them.
    int prevToken() const { return m_newlineBefore ? '\n' : m_prevToken; }
    bool hasError() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    SQInteger errorLine() const { return m_errorLine; }
    SQInteger errorColumn() const { return m_errorColumn; }
    void setError(const std::string& msg, SQInteger line, SQInteger column);
    // Sets an error at the place the reading has reached: the line of the character read last and, on
    // the first line, the column before it (on later lines, its column). Comments and strings that span
    // lines leave the column counting on.
    void errorHere(const std::string& msg);
    static const char* tokenName(int tok);

private:
    int scan();
    void advance();
    int lexNumber();
    int lexString(int delim, bool verbatim);
    int keyword(const std::string& id) const;

    SQLEXREADFUNC m_read;
    SQUserPointer m_up;
    int m_ch = 0;
    SQInteger m_line = 1;
    int m_token = TK_EOF;
    int m_prevToken = TK_EOF;
    std::string m_text;
    SQInteger m_int = 0;
    SQFloat m_float = 0;
    SQInteger m_tokenLine = 1;
    SQInteger m_errorPos = -1;
    bool m_newlineBefore = false;
    std::string m_error;
    SQInteger m_errorLine = 0;
    SQInteger m_errorColumn = 0;
};
