/*
 * Renders the status bar and the busy, splash and agreement overlays in one small host component
 * and checks the markup and state that result. Update changes the host inside OnUi and asks for a
 * render, so the checks that follow read markup built from the new values. The agreement's
 * callbacks write to the same OverlayState that the overlays are drawn from. The splash timer is
 * launched on the dispatcher and moved on with ui.Advance.
 */
#include "main_window/overlays/OverlayIds.h"
#include "main_window/overlays/Overlays.h"
#include "main_window/status/StatusBar.h"
#include "main_window/status/StatusIds.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

namespace Kelmora::Components::Layout {
namespace {

namespace Overlay = OverlayIds;

using namespace Platform;
using Kelmora::Testing::TestRenderer;

// The order of drawing matters to the tests: the busy overlay's markup is cut off where the splash
// begins, and the agreement must come after the splash to lie above it.
struct OverlayHost : Component {
    OverlayState state;
    std::string name = "Vase", display = "realistic", status;
    bool dirty = false;
    int accepted = 0, declined = 0;
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("main");
        b.AddComponent<StatusBar>([this](StatusBar& s) {
            s.Name = name;
            // The mix of whole and broken numbers shows the format: 1 must appear as "1", without
            // a decimal part, next to "1.25" and "0.5".
            s.Height = 120.5;
            s.ScaleX = 1;
            s.ScaleY = 1.25;
            s.ScaleZ = 0.5;
            s.Mode = Models::ModelingMode::Loft;
            s.Dirty = dirty;
            s.DisplayMode = display;
            s.StatusText = status;
        });
        RenderBusyOverlay(b, state);
        RenderSplash(b, state, {"Version", "1.2", "Design for clay"});
        RenderAgreement(
            b, state,
            [this]() -> Task<void> {
                ++accepted;
                // Accepting hides the dialog here; the decline callback only counts, so the dialog
                // stays open after it.
                state.eulaVisible = false;
                co_return;
            },
            [this]() -> Task<void> {
                ++declined;
                co_return;
            });
        b.CloseElement();
    }
};

struct OverlaysTest : ::testing::Test {
    TestRenderer ui;
    // Points to the component that ui renders, so ui must be declared first: members are
    // initialised in the order of their declaration.
    OverlayHost* host = &ui.Render<OverlayHost>();
    std::string Html() { return ui.Html(); }
    bool Has(const std::string& s) { return Html().find(s) != std::string::npos; }
    // The change and the request to render happen in one UI step. An empty function still causes a
    // render, which the splash test uses.
    void Update(const std::function<void(OverlayHost&)>& f) {
        ui.OnUi([&] {
            f(*host);
            host->StateHasChanged();
        });
    }
    // Ticking sends true as the value and unticking sends an empty Json, not false, so the handler
    // has to read a missing value as unticked.
    void Tick(bool on) { ui.ById(Overlay::AgreementCheck).Raise("change", {{"type", "change"}, {"value", on ? Json(true) : Json()}}); }
};

TEST_F(OverlaysTest, StatusBarShowsTheDocumentAndOnlyANonEmptyStatus) {
    EXPECT_TRUE(Has("id=\"status-document\" title=\"\">Vase<"));
    EXPECT_TRUE(Has(">Height 120.5<"));
    // The bytes C3 97 are the multiplication sign in UTF-8. The literal is split after them
    // because a hex escape takes in every hex digit that follows, and the 1 of "1.25" would become
    // part of it.
    EXPECT_TRUE(Has(">Scale 1\xC3\x97" "1.25\xC3\x97" "0.5<"));
    EXPECT_TRUE(Has("id=\"status-mode\">Loft<"));
    EXPECT_TRUE(Has("id=\"status-display\">Realistic<"));
    EXPECT_FALSE(Has("id=\"status-text\""));
    Update([](OverlayHost& h) {
        h.dirty = true;
        // The status holds markup on purpose: it must come out escaped, as text and not as an
        // element.
        h.status = "Saved <b>";
        // A display mode without a known name is shown with its first letter in upper case, so "x"
        // gives "X". The empty mode checked below has no first letter and must give an empty text.
        h.display = "x";
    });
    EXPECT_TRUE(Has("title=\"Unsaved changes\">Vase \xE2\x80\xA2<"));
    EXPECT_TRUE(Has("Saved &lt;b&gt;"));
    EXPECT_TRUE(Has("id=\"status-display\">X<"));
    EXPECT_EQ(StatusBar::DisplayModeText(""), "");
}

TEST_F(OverlaysTest, BusyOverlayShowsBothLinesAndOffersNothingToClick) {
    EXPECT_FALSE(Has("id=\"busy-overlay\""));
    Update([](OverlayHost& h) {
        h.state.exportBusy = true;
        h.state.exportOverlayDetail = "Writing vase.stl";
    });
    std::string html = Html();
    auto at = html.find("id=\"busy-overlay\"");
    ASSERT_NE(at, std::string::npos);
    // The splash is drawn right after the busy overlay and is still showing, so the text between
    // the two ids is the busy overlay's own markup.
    auto end = html.find("id=\"splash\"");
    std::string overlay = html.substr(at, end - at);
    EXPECT_NE(overlay.find("Writing vase.stl"), std::string::npos);
    EXPECT_NE(overlay.find("Exporting"), std::string::npos);
    EXPECT_EQ(overlay.find("data-ke-"), std::string::npos);
}

TEST_F(OverlaysTest, AgreementAcceptsOnlyOnceTickedAndItsBackdropDoesNothing) {
    Update([](OverlayHost& h) {
        h.state.eulaVisible = true;
        h.state.eulaText = "Terms <i>here</i>";
    });
    EXPECT_TRUE(Has("Terms &lt;i&gt;here&lt;/i&gt;"));
    // Without a click handler on the backdrop, a click beside the dialog cannot pass for an
    // answer.
    EXPECT_FALSE(ui.ByTestId(Overlay::AgreementBackdrop).Handles("click"));
    EXPECT_TRUE(Has("id=\"agreement-accept\" disabled"));
    Tick(true);
    EXPECT_TRUE(host->state.eulaAgreeChecked);
    EXPECT_FALSE(Has("id=\"agreement-accept\" disabled"));
    Tick(false);
    EXPECT_FALSE(host->state.eulaAgreeChecked);
    EXPECT_TRUE(Has("id=\"agreement-accept\" disabled"));
    ui.ById(Overlay::AgreementDecline).Click();
    EXPECT_EQ(host->declined, 1);
    EXPECT_TRUE(Has("id=\"agreement-dialog\""));
    // The box was unticked above, which disabled the accept button, so it has to be ticked again
    // before the click.
    Tick(true);
    ui.ById(Overlay::AgreementAccept).Click();
    EXPECT_EQ(host->accepted, 1);
    EXPECT_FALSE(Has("id=\"agreement-dialog\""));
    // The agreement lies above the splash: it comes later in the tree.
    Update([](OverlayHost& h) { h.state.eulaVisible = true; });
    EXPECT_LT(Html().find("id=\"splash\""), Html().find("id=\"agreement-dialog\""));
}

TEST_F(OverlaysTest, SplashFadesAfterFiveSecondsAndGoesSixHundredLater) {
    int renders = 0;
    ui.OnUi([&] {
        // The timer runs on after OnUi returns and refers to the test's local variables, so it has
        // to end before the test does; the advances below add up to its full 5600 ms.
        ui.GetDispatcher().Launch([&]() -> Task<void> {
            co_await ScheduleSplashDismiss(ui.GetDispatcher(), host->state, [&] {
                ++renders;
                host->StateHasChanged();
            });
        });
    });
    auto advance = [&](int ms) { ui.Advance(Milliseconds(ms)); };
    EXPECT_TRUE(Has("class=\"splash\""));
    EXPECT_FALSE(ui.ById(Overlay::Splash).Handles("click"));
    advance(4999);
    EXPECT_FALSE(Has("splash-fading"));
    advance(1);
    EXPECT_TRUE(Has("class=\"splash splash-fading\""));
    // At 5599 ms the splash is fading but still in the tree; the next millisecond removes it.
    advance(599);
    EXPECT_TRUE(Has("id=\"splash\""));
    advance(1);
    EXPECT_FALSE(Has("id=\"splash\""));
    // One render starts the fade and one removes the splash; the timer must not cause others in
    // between.
    EXPECT_EQ(renders, 2);
    // Later renders do not bring it back.
    Update([](OverlayHost&) {});
    EXPECT_FALSE(Has("id=\"splash\""));
}

TEST_F(OverlaysTest, SplashGoesEvenWhenItsFadeStepFails) {
    bool ended = false;
    ui.OnUi([&] {
        ui.GetDispatcher().Launch([&]() -> Task<void> {
            co_await ScheduleSplashDismiss(ui.GetDispatcher(), host->state, [&] {
                // Throws only while the splash is visible, which is at the start of the fade. The
                // later call, with the splash hidden, renders normally.
                if (host->state.splashVisible) throw std::runtime_error("render refused");
                host->StateHasChanged();
            });
            ended = true;
        });
    });
    // A failed fade step skips the 600 ms: the splash is already gone at 5000 ms, and the timer
    // has ended normally.
    ui.Advance(Milliseconds(5000));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(host->state.splashVisible);
    EXPECT_FALSE(Has("id=\"splash\""));
    // The failure is dealt with inside the timer and must not show up as an error of the window.
    EXPECT_TRUE(ui.Errors().empty());
}

}  // namespace
}  // namespace Kelmora::Components::Layout
