/*
 * Accepts connections on the loopback address, answers HTTP requests from assets held in memory,
 * and turns one upgraded connection into the page's message channel. Control runs from Start
 * through the accept loop to an HttpSession for the connection, and after an upgrade to a
 * WsSession that takes over its socket and exchanges messages with the hub. Both kinds of session
 * share the Impl, whose weak pointers to the active page and the pending connections decide who
 * may connect and who is dropped. A session lives as long as some handler captures it. The shared
 * state has no locks, so the code relies on its handlers and Stop not running at the same time.
 */
#include "platform/PageServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <boost/asio/steady_timer.hpp>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fstream>
#include <iostream>
#include <limits>
#include <list>
#include <random>
#include <sstream>

namespace Kelmora::Platform {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Keeps the low 8 bits of each draw and writes them as two digits, high half first (0xA7 gives
// "a7"), so the text has 64 characters. Hex digits need no escaping in the query that Address
// builds.
std::string MakeRandomToken() {
    std::random_device rd;
    static constexpr char hex[] = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 32; ++i) {
        unsigned v = rd() & 0xFF;
        t += hex[v >> 4];
        t += hex[v & 15];
    }
    return t;
}

namespace {
// The extension is matched exactly, case included; an unknown one is served as plain bytes. Common
// sends nosniff, so the browser goes by this type: a new kind of script or style file needs its
// entry here before a page can load it.
std::string ContentTypeFor(const std::filesystem::path& p) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"}, {".json", "application/json"}, {".map", "application/json"},
        {".svg", "image/svg+xml"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".webp", "image/webp"}, {".gif", "image/gif"}, {".ico", "image/x-icon"}, {".woff2", "font/woff2"},
        {".woff", "font/woff"}, {".ttf", "font/ttf"}, {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"}, {".md", "text/markdown; charset=utf-8"},
        {".hdr", "application/octet-stream"}, {".glb", "model/gltf-binary"}};
    auto it = types.find(p.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Unequal lengths return at once. Otherwise the differences of all bytes are collected before the
// result is known, so the time taken does not tell where the first mismatch is.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Returns the value of the first pair whose name is the key, without percent-decoding:
// "/ws?a=1&t=ab" with key "t" gives "ab". A missing key and an empty value both give an empty
// string, and a pair without '=' is skipped.
std::string QueryValue(std::string_view target, std::string_view key) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        // With no further '&', amp is npos and substr takes the whole rest; the break below then
        // ends the walk.
        std::string_view pair = query.substr(0, amp);
        auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == key) return std::string(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}
} // namespace

std::uint64_t RaiseOpenFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit want = lim;
        want.rlim_cur = lim.rlim_max;
        // An unlimited hard limit is not accepted for open files; a generous finite one is.
        if (want.rlim_cur == RLIM_INFINITY || setrlimit(RLIMIT_NOFILE, &want) != 0) {
            // Asks for at least 65536 but no less than the present soft limit, and then no more
            // than a finite hard one: a soft limit of 1024 under an unlimited hard limit asks for
            // 65536, under a hard limit of 4096 for 4096.
            want.rlim_cur = std::max<rlim_t>(lim.rlim_cur, 65536);
            if (lim.rlim_max != RLIM_INFINITY) want.rlim_cur = std::min(want.rlim_cur, lim.rlim_max);
            setrlimit(RLIMIT_NOFILE, &want);
        }
        // Either setrlimit may have failed, so the limit is read back rather than assumed.
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    return lim.rlim_cur == RLIM_INFINITY ? std::numeric_limits<std::uint64_t>::max() : lim.rlim_cur;
}

class WsSession;
class HttpSession;

