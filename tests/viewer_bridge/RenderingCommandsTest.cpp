/*
 * Runs the rendering commands, the colour helpers and the dimension overlay against a recording
 * page and checks three things: the state kept on this side, the status text shown to the user,
 * and the exact calls that reached the page. Bad input has to be stopped before the bridge, so
 * many tests assert an empty call list as well as unchanged settings. The fixtures build the
 * command objects on the bridge of PageFixture, and each Run finishes its task before the next
 * assertion reads the results.
 */
#include "RecordingPage.h"

#include "viewer_bridge/Colors.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/PageFunctions.h"
#include "viewer_bridge/RenderingCommands.h"

namespace Kelmora::Services::Testing {
namespace {

struct RenderingTest : PageFixture {
    ViewerCalls viewer{bridge};
    PageCalls pageCalls{bridge};
    RenderingCommands rendering{viewer, pageCalls};

    // Searches from the newest call back, so after several applies it gives the latest payload; it
    // gives a null Json when no apply was sent.
    Json SentPayload() {
        for (auto it = page.Calls.rbegin(); it != page.Calls.rend(); ++it)
            if (it->Name == PageFn::ApplyRendering) return it->Args[0];
        return Json();
    }
    // The defaults go through text and back so that they compare with arguments the page also
    // parsed from text.
    Json DefaultPayload() { return Json::parse(Platform::ToJsonText(Models::RenderingSettings().ToJsPayload())); }
};

TEST_F(RenderingTest, PasteOfNothingSendsNothing) {
    // Blank text counts as nothing, the same as empty text.
    for (const char* text : {"", "  \n\t "}) {
        rendering.JsonText() = text;
        Run(rendering.ApplyPastedRenderingJson());
        EXPECT_EQ(rendering.Status(), RenderingMessages::NothingToPaste);
    }
    EXPECT_TRUE(page.Calls.empty());
}

TEST_F(RenderingTest, PasteReplacesAllSettingsFromTheText) {
    // This value differs from what the paste contains, so a paste that merged into the current
    // settings instead of starting from defaults would show up in the payload.
    rendering.Settings().Roughness = 0.1;
    rendering.JsonText() = R"({"Metalness": 0.25})";
    Run(rendering.ApplyPastedRenderingJson());
    EXPECT_EQ(rendering.Status(), RenderingMessages::Pasted);
    Json expected = DefaultPayload();
    expected["metalness"] = 0.25;
    EXPECT_EQ(SentPayload(), expected) << "one property set, the others at their defaults, not their previous values";
    EXPECT_EQ(rendering.JsonText(), R"({"Metalness": 0.25})") << "the text box keeps the pasted text";

    // What was copied comes back as it was.
    Models::RenderingSettings before = rendering.Settings();
    // One nested number and one text value are changed, so the round trip through ToJson covers
    // both kinds.
    before.Rim.Intensity = 3.5;
    before.ToneMapping = "Reinhard";
    rendering.Settings() = before;
    rendering.JsonText() = before.ToJson();
    Run(rendering.ApplyPastedRenderingJson());
    EXPECT_EQ(rendering.Settings(), before);
}

// Text that is not rendering settings the viewer can draw keeps the current settings, sends
// nothing and says what is wrong.
TEST_F(RenderingTest, PasteOfBadOrHostileTextKeepsTheCurrentSettings) {
    struct Case {
        const char* Text;
        const char* Names;  // part of the message
    };
    // The rows go from text that is not JSON, through wrong root and member types, to values of
    // the right type that are out of range or malformed. The second column is only a fragment of
    // the status, enough to prove that the message names the setting at fault, with its light in
    // front where the value is checked inside one, as in "Rim.Color".
    const Case cases[] = {
        {"not json at all", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"null", "not a JSON object"},
        {R"({"Roughness": "high"})", "\"Roughness\""},
        {R"({"Key": {"Intensity": true}})", "\"Intensity\""},
        {R"({"Key": 5})", "\"Key\""},
        {R"({"ShadowMapSize": 99999999999})", "\"ShadowMapSize\""},
        {R"({"ToneMapping": "<b>Fancy</b>"})", "\"ToneMapping\""},
        {R"({"BackgroundColor": "red"})", "\"BackgroundColor\""},
        {R"({"AmbientColor": "#12345"})", "\"AmbientColor\""},
        {R"({"Rim": {"Color": "#fff\" onload=\"x"}})", "\"Rim.Color\""},
        {R"x({"Bounce": {"Color": "url(javascript:alert(1))"}})x", "\"Bounce.Color\""},
        // Numbers the viewer would refuse: refused here too, so later edits still apply.
        {R"({"IOR": 3})", "\"IOR\" 3 is outside 1 to 2.333"},
        {R"({"ShadowMapSize": 9000})", "\"ShadowMapSize\""},
        {R"({"CameraNear": 10, "CameraFar": 5})", "\"CameraFar\" must be greater"},
        {R"({"Fill": {"Intensity": 1e4}})", "\"Fill.Intensity\""},
        {R"({"Rim": {"ShadowBias": -2}})", "\"Rim.ShadowBias\""},
    };
    // A value set beforehand lets the comparison notice a refused paste that fell back to defaults
    // or applied part of the text.
    rendering.Settings().Roughness = 0.1;
    const Models::RenderingSettings current = rendering.Settings();
    for (const Case& c : cases) {
        rendering.JsonText() = c.Text;
        Run(rendering.ApplyPastedRenderingJson());
        EXPECT_EQ(rendering.Settings(), current) << c.Text;
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(rendering.Status().rfind(RenderingMessages::PasteRefused, 0), 0u) << c.Text;
        EXPECT_NE(rendering.Status().find(c.Names), std::string::npos) << c.Text << " -> " << rendering.Status();
        EXPECT_EQ(rendering.JsonText(), c.Text) << "the text stays in the box to be mended";
    }
    EXPECT_TRUE(page.Calls.empty());

    // A light's name is free text: it is taken as it stands (the dialog writes it as text).
    rendering.JsonText() = R"({"Key": {"Name": "<img src=x onerror=alert(1)>", "Color": "#A0b1C2"}})";
    Run(rendering.ApplyPastedRenderingJson());
    EXPECT_EQ(rendering.Status(), RenderingMessages::Pasted);
    EXPECT_EQ(rendering.Settings().Key.Name, "<img src=x onerror=alert(1)>");
    EXPECT_EQ(SentPayload()["lights"][0]["color"], "#A0b1C2");
}

TEST_F(RenderingTest, CopyFailureOffersTheJsonInTheTextBox) {
    // The first copy succeeds because the page answers null by default, and a successful copy
    // leaves the text box alone. Only the failed one fills it, so the user can still copy the text
    // by hand.
    Run(rendering.CopyRenderingJson());
    EXPECT_EQ(rendering.Status(), RenderingMessages::Copied);
    EXPECT_TRUE(rendering.JsonText().empty());
    page.FailWith(std::string(PageFn::CopyText), "denied");
    Run(rendering.CopyRenderingJson());
    EXPECT_EQ(rendering.Status(), RenderingMessages::CopyFailed);
    EXPECT_EQ(rendering.JsonText(), rendering.Settings().ToJson());
}

TEST_F(RenderingTest, ResetSendsDefaultsAndApplyFailureIsReportedWithItsText) {
    // Changed first so that the reset has something to undo; the payload must then equal the
    // defaults in full.
    rendering.Settings().Wireframe = true;
    rendering.JsonText() = "kept";
    Run(rendering.ResetRenderingDefaults());
    EXPECT_EQ(SentPayload(), DefaultPayload());
    EXPECT_EQ(rendering.Status(), RenderingMessages::DefaultsRestored);
    EXPECT_EQ(rendering.JsonText(), "kept");
    // The page's own message has to come through word for word after the fixed prefix.
    page.FailWith(std::string(PageFn::ApplyRendering), "Unknown tone mapping 'Fancy'.");
    Run(rendering.ApplyRenderingSettings());
    EXPECT_EQ(rendering.Status(), std::string(RenderingMessages::ApplyFailedPrefix) + "Unknown tone mapping 'Fancy'.");
}

TEST_F(RenderingTest, SurfaceColourIsOnlySentAsRrggbb) {
    // The three digit form is refused here although ParseHexColor reads it; this call takes only a
    // hash and six digits.
    for (const char* bad : {"red", "#fff"}) EXPECT_FALSE(Run(viewer.SetSurfaceColor(bad))) << bad;
    EXPECT_TRUE(page.Calls.empty());
    EXPECT_TRUE(Run(viewer.SetSurfaceColor("#A0b1C2")));
    ASSERT_EQ(page.Calls.size(), 1u);
    EXPECT_EQ(page.Calls[0].Args, Json::array({"#A0b1C2"}));
    page.Calls.clear();
    // The length is right and only the last character is not a hex digit, so a check of length and
    // hash alone would let it through.
    EXPECT_FALSE(Run(viewer.SetSurfaceColor("#12345g")));
    EXPECT_TRUE(page.Calls.empty());
}

TEST_F(RenderingTest, ClayColourIsStoredAndThePathSentOnlyWhenShown) {
    Models::CeramicModel model;
    int refreshed = 0;
    // The counter stands for sending the path again. It shows that a valid colour triggers one
    // refresh, while a refused one neither changes the stored colour nor refreshes.
    std::function<Platform::Task<void>()> refresh = [&]() -> Platform::Task<void> {
        ++refreshed;
        co_return;
    };
    Run(RenderingCommands::SetClayColor(model, "#112233", refresh));
    EXPECT_EQ(model.PrintSimulation.ClayColorHex, "#112233");
    EXPECT_EQ(refreshed, 1);
    Run(RenderingCommands::SetClayColor(model, "javascript:1", refresh));
    EXPECT_EQ(model.PrintSimulation.ClayColorHex, "#112233");
    EXPECT_EQ(refreshed, 1);
}

TEST(ParseHexColor, ReadsTheLenientForms) {
    const int32_t fb = 0xC47A4A;
    // Three digits are doubled, so "abc" becomes AABBCC, which is 11189196. Other lengths up to
    // eight are read as a plain hex number: "#12345" is 0x12345, or 74565, and eight F digits fill
    // all 32 bits and come out as -1. Nine digits, a sign, an "0x" prefix or no digits at all give
    // the fallback. Outer blanks and repeated hashes are skipped.
    std::pair<const char*, int32_t> cases[] = {
        {"#fff", 16777215}, {"  #C47A4A ", 12876362}, {"abc", 11189196}, {"##0a0b0c", 658188}, {"#12345", 74565},
        {"FFFFFFFF", -1},   {"red", fb},              {"0x123456", fb},  {"123456789", fb},    {"   ", fb},
        {"", fb},           {"#", fb},                {"-12", fb},
    };
    for (auto [text, value] : cases) EXPECT_EQ(ParseHexColor(text, fb), value) << text;
    EXPECT_TRUE(IsHexColor("#00ffAA"));
    // Unlike the parser, this check needs the hash and exactly six digits.
    EXPECT_FALSE(IsHexColor("00ffAA"));
    EXPECT_FALSE(IsHexColor("#00ffAA0"));
}

struct OverlayTest : PageFixture {
    ViewerCalls viewer{bridge};
    DimensionOverlay overlay{viewer};
    Models::CeramicModel model;
    OverlayTest() {
        // The height shown is the product of these three: 100 * 1.2 * 0.5 = 60 mm, the value the
        // toggle test expects.
        model.Height = 100;
        model.ScaleY = 1.2;
        model.ScaleUniform = 0.5;
        // The first number of each pair goes down, up, down and up again, so each of the five
        // points is a turn or an end, and the payload is expected to hold five anatomy entries.
        model.RevolutionProfile = {{0.8, 0}, {0.5, 0.2}, {1, 0.5}, {0.6, 0.8}, {0.7, 1}};
    }
};

TEST_F(OverlayTest, TogglesSendTheHiddenOrTheFullPayload) {
    // Both switches are stored while the overlay is off and first reach the page in the payload of
    // the toggle that shows it.
    Run(overlay.ToggleDimensionsAnatomy(model));
    Run(overlay.SetDimensionUnit(model, "in"));
    EXPECT_TRUE(page.Calls.empty()) << "switches while the overlay is off send nothing";
    Run(overlay.ToggleDimensions(model));
    ASSERT_EQ(page.Calls.size(), 1u);
    Json p = page.Calls[0].Args[0];
    EXPECT_EQ(p["unit"], "in");
    EXPECT_DOUBLE_EQ(p["heightMm"].get<double>(), 60);
    EXPECT_EQ(p["anatomy"].size(), 5u);
    EXPECT_EQ(p["showAnatomy"], true);
    Run(overlay.ToggleDimensionsAnatomy(model));
    // With anatomy off the field is still sent, as an empty list, rather than left out.
    EXPECT_EQ(page.Calls.back().Args[0]["anatomy"], Json::array());
    Run(overlay.ToggleDimensions(model));
    // Hiding sends the flag alone, without any measurements.
    EXPECT_EQ(page.Calls.back().Args[0], Json({{"visible", false}}));
}

TEST_F(OverlayTest, OvalOnlyBeyondAThousandth) {
    // The limit itself still counts as round: 1.001 is not oval and 1.002 is. The 0.8 row shows
    // that a difference in the other direction counts too.
    std::pair<double, bool> cases[] = {{1.0005, false}, {1.001, false}, {1.002, true}, {0.8, true}};
    for (auto [z, oval] : cases) {
        model.ScaleZ = z;
        EXPECT_EQ(overlay.BuildPayload(model).isOval, oval) << z;
    }
}

TEST_F(OverlayTest, AFailingPushIsSwallowed) {
    page.FailWith(std::string(PageFn::SetDimensions), "gone");
    // The overlay stays on after the failed push, so the flag follows what the user chose and not
    // what the page managed to draw.
    EXPECT_NO_THROW(Run(overlay.ToggleDimensions(model)));
    EXPECT_TRUE(overlay.Shown());
}

} // namespace
} // namespace Kelmora::Services::Testing
