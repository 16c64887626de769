/*
 * Locates the agreement file through an environment variable, a build-time folder or a relative
 * folder, then loads it with a size limit and rejects UTF-16 or blank text.
 */
#include "app/Agreement.h"

#include "files/AtomicWrite.h"
#include "model/WhiteSpace.h"

#include <cstdlib>

namespace Kelmora::Services {

std::filesystem::path Agreement::DefaultPath() {
    if (const char* dir = std::getenv("KELMORA_RESOURCES"); dir && *dir) return std::filesystem::path(dir) / std::string(FileName);
#ifdef KELMORA_RESOURCES_DIR
    return std::filesystem::path(KELMORA_RESOURCES_DIR) / std::string(FileName);
#else
    return std::filesystem::path("resources") / std::string(FileName);
#endif
}

Result<std::string> Agreement::Read(const std::filesystem::path& path) {
    Result<std::string> r = ReadFileBounded(path, MaxBytes);
    if (!r) return r.TakeError();
    std::string text = std::move(*r);
    // The length is capped at the text's own size, so a file of zero or one byte matches neither
    // UTF-16 mark.
    const std::string_view head(text.data(), text.size() < 2 ? text.size() : 2);
    if (head == "\xFF\xFE" || head == "\xFE\xFF")
        return Fail(ErrorKind::InvalidData, "The agreement file '" + path.string() + "' is not UTF-8 text.");
    // The mark goes before the blank test, so a file holding only those three bytes counts as
    // empty.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (IsBlank(text))
        return Fail(ErrorKind::InvalidData, "The agreement file '" + path.string() + "' is empty.");
    return text;
}

}  // namespace Kelmora::Services
