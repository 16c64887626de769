#pragma once
// The texture and effect commands on a design, with refresh links that count what was asked.
#include "model/CeramicModel.h"
#include "support/TestRenderer.h"
#include "workflow/EffectCommands.h"
#include "workflow/TextureCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Kelmora::Services::Testing {

struct PanelCommandsFixture : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    Models::CeramicModel model;
    int awaited = 0, started = 0, debounced = 0;

    RefreshLinks Links() {
        RefreshLinks l;
        l.Refresh = [this]() -> Platform::Task<Status> {
            ++awaited;
            co_return Status{};
        };
        l.Start = [this] { ++started; };
        l.Debounced = [this] { ++debounced; };
        return l;
    }
    TextureCommands texture{model, Links()};
    EffectCommands effect{model, Links()};

    // Runs an awaited command to its end on the interface thread.
    Status Run(std::function<Platform::Task<Status>()> command) {
        std::optional<Status> result;
        ui.OnUi([&] {
            ui.GetDispatcher().Launch([&]() -> Platform::Task<void> { result = co_await command(); });
        });
        EXPECT_TRUE(result.has_value());
        return result.value_or(Status{});
    }
    Models::TextureSettings& T() { return *model.Texture; }
};

}  // namespace Kelmora::Services::Testing
