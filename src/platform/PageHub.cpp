#include "platform/PageHub.h"

#include <malloc.h>

#include <iostream>

namespace Kelmora::Platform {

void PageHub::OnConnected(PageSink* sink) {
    sink_ = sink;
    renderer_.AttachPage(sink);
    bridge_.AttachPage(sink);
}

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
    if (text.size() < 4096 || !text.starts_with(head) || !text.ends_with("\"}")) return false;
    std::size_t p = head.size(), idEnd = p;
    while (idEnd < text.size() && idEnd - p < 20 && text[idEnd] >= '0' && text[idEnd] <= '9') ++idEnd;
    if (idEnd == p || text.substr(idEnd, mid.size()) != mid) return false;
    std::string_view value = text.substr(idEnd + mid.size(), text.size() - 2 - (idEnd + mid.size()));
    for (char c : value)
        if (c == '\\' || c == '"' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) return false;
    out = Json::object();
    out["t"] = "ret";
    out["id"] = std::stoull(std::string(text.substr(p, idEnd - p)));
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
    std::size_t Depth = 0, Values = 0;
    bool TooDeep = false, TooMany = false;

    bool null() override { return Count(); }
    bool boolean(bool) override { return Count(); }
    bool number_integer(number_integer_t) override { return Count(); }
    bool number_unsigned(number_unsigned_t) override { return Count(); }
    bool number_float(number_float_t, const string_t&) override { return Count(); }
    bool string(string_t&) override { return Count(); }
    bool binary(binary_t&) override { return Count(); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Count() {
        if (++Values > PageHub::MaxMessageValues) TooMany = true;
        return !TooMany;
    }
    bool Open() {
        if (++Depth > PageHub::MaxMessageDepth) TooDeep = true;
        return Count() && !TooDeep;
    }
    bool Close() {
        --Depth;
        return true;
    }
};

// One line of the page's log for the terminal: no control characters, bounded length.
std::string CleanLogLine(std::string_view text) {
    std::string out;
    out.reserve(std::min<std::size_t>(text.size(), PageHub::MaxLogBytes));
    for (std::size_t i = 0; i < text.size() && out.size() < PageHub::MaxLogBytes; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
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

PageHub::Verdict PageHub::CheckShape(std::string_view text) {
    ShapeCheck check;
    bool ok = Json::sax_parse(text, &check, Json::input_format_t::json, false);
    if (check.TooDeep) return Verdict::TooDeep;
    if (check.TooMany) return Verdict::TooMany;
    return ok ? Verdict::Fine : Verdict::Malformed;
}

void PageHub::OnMessage(std::string_view text) {
    Json fast;
    if (TryFastReturn(text, fast)) {
        bridge_.OnReturn(fast);
        return;
    }
    switch (CheckShape(text)) {
    case Verdict::Fine: break;
    case Verdict::Malformed: std::cerr << "kelmora: dropped a malformed page message\n"; return;
    case Verdict::TooDeep: std::cerr << "kelmora: refused a page message nested too deeply\n"; return;
    case Verdict::TooMany: std::cerr << "kelmora: refused a page message with too many values\n"; return;
    }
    Handle(Json::parse(text, nullptr, false));
    // A large message leaves freed pages behind in the allocator; give them back.
    if (text.size() >= ReleaseAfterBytes) malloc_trim(0);
}

void PageHub::Handle(Json msg) {
    if (msg.is_discarded() || !msg.is_object()) {
        std::cerr << "kelmora: dropped a malformed page message\n";
        return;
    }
    auto t = msg.find("t");
    if (t == msg.end() || !t->is_string()) return;
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "ev") {
        auto h = msg.find("h"), n = msg.find("n"), s = msg.find("s"), a = msg.find("a");
        if (h == msg.end() || !h->is_string() || n == msg.end() || !n->is_string()) return;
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
