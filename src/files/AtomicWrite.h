#pragma once
// Every file the program writes goes through here: the data are written to a
// temporary file in the target's own folder, flushed, and renamed over the
// target, so a reader sees either the old file or the whole new one, and a
// failed write leaves the old file as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace Kelmora::Services {

struct WriteResult {
    bool Ok = false;
    std::string Error;  // empty when Ok
    explicit operator bool() const { return Ok; }
};

// Writes `data` to `path` atomically. The parent folder must exist; nothing is
// created besides the temporary file, which is removed again on any failure.
WriteResult WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data);
WriteResult WriteFileAtomic(const std::filesystem::path& path, std::string_view text);

// Reads a whole file, refusing one larger than maxBytes (checked before reading).
struct ReadResult {
    bool Ok = false;
    bool NotFound = false;  // no file at the path (Ok is false)
    std::string Data;
    std::string Error;
};
ReadResult ReadFileBounded(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace Kelmora::Services
