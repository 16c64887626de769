/*
 * Connects a page to the renderer and the script bridge and sorts the page's messages between
 * them. OnMessage first tries a shortcut for large plain answers; other text is walked once by
 * ReadShape, which measures it without building it, and only then parsed and passed to Handle.
 * Handle picks the receiver from the "t" member. A message refused by the walk goes to Refused,
 * which logs it and tells the bridge when it was an answer or an identifiable invoke.
 */
#include "platform/PageHub.h"

#include <malloc.h>

#include <charconv>

#include <iostream>

namespace Kelmora::Platform {

void PageHub::OnConnected(PageSink* sink) {
    sink_ = sink;
    renderer_.AttachPage(sink);
    bridge_.AttachPage(sink);
}

void PageHub::OnCaughtUp() { renderer_.OnPageCaughtUp(); }

// Undoes OnConnected in reverse order: the bridge lets go of the page before the renderer does.
void PageHub::OnDisconnected() {
    sink_ = nullptr;
    bridge_.DetachPage();
    renderer_.DetachPage();
}

namespace {
// Large answers (picked files as Base64, thumbnails) are one plain string: read them without the
// general parser, which is many times slower on a 100 MB string.
bool TryFastReturn(std::string_view text, Json& out) {
    constexpr std::string_view head = R"({"t":"ret","id":)";
    constexpr std::string_view mid = R"(,"ok":true,"v":")";
    // The shortcut relies on the exact member order and spacing of these fragments; another layout
    // falls through to the general parser. The minimum length also keeps the subtraction below
    // from underflowing, as both fragments, 20 digits and the closing two characters need only 54.
    if (text.size() < 4096 || !text.starts_with(head) || !text.ends_with("\"}")) return false;
    std::size_t p = head.size(), idEnd = p;
    while (idEnd < text.size() && idEnd - p < 20 && text[idEnd] >= '0' && text[idEnd] <= '9') ++idEnd;
    if (idEnd == p || text.substr(idEnd, mid.size()) != mid) return false;
    std::uint64_t id = 0;
    // A number past 64 bits is left to the general reader, which reports it as unusable.
    if (std::from_chars(text.data() + p, text.data() + idEnd, id).ec != std::errc()) return false;
    std::string_view value = text.substr(idEnd + mid.size(), text.size() - 2 - (idEnd + mid.size()));
    // Without escapes, quotes, control characters or non-ASCII bytes the raw text already equals
    // the decoded value. Refusing a quote also shows that the string ends at the final "} and no
    // further member follows.
    for (char c : value)
        if (c == '\\' || c == '"' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) return false;
    out = Json::object();
    out["t"] = "ret";
    out["id"] = id;
    out["ok"] = true;
    out["v"] = std::string(value);
    return true;
}
} // namespace

namespace {
// Walks the message without building it, so that a message of many small or deeply nested values
// is refused before it costs dozens of times its size in memory.
class ShapeCheck final : public nlohmann::json_sax<Json> {
public:
    // The budget grows with the text, so one long string is covered by its own length while many
    // tiny values soon exceed it.
    explicit ShapeCheck(std::size_t textBytes) : budget_(PageHub::MaxBuiltBytes + 2 * textBytes) {}

    std::size_t Depth = 0, Values = 0, Cost = 0;
    bool TooDeep = false, TooMany = false, TooCostly = false;
    PageHub::Shape Seen;

