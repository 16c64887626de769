/*
 * Draws the pattern library dialog from the state and library that PatternLibraryCommands holds,
 * and sends each click back to that same object. Nothing is kept here between renders: the folder,
 * message and rows are read afresh each time. The body comes first, with the folder notes, the
 * import button and either the rows or an empty notice, followed by the footer with its close
 * button. The handlers hold the commands object by reference, so it must outlive the dialog that
 * is on screen.
 */
#include "main_window/pottery/PatternLibraryDialog.h"

#include "files/PatternLibrary.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/ModalFrame.h"
#include "main_window/dialogs/PickShapesDialog.h"
#include "pottery/PatternPreviews.h"
#include "workflow/PatternLibraryCommands.h"

#include <string>

namespace Kelmora::Components::Layout {

namespace Id = PatternLibraryIds;
using Platform::RenderTreeBuilder;
using Platform::Task;

void RenderPatternLibrary(RenderTreeBuilder& b, Services::PatternLibraryCommands& c) {
    const Services::PatternLibraryState& s = c.State();
    if (!s.open) return;
    // May be null. The dialog still opens then, with a blank folder path and the empty notice in
    // place of the rows.
    auto* library = c.Library();
    auto T = [&c](std::string_view key) { return c.T(key); };

    // Everything up to CloseModal at the end is drawn inside this frame, so a return added between
    // the two would leave the frame open.
    OpenModal(b, {Id::Dialog, T("patterns.title"), [&c] { c.ClosePatternLibraryModal(); }});
    b.Element("div", [&] {
        b.AddAttribute("class", "pattern-library-body");
        b.Element("div", [&] {
            b.AddAttribute("class", "pattern-library-about");
            b.Element("p", [&] { b.AddContent(T("patterns.folderIntro")); });
            b.Element("code", [&] {
                b.AddAttribute("id", Id::Folder);
                b.AddAttribute("class", "pattern-library-folder");
                b.AddContent(library ? library->PatternsFolderPath().string() : std::string());
            });
            for (const char* key : {"patterns.about1", "patterns.about2", "patterns.about3", "patterns.about4"})
                b.Element("p", [&] { b.AddContent(T(key)); });
        });

        b.Element("div", [&] {
            b.AddAttribute("class", "pattern-library-import");
            b.OpenElement("button");
            b.AddAttribute("type", "button");
            b.AddAttribute("id", Id::Import);
            b.AddAttribute("class", DialogIds::PrimaryButtonClass);
            b.OnClick([&c]() -> Task<void> { co_await c.ImportPatternFromDisk(); });
            b.AddContent(T("patterns.import"));
            b.CloseElement();
            // The span exists only while there is a message, so code that looks it up by id must
            // expect to find nothing.
            if (!s.message.empty())
                b.Element("span", [&] {
                    b.AddAttribute("id", Id::Message);
                    b.AddAttribute("class", "pattern-library-message");
                    b.AddAttribute("role", "status");
                    b.AddContent(s.message);
                });
        });

        // A missing library and a library without patterns both end in the same notice. The
        // pointer avoids copying the list.
        const auto* patterns = library ? &library->All() : nullptr;
        if (!patterns || patterns->empty()) {
            b.Element("p", [&] {
                b.AddAttribute("id", Id::Empty);
                b.AddAttribute("class", "pattern-library-empty");
                b.AddContent(T("patterns.empty"));
            });
        } else {
            b.Element("div", [&] {
                b.AddAttribute("id", Id::List);
                b.AddAttribute("class", PickListIds::ListClass);
                for (const auto& pattern : *patterns) {
                    b.Element("div", [&] {
                        // Row and delete ids are built from the pattern's id, not its display
                        // name, so two patterns with the same name still get different elements.
                        // An id of "leaf" gives "pattern-row-leaf" and "pattern-delete-leaf".
                        b.AddAttribute("id", Id::RowPrefix + pattern.Id);
                        b.AddAttribute("class", Id::RowClass);
                        b.Element("span", [&] {
                            b.AddAttribute("class", Id::PreviewClass);
                            b.AddAttribute("aria-hidden", "true");
                            // The preview is inserted as markup, so UserPatternPreview must return
                            // well-formed markup. The display name goes through AddContent
                            // instead, as text.
                            b.AddMarkupContent(Platform::MarkupString(UserPatternPreview(pattern)));
                        });
                        b.Element("span", [&] {
                            b.AddAttribute("class", "pattern-library-name");
                            b.AddContent(pattern.DisplayName);
                        });
                        // The button shows only a glyph, so this sentence with the pattern's name
                        // serves both as the tooltip and as the name a screen reader announces.
                        const std::string label = c.Format("patterns.deleteOne", pattern.DisplayName);
                        b.OpenElement("button");
                        b.AddAttribute("type", "button");
                        b.AddAttribute("id", Id::DeletePrefix + pattern.Id);
                        b.AddAttribute("class", DialogIds::SmallButtonClass);
                        b.AddAttribute("title", label);
                        b.AddAttribute("aria-label", label);
                        // The row's own copies: a click after the list changed acts on what it showed.
                        b.OnClick([&c, id = pattern.Id, name = pattern.DisplayName]() -> Task<void> {
                            co_await c.DeletePattern(id, name);
                        });
                        b.AddContent("✕");  // a glyph the page's fonts have
                        b.CloseElement();
                    });
                }
            });
        }
    });
    b.Element("div", [&] {
        b.AddAttribute("class", DialogIds::FooterClass);
        // Calls the same close command as the callback given to OpenModal, so both ways out leave
        // the same state.
        ModalButton(b, Id::CloseButton, T("patterns.close"), false, [&c] { c.ClosePatternLibraryModal(); });
    });
    CloseModal(b);
}

}  // namespace Kelmora::Components::Layout
