#pragma once
// The page's HTTP and WebSocket server on 127.0.0.1. It serves the built page assets and nothing
// else, and takes one WebSocket at a time, only with the per-run token and a matching origin.
#include "platform/Dispatcher.h"
#include "platform/PageHub.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Kelmora::Platform {

class PageServer {
public:
    struct Options {
        std::filesystem::path AssetsDir;
        std::uint16_t Port = 0;           // 0: a free port
        std::string Token;                // empty: a random one
        std::size_t MaxMessageBytes = ScriptBridge::MaxMessageBytes;
        // Connections that have not opened the page's WebSocket; past this the oldest is dropped,
        // so a flood of idle connections cannot keep the page from being served.
        std::size_t MaxPendingConnections = 128;
        // Time allowed for one request head and body, and for an idle keep-alive connection.
        std::chrono::milliseconds RequestTimeout{5000};
        // A page that sends nothing (not even a pong) for this long is dropped.
        std::chrono::milliseconds PageIdleTimeout{20000};
        // How long a connected page has to answer a ping when a second page asks to take over.
        std::chrono::milliseconds TakeoverProbe{2000};
        // Past this many bytes waiting behind the one being written, renders wait for the page (the
        // newer render of a component replacing the older) until it has read them.
        std::size_t BacklogBytes = std::size_t(8) << 20;
        // A page that leaves more than this waiting behind the message being written, or lets one
        // write wait longer than PageIdleTimeout while more pile up, has fallen too far behind and
        // is ended. (Large messages are awaited calls: a page that reads never stacks them.)
        std::size_t MaxQueuedBytes = std::size_t(64) << 20;
    };

    PageServer(Dispatcher& dispatcher, PageHub& hub, Options options);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Loads the assets and starts listening; throws std::runtime_error when it cannot.
    void Start();
    // Closes the listener and the page's connection.
    void Stop();

    std::uint16_t Port() const { return port_; }
    const std::string& Token() const { return options_.Token; }
    const Options& GetOptions() const { return options_; }
    // The page's address with its token.
    std::string Address() const;

    struct Asset {
        std::string Body;
        std::string ContentType;
    };

    class Impl;

private:
    Dispatcher& dispatcher_;
    PageHub& hub_;
    Options options_;
    std::uint16_t port_ = 0;
    std::shared_ptr<Impl> impl_;
};

// Raises the soft limit of open files to the hard limit, so that a burst of connections does not
// starve the server of descriptors. Returns the soft limit now in force (0 when it cannot tell).
std::uint64_t RaiseOpenFileLimit();

// A random token of 32 bytes as hex text.
std::string MakeRandomToken();

} // namespace Kelmora::Platform
