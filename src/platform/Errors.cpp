/*
 * Turns a captured exception into a type name and a message by rethrowing it and letting the order
 * of the catch clauses pick the most specific description.
 */
#include "platform/Errors.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Kelmora::Platform {

namespace {
std::string Demangle(const char* name) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the owner releases it with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}
} // namespace

ErrorInfo DescribeError(std::exception_ptr error) {
    if (!error) return {"", ""};
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        return {e.TypeName(), e.what()};
    } catch (const std::exception& e) {
        return {Demangle(typeid(e).name()), e.what()};
    } catch (...) {
        return {"unknown", "An unknown error occurred."};
    }
}

} // namespace Kelmora::Platform
