/*
 * Runs a real PageServer on the loopback address and talks to it over HTTP and WebSocket. Clients
 * block while the server may need the dispatcher, so they run on a thread of their own inside
 * WithClient while the test thread pumps. Restart replaces the server when a test needs other
 * limits, so port, token and origin have to be read after it. Most WebSocket tests go from Open to
 * SayReady, then either keep a Reader going as a live page or leave the socket unread as a stalled
 * one.
 */
#include "Fixture.h"
#include "platform/PageServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/socket.h>

namespace Kelmora::Platform::Testing {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Its fixed markup, <p>hello</p>, is what the tests search for to know that a first render
// arrived.
class Hello : public Component {
protected:
    void BuildRenderTree(RenderTreeBuilder& b) override { b.Element("p", [&] { b.AddContent("hello"); }); }
};

struct PageServerTest : RuntimeFixture {
    std::filesystem::path assets;
    std::unique_ptr<PageServer> server;

    PageServerTest() {
        const char* home = std::getenv("KELMORA_HOME");
        // An unset or empty variable falls back to the system's temporary directory.
        std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
        // The random part keeps test processes that run side by side out of each other's files.
        assets = base / ("assets-" + MakeRandomToken().substr(0, 8));
        std::filesystem::create_directories(assets / "sub");
        std::ofstream(assets / "index.html") << "<!doctype html><p>page</p>";
        std::ofstream(assets / "sub" / "a.js") << "1;";
        // An empty function means no adjustment to the options.
        Restart({});
        OnUi([this] { renderer.SetRoot<Hello>(); });
    }
    // Starts the server again with these timing options (the assets and the size limit stay).
    void Restart(std::function<void(PageServer::Options&)> adjust) {
        // Stop, then drain, then replace: handlers the old server has queued run while it still
        // exists, since it is destroyed only by the assignment below.
        if (server) server->Stop();
        dispatcher.RunPending();
        // Port 0 lets the system pick a free one, so clients ask Port() for it. Messages are
        // limited to 4096 bytes unless a test raises that.
        PageServer::Options o{assets, 0, "", 4096};
        o.TakeoverProbe = std::chrono::milliseconds(300);
        if (adjust) adjust(o);
        server = std::make_unique<PageServer>(dispatcher, hub, o);
        server->Start();
    }
    ~PageServerTest() override {
        // The same order as in Restart: queued handlers run before the server goes, and the base
        // class takes down the renderer and dispatcher only after this body.
        server->Stop();
        dispatcher.RunPending();
        server.reset();
        std::filesystem::remove_all(assets);
    }

    // Runs client on its own thread while the dispatcher serves; returns what client returned.
    template <class F>
    auto WithClient(F client) {
        std::atomic<bool> done{false};
        // client must return a value of a default-constructible type, so it cannot return void.
        decltype(client()) result{};
        std::thread t([&] {
            result = client();
            done = true;
        });
        dispatcher.RunUntil([&] { return done.load(); }, Milliseconds(10000));
        // client has to end by itself: join waits for it even when RunUntil has given up. It also
        // makes result readable here without a lock.
        t.join();
        // Handles what the client's last actions queued, so that checks such as hub.Connected()
        // see the settled state.
        dispatcher.RunPending();
        return result;
    }

