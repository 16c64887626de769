#include "platform/PageHub.h"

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

void PageHub::OnMessage(std::string_view text) {
    Json fast;
    if (TryFastReturn(text, fast)) {
        bridge_.OnReturn(fast);
        return;
    }
    Json msg = Json::parse(text, nullptr, false);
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
        if (auto m = msg.find("m"); m != msg.end() && m->is_string()) std::cerr << "page: " << m->get<std::string>() << '\n';
    }
}

} // namespace Kelmora::Platform
