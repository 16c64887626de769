/*
 * Lists, saves, loads and deletes project files and their thumbnails, which are paired by having
 * the same file stem in one library folder. Listing looks only at the first bytes of each project
 * and picks out the name and mode with a tolerant reader, so a head that is cut off or broken
 * costs those details but not the entry. Loading reads and parses the complete file. Listing,
 * saving and deleting ask the settings for the folder anew each time, so a changed setting counts
 * from the next call.
 */
#include "files/ModelLibrary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <system_error>

#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/ProjectFile.h"
#include "files/UserFolders.h"
#include "model/Base64.h"
#include "model/Enums.h"
#include "model/Utf8.h"

namespace Kelmora::Services {
namespace fs = std::filesystem;

namespace {

// A small forward reader of the start of a JSON document. Every token must lie
// complete inside the text; running off its end stops the reading quietly.
class HeadReader {
public:
    explicit HeadReader(std::string_view s) : s_(s) {}

    bool AtEnd() const { return i_ >= s_.size(); }
    // Neither Peek nor Skip checks the bounds, so AtEnd() must have returned false first.
    char Peek() const { return s_[i_]; }
    void Skip() { ++i_; }

    void SkipWhite() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }

    // A string token starting at the quote; false when broken or incomplete.
    bool String(std::string& out) {
        out.clear();
        if (AtEnd() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            // JSON requires control characters inside strings to be escaped.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd()) return false;
            const char e = s_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low;
                        if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') return false;
                        i_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // The two halves carry ten bits each above 0x10000. For D83D DE00 that is
                        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        // A low surrogate with no high one before it stands for no character.
                        return false;
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    // A number token; complete only when something follows it inside the text.
    bool Number(std::string_view& token) {
        const size_t start = i_;
        // The scan takes any run of characters that can occur in a number, so "1-2" comes through
        // as one token and is refused by IsJsonNumber afterwards.
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' ||
                                  s_[i_] == '+' || s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
            ++i_;
        // A number that touches the end may have been cut: "12" could be the start of "123".
        if (i_ >= s_.size() || i_ == start) return false;
        token = s_.substr(start, i_ - start);
        return IsJsonNumber(token);
    }

    // true, false or null, followed by something inside the text.
    bool Literal() {
        for (std::string_view word : {"true", "false", "null"}) {
            if (s_.substr(i_, word.size()) == word) {
                i_ += word.size();
                // The next character shows whether the word really ends here, so "nullx" is
                // refused.
                return i_ < s_.size() && !std::isalnum(static_cast<unsigned char>(s_[i_]));
            }
        }
        return false;
    }

    // Skips a whole object or array (without looking into its members' grammar
    // beyond strings and brackets); false when it does not close inside the text.
    bool SkipNested() {
        // One counter serves both kinds of bracket: {"a":[]} goes 1, 2, 1, 0 and ends at the last
        // brace. Counting instead of recursing means deep nesting uses no stack.
        size_t depth = 0;
        std::string ignored;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                // Strings are read as whole tokens, so a bracket or an escaped quote inside one
                // does not change the depth.
                if (!String(ignored)) return false;
                continue;
            }
            ++i_;
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return false;
                if (--depth == 0) return true;
            }
        }
        return false;
    }

private:
    // Reads exactly four digits, moving the earlier ones up four bits each time, so 00E9 gives
    // 0xE9. After a failure the position is not put back, because the callers give up then.
    bool Hex4(uint32_t& cp) {
        if (i_ + 4 > s_.size()) return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            cp <<= 4;
            if (h >= '0' && h <= '9') cp |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') cp |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') cp |= static_cast<uint32_t>(h - 'A' + 10);
            else return false;
        }
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    static bool IsJsonNumber(std::string_view t) {
        size_t k = 0;
        auto digits = [&]() {
            const size_t from = k;
            while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
            return k > from;
        };
        if (k < t.size() && t[k] == '-') ++k;
        // A leading zero stands alone: in "012" k stops after the 0, and the length check at the
        // end fails.
        if (k < t.size() && t[k] == '0') ++k;
        else if (!digits()) return false;
        if (k < t.size() && t[k] == '.') {
            ++k;
            if (!digits()) return false;
        }
        if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
            ++k;
            if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
            if (!digits()) return false;
        }
        return k == t.size();
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Takes only numbers written as integers: "1.0" and "1e2" give none although their values are
// whole, and so does anything outside the 32-bit range.
std::optional<int32_t> PlainInt32(std::string_view token) {
    if (token.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
    return v;
}

// When ec is set the returned date is just a default value, so callers have to test ec before
// using it.
Models::DateTime LastWriteLocal(const fs::path& p, std::error_code& ec) {
    const auto ft = fs::last_write_time(p, ec);
    if (ec) return {};
    const auto sys = std::chrono::file_clock::to_sys(ft);
    Models::DateTime d;
    d.Time = std::chrono::time_point_cast<Models::DateTime::Ticks>(sys);
    d.Kind = Models::DateTimeKind::Local;
    return d;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string DataUrl(std::string_view bytes) {
    std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return std::string(LibraryService::ThumbnailDataUrlPrefix) + Kelmora::EncodeBase64(span);
}

// True when `path` names a file directly inside `folder` whose name ends in `extension`.
bool DirectlyInside(const fs::path& path, const fs::path& folder, std::string_view extension) {
    if (path.empty() || !path.has_filename()) return false;
    const std::string name = path.filename().string();
    // A name that is nothing but the extension is refused, just as the listing passes over such
    // files.
    if (name.size() <= extension.size() || !EndsWith(name, extension) || name == "." || name == "..") return false;
    std::error_code ec1, ec2;
    // Both folders are made absolute and have their links and dots resolved, so different
    // spellings of one folder compare equal. Only the parent of the path is resolved, not the file
    // itself: a link counts by where it lies, not by what it points to.
    const fs::path parent = fs::weakly_canonical(fs::absolute(path.parent_path(), ec1), ec1);
    const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec2), ec2);
    return !ec1 && !ec2 && parent == root;
}