    // ioc is declared first because the stream is built on it and must be destroyed before it.
    struct Ws {
        asio::io_context ioc;
        websocket::stream<tcp::socket> ws{ioc};
    };
    // Opens a WebSocket; returns the HTTP status of a refusal, or 101.
    int Open(Ws& c, const std::string& token, const std::string& origin) {
        tcp::resolver r(c.ioc);
        asio::connect(c.ws.next_layer(), r.resolve("127.0.0.1", std::to_string(server->Port())));
        // The decorator runs while the handshake request is built, so it has to be set before the
        // handshake. An empty origin is sent as an empty header, not left out.
        c.ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
            req.set(beast::http::field::origin, origin);
        }));
        websocket::response_type res;
        beast::error_code ec;
        // ec is not checked because a refusal counts as an error here too; the status in res tells
        // the cases apart.
        c.ws.handshake(res, "127.0.0.1:" + std::to_string(server->Port()), "/ws?t=" + token, ec);
        return static_cast<int>(res.result_int());
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(server->Port()); }

    // Connects without sending a byte, as a flood of half-open connections does.
    static void OpenIdle(asio::io_context& ioc, std::vector<tcp::socket>& into, std::uint16_t port, int count) {
        for (int i = 0; i < count; ++i) {
            // The connections last as long as into does, and into must be destroyed before ioc,
            // which its sockets use.
            into.emplace_back(ioc);
            into.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        }
    }

    // Keeps reading on a client on its own thread, so that it answers pings as a live page does.
    struct Reader {
        // Declare a Reader after its Ws, so that it is destroyed first, and let nothing else read
        // from that Ws while it lives.
        Ws& c;
        std::thread t;
        explicit Reader(Ws& c) : c(c), t([&c] {
            beast::flat_buffer b;
            beast::error_code ec;
            // Beast answers pings only inside a read, so a client that does not read looks dead to
            // the server. The messages are thrown away, and the loop ends when a read fails.
            while (!ec) {
                c.ws.read(b, ec);
                b.consume(b.size());
            }
        }) {}
        ~Reader() {
            ::shutdown(c.ws.next_layer().native_handle(), SHUT_RDWR);
            // The shutdown above makes the blocked read fail; without it this join would wait for
            // the server to hang up.
            t.join();
        }
    };

    std::pair<int, std::string> Fetch(const std::string& target) {
        return WithClient([&] {
            asio::io_context ioc;
            beast::tcp_stream s(ioc);
            tcp::resolver r(ioc);
            s.connect(r.resolve("127.0.0.1", std::to_string(server->Port())));
            // Beast sends the target as given, without resolving dots or escapes, so odd paths
            // reach the server unchanged.
            beast::http::request<beast::http::empty_body> req{beast::http::verb::get, target, 11};
            req.set(beast::http::field::host, "127.0.0.1:" + std::to_string(server->Port()));
            beast::http::write(s, req);
            beast::flat_buffer buf;
            beast::http::response<beast::http::string_body> res;
            beast::error_code ec;
            beast::http::read(s, buf, res, ec);
            return std::pair<int, std::string>(static_cast<int>(res.result_int()), res.body());
        });
    }

    int Get(const std::string& target) { return Fetch(target).first; }

    // Sends the page's first message and returns the server's answer (the first render).
    std::string SayReady(Ws& c) {
        // Takes the next message as the answer, whatever it is, so it has to come before other
        // traffic to the page and before a Reader starts.
        return WithClient([&] {
            c.ws.write(asio::buffer(std::string(R"({"t":"ready"})")));
            beast::flat_buffer buf;
            c.ws.read(buf);
            return beast::buffers_to_string(buf.data());
        });
    }
};

TEST_F(PageServerTest, ServesOnlyTheAssets) {
    EXPECT_EQ(Get("/"), 200);
    EXPECT_EQ(Get("/sub/a.js"), 200);
    // The query is not part of the file name.
    EXPECT_EQ(Get("/sub/a.js?x=1"), 200);
    // "/sub/../index.html" would lead to a file that exists and is still refused. "//etc/passwd"
    // matters because joining an absolute path to a std::filesystem path replaces the base. "/sub"
    // is a directory.
    for (std::string bad : {"/missing.js", "/../index.html", "/sub/../index.html", "/%2e%2e/etc/passwd", "//etc/passwd", "/sub"})
        EXPECT_EQ(Get(bad), 404) << bad;
}

TEST_F(PageServerTest, TheWebSocketNeedsTheTokenAndOriginAndTakesOnePageAtATime) {
    // Each of these attempts has one thing wrong, so its 403 belongs to that check alone.
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, "wrong", Origin()); }), 403);
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, server->Token(), "http://evil.example"); }), 403);
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, server->Token(), ""); }), 403);

    Ws first;
    EXPECT_EQ(WithClient([&] { return Open(first, server->Token(), Origin()); }), 101);
    EXPECT_TRUE(hub.Connected());

    // The page asks for the tree and gets it.
    std::string got = SayReady(first);
    EXPECT_NE(got.find("<p>hello</p>"), std::string::npos);

    // A second page is refused while the first one answers.
    Reader live(first);
    // The Reader answers the server's ping; without it the first page would lose its place, as in
    // the next test.
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, server->Token(), Origin()); }), 409);
    EXPECT_TRUE(hub.Connected());
}