// Shared with the sessions, so that a late handler never finds it gone.
class PageServer::Impl : public std::enable_shared_from_this<PageServer::Impl> {
public:
    // The options are copied, so a session that outlives the PageServer still reads valid ones.
    // The hub is only referenced and has to outlive the sessions that report to it.
    Impl(const Options& options, Dispatcher& d, PageHub& hub)
        : options(options), hub(hub), acceptor(d.Context()), retry(d.Context()) {}
    void Accept();
    void AcceptLater();
    // Makes room for one more connection by dropping the oldest that has not opened the page.
    void DropOldestPending();
    // Asks the connected page to answer; done(true) when it did, done(false) when it was dropped.
    void ProbeActive(std::function<void(bool)> done);
    std::string Csp() const;
    // Compares name and port together, so a request that reaches this port under another host name
    // is refused. On port 8123, "localhost:8123" passes, while "localhost" alone does not.
    bool HostAllowed(std::string_view host) const {
        std::string p = std::to_string(port);
        return host == "127.0.0.1:" + p || host == "localhost:" + p;
    }
    // A browser puts the origin of the page that opens the socket in this header. A page from
    // another site or port is refused, and so is a request with no Origin, which arrives here
    // empty.
    bool OriginAllowed(std::string_view origin) const {
        std::string p = std::to_string(port);
        return origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
    }

    Options options;
    // The port really bound, set by Start before the first Accept; the host and origin checks and
    // the Csp text depend on it.
    std::uint16_t port = 0;
    PageHub& hub;
    tcp::acceptor acceptor;
    std::map<std::string, Asset, std::less<>> assets;
    // Set when a WebSocket handshake completes and cleared by WsSession::Detach. Being weak, it
    // does not keep a finished session alive.
    std::weak_ptr<WsSession> active;
    // A list, because each session keeps an iterator to its own slot, which must stay valid while
    // other slots are erased.
    std::list<std::weak_ptr<HttpSession>> pending; // oldest first
    asio::steady_timer retry;
    // Set once by Stop. Handlers that were already queued test it before they start new work.
    bool stopped = false;
};

// The page's open connection and the hub's sink for it. Once attached it runs two chains, one read
// at a time and one write at a time, and both end in Detach when the connection fails.
class WsSession : public PageSink, public std::enable_shared_from_this<WsSession> {
    // A text message, or a binary frame when Text is null; kept in order, one write at a time.
    struct Outgoing {
        // Shared ownership keeps the text alive until its write has ended, since Write hands over
        // only a view of it.
        std::shared_ptr<const std::string> Text;
        BinaryFrame Frame;
        std::size_t Bytes = 0;
    };

public:
    WsSession(tcp::socket socket, std::shared_ptr<PageServer::Impl> server) : ws_(std::move(socket)), keep_(std::move(server)), server_(*keep_) {}

