#pragma once
// The page's HTTP and WebSocket server on 127.0.0.1. It serves the built page assets and nothing
// else, and takes one WebSocket at a time, only with the per-run token and a matching origin.
#include "platform/Dispatcher.h"
#include "platform/PageHub.h"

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

// A random token of 32 bytes as hex text.
std::string MakeRandomToken();

} // namespace Kelmora::Platform
