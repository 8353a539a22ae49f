// Deferred calls: an object holding a bound function and one 8-byte slot per argument. The caller
// asks argumentSlot(i) where to write argument i, stores the value there, and then invokes the
// functor without arguments. The collision engine calls user code through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

namespace gp {

struct ArgumentSlot {
    void* address;
    uint32_t size;
};

// The abstract deferred call: invoking it answers 0 and it has no argument slots.
template <class Result>
class LazyFunctionoid {
public:
    virtual ~LazyFunctionoid() = default;
    virtual Result invoke() { return Result{}; }
    virtual ArgumentSlot argumentSlot(uint32_t index) { return {nullptr, 0}; }
};

template <class MemberFunction>
class LazyConcreteFunctionoid;

// A member function bound with its object; each argument is a pointer held in its own slot.
// Unbound (no object or no function), invoking answers 0.
template <class Result, class Object, class... Args>
class LazyConcreteFunctionoid<Result (Object::*)(Args*...)> : public LazyFunctionoid<Result> {
public:
    using Function = Result (Object::*)(Args*...);
    static constexpr uint32_t kArgumentCount = sizeof...(Args);

    LazyConcreteFunctionoid() = default;
    LazyConcreteFunctionoid(Object* object, Function function) : m_object(object), m_function(function) {}

    void bind(Object* object, Function function) {
        m_object = object;
        m_function = function;
    }
    Object* getObject() const { return m_object; }

    Result invoke() override {
        if (m_object == nullptr || m_function == nullptr)
            return Result{};
        return call(std::index_sequence_for<Args...>{});
    }
    ArgumentSlot argumentSlot(uint32_t index) override {
        if (index >= kArgumentCount)
            return {nullptr, 0};
        return {&m_arguments[index], sizeof(m_arguments[index])};
    }

private:
    template <size_t... I>
    Result call(std::index_sequence<I...>) {
        return (m_object->*m_function)(static_cast<Args*>(m_arguments[I])...);
    }

    Object* m_object = nullptr;
    Function m_function = nullptr;
    void* m_arguments[kArgumentCount > 0 ? kArgumentCount : 1] = {};
};

// A plain function of one pointer-sized argument; its single slot is that argument.
template <class Result>
class LazyPlainFunctionoid : public LazyFunctionoid<Result> {
public:
    using Function = Result (*)(void*);

    explicit LazyPlainFunctionoid(Function function = nullptr) : m_function(function) {}

    Result invoke() override { return m_function != nullptr ? m_function(m_argument) : Result{}; }
    ArgumentSlot argumentSlot(uint32_t index) override {
        if (index != 0)
            return {nullptr, 0};
        return {&m_argument, sizeof(m_argument)};
    }

private:
    Function m_function;
    void* m_argument = nullptr;
};

} // namespace gp