    void Accept(http::request<http::string_body> req) {
        // The WebSocket stream keeps its own timeouts, set next; the TCP stream's timer is turned
        // off so that the two do not compete.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = server_.options.RequestTimeout;
        limits.idle_timeout = server_.options.PageIdleTimeout;
        // A ping at half the idle time: a live page answers it, a stalled one is dropped.
        limits.keep_alive_pings = true;
        ws_.set_option(limits);
        // The callback may hold a bare this, since it belongs to ws_, a member of this session.
        // Beast calls it while a read is in progress, so pongs are noticed only as long as Read
        // keeps going.
        ws_.control_callback([this](websocket::frame_type, beast::string_view) { Heard(); });
        // A longer message fails the read with message_too_big, and Read then detaches the page.
        ws_.read_message_max(server_.options.MaxMessageBytes);
        ws_.auto_fragment(false);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            // Several upgrades can pass the check in HttpSession::Handle while their handshakes
            // are still running, so it is repeated here. The first to finish takes the place; a
            // later one is closed with try_again_later.
            if (self->server_.stopped || self->server_.active.lock()) {
                self->ws_.async_close(websocket::close_code::try_again_later, [self](beast::error_code) {});
                return;
            }
            self->server_.active = self;
            // Must be set before OnConnected, because SendText and SendBinary drop everything
            // while it is false. Reading starts last, so the hub knows of the connection before
            // its first message.
            self->attached_ = true;
            self->server_.hub.OnConnected(self.get());
            self->Read();
        });
    }

    void SendText(std::shared_ptr<const std::string> message) override {
        if (!attached_ || ending_) return;
        // Read before the move below leaves message empty.
        std::size_t bytes = message->size();
        Enqueue(Outgoing{std::move(message), {}}, bytes);
    }
    bool TakesBinary() const override { return true; }
    void SendBinary(BinaryFrame frame) override {
        if (!attached_ || ending_) return;
        std::size_t bytes = frame.Size;
        Enqueue(Outgoing{nullptr, std::move(frame)}, bytes);
    }
    // Counts only what waits behind the current write: a single 20 MiB message being sent is no
    // backlog, however slowly it goes out.
    bool Backlogged() const override { return Behind() > server_.options.BacklogBytes; }

    // Pings the page and waits for it to be heard from: done(true) as soon as it is, done(false)
    // when the wait ends in silence (the page is then closed).
    void Probe(std::chrono::milliseconds wait, std::function<void(bool)> done) {
        // Here done runs at once, inside the call; on the other paths EndProbes posts it.
        if (!attached_) return done(false);
        probes_.push_back(std::move(done));
        // Beast does not allow overlapping pings on one stream, so a second probe relies on the
        // ping already under way.
        if (!pinging_) {
            pinging_ = true;
            ws_.async_ping({}, [self = shared_from_this()](beast::error_code) { self->pinging_ = false; });
        }
        if (probeTimer_) return;  // one wait serves every page that asks meanwhile
        // The wait is not restarted for a later caller, who gets only what remains of it.
        probeTimer_ = std::make_shared<asio::steady_timer>(ws_.get_executor(), wait);
        probeTimer_->async_wait([self = shared_from_this(), timer = probeTimer_](beast::error_code ec) {
            // Cancelling comes too late for an expiry already queued, which still arrives without
            // an error. Comparing the timers makes such a leftover do nothing.
            if (ec || self->probeTimer_ != timer) return;
            self->probeTimer_.reset();
            if (self->probes_.empty()) return;
            std::cerr << "kelmora: the connected page did not answer; a new page takes its place\n";
            // Detach, called in Close, clears the active page before the posted answers run, so
            // the page that asked finds the place free.
            self->Close();
            self->EndProbes(false);
        });
    }

    void Close() {
        Detach();
        // What waits goes; the message being written stays until its write has ended.
        while (queue_.size() > (writing_ ? 1u : 0u)) queue_.pop_back();
        // Keeps the count equal to what is left in queue_: with 5 MB being written and 3 MB behind
        // it, 5 MB remains, which the write's own handler subtracts.
        queuedBytes_ = writing_ ? writingBytes_ : 0;
        beast::error_code ec;
        // Ends the connection without a closing handshake. The pending read and write complete
        // with errors, and their handlers then let go of the session.
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    // The next read starts only after the hub has returned from the last message, so messages are
    // handled one by one and in order.
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big) std::cerr << "kelmora: refused a page message over the size limit\n";
                self->Detach();
                return;
            }
            // The page was detached while this read was pending; the hub has been told it is gone,
            // so the message is dropped and reading ends.
            if (!self->attached_) return;
            self->Heard();
            auto data = self->buffer_.data();
            std::string_view text(static_cast<const char*>(data.data()), data.size());
            // An exception leaving this handler would also skip the next Read. Caught here, it
            // costs one message and the connection goes on.
            try {
                self->server_.hub.OnMessage(text);
            } catch (const std::exception& e) {
                std::cerr << "kelmora: page message failed: " << e.what() << '\n';
            }
            // The text passed to the hub points into this buffer and is valid only up to here.
            self->buffer_.consume(self->buffer_.size());
            // Gives back the memory of an unusually large message; a buffer of up to 8 MiB is kept
            // for reuse.
            if (self->buffer_.capacity() > (std::size_t(8) << 20)) self->buffer_.shrink_to_fit();
            self->Read();
        });
    }

    // Bytes waiting behind the message being written.
    std::size_t Behind() const { return queuedBytes_ - (writing_ ? writingBytes_ : 0); }

    // Ends the page when too much waits or the current write has taken too long; both are tested
    // only when something new is sent. With the default limit, 60 MiB waiting plus a new 5 MiB is
    // too much. When nothing is being written the limit does not apply, so one larger message can
    // still go out.
    void Enqueue(Outgoing out, std::size_t bytes) {
        const auto& o = server_.options;
        bool stalled = writing_ && std::chrono::steady_clock::now() - writeStarted_ > o.PageIdleTimeout;
        if ((writing_ && Behind() + bytes > o.MaxQueuedBytes) || stalled) {
            std::cerr << "kelmora: the page stopped reading what it was sent and has fallen too far behind; it is disconnected\n";
            // Closed once the sender is done: it may go on sending in this same turn.
            ending_ = true;
            asio::post(ws_.get_executor(), [self = shared_from_this()] { self->Close(); });
            return;
        }
        queuedBytes_ += bytes;
        queue_.push_back(std::move(out));
        queue_.back().Bytes = bytes;
        // Only the first message starts a write; later ones are picked up when the write before
        // them completes.
        if (!writing_) Write();
        else if (Backlogged()) heldBack_ = true;
    }

    // Sends the front of the queue and leaves it there until the write completes, because the
    // write reads directly from its bytes. Must be called only with a non-empty queue and no write
    // running.
    void Write() {
        writing_ = true;
        writeStarted_ = std::chrono::steady_clock::now();
        writingBytes_ = queue_.front().Bytes;
        const Outgoing& next = queue_.front();
        // The frame type is a setting of the stream, so it is set anew before each message.
        ws_.binary(next.Text == nullptr);
        auto bytes = next.Text ? asio::buffer(*next.Text) : asio::buffer(next.Frame.Bytes.get(), next.Frame.Size);
        ws_.async_write(bytes, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->queuedBytes_ -= self->queue_.front().Bytes;
            self->queue_.pop_front();
            // Nothing more can be sent after a failed write, so queue and count are emptied
            // together. Detach does nothing if the read handler or Close came first.
            if (ec) {
                self->writing_ = false;
                self->queue_.clear();
                self->queuedBytes_ = 0;
                self->Detach();
                return;
            }
            // A page that takes what it is sent is alive, even while its answer to a ping waits
            // behind a long message.
            self->Heard();
            if (self->queue_.empty()) self->writing_ = false;
            else self->Write();
            // Tested after the next write has begun, whose bytes no longer count as waiting. With
            // a limit of 8 MB, 5 MB being written and 6 and 4 behind it hold renders back; when
            // the 5 are sent, only 4 wait and the hub is told. The flag is cleared first, as the
            // hub may send more at once.
            if (self->heldBack_ && !self->Backlogged() && self->attached_) {
                self->heldBack_ = false;
                self->server_.hub.OnCaughtUp();
            }
        });
    }

    // Anything from the page (a message, a pong), or a write it took, shows that it is alive.
    void Heard() {
        if (probes_.empty()) return;
        if (probeTimer_) probeTimer_->cancel();
        probeTimer_.reset();
        // A page that was detached meanwhile does not count as alive, whatever was heard from it.
        EndProbes(attached_);
    }

    // Empties the list before posting, so each waiting callback gets one answer.
    void EndProbes(bool answered) {
        auto waiting = std::move(probes_);
        probes_.clear();
        // Posted: the pages waiting are answered outside this session's own handlers.
        for (auto& done : waiting) asio::post(ws_.get_executor(), [done = std::move(done), answered] { done(answered); });
    }

    // The read handler, the write handler and Close can all end up here; the flag lets only the
    // first through, so the hub hears of one disconnection. It is cleared before the hub is told,
    // so anything sent in response is dropped.
    void Detach() {
        if (!attached_) return;
        attached_ = false;
        server_.hub.OnDisconnected();
        if (server_.active.lock().get() == this) server_.active.reset();
        // The pages waiting on this one may connect now.
        if (probeTimer_) probeTimer_->cancel();
        probeTimer_.reset();
        EndProbes(false);
    }

    websocket::stream<beast::tcp_stream> ws_;
    // Must stay declared before server_, which the constructor binds to *keep_; members are
    // initialised in order of declaration.
    std::shared_ptr<PageServer::Impl> keep_;
    PageServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
    std::size_t queuedBytes_ = 0;   // of every message in queue_
    std::size_t writingBytes_ = 0;  // of the one being written
    // Meaningful only while writing_ is true.
    std::chrono::steady_clock::time_point writeStarted_;
    bool heldBack_ = false;         // renders wait for the page to catch up
    bool ending_ = false;           // fallen too far behind: closed next, nothing more is queued
    bool writing_ = false;
    bool attached_ = false;
    bool pinging_ = false;
    std::vector<std::function<void(bool)>> probes_;  // pages waiting to learn whether this one is alive
    // Null when no probe is waiting. The pointer also identifies the wait, so that an expired
    // handler can tell whether it is still the current one.
    std::shared_ptr<asio::steady_timer> probeTimer_;
};

