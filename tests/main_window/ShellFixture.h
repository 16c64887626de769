#pragma once
// The main component on the headless test renderer, with every service registered as the program
// registers them, a fresh KELMORA_HOME, memory preferences and an agreement file of the test's own.
#include "app/AppStartup.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "app/settings/Preferences.h"
#include "main_window/MainIds.h"
#include "main_window/MainLayout.h"
#include "main_window/status/StatusIds.h"
#include "support/TestRenderer.h"
#include "workflow/Document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace Kelmora::Testing {

// Records Quit; the program goes on unless told to stop.
struct RecordingHost final : Platform::Host {
    int Quits = 0;
    Platform::HostKind Kind() const override { return Platform::HostKind::Browser; }
    int Run(const std::string&, Platform::Dispatcher&, std::function<void()>) override { return 0; }
    void Quit() override { ++Quits; }
};

class ShellTest : public ::testing::Test {
protected:
    std::filesystem::path home;
    std::shared_ptr<Services::MemoryPreferences> prefs = std::make_shared<Services::MemoryPreferences>();
    std::unique_ptr<TestRenderer> ui;
    RecordingHost host;
    std::vector<std::string> registered;
    Components::Layout::MainLayout* main = nullptr;
    std::filesystem::path agreement;

    ShellTest() {
        std::random_device rd;
        home = std::filesystem::temp_directory_path() / ("kelmora-shell-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(home);
        setenv("KELMORA_HOME", home.c_str(), 1);
        agreement = home / "Agreement.txt";
        Write(agreement, "Be kind to your printer.\n");
    }
    ~ShellTest() override {
        ui.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    static void Write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::filesystem::path SettingsFile() const { return home / "Documents" / "Kelmora" / "settings.json"; }

    // Registers the services (the settings store reads its file here).
    void Register(std::string platformCulture = "en-GB") {
        ui = std::make_unique<TestRenderer>();
        AppStartupOptions o;
        o.Prefs = prefs;
        o.Host = &host;
        o.Registered = &registered;
        o.PlatformCulture = std::move(platformCulture);
        AppStartup::CreateApp(ui->Services(), ui->GetDispatcher(), o);
    }
    // Renders the main component and waits for its first-render steps.
    Components::Layout::MainLayout& Start() {
        if (!ui) Register();
        auto path = agreement;
        main = &ui->Render<Components::Layout::MainLayout>([path](Components::Layout::MainLayout& m) { m.AgreementPath = path; });
        ui->SettleUntil([&] { return main->State.initialized && ui->Page().CallCount("page.setUiTextScale") > 0; });
        return *main;
    }
    Components::Layout::MainLayout& m() { return *main; }
    // Waits until the refreshes the last event started have shown their design.
    void Idle() {
        ui->Settle();
        ui->SettleUntil([&] { return !m().Doc().RefreshRunning() && !m().Doc().RefreshPending(); });
        ui->Settle();
    }
    // Runs a command of the main component on the interface thread, then waits as Idle does.
    void Run(std::function<Platform::Task<void>()> command) {
        ui->OnUi([&] { ui->GetDispatcher().Spawn(command()); });
        Idle();
    }
    // Starts a command of the main component on the interface thread.
    void GetDispatcherSpawn(Platform::Task<void> t) { ui->GetDispatcher().Spawn(std::move(t)); }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    Services::AppSettingsService& Settings() { return ui->Services().Get<Services::AppSettingsService>(); }
    Services::LocalizationService& Loc() { return ui->Services().Get<Services::LocalizationService>(); }
};

}  // namespace Kelmora::Testing