TEST_F(PageServerTest, ANewPageTakesOverFromOneThatDoesNotAnswer) {
    Ws silent; // connected, but never reads: pings go unanswered
    ASSERT_EQ(WithClient([&] { return Open(silent, server->Token(), Origin()); }), 101);
    Ws fresh;
    // This handshake takes a while: the silent page first gets the 300 ms of TakeoverProbe to
    // answer.
    EXPECT_EQ(WithClient([&] { return Open(fresh, server->Token(), Origin()); }), 101);
    EXPECT_TRUE(hub.Connected());
    // Connected() would also hold for the old page, so the render arriving here is what proves the
    // takeover.
    std::string got = SayReady(fresh);
    EXPECT_NE(got.find("<p>hello</p>"), std::string::npos);
}

TEST_F(PageServerTest, APageThatStallsInTheMiddleOfAMessageIsDropped) {
    Restart([](PageServer::Options& o) { o.PageIdleTimeout = std::chrono::milliseconds(400); });
    Ws c;
    ASSERT_EQ(WithClient([&] { return Open(c, server->Token(), Origin()); }), 101);
    ASSERT_TRUE(hub.Connected());
    // A masked text frame that claims 4000 bytes and sends ten.
    std::string frame = {'\x81', '\xFE', '\x0F', '\xA0', 1, 2, 3, 4};
    // The claimed length, 0x0FA0 = 4000, is below the 4096-byte limit, so the message is not
    // refused for its size and only the idle timeout can end the connection.
    frame += std::string(10, 'x');
    // Goes to the raw socket, since the WebSocket stream would send only whole frames.
    asio::write(c.ws.next_layer(), asio::buffer(frame));
    dispatcher.RunUntil([&] { return !hub.Connected(); }, Milliseconds(10000));
    EXPECT_FALSE(hub.Connected());
}

