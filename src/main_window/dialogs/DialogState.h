#pragma once
// The window's four dialogs as plain fields: what each shows and the question that is open.
// For each awaitable dialog the visible flag is set exactly while its source is pending.
#include "platform/Dispatcher.h"
#include "ports/DialogsPort.h"

#include <optional>
#include <string>

namespace Kelmora::Components::Layout {

using Services::TriResult;

struct DialogState {
    // Information notice; its body is plain text, only the program's fixed extra block is markup.
    bool infoVisible = false;
    bool infoExtraBlock = false;
    std::string infoTitle, infoBody;

    bool confirmVisible = false;
    std::string confirmTitle, confirmMessage;
    std::string confirmOkLabel = Services::DialogCaptions::Ok;
    std::string confirmCancelLabel = Services::DialogCaptions::Cancel;
    std::optional<Platform::CompletionSource<bool>> confirmPromise;

    bool triVisible = false;
    std::string triTitle, triMessage;
    std::string triFirstLabel = Services::DialogCaptions::Ok;
    std::string triSecondLabel = Services::DialogCaptions::Second;
    std::string triCancelLabel = Services::DialogCaptions::Cancel;
    std::optional<Platform::CompletionSource<TriResult>> triPromise;

    bool promptVisible = false;
    std::string promptTitle, promptMessage, promptValue;
    std::string promptOkLabel = Services::DialogCaptions::Ok;
    std::string promptCancelLabel = Services::DialogCaptions::Cancel;
    std::optional<Platform::CompletionSource<std::optional<std::string>>> promptPromise;
};

}  // namespace Kelmora::Components::Layout