// One HTTP connection, answering one request after another until it fails, is closed or is
// upgraded. It owns itself only through its pending handlers.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
    friend class PageServer::Impl;

public:
    HttpSession(tcp::socket socket, std::shared_ptr<PageServer::Impl> server)
        : stream_(std::move(socket)), keep_(std::move(server)), server_(*keep_) {}
    // Ending the session frees its pending slot, also after an upgrade. DropOldestPending clears
    // registered_ when it has removed the slot itself, so that it is not erased twice.
    ~HttpSession() {
        if (registered_) server_.pending.erase(slot_);
    }

    // Counts this connection among those that have not opened the page yet.
    void Register() {
        // weak_from_this needs an owning shared_ptr, so this cannot be done in the constructor.
        slot_ = server_.pending.insert(server_.pending.end(), weak_from_this());
        registered_ = true;
    }
    // Closing makes the pending operation fail, and its handler then releases the session.
    void Drop() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    void Read() {
        // A parser reads a single message, so each request gets a new one; bytes already received
        // for the next request stay in buffer_.
        parser_.emplace();
        parser_->body_limit(64 * 1024);
        parser_->header_limit(16 * 1024);
        // Set anew for each request, so an idle connection and a slow request are cut off alike.
        stream_.expires_after(server_.options.RequestTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                return;
            }
            self->Handle(self->parser_->release());
        });
    }

