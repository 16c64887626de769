/*
 * Turns an error kind into a fixed English name; the returned views point at string literals, so
 * they stay valid for the whole run.
 */
#include "model/Result.h"

namespace Kelmora {

std::string_view ErrorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::None: return "none";
        case ErrorKind::Cancelled: return "cancelled";
        case ErrorKind::TooLarge: return "too large";
        case ErrorKind::NotFound: return "not found";
        case ErrorKind::InvalidData: return "invalid data";
        case ErrorKind::IoFailure: return "I/O failure";
        case ErrorKind::OutOfRange: return "out of range";
        case ErrorKind::AlreadyExists: return "already exists";
    }
    // Reached only by a value outside the listed kinds.
    return "unknown";
}

}  // namespace Kelmora