    bool null() override { return Scalar(); }
    bool boolean(bool) override { return Scalar(); }
    bool number_integer(number_integer_t) override { return Scalar(); }
    bool number_unsigned(number_unsigned_t v) override {
        // Only an unsigned number directly in the outer object counts as the id; a negative or
        // nested one leaves it unset.
        if (AtTop("id")) Seen.Id = v;
        return Scalar();
    }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool string(string_t& s) override {
        // Cutting to 16 characters bounds the copy and cannot create a false match, since the
        // compared type names are shorter.
        if (AtTop("t")) Seen.Type = s.substr(0, 16);
        return Count(kValue + kString + Heap(s.size()));
    }
    bool binary(binary_t&) override { return Scalar(); }
    bool start_object(std::size_t) override { return Open(kValue + kObject); }
    bool key(string_t& k) override {
        // Remembers the latest key of the outer object only; keys of nested objects leave it
        // alone, and AtTop checks the depth as well.
        if (Depth == 1) topKey_ = k.substr(0, 8);
        return Spend(kMember + Heap(k.size()));
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(kValue + kArray); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Rough sizes of the built values (value, map, vector, map node with its key, string).
    static constexpr std::size_t kValue = 16, kObject = 64, kArray = 40, kMember = 80, kString = 32;
    // Short strings fit inside the string object and cost nothing extra: 15 characters add 0, 100
    // add 117.
    static std::size_t Heap(std::size_t textBytes) { return textBytes > 15 ? textBytes + 17 : 0; }

    bool AtTop(std::string_view key) const { return Depth == 1 && topKey_ == key; }
    bool Scalar() { return Count(kValue); }
    // Returning false makes the parser stop at once; the flag that was set tells ReadShape why.
    bool Count(std::size_t bytes) {
        if (++Values > PageHub::MaxMessageValues) TooMany = true;
        return !TooMany && Spend(bytes);
    }
    bool Spend(std::size_t bytes) {
        Cost += bytes;
        if (Cost > budget_) TooCostly = true;
        return !TooCostly;
    }
    // A container counts as a value too: [1] makes two values and costs 16 + 40 for the array plus
    // 16 for the number, 72 in total.
    bool Open(std::size_t bytes) {
        if (++Depth > PageHub::MaxMessageDepth) TooDeep = true;
        return !TooDeep && Count(bytes);
    }
    bool Close() {
        --Depth;
        return true;
    }

    std::size_t budget_;
    std::string topKey_;
};

// One line of the page's log for the terminal: no control characters, bounded length.
std::string CleanLogLine(std::string_view text) {
    std::string out;
    out.reserve(std::min<std::size_t>(text.size(), PageHub::MaxLogBytes));
    // The limit applies to the bytes kept, so dropped control characters do not use it up.
    for (std::size_t i = 0; i < text.size() && out.size() < PageHub::MaxLogBytes; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Newlines are dropped here as well, so text from the page cannot start a terminal line of
        // its own.
        if (c < 0x20 || c == 0x7F) continue;
        // C1 controls (U+0080..U+009F) are two bytes in UTF-8: 0xC2 0x80..0x9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            ++i;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}
} // namespace

PageHub::Shape PageHub::ReadShape(std::string_view text) {
    ShapeCheck check(text.size());
    bool ok = Json::sax_parse(text, &check, Json::input_format_t::json, false);
    PageHub::Shape shape = std::move(check.Seen);
    // The flags are tested before ok, because a walk stopped by a limit also makes sax_parse
    // return false and would otherwise be reported as malformed.
    if (check.TooDeep) shape.Result = Verdict::TooDeep;
    else if (check.TooMany) shape.Result = Verdict::TooMany;
    else if (check.TooCostly) shape.Result = Verdict::TooCostly;
    else shape.Result = ok ? Verdict::Fine : Verdict::Malformed;
    return shape;
}

void PageHub::OnMessage(std::string_view text) {
    Json fast;
    // A shortcut answer skips the shape check: it is a flat object with a single long string, so
    // depth and number of values are already known.
    if (TryFastReturn(text, fast)) {
        bridge_.OnReturn(fast);
        return;
    }
    Shape shape = ReadShape(text);
    switch (shape.Result) {
    case Verdict::Fine: break;
    case Verdict::Malformed: return Refused(shape, "it is not well-formed");
    case Verdict::TooDeep: return Refused(shape, "it is nested too deeply");
    case Verdict::TooMany: return Refused(shape, "it has too many values");
    case Verdict::TooCostly: return Refused(shape, "it would take too much memory to read");
    }
    // With exceptions switched off, a failed parse returns a discarded value, which Handle logs
    // and drops.
    Handle(Json::parse(text, nullptr, false));
    // A large message leaves freed pages behind in the allocator; give them back.
    if (text.size() >= ReleaseAfterBytes) malloc_trim(0);
}

void PageHub::Refused(const Shape& shape, std::string_view why) {
    std::cerr << "kelmora: refused a page message: " << why << '\n';
    // Type and id are known only if the walk met them before it stopped. An answer is reported
    // even without an id, whereas an invoke needs one to be refused by; other types are just
    // logged.
    if (shape.Type == "ret") {
        bridge_.OnRefusedReturn(shape.Id, std::string(why));
    } else if (shape.Type == "invoke" && shape.Id) {
        bridge_.RefuseInvoke(*shape.Id, std::string(why));
    }
}

void PageHub::Handle(Json msg) {
    if (msg.is_discarded() || !msg.is_object()) {
        std::cerr << "kelmora: dropped a malformed page message\n";
        return;
    }
    auto t = msg.find("t");
    // Messages without a text type, and those of an unknown type, are ignored without a log line.
    if (t == msg.end() || !t->is_string()) return;
    // Refers into msg, as do the event's arguments below, so msg must stay unchanged until the
    // dispatch has returned.
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "ev") {
        auto h = msg.find("h"), n = msg.find("n"), s = msg.find("s"), a = msg.find("a");
        if (h == msg.end() || !h->is_string() || n == msg.end() || !n->is_string()) return;
        // A missing or ill-typed sequence number becomes 0 and the event is still dispatched,
        // whereas a missing "h" or "n" drops it.
        std::uint64_t seq = s != msg.end() && s->is_number_unsigned() ? s->get<std::uint64_t>() : 0;
        static const Json empty = Json::object();
        renderer_.DispatchEvent(h->get_ref<const std::string&>(), n->get_ref<const std::string&>(), a == msg.end() ? empty : *a, seq);
    } else if (type == "ret") {
        bridge_.OnReturn(msg);
    } else if (type == "invoke") {
        bridge_.OnInvoke(msg);
    } else if (type == "ack") {
        if (auto b = msg.find("b"); b != msg.end() && b->is_number_unsigned()) renderer_.OnBatchApplied(b->get<std::uint64_t>());
    } else if (type == "ready") {
        renderer_.OnPageReady();
    } else if (type == "log") {
        if (auto m = msg.find("m"); m != msg.end() && m->is_string())
            std::cerr << "page: " << CleanLogLine(m->get_ref<const std::string&>()) << '\n';
    }
}

} // namespace Kelmora::Platform
