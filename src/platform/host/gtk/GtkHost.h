#pragma once
// The desktop window: a GTK window whose web view shows the page. GTK runs on the main thread,
// the interface dispatcher on a thread of its own.
#include "platform/host/Host.h"

#include <memory>
#include <mutex>

namespace Kelmora::Platform {

class GtkHost final : public Host {
public:
    // None when there is no display to open a window on.
    static std::unique_ptr<GtkHost> TryCreate(WindowOptions options);
    ~GtkHost() override;

    HostKind Kind() const override { return HostKind::DesktopWindow; }
    int Run(const std::string& address, Dispatcher& dispatcher, std::function<void()> stopRuntime) override;
    void Quit() override;
    std::optional<WindowGeometry> Geometry() const override;
    // Shown on the GTK thread; done runs there (or at once when the window is gone).
    void ShowFileDialog(FileDialogRequest request, std::function<void(FileDialogResult)> done) override;

    struct Impl;

private:
    explicit GtkHost(WindowOptions options);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Kelmora::Platform
