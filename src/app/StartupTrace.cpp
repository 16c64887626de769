/*
 * Appends timestamped lines to a trace file and rotates that file by size. A line is formatted and
 * has the registered texts masked before its size is checked and it is written, so the masked
 * length is what counts towards the cap. One mutex covers both the list of texts and the whole
 * write, and a text is masked only in lines logged after it was registered.
 */
#include "app/StartupTrace.h"

#include "app/settings/AppFolders.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace Kelmora {
namespace {

std::mutex& TraceMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& Secrets() {
    static std::vector<std::string> s;
    return s;
}

std::string LocalTime() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

std::string StartupTrace::FormatLine(std::string_view time, std::string_view step, std::optional<std::string_view> detail) {
    std::string line = "[";
    line += time;
    line += "] ";
    line += step;
    if (detail) {
        line += " | ";
        line += *detail;
    }
    line += '\n';
    return line;
}

void StartupTrace::Redact(std::string text) {
    // An empty text would match at every position, and the replacement loop in Log would never
    // end.
    if (text.empty()) return;
    std::lock_guard lock(TraceMutex());
    Secrets().push_back(std::move(text));
}

std::filesystem::path StartupTrace::FilePath() {
    auto folder = Services::AppFolders::DataFolder();
    std::error_code ec;
    if (folder) std::filesystem::create_directories(*folder, ec);
    if (!folder || ec) folder = Services::AppFolders::PrivateTempFolder();
    return (folder ? *folder : std::filesystem::path("/tmp")) / std::string(FileName);
}

void StartupTrace::Log(std::string_view step, std::optional<std::string_view> detail) {
    try {
        std::lock_guard lock(TraceMutex());
        std::string line = FormatLine(LocalTime(), step, detail);
        // The search resumes after the three asterisks, so a registered text that itself contains
        // "*" cannot keep matching its own replacement.
        for (const std::string& s : Secrets())
            for (size_t at = line.find(s); at != std::string::npos; at = line.find(s, at + 3)) line.replace(at, s.size(), "***");
        std::filesystem::path path = FilePath();
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        // With 262,100 bytes on disk a 44-byte line still fits the cap of 262,144, while a 45-byte
        // line rotates first. A missing file sets ec, so nothing is rotated and the append creates
        // it.
        if (!ec && size + line.size() > MaxBytes) {
            std::filesystem::path old = path;
            old += ".1";
            std::filesystem::rename(path, old, ec);
        }
        std::ofstream out(path, std::ios::app | std::ios::binary);
        out << line;
    } catch (...) {
    }
}

}  // namespace Kelmora
