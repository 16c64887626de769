/*
 * Builds the application's shared services and hands them to the provider, then cleans up leftover
 * files in the background. Order matters in the first part: preferences come before the settings
 * built on them, and settings, modeling, textures and effects come before the services constructed
 * from them. The sweep looks up the settings in the same provider, so it should follow
 * registration; otherwise it runs with no library folder.
 */
#include "app/AppStartup.h"

#include "app/StartupTrace.h"
#include "app/help/DocumentationService.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "app/settings/SaveCoalescer.h"
#include "files/FileService.h"
#include "files/ForeignImport.h"
#include "files/ModelLibrary.h"
#include "files/PatternLibrary.h"
#include "files/TemporaryFiles.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "printing/PathSimulationService.h"
#include "printing/Printability.h"
#include "printing/PrinterConfigService.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"

#include <boost/asio/post.hpp>

#include <string>

namespace Kelmora {

using namespace Services;

void AppStartup::CreateApp(Platform::ServiceProvider& services, Platform::Dispatcher& dispatcher, AppStartupOptions o) {
    StartupTrace::Log("Start-up: registering services");
    auto note = [&](const char* name) {
        if (o.Registered) o.Registered->push_back(name);
    };
    // Registers the service, notes its name and returns the same shared pointer, so a later
    // constructor can use exactly the instance the provider received.
    auto add = [&](auto service, const char* name) {
        services.Add(service);
        note(name);
        return service;
    };

    // Without supplied preferences the file-backed ones are used, so a caller that passes its own
    // keeps this code from opening the default file.
    std::shared_ptr<Preferences> prefs = o.Prefs;
    if (!prefs) prefs = std::make_shared<FilePreferences>(FilePreferences::DefaultPath());
    add(prefs, "Preferences");
    add(std::make_shared<HostAccess>(HostAccess{o.Host}), "Host");

    add(std::make_shared<LocalizationService>(prefs, o.PlatformCulture), "LocalizationService");
    auto settings = add(std::make_shared<AppSettingsService>(prefs, o.SettingsFile, o.LegacySettingsFile), "AppSettingsService");
    // The settings own the saver callback, which owns the coalescer, so a strong pointer back to
    // the settings here would form a cycle and neither would be freed. If the settings are already
    // gone when the save runs, it does nothing.
    auto coalescer = std::make_shared<SaveCoalescer>(dispatcher, [weak = std::weak_ptr<AppSettingsService>(settings)] {
        if (auto s = weak.lock()) {
            std::string ignored;
            s->SaveToFile(ignored);
        }
    });
    // This captured pointer is what keeps the coalescer alive after the function returns, as it is
    // not registered with the provider.
    settings->SetDeferredSaver([coalescer] { coalescer->Request(); });
    auto modeling = add(std::make_shared<ModelingService>(), "ModelingService");
    auto textures = add(std::make_shared<TextureService>(), "TextureService");
    auto effects = add(std::make_shared<SurfaceEffectService>(), "SurfaceEffectService");
    add(std::make_shared<AnalysisService>(), "AnalysisService");
    add(std::make_shared<PrintabilityCheck>(), "PrintabilityCheck");
    add(std::make_shared<GCodeService>(), "GCodeService");
    auto files = add(std::make_shared<FileService>(), "FileService");
    add(std::make_shared<VantrelImportService>(), "VantrelImportService");
    add(std::make_shared<LibraryService>(*settings), "LibraryService");
    add(std::make_shared<PatternLibraryService>(*settings), "PatternLibraryService");
    add(std::make_shared<SdfLoftService>(), "SdfLoftService");
    // The documentation service needs a script bridge, so without one in the provider it is
    // neither registered nor noted.
    if (auto* bridge = services.TryGet<Platform::ScriptBridge>())
        add(std::make_shared<DocumentationService>(*bridge), "DocumentationService");
    add(std::make_shared<PrinterConfigService>(), "PrinterConfigService");
    add(std::make_shared<PathSimulationService>(*modeling, *textures, *effects), "PathSimulationService");
    StartupTrace::Log("Start-up: services registered");
    StartupTrace::Log("Start-up: services built");
    try {
        (void)files->EnsureUserDirectoryExists();
    } catch (...) {
    }
    StartupTrace::Log("Start-up: user folders checked");
}

void AppStartup::StartTemporarySweep(Platform::ServiceProvider& services, Platform::Dispatcher& dispatcher,
                                     std::function<void(std::size_t)> done) {
    // The folder is read here, before the work is posted, so the worker gets its own list and
    // never touches the settings. If the lookup throws, the list stays empty and the sweep still
    // starts.
    std::vector<std::filesystem::path> library;
    if (auto* settings = services.TryGet<AppSettingsService>()) {
        try {
            library.emplace_back(settings->LibraryFolderPath());
        } catch (...) {
        }
    }
    // A big folder must not hold up the window, so the disk is walked on a worker.
    boost::asio::post(dispatcher.Workers(), [library = std::move(library), done = std::move(done)] {
        // A sweep that throws leaves the count at 0, and the trace line and callback still follow,
        // so 0 can mean either nothing removed or a failure.
        std::size_t removed = 0;
        try {
            removed = SweepUserFolders(library);
        } catch (...) {
        }
        StartupTrace::Log("Start-up: stale temporaries swept", std::to_string(removed) + " removed");
        if (done) done(removed);
    });
}

}  // namespace Kelmora
