#pragma once
// The start-up trace: one line per step of the start and of the opening of the window, appended
// to a file in the application-data folder (or the private temporary folder). The file is capped:
// past MaxBytes it is rotated (the old lines move to the ".1" file, replacing an older one).
// Texts registered with Redact (the page token) never reach the file. Never throws.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora {

class StartupTrace {
public:
    static constexpr std::string_view FileName = "startup-trace.log";
    static constexpr std::uint64_t MaxBytes = 256 * 1024;

    static void Log(std::string_view step, std::optional<std::string_view> detail = std::nullopt);
    // Every later line has text replaced by "***".
    static void Redact(std::string text);
    // The file the trace goes to.
    static std::filesystem::path FilePath();
    // The line as written (without the time): "[time] step" plus " | detail".
    static std::string FormatLine(std::string_view time, std::string_view step, std::optional<std::string_view> detail);
};

}  // namespace Kelmora
