// Compiled particle expressions: prefix word streams evaluated in place against an input block.
// A node is an opcode word followed by its operands (literal words and nested nodes); the kind of
// result a position needs (scalar, vector, matrix, angle, action, reference) picks the table the
// opcode is read in. Vector and matrix evaluations take an output area and answer a pointer to
// their result, which may be storage they only refer to (a constant, a field, a register).
//
// Expressions come from effect files, so each one is checked once when its owner is bound
// (checkExpression); evaluation itself trusts the words it was given.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

enum class ExprKind : int32_t { Scalar, Vector, Matrix, Angle, Action, Reference };

inline constexpr int32_t kScalarOpCount = 48;
inline constexpr int32_t kVectorOpCount = 40;
inline constexpr int32_t kMatrixOpCount = 20;
inline constexpr int32_t kAngleOpCount = 4;
inline constexpr int32_t kActionOpCount = 6;
inline constexpr int32_t kReferenceOpCount = 5;

enum ScalarOp : int32_t {
    SCALAR_CONST, SCALAR_FIELD, SCALAR_RANDOM, SCALAR_NOISE, SCALAR_NOISE_SIGNED, SCALAR_WITH_VALUE,
    SCALAR_CALL, SCALAR_NEGATE, SCALAR_WRAP, SCALAR_WRAP_CONST, SCALAR_ADD, SCALAR_ADD_CONST, SCALAR_SUB,
    SCALAR_MUL, SCALAR_MUL_CONST, SCALAR_DIV, SCALAR_SUM, SCALAR_PRODUCT, SCALAR_SQUARE, SCALAR_CUBE,
    SCALAR_POLYNOMIAL, SCALAR_SQRT, SCALAR_SIN, SCALAR_COS, SCALAR_TAN, SCALAR_EXP, SCALAR_LOG,
    SCALAR_IF_NOT_NEGATIVE, SCALAR_SELECT, SCALAR_SELECT_BY_EXPR, SCALAR_LINEAR_TABLE, SCALAR_CUBIC_SEGMENTS,
    SCALAR_FIELD_RATIO3, SCALAR_FIELD_RATIO5, SCALAR_FIELD_RATIO7, SCALAR_MAX, SCALAR_MAX_CONST, SCALAR_MIN,
    SCALAR_MIN_CONST, SCALAR_LENGTH, SCALAR_LENGTH_SQ, SCALAR_DOT, SCALAR_DISTANCE, SCALAR_DISTANCE_SQ,
    SCALAR_AFTER_ACTION, SCALAR_IN_RELATIVE, SCALAR_WAVE, SCALAR_IN_POINTER,
};

enum VectorOp : int32_t {
    VECTOR_COPY, VECTOR_CONST, VECTOR_FIELD, VECTOR_NORMALIZE, VECTOR_ADD, VECTOR_SUB, VECTOR_WEIGHTED_SUM,
    VECTOR_WEIGHTED_SUM_BY_EXPR, VECTOR_SCALE, VECTOR_SCALE_CONST, VECTOR_CROSS, VECTOR_TRANSFORM,
    VECTOR_PROJECT_ON_AXIS, VECTOR_PROJECT_ON_LINE, VECTOR_PROJECT_ON_PLANE, VECTOR_PROJECT_ON_PLANE_AT,
    VECTOR_MUL, VECTOR_ROTATE, VECTOR_ROTATE_ABOUT_POINT, VECTOR_COMPOSE, VECTOR_SPHERICAL, VECTOR_CYLINDRICAL,
    VECTOR_SELECT, VECTOR_SELECT_BY_EXPR, VECTOR_REGISTER0,
    VECTOR_REGISTER11 = VECTOR_REGISTER0 + 11,
    VECTOR_AFTER_ACTION, VECTOR_IN_RELATIVE, VECTOR_FROM_OBJECT, VECTOR_IN_POINTER,
};

enum MatrixOp : int32_t {
    MATRIX_COPY, MATRIX_CONST, MATRIX_FIELD, MATRIX_IDENTITY, MATRIX_MUL, MATRIX_SCALE_COLUMNS, MATRIX_ROTATE,
    MATRIX_TRANSLATE, MATRIX_SCALING, MATRIX_ROTATION, MATRIX_INVERSE, MATRIX_TRANSPOSE, MATRIX_ROWS,
    MATRIX_SELECT, MATRIX_SELECT_BY_EXPR, MATRIX_REGISTER_A, MATRIX_REGISTER_B, MATRIX_AFTER_ACTION,
    MATRIX_IN_RELATIVE, MATRIX_IN_POINTER,
};

enum AngleOp : int32_t { ANGLE_CONST, ANGLE_RADIANS, ANGLE_BETWEEN, ANGLE_BETWEEN_UNIT };

enum ActionOp : int32_t {
    ACTION_STORE_VECTOR0, ACTION_STORE_VECTOR1, ACTION_STORE_VECTOR2, ACTION_STORE_VECTOR3,
    ACTION_STORE_MATRIX_A, ACTION_STORE_MATRIX_B,
};

enum ReferenceOp : int32_t { REF_POINTER, REF_FIELD_ADDRESS, REF_IN_RELATIVE, REF_IN_POINTER, REF_RELATIVE_ADDRESS };

using ExprCursor = const uint32_t*;

float evalScalar(ExprCursor& cursor, const uint8_t* block);
// out is four floats; the answer is out or storage the node refers to.
const float* evalVector(ExprCursor& cursor, const uint8_t* block, float* out);
// out is sixteen floats, row-major, row vectors.
const float* evalMatrix(ExprCursor& cursor, const uint8_t* block, float* out);
void evalAngle(ExprCursor& cursor, const uint8_t* block, float* cosOut, float* sinOut);
void runAction(ExprCursor& cursor, const uint8_t* block);
const void* evalReference(ExprCursor& cursor, const uint8_t* block);

// The twelve four-float register slots of the calling thread (vector registers 0 to 3, then the
// rows of matrix registers A and B). They keep their values between evaluations.
float* expressionRegisters();

// Where an expression may be evaluated: the readable bytes of its input block, the byte offsets
// in it that hold a pointer placed by the binder, and those that hold a self-relative link the
// owner has verified. The words of the expression must lie in [dataBegin, dataEnd), and so must
// the constants its vector and matrix nodes name.
struct S_EXPR_CHECK {
    const uint8_t* dataBegin = nullptr;
    const uint8_t* dataEnd = nullptr;
    uint32_t blockSize = 0;
    const uint32_t* pointerOffsets = nullptr;
    uint32_t pointerCount = 0;
    const uint32_t* relativeOffsets = nullptr;
    uint32_t relativeCount = 0;
    // Readable bytes of a block reached through such a pointer or link (0: no field reads there).
    uint32_t nestedBlockSize = 0;
};

inline constexpr int32_t kMaxExpressionDepth = 32;
inline constexpr uint32_t kMaxCallArguments = 8;
// Noise and wave octaves beyond this add nothing a float can hold, and would only stall a frame.
inline constexpr uint32_t kMaxExpressionOctaves = 32;

// Checks one node of kind at words: opcodes in their tables, counts and stored lengths that match
// the words, nesting of at most kMaxExpressionDepth, at most eight call arguments, 1 to
// kMaxExpressionOctaves wave octaves and at most as many noise octaves, field reads inside the
// block and pointer or link reads only at the offsets given.
// On success answers true and the word count of the node; on failure false and a message.
bool checkExpression(ExprKind kind, const uint32_t* words, const S_EXPR_CHECK& check, uint32_t* wordCount,
                     std::string* error);

} // namespace vxgl