// A plain file or a link (never a folder) at the path.
bool IsFileOrLink(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts.
    const auto st = fs::symlink_status(p, ec);
    return !ec && (fs::is_regular_file(st) || fs::is_symlink(st));
}

// The head of a project file (at most HeadBytes), or none.
std::optional<std::string> ReadHeadBytes(const fs::path& p) {
    // Opening a FIFO or device would block (or never end).
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string buf(LibraryService::HeadBytes, '\0');
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // A file shorter than the buffer puts the stream in a failed state but still delivers its
    // bytes; gcount tells how many are real.
    buf.resize(static_cast<size_t>(in.gcount()));
    return buf;
}

}  // namespace

// Walks the members of the outermost object and returns whatever it has gathered as soon as the
// text ends or breaks. With {"name":"Vase","parts":[1,2 the name is kept and the unclosed array
// ends the reading. A "name" inside a nested object is never taken, since SkipNested passes over
// nested values whole.
LibraryService::HeadInfo LibraryService::ReadHead(std::string_view head) {
    HeadInfo info;
    // A UTF-8 byte order mark is not JSON white space and would hide the opening brace.
    if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    HeadReader r(head);
    r.SkipWhite();
    if (r.AtEnd() || r.Peek() != '{') return info;
    r.Skip();
    std::string key, text;
    while (true) {
        r.SkipWhite();
        if (r.AtEnd()) return info;
        if (r.Peek() == '}') return info;
        if (!r.String(key)) return info;
        r.SkipWhite();
        if (r.AtEnd() || r.Peek() != ':') return info;
        r.Skip();
        r.SkipWhite();
        if (r.AtEnd()) return info;
        const char c = r.Peek();
        if (c == '"') {
            if (!r.String(text)) return info;
            if (key == "name") info.Name = text;
        } else if (c == '{' || c == '[') {
            if (!r.SkipNested()) return info;
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            std::string_view token;
            if (!r.Number(token)) return info;
            if (key == "mode") {
                // A mode that is no 32-bit integer ends the reading, as a typed read would.
                auto v = PlainInt32(token);
                if (!v) return info;
                info.Category = Models::EnumName(static_cast<Models::ModelingMode>(*v));
            }
        } else {
            if (!r.Literal()) return info;
        }
        r.SkipWhite();
        if (r.AtEnd()) return info;
        if (r.Peek() == ',') {
            r.Skip();
            continue;
        }
        return info;  // '}' or a broken document
    }
}

fs::path LibraryService::FolderPath() const {
    std::string value = settings_.LibraryFolderPath();
    fs::path p(value);
    // A NUL would cut the path short when it reaches the system, and a relative path would depend
    // on the current directory, so both fall back to the default.
    if (value.empty() || value.find('\0') != std::string::npos || !p.is_absolute()) {
        p = fs::path(LibrarySettings::DefaultLibraryFolderPath());
        std::error_code ec;
        // A failure is dropped here: listing treats a missing folder as empty, and saving calls
        // UserFolders::Ensure and reports its error.
        fs::create_directories(p, ec);
    }
    return p.lexically_normal();
}