private:
    // Checks the host before anything else, then tells upgrades, the status question and assets
    // apart. A path ends in one answer or in handing over the socket; after Stop it does neither
    // and the session simply ends.
    void Handle(http::request<http::string_body> req) {
        if (server_.stopped) return;
        if (!server_.HostAllowed(req[http::field::host])) return Send(Plain(req, http::status::forbidden, "Forbidden host"));
        // target and path are views into req, so they must not be used once req has been moved.
        std::string_view target = req.target();
        std::string_view path = target.substr(0, target.find('?'));
        if (websocket::is_upgrade(req)) {
            if (path != "/ws") return Send(Plain(req, http::status::not_found, "Not found"));
            if (!ConstantTimeEquals(QueryValue(target, "t"), server_.options.Token))
                return Send(Plain(req, http::status::forbidden, "Wrong token"));
            if (!server_.OriginAllowed(req[http::field::origin])) return Send(Plain(req, http::status::forbidden, "Wrong origin"));
            if (!server_.active.lock()) return Upgrade(std::move(req));
            // A page is connected: it keeps its place if it answers, else the new page takes over.
            auto held = std::make_shared<http::request<http::string_body>>(std::move(req));
            server_.ProbeActive([self = shared_from_this(), held](bool answered) {
                // The server may have been stopped while the probe was waiting.
                if (self->server_.stopped) return;
                if (answered) return self->Send(self->Plain(*held, http::status::conflict, "Another page is connected"));
                self->Upgrade(std::move(*held));
            });
            return;
        }
        if (path == "/status") {
            // Lets a page that could not connect tell the user why: wrong address or another page.
            if (!ConstantTimeEquals(QueryValue(target, "t"), server_.options.Token))
                return Send(Plain(req, http::status::forbidden, "Wrong token"));
            auto res = Plain(req, http::status::ok, server_.active.lock() ? "busy" : "free");
            // Undoes the close that Plain asks for, so the page can ask again on the same
            // connection.
            res.keep_alive(req.keep_alive());
            return Send(std::move(res));
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return Send(Plain(req, http::status::method_not_allowed, "Method not allowed"));
        // An exact lookup in the map filled by Start. No file is opened for a request, so a path
        // such as "/../x" is just an unknown key.
        std::string key(path == "/" ? std::string_view("/index.html") : path);
        auto it = server_.assets.find(key);
        if (it == server_.assets.end()) return Send(Plain(req, http::status::not_found, "Not found"));
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, it->second.ContentType);
        Common(res);
        res.keep_alive(req.keep_alive());
        // A HEAD answer states the length the body would have but carries none.
        if (req.method() == http::verb::head) res.content_length(it->second.Body.size());
        else {
            res.body() = it->second.Body;
            res.prepare_payload();
        }
        Send(std::move(res));
    }

    // Releasing the socket leaves this session without a connection. Once its last handler returns
    // it is destroyed, which takes it off the pending list.
    void Upgrade(http::request<http::string_body> req) {
        std::make_shared<WsSession>(stream_.release_socket(), keep_)->Accept(std::move(req));
    }

    void Common(http::response<http::string_body>& res) {
        res.set(http::field::server, "kelmora");
        res.set(http::field::cache_control, "no-store");
        res.set("X-Content-Type-Options", "nosniff");
        // The page's address carries the token in its query; without this header it could be
        // passed on as the referrer.
        res.set("Referrer-Policy", "no-referrer");
        res.set("Content-Security-Policy", server_.Csp());
    }

    http::response<http::string_body> Plain(const http::request<http::string_body>& req, http::status status, std::string text) {
        http::response<http::string_body> res{status, req.version()};
        res.set(http::field::content_type, "text/plain; charset=utf-8");
        Common(res);
        // Refusals close the connection once they are sent.
        res.keep_alive(false);
        res.body() = std::move(text);
        res.prepare_payload();
        return res;
    }

    void Send(http::response<http::string_body> res) {
        // The write works on the response after this call has returned, so the handler keeps it
        // alive.
        auto sp = std::make_shared<http::response<http::string_body>>(std::move(res));
        bool close = !sp->keep_alive();
        http::async_write(stream_, *sp, [self = shared_from_this(), sp, close](beast::error_code ec, std::size_t) {
            if (ec || close) {
                beast::error_code ignored;
                // Shuts only the sending side, so the client can still read the answer to its end.
                self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                return;
            }
            self->Read();
        });
    }

    beast::tcp_stream stream_;
    std::shared_ptr<PageServer::Impl> keep_;
    PageServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::list<std::weak_ptr<HttpSession>>::iterator slot_;
    bool registered_ = false;
};

