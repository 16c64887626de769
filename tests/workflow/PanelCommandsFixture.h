#pragma once
// The texture and effect commands on a design, with a refresh port that counts what was asked.
#include "model/CeramicModel.h"
#include "support/CountingRefresh.h"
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
    Kelmora::Testing::CountingRefresh refresh;
    int& awaited = refresh.awaited;
    int& started = refresh.started;
    int& debounced = refresh.debounced;
    TextureCommands texture{model, refresh};
    EffectCommands effect{model, refresh};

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
