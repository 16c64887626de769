// kelmora: builds the services, serves the page and shows it in the desktop window, or in a
// browser when asked to or when there is no display.
#include "app/AppStartup.h"
#include "app/AppWindow.h"
#include "app/InstanceLock.h"
#include "app/StartupTrace.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/Preferences.h"
#include "main_window/AppRoot.h"
#include "platform/PageServer.h"
#include "platform/Shell.h"
#include "platform/Ui.h"
#include "platform/host/choice/HostChoice.h"

#include <boost/asio/signal_set.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {
void Usage() {
    std::cout << "Usage: kelmora [--browser] [--port N]\n"
                 "  --browser   serve the page to a browser and print its address (no window)\n"
                 "  --port N    listen on port N of 127.0.0.1 (default: a free port)\n";
}
}  // namespace

int main(int argc, char** argv) {
    using namespace Kelmora;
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

    std::string assets = KELMORA_WEB_DIST;
    if (const char* env = std::getenv("KELMORA_WEB_DIST"); env && *env) assets = env;

    // Before anything reads or writes the user's files: a second program on the same folders
    // would write its own older settings over the first one's.
    auto prefs = std::make_shared<Services::FilePreferences>(Services::FilePreferences::DefaultPath());
    Services::InstanceLock::Outcome lock;
    if (auto folder = Services::InstanceLock::DefaultFolder()) lock = Services::InstanceLock::TryAcquire(*folder);
    if (lock.HeldByOther) {
        Services::LocalizationService loc(prefs);
        const std::string text = lock.OtherPid.empty() ? std::string(loc.Text("startup.alreadyRunning"))
                                                       : loc.Format("startup.alreadyRunningPid", {lock.OtherPid});
        ShowStartupNotice(browser, std::string(loc.Text("app.title")), text);
        return 3;
    }
    if (!lock.Error.empty()) StartupTrace::Log("Start-up: no instance lock", lock.Error);

    Dispatcher dispatcher;
    Shell shell(dispatcher);
    AppStartupOptions options;
    options.Prefs = prefs;
    AppStartup::CreateApp(shell.Services(), dispatcher, options);

    // The window's toolkit starts on the main thread, before any other thread runs.
    std::unique_ptr<Host> host;
    try {
        host = CreateHost(browser, AppWindow::Options(prefs));
    } catch (const std::exception& e) {
        StartupTrace::Log("Window: could not be created", DescribeError(std::current_exception()).TypeName + ": " + e.what());
        throw;
    }
    shell.Services().Get<HostAccess>().Host = host.get();
    AppStartup::StartTemporarySweep(shell.Services(), dispatcher);

    PageServer server(dispatcher, shell.Hub(), {assets, static_cast<std::uint16_t>(port), {}, ScriptBridge::MaxMessageBytes});
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "kelmora: " << e.what() << '\n';
        return 1;
    }
    // The page's token never reaches the trace file.
    if (auto at = server.Address().find("?t="); at != std::string::npos) StartupTrace::Redact(server.Address().substr(at + 3));
    shell.StartRoot<Components::App>();

    asio::signal_set signals(dispatcher.Context(), SIGINT, SIGTERM);
    auto stop = [&] {
        server.Stop();
        shell.Shutdown();
        dispatcher.Stop();
    };
    // Ctrl-C or a stop request closes the window as the user would (its geometry is saved).
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec) host->Quit();
    });
    int rc = host->Run(server.Address(), dispatcher, stop);
    signals.cancel();
    return rc;
}