// Waits until the listener is readable, takes one connection and then waits again. Each turn has
// to end in Accept or AcceptLater, or no further page could connect.
void PageServer::Impl::Accept() {
    acceptor.async_wait(tcp::acceptor::wait_read, [self = shared_from_this()](beast::error_code ec) {
        if (self->stopped || ec == asio::error::operation_aborted) return;
        if (ec) return self->AcceptLater();
        // accept4 rather than Asio's accept: the connection is close-on-exec from the start, so the
        // web view's processes, started meanwhile on another thread, never inherit it.
        int fd = ::accept4(self->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            int err = errno;
            // There was no connection to take after all, or it went away first; the listener
            // itself is fine, so it waits again at once.
            if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR || err == ECONNABORTED) return self->Accept();
            // Out of descriptors: free one, and wait a moment rather than spin on the failing accept.
            if (err == EMFILE || err == ENFILE) self->DropOldestPending();
            self->AcceptLater();
            return;
        }
        tcp::socket socket(self->acceptor.get_executor());
        beast::error_code assigned;
        socket.assign(tcp::v4(), fd, assigned);
        // The socket did not take the descriptor over, so it must be closed here.
        if (assigned) {
            ::close(fd);
            return self->Accept();
        }
        // Small event and render messages must not wait for delayed acknowledgements.
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        while (self->pending.size() >= std::max<std::size_t>(1, self->options.MaxPendingConnections)) self->DropOldestPending();
        // Room was made before registering, so the list stays within the limit, and a limit of 0
        // counts as 1. From Read on, the session is kept alive by its own handler.
        auto session = std::make_shared<HttpSession>(std::move(socket), self);
        session->Register();
        session->Read();
        self->Accept();
    });
}

