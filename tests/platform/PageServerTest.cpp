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

namespace Kelmora::Platform::Testing {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class Hello : public Component {
protected:
    void BuildRenderTree(RenderTreeBuilder& b) override { b.Element("p", [&] { b.AddContent("hello"); }); }
};

struct PageServerTest : RuntimeFixture {
    std::filesystem::path assets;
    std::unique_ptr<PageServer> server;

    PageServerTest() {
        const char* home = std::getenv("KELMORA_HOME");
        std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
        assets = base / ("assets-" + MakeRandomToken().substr(0, 8));
        std::filesystem::create_directories(assets / "sub");
        std::ofstream(assets / "index.html") << "<!doctype html><p>page</p>";
        std::ofstream(assets / "sub" / "a.js") << "1;";
        server = std::make_unique<PageServer>(dispatcher, hub, PageServer::Options{assets, 0, "", 4096});
        server->Start();
        OnUi([this] { renderer.SetRoot<Hello>(); });
    }
    ~PageServerTest() override {
        server->Stop();
        dispatcher.RunPending();
        server.reset();
        std::filesystem::remove_all(assets);
    }

    // Runs client on its own thread while the dispatcher serves; returns what client returned.
    template <class F>
    auto WithClient(F client) {
        std::atomic<bool> done{false};
        decltype(client()) result{};
        std::thread t([&] {
            result = client();
            done = true;
        });
        dispatcher.RunUntil([&] { return done.load(); }, Milliseconds(10000));
        t.join();
        dispatcher.RunPending();
        return result;
    }

    struct Ws {
        asio::io_context ioc;
        websocket::stream<tcp::socket> ws{ioc};
    };
    // Opens a WebSocket; returns the HTTP status of a refusal, or 101.
    int Open(Ws& c, const std::string& token, const std::string& origin) {
        tcp::resolver r(c.ioc);
        asio::connect(c.ws.next_layer(), r.resolve("127.0.0.1", std::to_string(server->Port())));
        c.ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
            req.set(beast::http::field::origin, origin);
        }));
        websocket::response_type res;
        beast::error_code ec;
        c.ws.handshake(res, "127.0.0.1:" + std::to_string(server->Port()), "/ws?t=" + token, ec);
        return static_cast<int>(res.result_int());
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(server->Port()); }

    int Get(const std::string& target) {
        return WithClient([&] {
            asio::io_context ioc;
            beast::tcp_stream s(ioc);
            tcp::resolver r(ioc);
            s.connect(r.resolve("127.0.0.1", std::to_string(server->Port())));
            beast::http::request<beast::http::empty_body> req{beast::http::verb::get, target, 11};
            req.set(beast::http::field::host, "127.0.0.1:" + std::to_string(server->Port()));
            beast::http::write(s, req);
            beast::flat_buffer buf;
            beast::http::response<beast::http::string_body> res;
            beast::error_code ec;
            beast::http::read(s, buf, res, ec);
            return static_cast<int>(res.result_int());
        });
    }
};

TEST_F(PageServerTest, ServesOnlyTheAssets) {
    EXPECT_EQ(Get("/"), 200);
    EXPECT_EQ(Get("/sub/a.js"), 200);
    EXPECT_EQ(Get("/sub/a.js?x=1"), 200);
    for (std::string bad : {"/missing.js", "/../index.html", "/sub/../index.html", "/%2e%2e/etc/passwd", "//etc/passwd", "/sub"})
        EXPECT_EQ(Get(bad), 404) << bad;
}

TEST_F(PageServerTest, TheWebSocketNeedsTheTokenAndOriginAndTakesOnePageAtATime) {
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, "wrong", Origin()); }), 403);
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, server->Token(), "http://evil.example"); }), 403);
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, server->Token(), ""); }), 403);

    Ws first;
    EXPECT_EQ(WithClient([&] { return Open(first, server->Token(), Origin()); }), 101);
    EXPECT_TRUE(hub.Connected());
    EXPECT_EQ(WithClient([&] { Ws c; return Open(c, server->Token(), Origin()); }), 409);

    // The page asks for the tree and gets it.
    std::string got = WithClient([&] {
        first.ws.write(asio::buffer(std::string(R"({"t":"ready"})")));
        beast::flat_buffer buf;
        first.ws.read(buf);
        return beast::buffers_to_string(buf.data());
    });
    EXPECT_NE(got.find("<p>hello</p>"), std::string::npos);
}

TEST_F(PageServerTest, AMessageOverTheLimitIsRefused) {
    Ws c;
    ASSERT_EQ(WithClient([&] { return Open(c, server->Token(), Origin()); }), 101);
    bool closed = WithClient([&] {
        c.ws.write(asio::buffer(std::string(8192, ' ')));
        beast::flat_buffer buf;
        beast::error_code ec;
        c.ws.read(buf, ec);
        return static_cast<bool>(ec);
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(hub.Connected());
}

} // namespace
} // namespace Kelmora::Platform::Testing
