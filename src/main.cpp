// kelmora: starts the interface runtime, serves the page and shows it in a window or a browser.
#include "platform/PageServer.h"
#include "platform/Shell.h"
#include "platform/Ui.h"

#include <boost/asio/signal_set.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

#ifdef KELMORA_HAVE_WINDOW
namespace Kelmora::Platform {
int RunWindow(const std::string& address, Dispatcher& dispatcher, std::function<void()> onClosed);
}
#endif

namespace {
void Usage() {
    std::cout << "Usage: kelmora [--browser] [--port N]\n"
                 "  --browser   serve the page to a browser and print its address (no window)\n"
                 "  --port N    listen on port N of 127.0.0.1 (default: a free port)\n";
}
} // namespace

int main(int argc, char** argv) {
    using namespace Kelmora::Platform;
    bool browser = false;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--browser") browser = true;
        else if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long p = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || p < 0 || p > 65535) {
                std::cerr << "kelmora: --port takes a number from 0 to 65535\n";
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "kelmora: unknown argument " << a << '\n';
            Usage();
            return 2;
        }
    }
#ifndef KELMORA_HAVE_WINDOW
    browser = true;
#endif

    std::string assets = KELMORA_WEB_DIST;
    if (const char* env = std::getenv("KELMORA_WEB_DIST"); env && *env) assets = env;

    Dispatcher dispatcher;
    Shell shell(dispatcher);
    PageServer server(dispatcher, shell.Hub(), {assets, static_cast<std::uint16_t>(port), {}, ScriptBridge::MaxMessageBytes});
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "kelmora: " << e.what() << '\n';
        return 1;
    }
    shell.StartRoot();

    asio::signal_set signals(dispatcher.Context(), SIGINT, SIGTERM);
    auto stop = [&] {
        server.Stop();
        shell.Shutdown();
        dispatcher.Stop();
    };
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec) stop();
    });

    if (browser) {
        std::cout << "Kelmora is running at " << server.Address() << std::endl;
        std::cout << "Open this address in a browser; press Ctrl-C to stop." << std::endl;
        dispatcher.Run();
    } else {
#ifdef KELMORA_HAVE_WINDOW
        int rc = RunWindow(server.Address(), dispatcher, stop);
        if (rc < 0) {
            // No display after all: fall back to the browser mode.
            std::cout << "Kelmora is running at " << server.Address() << std::endl;
            dispatcher.Run();
        }
#endif
    }
    signals.cancel();
    return 0;
}
