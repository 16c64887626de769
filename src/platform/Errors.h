#pragma once
// Errors of the platform layer and a uniform way to describe any exception to the user.
#include <exception>
#include <stdexcept>
#include <string>

namespace Kelmora::Platform {

// Type name and message of a failure, as shown in status texts and kept as "last error".
struct ErrorInfo {
    std::string TypeName;
    std::string Message;
};

// Base of the platform's own errors; carries a stable, readable type name.
class PlatformError : public std::runtime_error {
public:
    PlatformError(std::string typeName, const std::string& message)
        : std::runtime_error(message), typeName_(std::move(typeName)) {}
    const std::string& TypeName() const noexcept { return typeName_; }

private:
    std::string typeName_;
};

// Thrown by awaited delays and operations whose cancellation was requested.
class OperationCanceled : public PlatformError {
public:
    OperationCanceled() : PlatformError("OperationCanceledException", "The operation was canceled.") {}
};

// A script call failed in the page: the function is missing, threw or rejected.
// PageErrorName is the page's own error name (TypeError, Error, ...).
class ScriptException : public PlatformError {
public:
    ScriptException(const std::string& message, std::string pageErrorName = "Error")
        : PlatformError("ScriptException", message), pageErrorName_(std::move(pageErrorName)) {}
    const std::string& PageErrorName() const noexcept { return pageErrorName_; }

protected:
    ScriptException(std::string typeName, const std::string& message, std::string pageErrorName)
        : PlatformError(std::move(typeName), message), pageErrorName_(std::move(pageErrorName)) {}

private:
    std::string pageErrorName_;
};

// The page's answer could not be converted to the requested type.
class ScriptResultException : public ScriptException {
public:
    explicit ScriptResultException(const std::string& message)
        : ScriptException("ScriptResultException", message, "") {}
};

// No page is connected, or the page went away before it answered.
class ScriptDisconnectedException : public ScriptException {
public:
    explicit ScriptDisconnectedException(const std::string& message)
        : ScriptException("ScriptDisconnectedException", message, "") {}
};

// Describes an exception: platform errors by their own type name, others by their demangled C++ type.
ErrorInfo DescribeError(std::exception_ptr error);

} // namespace Kelmora::Platform