TEST_F(PageServerTest, AFloodOfIdleConnectionsDoesNotStopThePage) {
    // The head timeout is as long as the old one, so only a server that drops its oldest idle
    // connections (and does not spin on a failing accept) serves the page in time.
    Restart([](PageServer::Options& o) {
        o.MaxPendingConnections = 16;
        o.RequestTimeout = std::chrono::seconds(30);
    });
    // Few descriptors left to the server, as on a desktop with a flood of 1,100 connections.
    int open = 0;
    // Counts the descriptors in use, so the new limit leaves about 40 free: with 20 open it
    // becomes 60. That is room for the 16 pending connections but not for the whole flood.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered; the untouched hard limit lets the old value be put back at
    // the end.
    low.rlim_cur = static_cast<rlim_t>(open + 40);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

    // The flood comes from another process, with descriptors of its own.
    int ready[2];
    // Made before the fork so that both processes share it: the child reports through it when its
    // connections stand.
    ASSERT_EQ(pipe(ready), 0);
    std::uint16_t port = server->Port();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child keeps to plain system calls and leaves through _exit, so no test code or
    // destructor runs a second time in it.
    if (child == 0) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 200; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            // Stops at the first failure, so 200 is an upper bound. The sockets are never closed
            // here and stay open until the child is killed.
            if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
        }
        char c = 1;
        (void)!write(ready[1], &c, 1);
        // Holds the connections open while the parent makes its request.
        pause();
        _exit(0);
    }
    char c;
    // Blocks until the flood is in place, so that only the request itself is timed.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto start = std::chrono::steady_clock::now();
    int status = Get("/");
    auto took = std::chrono::steady_clock::now() - start;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // Put back before the checks, so that later tests in this process have their descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(status, 200);
    // Well below the 30-second RequestTimeout, so expiring idle connections cannot be what let the
    // request through.
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(PageServerTest, AnIdleConnectionIsClosedAfterTheRequestTimeout) {
    Restart([](PageServer::Options& o) { o.RequestTimeout = std::chrono::milliseconds(200); });
    bool closed = WithClient([&] {
        asio::io_context ioc;
        std::vector<tcp::socket> one;
        OpenIdle(ioc, one, server->Port(), 1);
        // The blank line that ends a request head is missing, so the server keeps waiting for
        // more.
        asio::write(one[0], asio::buffer(std::string("GET / HTTP/1.1\r\n"))); // never finishes the head
        char b;
        beast::error_code ec;
        // Blocks until the server acts. Any answer byte would leave ec empty and fail the test; a
        // close shows as end of file or as a reset.
        one[0].read_some(asio::buffer(&b, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    });
    EXPECT_TRUE(closed);
}

TEST_F(PageServerTest, TheStatusTellsAPageWhyItCannotConnect) {
    EXPECT_EQ(Fetch("/status?t=wrong").first, 403);
    EXPECT_EQ(Fetch("/status?t=" + server->Token()), (std::pair<int, std::string>(200, "free")));
    Ws first;
    ASSERT_EQ(WithClient([&] { return Open(first, server->Token(), Origin()); }), 101);
    // The page has connected but not said ready; the connection alone makes the server busy.
    EXPECT_EQ(Fetch("/status?t=" + server->Token()), (std::pair<int, std::string>(200, "busy")));
}

TEST_F(PageServerTest, PagesRefusedWhileTheLivePageAnswersAreToldAtOnce) {
    // A takeover wait far longer than the test waits: only refusals given once the live page has
    // answered its ping come in time.
    Restart([](PageServer::Options& o) { o.TakeoverProbe = std::chrono::seconds(60); });
    Ws first;
    ASSERT_EQ(WithClient([&] { return Open(first, server->Token(), Origin()); }), 101);
    SayReady(first);
    Reader live(first);
    auto codes = WithClient([&] {
        // Sized before the threads start and never resized, so each thread can write to its own
        // element by reference.
        std::vector<int> out(20);
        std::vector<std::thread> pages;
        for (auto& code : out) pages.emplace_back([&] {
            Ws c;
            code = Open(c, server->Token(), Origin());
        });
        for (auto& t : pages) t.join();
        return out;
    });
    // WithClient pumps for 10 seconds at most, so refusals that waited out the 60-second probe
    // would not arrive in time.
    EXPECT_EQ(codes, std::vector<int>(20, 409));
    EXPECT_TRUE(hub.Connected());
}

// A root that renders about 100 kB, new on every Bump.
class Bulky : public Component {
public:
    int N = 0;
    void Bump() {
        ++N;
        StateHasChanged();
    }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // The changing number makes each render differ, and the semicolon ends it, so a search for
        // "n=2000;" matches that count only.
        b.Element("p", [&] { b.AddContent("n=" + std::to_string(N) + ";" + std::string(100'000, 'x')); });
    }
};

TEST_F(PageServerTest, RendersForAPageThatStopsReadingWaitAndOnlyTheNewestGoes) {
    Restart([](PageServer::Options& o) {
        o.MaxMessageBytes = 1 << 20;
        o.BacklogBytes = 256 << 10;
        // 8 MiB holds about 80 of these renders, so the page can stay connected through 2000 of
        // them only if most are never queued.
        o.MaxQueuedBytes = 8 << 20;
        // Long enough that the idle timeout does not end the page while it reads nothing.
        o.PageIdleTimeout = std::chrono::seconds(60);
    });
    Bulky* root = nullptr;
    // Replaces the fixture's Hello root; the renderer owns the new one, and root only points to
    // it.
    OnUi([&] { root = &renderer.SetRoot<Bulky>(); });
    Ws c;
    ASSERT_EQ(WithClient([&] { return Open(c, server->Token(), Origin()); }), 101);
    SayReady(c);
    // 200 MB of renders while the page reads nothing.
    for (int i = 0; i < 2000; ++i) OnUi([&] { root->Bump(); });
    EXPECT_TRUE(hub.Connected());
    EXPECT_TRUE(renderer.HoldsRenders());
    // The page reads again: it gets the newest render after a few that were on their way.
    int renders = WithClient([&] {
        int n = 0;
        for (;;) {
            beast::flat_buffer b;
            beast::error_code ec;
            c.ws.read(b, ec);
            // A lost connection gives -1, which fails the check below instead of looping on.
            if (ec) return -1;
            std::string text = beast::buffers_to_string(b.data());
            if (text.find("\"render\"") == std::string::npos) continue;
            ++n;
            if (text.find("n=2000;") != std::string::npos) return n;
        }
    });
    EXPECT_GT(renders, 0);
    // The renders read are those already under way plus the newest, far fewer than the 2000 made.
    EXPECT_LT(renders, 200);
    EXPECT_TRUE(hub.Connected());
}

TEST_F(PageServerTest, APageThatStopsReadingWhileCallsKeepComingIsEnded) {
    const std::string text(100'000, 'y'), bigText(900'000, 'z');
    // Calls of text alone, and calls whose arrays follow as frames (the page may be ended between
    // a call's text and its frames).
    const std::function<void()> calls[] = {
        [&] { bridge->InvokeFireAndForget("page.f", text); },
        [&] { bridge->InvokeFireAndForget("page.f", bigText, PatternBytes{CallAttachments::MinBytes}); },
    };
    for (const auto& call : calls) {
        // A new server for each kind of call, since the round before ended with its page dropped.
        Restart([](PageServer::Options& o) {
            o.MaxMessageBytes = 1 << 20;
            o.MaxQueuedBytes = 8 << 20;
            o.PageIdleTimeout = std::chrono::seconds(60);
        });
        Ws c;
        ASSERT_EQ(WithClient([&] { return Open(c, server->Token(), Origin()); }), 101);
        SayReady(c);
        // Calls cannot stand in for one another as renders can, so they pile up: 8 MiB is reached
        // after about 84 texts of 100,000 bytes, plus what the socket buffers take. 2000 rounds
        // leave ample room.
        for (int i = 0; i < 2000 && hub.Connected(); ++i) OnUi(call);
        EXPECT_FALSE(hub.Connected());
    }
}

TEST(OpenFileLimit, SoftLimitIsRaisedToTheHardLimit) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    std::uint64_t now = RaiseOpenFileLimit();
    EXPECT_GE(now, before.rlim_cur);
    // An unlimited hard limit gives no exact number to compare with.
    if (before.rlim_max != RLIM_INFINITY) EXPECT_EQ(now, before.rlim_max);
}

TEST_F(PageServerTest, AMessageOverTheLimitIsRefused) {
    Ws c;
    ASSERT_EQ(WithClient([&] { return Open(c, server->Token(), Origin()); }), 101);
    bool closed = WithClient([&] {
        // Twice the 4096-byte limit. The write itself may succeed, so the refusal is looked for in
        // the read that follows.
        c.ws.write(asio::buffer(std::string(8192, ' ')));
        beast::flat_buffer buf;
        beast::error_code ec;
        c.ws.read(buf, ec);
        return static_cast<bool>(ec);
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(hub.Connected());
}

TEST_F(PageServerTest, ACallsFramesFollowItsTextAsBinaryMessages) {
    Ws c;
    ASSERT_EQ(WithClient([&] { return Open(c, server->Token(), Origin()); }), 101);
    // The call needs a connected page, since it is the page that decides whether large arrays go
    // as frames.
    dispatcher.RunUntil([&] { return hub.Connected(); }, Milliseconds(5000));
    const std::size_t big = CallAttachments::MinBytes;
    // The two sizes differ by 4, so frames in the wrong order would show.
    OnUi([&] { bridge->InvokeFireAndForget("page.f", PatternBytes{big}, PatternBytes{big + 4}); });
    struct Got {
        bool Text = false;
        std::string Body;
    };
    auto got = WithClient([&] {
        std::vector<Got> out;
        // One text message and its two frames.
        while (out.size() < 3) {
            beast::flat_buffer b;
            beast::error_code ec;
            c.ws.read(b, ec);
            if (ec) break;
            // got_text() describes the message just read, so it is taken before the next read.
            Got g{c.ws.got_text(), beast::buffers_to_string(b.data())};
            // Skip the render batches.
            if (g.Text && g.Body.find("\"call\"") == std::string::npos) continue;
            out.push_back(std::move(g));
        }
        return out;
    });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].Text);
    Json call = Json::parse(got[0].Body);
    // The text announces the frame sizes in the order in which the frames follow.
    EXPECT_EQ(call["bin"]["n"], Json::array({big, big + 4}));
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(got[k + 1].Text) << k;
        // Frame 0 carries big bytes and frame 1 carries big + 4, each after its header.
        ASSERT_EQ(got[k + 1].Body.size(), CallAttachments::HeaderBytes + big + 4 * k) << k;
        EXPECT_EQ(static_cast<unsigned char>(got[k + 1].Body[4]), k) << "frame index";
        // The pattern starts again at 0 in each frame, so the header has to be cut off before
        // comparing.
        auto bytes = std::as_bytes(std::span(got[k + 1].Body)).subspan(CallAttachments::HeaderBytes);
        EXPECT_TRUE(PatternBytes::Matches(bytes)) << k;
    }
}

} // namespace
} // namespace Kelmora::Platform::Testing
