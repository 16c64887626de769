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

#include "files/ByteSink.h"
#include "model/Result.h"

namespace Kelmora::Services {

// Writes `data` to `path` atomically. The parent folder must exist; nothing is
// created besides the temporary file, which is removed again on any failure.
// Fails with InvalidData for a path without a file name, IoFailure otherwise.
Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data);
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view text);
// The same for bytes that `produce` hands to its sink piece by piece, so a large
// file never sits whole in memory. A failure of produce leaves the old file.
Status WriteFileAtomicStreamed(const std::filesystem::path& path,
                               const std::function<Status(const ByteSink&)>& produce);

// Reads a whole file, refusing one larger than maxBytes (checked before reading):
// NotFound when no file is at the path, TooLarge, IoFailure (also for a folder or a FIFO).
Result<std::string> ReadFileBounded(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace Kelmora::Services
