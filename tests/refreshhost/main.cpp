// kelmora_refreshhost: serves a viewport and a height field to a browser, refreshed through the
// program's document, for the refresh's browser test and page benchmark. Not shipped.
#include "refreshhost/RefreshHarness.h"
#include "platform/PageServer.h"
#include "platform/Shell.h"

#include <boost/asio/signal_set.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace Kelmora::Platform;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--browser") continue;
        if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long p = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || p < 0 || p > 65535) {
                std::cerr << "kelmora_refreshhost: --port takes a number from 0 to 65535\n";
                return 2;
            }
            port = static_cast<int>(p);
        } else {
            std::cerr << "kelmora_refreshhost: unknown argument " << a << '\n';
            return 2;
        }
    }
    std::string assets = KELMORA_WEB_DIST;
    if (const char* env = std::getenv("KELMORA_WEB_DIST"); env && *env) assets = env;

    Dispatcher dispatcher;
    Shell shell(dispatcher);
    PageServer server(dispatcher, shell.Hub(), {assets, static_cast<std::uint16_t>(port), {}, ScriptBridge::MaxMessageBytes});
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "kelmora_refreshhost: " << e.what() << '\n';
        return 1;
    }
    shell.GetRenderer().SetRoot<Kelmora::Services::RefreshHarness>();

    asio::signal_set signals(dispatcher.Context(), SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (ec) return;
        server.Stop();
        shell.Shutdown();
        dispatcher.Stop();
    });
    std::cout << "Kelmora is running at " << server.Address() << std::endl;
    dispatcher.Run();
    return 0;
}
