/*
 * Runs the whole main window on the test renderer and checks its frame, splash timing, error
 * reporting, platform checks, disposal and help dialogs. Start returns the layout component; the
 * tests change it inside ui->OnUi and then read either the rendered elements or the component's
 * State. A test that needs its own service calls Register and AddService before Start. The splash
 * times are reached with ui->Advance, so both sides of a limit can be checked to the millisecond.
 */
#include "main_window/FrameIds.h"
#include "main_window/HelpInfo.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/ShellFixture.h"
#include "main_window/overlays/OverlayIds.h"

namespace Kelmora::Testing {
namespace {

namespace Overlay = Components::Layout::OverlayIds;
namespace Frame = Components::Layout::FrameIds;

TEST_F(ShellTest, TheWindowShowsItsFrameUnderTheSplashWhichGoesOnTheClock) {
    Start();
    for (auto id : {Frame::Root, Frame::MenuBar, Frame::SidePanel, Frame::CentreArea, Frame::Viewport})
        EXPECT_TRUE(ui->FindById(id)) << id;
    ASSERT_TRUE(ui->FindById(Overlay::Splash));
    EXPECT_FALSE(ui->ById(Overlay::Splash).HasClass("splash-fading"));
    // The fade begins at exactly 5000 ms: 4999 must leave the class off, and one more millisecond
    // must set it.
    ui->Advance(std::chrono::milliseconds(4999));
    EXPECT_FALSE(ui->ById(Overlay::Splash).HasClass("splash-fading"));
    ui->Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(ui->ById(Overlay::Splash).HasClass("splash-fading"));
    // The fade lasts 600 ms, so the element is gone 5600 ms after the start.
    ui->Advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(ui->FindById(Overlay::Splash));
    // Later renders do not bring it back.
    ui->OnUi([&] { main->StateHasChanged(); });
    EXPECT_FALSE(ui->FindById(Overlay::Splash));
}

TEST_F(ShellTest, AnEscapedErrorIsReportedAndShownInTheStatusText) {
    Start();
    // The throw happens in posted work, so it has to reach the window through its error handling
    // and not through this call. The frame must survive it.
    ui->OnUi([&] { ui->GetDispatcher().Post([] { throw std::runtime_error("disk on fire"); }); });
    EXPECT_EQ(ui->ById(Components::Layout::StatusIds::Text).Text(), "Something went wrong: disk on fire");
    ASSERT_FALSE(ui->Errors().empty());
    EXPECT_EQ(ui->Errors().back().Message, "disk on fire");
    EXPECT_TRUE(ui->FindById(Frame::Root));
}

TEST_F(ShellTest, PlatformChecksAskTheHostOnceAndTheBrowserIsNeitherMobileNorADesktopWindow) {
    auto& m = Start();
    EXPECT_FALSE(m.IsMobilePlatform());
    EXPECT_FALSE(m.IsDesktopPlatform());
    // An injected check wins (tests reach the other branches with it).
    int asked = 0;
    auto checks = std::make_shared<Components::Layout::PlatformChecks>([&] {
        ++asked;
        return Platform::DevicePlatform::Gtk;
    });
    // The first window goes before the services are registered again; m belonged to it, so the
    // checks below use second.
    ui.reset();
    Register();
    ui->AddService(checks);
    auto& second = Start();
    EXPECT_FALSE(second.IsMobilePlatform());
    EXPECT_TRUE(second.IsDesktopPlatform());
    EXPECT_TRUE(second.IsDesktopPlatform());
    // Three queries leave the count at 2: the repeated desktop query is answered without asking
    // again.
    EXPECT_EQ(asked, 2);
}

TEST_F(ShellTest, DisposalReleasesTheProfileHandleReferenceOnce) {
    auto& m = Start();
    Platform::ObjectReferencePtr ref;
    ui->OnUi([&] {
        // The test keeps its own pointer, so it can still see the release after State has dropped
        // its copy.
        ref = ui->Bridge().CreateReference(m, {});
        m.State.profileHandlesRef = ref;
    });
    ui->OnUi([&] { ui->GetRenderer().DisposeRoot(); });
    EXPECT_TRUE(ref->IsReleased());
    EXPECT_FALSE(m.State.profileHandlesRef);
}

}  // namespace
}  // namespace Kelmora::Testing

namespace Kelmora::Testing {
namespace {

TEST_F(ShellTest, HelpEntriesShowTheirTextsInTheInterfaceLanguageAndOnlyAboutHasTheBlock) {
    auto& m = Start();
    namespace L = Components::Layout;
    auto t = [&](std::string_view k) { return m.T(k); };
    ui->OnUi([&] { L::HelpAbout(m.DialogsPort(), t); });
    EXPECT_EQ(ui->ById("info-dialog-title").Text(), "About Kelmora");
    EXPECT_TRUE(ui->ById(L::DialogIds::Info).FindById("info-dialog-title"));
    EXPECT_NE(ui->Html().find("about-block"), std::string::npos);
    // The language changes before the dialog is opened, because t looks each text up through m
    // when it is called.
    ui->OnUi([&] {
        m.SetLanguage("de");
        L::HelpQuickStart(m.DialogsPort(), t);
    });
    EXPECT_EQ(ui->ById("info-dialog-title").Text(), "Schnellstart");
    // The block from the earlier About dialog must not linger when another entry reuses the same
    // dialog.
    EXPECT_EQ(ui->Html().find("about-block"), std::string::npos);
    ui->ById(L::DialogIds::InfoOk).Click();
    EXPECT_FALSE(ui->FindById(L::DialogIds::Info));
}

}  // namespace
}  // namespace Kelmora::Testing
