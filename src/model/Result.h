#pragma once
// The one result type of the program: a value, or an error kind and a message.
// Callers branch on the kind (a cancelled build is not shown like a bad file);
// the message is for people. Returning a success allocates nothing beyond the
// value itself.
#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Kelmora {

enum class ErrorKind : uint8_t {
    None = 0,       // no error: the result holds its value
    Cancelled,      // the caller or the user stopped the work
    TooLarge,       // the input or the output is over its budget
    NotFound,       // no file, folder or entry of that name
    InvalidData,    // the bytes or the values do not read as what they should be
    IoFailure,      // the system refused a read, a write or a listing
    OutOfRange,     // a number outside what the operation accepts
    AlreadyExists,  // something of that name is there and was not replaced
};

// A short English name of the kind, for logs and tests ("too large").
std::string_view ErrorKindName(ErrorKind kind);

struct Error {
    ErrorKind Kind = ErrorKind::None;
    std::string Message;
};

// Makes an error that converts to a failed Result of any value type:
//   return Fail(ErrorKind::NotFound, "no such file");
inline Error Fail(ErrorKind kind, std::string message) {
    assert(kind != ErrorKind::None);
    return Error{kind, std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
public:
    using ValueType = T;

    // A success holding a value (a default value when none is given).
    Result() requires std::is_default_constructible_v<T> : value_(std::in_place) {}
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit, so `return value;` works
    // A failure; the kind must not be None.
    Result(Error error) : error_(std::move(error)) {  // NOLINT: implicit, so `return Fail(...);` works
        assert(error_.Kind != ErrorKind::None);
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // The value; only on a success.
    T& Value() & { assert(Ok()); return *value_; }
    const T& Value() const& { assert(Ok()); return *value_; }
    T&& Value() && { assert(Ok()); return std::move(*value_); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T&& operator*() && { return std::move(*this).Value(); }

    T ValueOr(T fallback) const& { return Ok() ? *value_ : std::move(fallback); }
    T ValueOr(T fallback) && { return Ok() ? std::move(*value_) : std::move(fallback); }

    // None on a success.
    ErrorKind Kind() const { return error_.Kind; }
    bool Is(ErrorKind kind) const { return error_.Kind == kind; }
    // Empty on a success.
    const std::string& Message() const { return error_.Message; }
    const Error& GetError() const { return error_; }
    // The error, for passing a failure on: `if (!r) return r.TakeError();`.
    Error TakeError() { return std::move(error_); }

private:
    std::optional<T> value_;
    Error error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    using ValueType = void;

    Result() = default;  // a success
    Result(Error error) : error_(std::move(error)) {  // NOLINT: implicit, so `return Fail(...);` works
        assert(error_.Kind != ErrorKind::None);
    }

    bool Ok() const { return error_.Kind == ErrorKind::None; }
    explicit operator bool() const { return Ok(); }

    ErrorKind Kind() const { return error_.Kind; }
    bool Is(ErrorKind kind) const { return error_.Kind == kind; }
    const std::string& Message() const { return error_.Message; }
    const Error& GetError() const { return error_; }
    Error TakeError() { return std::move(error_); }

private:
    Error error_;
};

using Status = Result<void>;

}  // namespace Kelmora