std::string LibraryService::SanitizeStem(std::string_view name) {
    std::string stem = SanitizeFileStem(name, Models::DefaultModelName);
    // Cut at MaxStemLength UTF-16 code units, on a character boundary.
    size_t units = 0, i = 0;
    while (i < stem.size()) {
        const auto b = static_cast<unsigned char>(stem[i]);
        // The lead byte gives the length in UTF-8. Four-byte characters lie above U+FFFF and take
        // two UTF-16 units, so with one unit left such a character is dropped whole.
        const size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        const size_t u = len == 4 ? 2 : 1;
        if (units + u > MaxStemLength) break;
        units += u;
        i += len;
    }
    // The cut can expose a new ending, such as a space from the middle of the name, so the
    // shortened stem is sanitized again.
    if (i < stem.size()) stem = SanitizeFileStem(std::string_view(stem).substr(0, i), Models::DefaultModelName);
    return stem;
}

// Runs to its end on the calling thread. Trouble with one file does not stop the listing: the file
// is passed over or noted in Skipped, and the others still appear.
LibraryListing LibraryService::LoadAllAsync() const {
    LibraryListing out;
    const fs::path folder = FolderPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    fs::directory_iterator it(folder, ec), end;
    // increment(ec) reports an error where ++ would throw; the loop then ends and the entries
    // found so far are returned.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path file = it->path();
        const std::string fileName = file.filename().string();
        if (!EndsWith(fileName, ProjectFile::Extension) || fileName.size() == ProjectFile::Extension.size()) continue;
        std::error_code fe;
        if (!it->is_regular_file(fe) || fe) continue;
        const uint64_t size = it->file_size(fe);
        if (fe) continue;
        if (size > MaxProjectBytes) {
            out.Skipped.push_back({fileName, "The project file is larger than 20 MiB."});
            continue;
        }
        const std::string stem = fileName.substr(0, fileName.size() - ProjectFile::Extension.size());
        const fs::path thumb = folder / (stem + std::string(ThumbnailExtension));

        LibraryEntry entry;
        // The stem serves as the name unless the head of the file gives one.
        entry.Name = stem;
        if (fs::is_regular_file(thumb, fe)) {
            // A thumbnail that vanished since the check gives NotFound and is ignored. Other
            // failures are noted in Skipped, but the project is listed all the same, without a
            // picture.
            Result<std::string> bytes = ReadFileBounded(thumb, MaxThumbnailBytes);
            if (bytes) entry.ThumbnailDataUrl = DataUrl(*bytes);
            else if (!bytes.Is(ErrorKind::NotFound))
                out.Skipped.push_back({thumb.filename().string(), "The thumbnail was not read: " + bytes.Message()});
        }
        if (auto head = ReadHeadBytes(file)) {
            HeadInfo info = ReadHead(*head);
            if (info.Name) entry.Name = *info.Name;
            if (info.Category) entry.Category = *info.Category;
        }
        entry.ProjectPath = file.string();
        // Set even when the picture could not be read, so that DeleteAsync can still remove it
        // along with the project.
        if (fs::is_regular_file(thumb, fe)) entry.ThumbnailPath = thumb.string();
        entry.ModifiedAt = LastWriteLocal(file, fe);
        // fe now tells only how reading the date went, whatever the thumbnail check left in it.
        if (fe) continue;
        out.Entries.push_back(std::move(entry));
    }
    std::sort(out.Entries.begin(), out.Entries.end(), [](const LibraryEntry& a, const LibraryEntry& b) {
        // Newest first. Equal times are ordered by path, because the directory is iterated in no
        // particular order and the result should not vary.
        if (a.ModifiedAt.Time != b.ModifiedAt.Time) return a.ModifiedAt.Time > b.ModifiedAt.Time;
        return a.ProjectPath < b.ProjectPath;
    });
    return out;
}