void PageServer::Impl::AcceptLater() {
    retry.expires_after(std::chrono::milliseconds(50));
    retry.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec && !self->stopped) self->Accept();
    });
}

void PageServer::Impl::DropOldestPending() {
    if (pending.empty()) return;
    auto oldest = pending.front().lock();
    pending.pop_front();
    if (oldest) {
        // The slot is already gone, so the destructor must not erase it again.
        oldest->registered_ = false;
        oldest->Drop();
    }
}

void PageServer::Impl::ProbeActive(std::function<void(bool)> done) {
    auto page = active.lock();
    if (!page) return done(false);
    page->Probe(options.TakeoverProbe, std::move(done));
}

// Scripts come only from this server and inline ones are not allowed, while inline styles are. The
// WebSocket addresses are listed under both host names that HostAllowed accepts, with the real
// port.
std::string PageServer::Impl::Csp() const {
    std::string p = std::to_string(port);
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
           "font-src 'self' data:; worker-src 'self' blob:; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
           "connect-src 'self' data: blob: ws://127.0.0.1:" + p + " ws://localhost:" + p;
}

PageServer::PageServer(Dispatcher& dispatcher, PageHub& hub, Options options)
    : dispatcher_(dispatcher), hub_(hub), options_(std::move(options)) {
    // Must happen before Start copies the options. An empty token would equal what QueryValue
    // returns for a request without one.
    if (options_.Token.empty()) options_.Token = MakeRandomToken();
}

PageServer::~PageServer() { Stop(); }

// Reads all assets into memory, opens the listener and starts accepting, in that order, so missing
// assets are reported before the port is taken.
void PageServer::Start() {
    namespace fs = std::filesystem;
    RaiseOpenFileLimit();
    impl_ = std::make_shared<Impl>(options_, dispatcher_, hub_);
    std::error_code fec;
    fs::path root = fs::weakly_canonical(options_.AssetsDir, fec);
    if (fec || !fs::is_regular_file(root / "index.html"))
        throw std::runtime_error("The page assets are missing (no index.html in " + options_.AssetsDir.string() +
                                 "); build them with npm run build in web/.");
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, fec);
         !fec && it != fs::recursive_directory_iterator(); it.increment(fec)) {
        // Symbolic links are left out, so only files really under the root are served.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        // Relative to the root and with '/' separators, so that js/app.js is stored under
        // "/js/app.js", just as a request names it.
        std::string rel = fs::relative(it->path(), root).generic_string();
        impl_->assets["/" + rel] = Asset{body.str(), ContentTypeFor(it->path())};
    }
    beast::error_code ec;
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), options_.Port);
    // Close-on-exec, so that no process the program starts (the web view's) holds the listener.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) ec.assign(errno, boost::system::system_category());
    else {
        impl_->acceptor.assign(ep.protocol(), fd, ec);
        if (ec) ::close(fd);
    }
    // Each step runs only if the one before succeeded, so ec holds the first failure for the
    // message below. Address reuse has to be set before bind to have an effect.
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(ep, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("Cannot listen on 127.0.0.1:" + std::to_string(options_.Port) + ": " + ec.message());
    // For port 0 the system has chosen one by now, so it is read back from the socket.
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->port = port_;
    impl_->Accept();
}

// Can be called repeatedly, and the destructor calls it too. The flag is set first, so that
// handlers woken by the closing below start nothing new. Closing the page reports to the hub,
// which must still exist.
void PageServer::Stop() {
    if (!impl_ || impl_->stopped) return;
    impl_->stopped = true;
    beast::error_code ec;
    impl_->acceptor.close(ec);
    impl_->retry.cancel();
    while (!impl_->pending.empty()) impl_->DropOldestPending();
    if (auto s = impl_->active.lock()) s->Close();
}

// Complete only after Start, which sets the port.
std::string PageServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?t=" + options_.Token;
}

} // namespace Kelmora::Platform
