#pragma once
// The end-user agreement: its text, a file shipped with the program, and the versions that an
// acceptance records.
#include "model/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Kelmora::Services {

struct Agreement {
    static constexpr std::string_view CurrentVersion = "2026.1";
    static constexpr std::string_view AppVersion = "0.1.0";
    static constexpr std::string_view FileName = "Agreement.txt";
    static constexpr std::uint64_t MaxBytes = 256 * 1024;

    // resources/Agreement.txt of the program, or $KELMORA_RESOURCES/Agreement.txt.
    static std::filesystem::path DefaultPath();
    // The text (UTF-8; a UTF-8 byte-order mark is dropped); an error for a missing, unreadable,
    // oversized or empty file, and for one in another encoding.
    static Result<std::string> Read(const std::filesystem::path& path);
};

}  // namespace Kelmora::Services
