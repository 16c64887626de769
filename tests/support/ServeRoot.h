#pragma once
// The main function of the test-only hosts: serves one root component to a browser, as
// `kelmora --browser` serves the program, and prints the address the browser tests wait for.
#include "platform/PageServer.h"
#include "platform/Shell.h"

#include <boost/asio/signal_set.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace Kelmora::Testing {

// assets: the built page (KELMORA_WEB_DIST in the environment overrides it).
template <class Root>
int ServeRoot(const char* name, const char* assets, int argc, char** argv) {
    using namespace Kelmora::Platform;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--browser") continue;  // the only mode there is
        if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long p = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || p < 0 || p > 65535) {
                std::cerr << name << ": --port takes a number from 0 to 65535\n";
                return 2;
            }
            port = static_cast<int>(p);
        } else {
            std::cerr << name << ": unknown argument " << a << "\nUsage: " << name << " [--port N]\n";
            return 2;
        }
    }
    std::string dist = assets;
    if (const char* env = std::getenv("KELMORA_WEB_DIST"); env && *env) dist = env;

    Dispatcher dispatcher;
    Shell shell(dispatcher);
    PageServer server(dispatcher, shell.Hub(), {dist, static_cast<std::uint16_t>(port), {}, ScriptBridge::MaxMessageBytes});
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << '\n';
        return 1;
    }
    shell.StartRoot<Root>();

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

} // namespace Kelmora::Testing