// The order of the steps matters. The name check and the serializing come before any project or
// thumbnail is written, so a refusal there leaves the existing pair as it was. The thumbnail
// follows the project, so an error from writing it is returned when the new project is already on
// disk.
LibrarySaveResult LibraryService::SaveAsync(Models::CeramicModel& model, std::optional<std::span<const uint8_t>> image,
                                            bool replaceExisting) const {
    const fs::path folder = FolderPath();
    if (FolderResult made = UserFolders::Ensure(folder); !made) return made.TakeError();
    const std::string stem = SanitizeStem(IsBlank(model.Name) ? Models::DefaultModelName : model.Name);
    const fs::path projectPath = folder / (stem + std::string(ProjectFile::Extension));
    const fs::path thumbPath = folder / (stem + std::string(ThumbnailExtension));

    std::error_code ec;
    // Looking at the link itself also finds one whose target is missing, which a plain exists
    // would report as free.
    if (!replaceExisting && fs::exists(fs::symlink_status(projectPath, ec))) {
        // The message of this error is a bare name, not a sentence: the one stored in the existing
        // file, or the stem when its head gives none. It can differ from the name being saved,
        // since long names that differ only past the cut get the same stem.
        std::string existingName = stem;
        if (auto head = ReadHeadBytes(projectPath))
            if (auto name = ReadHead(*head).Name) existingName = *name;
        return Fail(ErrorKind::AlreadyExists, std::move(existingName));
    }

    // Set before serializing so that Serialize sees the new time. The model keeps it even when a
    // later step fails.
    model.ModifiedAt = Models::DateTime::Now();
    ProjectFile::WriteOutcome text = ProjectFile::Serialize(model);
    // The library reads projects up to its own, smaller limit.
    if (text && text->size() > MaxProjectBytes) text = ProjectFile::TooLargeToSave(text->size(), MaxProjectBytes);
    if (!text) return text.TakeError();
    if (Status w = WriteFileAtomic(projectPath, *text); !w) return w.TakeError();

    LibraryEntry entry;
    // A thumbnail over the read limit would never be shown: it is not kept.
    const bool withImage = image && !image->empty() && image->size() <= MaxThumbnailBytes;
    if (withImage) {
        if (Status w = WriteFileAtomic(thumbPath, *image); !w) return w.TakeError();
        entry.ThumbnailPath = thumbPath.string();
        entry.ThumbnailDataUrl = std::string(ThumbnailDataUrlPrefix) + Kelmora::EncodeBase64(*image);
    } else if (IsFileOrLink(thumbPath)) {
        // An old thumbnail would show the earlier design beside the new project, so it goes when
        // no usable image is given. A failure to remove it is ignored.
        fs::remove(thumbPath, ec);
    }
    entry.Name = IsBlank(model.Name) ? stem : model.Name;
    entry.ProjectPath = projectPath.string();
    // Read again after the writing, so it can be slightly later than model.ModifiedAt. A later
    // listing shows the file's own write time instead.
    entry.ModifiedAt = Models::DateTime::Now();
    entry.Category = Models::EnumName(model.Mode);
    return entry;
}

LibraryLoadResult LibraryService::LoadAsync(const LibraryEntry& entry) const {
    if (entry.ProjectPath.empty()) return Fail(ErrorKind::NotFound, "The entry has no project file.");
    Result<std::string> file = ReadFileBounded(entry.ProjectPath, MaxProjectBytes);
    if (file.Is(ErrorKind::NotFound)) return Fail(ErrorKind::NotFound, "The project file no longer exists.");
    if (!file) return file.TakeError();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file->data()), file->size());
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    ProjectFile::ReadOutcome read = ProjectFile::Parse(DecodeUtf8Lossy(bytes));
    if (!read) return read.TakeError();
    // A parse can succeed and still bring no model, so this is checked apart from the error above.
    if (!read->Model) return Fail(ErrorKind::InvalidData, "The project file holds no design.");
    LibraryLoad out;
    // Must come before the move in the next line, as BoundScales still needs the model held in
    // read. Its notice is joined to the one from parsing.
    out.Notice = ProjectFile::JoinNotices(std::move(read->Notice), ProjectFile::BoundScales(*read->Model));
    out.Model = std::move(*read->Model);
    return out;
}

// The result speaks of the project file alone, and is false when that was already gone. The
// thumbnail is tried whether or not the project was removed, and its outcome is not reported.
bool LibraryService::DeleteAsync(const LibraryEntry& entry) const {
    const fs::path folder = FolderPath();
    bool deleted = false;
    std::error_code ec;
    if (!entry.ProjectPath.empty()) {
        const fs::path p(entry.ProjectPath);
        // fs::remove would also delete an empty folder that has a matching name, which
        // IsFileOrLink rules out. For a link, the link goes and its target stays.
        if (DirectlyInside(p, folder, ProjectFile::Extension) && IsFileOrLink(p)) deleted = fs::remove(p, ec) && !ec;
    }
    if (entry.ThumbnailPath && !entry.ThumbnailPath->empty()) {
        const fs::path t(*entry.ThumbnailPath);
        if (DirectlyInside(t, folder, ThumbnailExtension) && IsFileOrLink(t)) fs::remove(t, ec);
    }
    return deleted;
}

}  // namespace Kelmora::Services
