/*
 * Mounts the profile, cross-section and primitive editors inside small parent components and
 * drives them with the messages a page would send. Each test presses, moves, releases, clicks or
 * types through the fixture, then looks at the parent's model, its change count, the recorded page
 * calls and the HTML. Several tests hold back page answers to fix the order in which a drag's
 * start, its release and the loss of capture are handled. Others swap the edited list or layer to
 * show that history and drags do not carry over.
 */
#include "EditorHosts.h"
#include "app/settings/AppSettingsService.h"

#include <filesystem>

#include <unistd.h>

namespace Kelmora::Components::Testing {
namespace {

using Models::ProfilePoint;

std::vector<ProfilePoint> Profile(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<ProfilePoint> out;
    for (auto [x, y] : xy) {
        ProfilePoint p;
        p.X = x;
        p.Y = y;
        out.push_back(p);
    }
    return out;
}

// Mounts a profile of three points, all at x 0.5, with a second list ready for the tests that
// swap. The page reports a 360 by 360 canvas at 0, 0, so client coordinates equal view units.
struct ProfileEditorTest : EditorFixture {
    ProfileHost* host = nullptr;
    void SetUp() override {
        host = &Mount<ProfileHost>([](ProfileHost& h) {
            h.first = Profile({{0.5, 0}, {0.5, 0.5}, {0.5, 1}});
            h.second = Profile({{0.2, 0}, {0.2, 1}});
        });
    }
    // Canvas position of profile coordinates.
    static double Sx(double x) { return 192 + 152 * x; }
    // Height runs upwards in the profile but downwards on the canvas: y 1 is at 16 and y 0 at 328.
    static double Sy(double y) { return 16 + 312 * (1 - y); }
};

TEST_F(ProfileEditorTest, ADragMovesThePointAndTellsTheParentOnceAtTheEnd) {
    // The page learns the editor's name for the undo keys, and the same name when it goes.
    ASSERT_EQ(Count("page.registerEditor"), 1u);
    // Registration is the first page call after mounting. Its arguments are the object reference,
    // the undo method's name, the redo method's name and the canvas id.
    const Json& reg = calls[0];
    std::string id = host->editor->Canvas().CanvasId();
    EXPECT_EQ(reg["a"][1], "Undo");
    EXPECT_EQ(reg["a"][2], "Redo");
    EXPECT_EQ(reg["a"][3], id);

    // The press goes to the handle, the moves and the release to the canvas. Both positions carry
    // the same 3 units, so the point must land on exactly 0.8; without the remembered grab offset
    // it would land about 0.02 further right.
    Pointer("profile-handle-1", "pointerdown", Sx(0.5) + 3, Sy(0.5));  // grabbed 3 units right of the centre
    Pointer("profile-canvas", "pointermove", Sx(0.8) + 3, Sy(0.6));
    EXPECT_NEAR(host->first[1].X, 0.8, 1e-9);
    EXPECT_NEAR(host->first[1].Y, 0.6, 1e-9);
    // Moves change the model at once, but the parent hears nothing until the release.
    EXPECT_EQ(host->changes, 0);
    Pointer("profile-canvas", "pointermove", 2000, -500);  // captured far outside: stays in 0..1
    EXPECT_LE(host->first[1].X, 1.0);
    EXPECT_EQ(host->first[1].Y, 1.0);
    Pointer("profile-canvas", "pointerup", 2000, -500);
    EXPECT_EQ(host->changes, 1);
    EXPECT_EQ(Count("page.capturePointer"), 1u);
    EXPECT_EQ(Count("page.releasePointer"), 1u);
    EXPECT_EQ(host->editor->Editing().UndoList().size(), 1u);
    EXPECT_EQ(host->editor->Editing().UndoList().back().Label, "Move point 2");
    Pointer("profile-canvas", "pointermove", Sx(0.1), Sy(0.1));  // no drag: nothing moves
    EXPECT_EQ(host->first[1].Y, 1.0);

    // Disposal has to run on the UI thread, and the pump afterwards collects the unregister call
    // it sends.
    OnUi([&] { renderer.DisposeRoot(); });
    Pump();
    ASSERT_EQ(Count("page.unregisterEditor"), 1u);
    EXPECT_EQ(calls.back()["a"], Json::array({id}));
    EXPECT_TRUE(errors.empty());
}

// The press asks the page for the canvas bounds and waits. The release overtakes that answer, so
// when the start resumes it must notice that its drag is already over, or the point would follow a
// pointer whose button is up.
TEST_F(ProfileEditorTest, AReleaseWhileTheDragStartsEndsThatDrag) {
    rect.reset();  // the bounds answer is held back
    Pointer("profile-handle-0", "pointerdown", Sx(0.5), Sy(0));
    Pointer("profile-canvas", "pointerup", Sx(0.5), Sy(0));
    EXPECT_EQ(host->changes, 1);
    AnswerHeld();
    Pointer("profile-canvas", "pointermove", Sx(0.9), Sy(0.9));
    EXPECT_EQ(host->first[0].X, 0.5);  // the late start does not revive the drag
    EXPECT_EQ(Count("page.capturePointer"), 0u);
    EXPECT_FALSE(host->editor->Dragging());
}

// Pressing and releasing handle 1 selects that point, so the typed fields apply to it. Text that
// is no number must change neither the point nor the undo list.
TEST_F(ProfileEditorTest, TypedNumbersThatDoNotParseAreIgnored) {
    Pointer("profile-handle-1", "pointerdown", Sx(0.5), Sy(0.5));
    Pointer("profile-canvas", "pointerup", Sx(0.5), Sy(0.5));
    std::size_t steps = host->editor->Editing().UndoList().size();
    Type("profile-y", "abc");
    Type("profile-x", "");
    EXPECT_EQ(host->first[1].Y, 0.5);
    EXPECT_EQ(host->first[1].X, 0.5);
    EXPECT_EQ(host->editor->Editing().UndoList().size(), steps);
    EXPECT_NE(Html().find("value=\"0.5\""), std::string::npos);  // the field shows the stored value
    // A number beyond the range is limited rather than ignored: 2 is stored as 1.
    Type("profile-y", "2");
    EXPECT_EQ(host->first[1].Y, 1.0);
    Type("profile-interp", "Linear");
    EXPECT_EQ(host->first[1].Interpolation, Models::PointInterpolation::Linear);
    // One change comes from the release, one from the typed height and one from the interpolation.
    // The two ignored texts add none.
    EXPECT_EQ(host->changes, 3);
}

// The new point at height 0.25 goes between the points at 0 and 0.5, which makes it index 1. One
// press uses up add mode, so the second press adds nothing.
TEST_F(ProfileEditorTest, AddModeAddsOnePointAndUndoComesFromThePage) {
    ClickId("profile-add");
    Pointer("profile-canvas", "pointerdown", Sx(0.7), Sy(0.25));
    ASSERT_EQ(host->first.size(), 4u);
    EXPECT_NEAR(host->first[1].X, 0.7, 1e-9);
    EXPECT_FALSE(host->editor->AddMode());
    Pointer("profile-canvas", "pointerdown", Sx(0.9), Sy(0.9));
    EXPECT_EQ(host->first.size(), 4u);  // add mode ended

    // The undo keys: the page calls Undo through the registered reference.
    Json ref = calls[0]["a"][0];
    // This is the message a page sends to call a method on a registered object: the reference's
    // number, the method name and an empty argument list.
    Send({{"t", "invoke"}, {"id", 1}, {"ref", ref["__kelObj"]}, {"m", "Undo"}, {"a", Json::array()}});
    Pump();
    EXPECT_EQ(host->first.size(), 3u);
    Send({{"t", "invoke"}, {"id", 2}, {"ref", ref["__kelObj"]}, {"m", "Redo"}, {"a", Json::array()}});
    Pump();
    EXPECT_EQ(host->first.size(), 4u);
    // The added point, the undo and the redo each tell the parent once.
    EXPECT_EQ(host->changes, 3);
}

// The swap happens between press and release, when the editor still has a grabbed point index that
// would also be valid in the second list.
TEST_F(ProfileEditorTest, AnotherListDropsTheHistorySelectionAndDrag) {
    Pointer("profile-handle-1", "pointerdown", Sx(0.5), Sy(0.5));
    ASSERT_TRUE(host->editor->Dragging());
    // The flag and the render request go in one UI call, so the next render hands over the second
    // list.
    OnUi([&] {
        host->useSecond = true;
        host->StateHasChanged();
    });
    Pump();
    EXPECT_FALSE(host->editor->Dragging());
    EXPECT_EQ(host->editor->SelectedIndex(), -1);
    EXPECT_TRUE(host->editor->Editing().UndoList().empty());
    Pointer("profile-canvas", "pointermove", Sx(0.9), Sy(0.9));
    EXPECT_EQ(host->second[1].X, 0.2);  // the old drag never moves the new list's points
    ClickId("profile-undo");  // disabled, and the first list's step is gone anyway
    EXPECT_EQ(host->second.size(), 2u);
    EXPECT_EQ(host->first[1].X, 0.5);
}

// Here the list object stays the same and its contents are replaced, so comparing addresses would
// not notice the new design. The editor has to tell such a replacement from its own edits, which
// also change the contents.
TEST_F(ProfileEditorTest, ANewDesignInTheSameListIsNotUndoneIntoTheOldOne) {
    ClickId("profile-reset");
    ASSERT_EQ(host->editor->Editing().UndoList().size(), 1u);
    EXPECT_EQ(host->changes, 1);  // the parent re-rendered the editor: its own change is no hand-over
    // Three points became five with the reset; this assignment puts two unrelated ones in the same
    // vector. An undo that still worked would bring the old three back.
    OnUi([&] {
        host->first = Profile({{0.3, 0}, {0.3, 1}});  // what a new or opened design does
        host->StateHasChanged();
    });
    Pump();
    EXPECT_TRUE(host->editor->Editing().UndoList().empty());
    ClickId("profile-undo");
    EXPECT_EQ(host->first.size(), 2u);
}

struct CrossEditorTest : EditorFixture {
    CrossHost* host = nullptr;
    void SetUp() override { host = &Mount<CrossHost>(); }
};

// Without a settings service the editor offers the full default list. Once one is registered, the
// next render offers the shapes whose names match a stored name: circle and Star match, the
// unknown name is skipped, which leaves 2.
TEST_F(CrossEditorTest, TheStarterShapesOfferedAreTheSettingsChoice) {
    auto offered = [&] {
        std::size_t n = 0;
        // Counts the template ids in the HTML. Searching on from one past the last hit finds each
        // id once and ends at npos.
        for (auto at = Html().find("cross-template-"); at != std::string::npos; at = Html().find("cross-template-", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(offered(), DefaultCrossSectionTemplates().size());  // no settings store
    // The process id in the folder name keeps test runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("kelmora-cross-" + std::to_string(::getpid()));
    auto settings = std::make_shared<Services::AppSettingsService>(std::make_shared<Services::MemoryPreferences>(),
                                                                   dir / "settings.json", dir / "legacy.json");
    // Stored names match without case, as the settings compare them.
    settings->SetEnabledCrossSectionTemplates({"circle", "Star", "No such shape"});
    services.Add(settings);
    ClickId("cross-mode-0");  // any render reads the choice again
    EXPECT_EQ(offered(), 2u);
    EXPECT_NE(Html().find("cross-template-Circle"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Client 270, 90 maps to X = 270 / 180 - 1 = 0.5 and Z = 1 - 90 / 180 = 0.5. The points of earlier
// rounds stay in the layer, so each round compares with its own count from before the press.
TEST_F(CrossEditorTest, APressDrawsAPointInEachSymmetryMode) {
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        ClickId("cross-mode-" + std::to_string(mode));
        std::size_t before = host->layer.Points.size();
        Pointer("cross-canvas", "pointerdown", 270, 90);  // (0.5, 0.5) of the layer square
        Pointer("cross-canvas", "pointerup", 270, 90);
        ASSERT_EQ(host->layer.Points.size(), before + 1);
        EXPECT_NEAR(host->layer.Points.back().X, 0.5, 1e-9);
        EXPECT_NEAR(host->layer.Points.back().Z, 0.5, 1e-9);
        EXPECT_EQ(host->editor->SelectedIndex(), static_cast<int>(before));
        std::size_t previews = 0;
        for (auto at = Html().find("cross-preview"); at != std::string::npos; at = Html().find("cross-preview", at + 1))
            ++previews;
        // The expansion holds the drawn points and their symmetric copies, so the difference is
        // the number of copies. The HTML must show one preview for each.
        std::size_t expanded = CrossSectionView::ExpandedPoints(host->layer).size();
        EXPECT_EQ(previews, expanded - host->layer.Points.size());
    }
    // The last button pressed, number 3, is the one that selects free drawing.
    EXPECT_EQ(host->layer.Mode, Models::DrawMode::Free);
}

// Each zoom step multiplies by 1.25. At 1.5625 the view is 360 / 1.5625 = 230.4 units wide and
// starts at (360 - 230.4) / 2 = 64.8, so a drag to the top-left corner gives X = 64.8 / 180 - 1 =
// -0.64 and Z = 0.64.
TEST_F(CrossEditorTest, ADragOfAHandleAddsNoPointAndZoomMapsThroughTheViewBox) {
    Pointer("cross-canvas", "pointerdown", 180, 180);
    Pointer("cross-canvas", "pointerup", 180, 180);
    ClickId("cross-zoom-in");
    ClickId("cross-zoom-in");  // 1.5625
    double zoom = host->editor->Zoom();
    EXPECT_DOUBLE_EQ(zoom, 1.5625);
    // The middle of the canvas maps to 180, 180 at any zoom, so the handle is grabbed at its
    // centre and no grab offset enters the sums below.
    Pointer("cross-handle-0", "pointerdown", 180, 180);
    Pointer("cross-canvas", "pointerdown", 180, 180);  // the same press bubbling to the canvas
    EXPECT_EQ(host->layer.Points.size(), 1u);
    Pointer("cross-canvas", "pointermove", 0, 0);  // the top-left of the zoomed view
    double w = 360 / zoom, o = (360 - w) / 2;
    EXPECT_NEAR(host->layer.Points[0].X, o / 180 - 1, 1e-9);
    EXPECT_NEAR(host->layer.Points[0].Z, 1 - o / 180, 1e-9);
    Pointer("cross-canvas", "pointerup", 0, 0);
    // One change for the drawn point and one for the drag; zooming tells the parent nothing.
    EXPECT_EQ(host->changes, 2);
    Type("cross-z", "12.5");  // not a whole number: ignored
    EXPECT_NEAR(host->layer.Points[0].Z, 1 - o / 180, 1e-9);
    // The field takes whole hundredths of the layer's coordinate, so 50 is stored as 0.5.
    Type("cross-z", "50");
    EXPECT_EQ(host->layer.Points[0].Z, 0.5);
    // A single undo brings back the dragged height, which also shows that the ignored text left no
    // step behind.
    ClickId("cross-undo");
    EXPECT_NEAR(host->layer.Points[0].Z, 1 - o / 180, 1e-9);
}

// The release waits for the page, and the loss of capture arrives in the meantime. Both would
// finish the drag, yet the parent may hear of it once. A move during the wait still counts: client
// 270 gives 270 / 180 - 1 = 0.5. The later move to 90 must do nothing, or X would become -0.5.
TEST_F(CrossEditorTest, TheReleaseAndTheCaptureLossEndOneDrag) {
    Pointer("cross-canvas", "pointerdown", 180, 180);
    Pointer("cross-canvas", "pointerup", 180, 180);
    int changes = host->changes;
    holdCalls = {"page.releasePointer"};
    Pointer("cross-handle-0", "pointerdown", 180, 180);
    Pointer("cross-canvas", "pointerup", 200, 180);
    Pointer("cross-canvas", "lostpointercapture", 200, 180);
    Pointer("cross-canvas", "pointermove", 270, 180);  // still the drag until the page answered
    AnswerHeld();
    EXPECT_EQ(host->changes, changes + 1);
    EXPECT_NEAR(host->layer.Points[0].X, 0.5, 1e-9);
    Pointer("cross-canvas", "pointermove", 90, 180);
    EXPECT_NEAR(host->layer.Points[0].X, 0.5, 1e-9);
}

// Two answers are outstanding here: the bounds that the press waits for and the pointer release.
// The resumed start must not capture the pointer, since no further release would come to free it.
TEST_F(CrossEditorTest, AReleaseWhileTheDragStartsLeavesNoCapture) {
    Pointer("cross-canvas", "pointerdown", 180, 180);
    Pointer("cross-canvas", "pointerup", 180, 180);
    rect.reset();
    holdCalls = {"page.releasePointer"};
    Pointer("cross-handle-0", "pointerdown", 180, 180);
    Pointer("cross-canvas", "pointerup", 180, 180);
    AnswerHeld();  // the bounds come back first, while the release is still under way
    EXPECT_EQ(Count("page.capturePointer"), 0u);
    // The drawn point and the ended handle drag count once each.
    EXPECT_EQ(host->changes, 2);
}

// Both points already touch the edges at 1 and -1, so a growth by 1.1 has no room inside the
// square. The factor goes to the parent through the physical scale callback instead.
TEST_F(CrossEditorTest, GrowthBeyondTheSquareIsAskedOfTheParent) {
    host->layer.Points = {{1, 0}, {-1, 0}};
    ClickId("cross-grow");
    ASSERT_EQ(host->requests.size(), 1u);
    EXPECT_NEAR(host->requests[0], 1.1, 1e-12);
    EXPECT_EQ(host->changes, 1);
}

// Layer a has one primitive of known size and layer b has two, so index 0 exists in both. That
// lets the swap test see whether a drag begun on a would reach b.
struct PrimitiveEditorTest : EditorFixture {
    PrimitiveHost* host = nullptr;
    void SetUp() override {
        host = &Mount<PrimitiveHost>([](PrimitiveHost& h) {
            h.a.Primitives.resize(1);
            h.a.Primitives[0].Width = 0.4;
            h.a.Primitives[0].Height = 0.2;
            h.b.Primitives.resize(2);
        });
    }
    static double S(double v) { return (v + 1) * 180; }
    // Z points up while canvas y points down, so z 1 is at 0 and z -1 at 360.
    static double Sz(double z) { return (1 - z) * 180; }
};

TEST_F(PrimitiveEditorTest, MoveAndResizeDrags) {
    Pointer("primitive-item-0", "pointerdown", S(0.1), Sz(0));  // grabbed 0.1 right of the centre
    Pointer("primitive-canvas", "pointerdown", S(0.1), Sz(0));  // bubbles: the drag keeps the selection
    EXPECT_EQ(host->editor->SelectedIndex, 0);
    // The pointer at 0.6 less the grab offset of 0.1 puts the centre at 0.5. The grab had no
    // offset in z, so 0.25 is taken as it is.
    Pointer("primitive-canvas", "pointermove", S(0.6), Sz(0.25));
    EXPECT_NEAR(host->a.Primitives[0].CenterX, 0.5, 1e-9);
    EXPECT_NEAR(host->a.Primitives[0].CenterZ, 0.25, 1e-9);
    Pointer("primitive-canvas", "pointermove", S(5), Sz(-5));
    EXPECT_NEAR(host->a.Primitives[0].CenterX, 1.4, 1e-12);  // the pointer counts as at 1.5; the grab offset stays
    EXPECT_EQ(host->a.Primitives[0].CenterZ, -1.5);
    Pointer("primitive-canvas", "pointerup", 0, 0);
    EXPECT_EQ(host->changes, 1);

    // Puts the primitive back on the centre and turns it, so that the resize results can be read
    // straight from the pointer position.
    host->a.Primitives[0].CenterX = 0;
    host->a.Primitives[0].CenterZ = 0;
    host->a.Primitives[0].RotationDeg = 90;
    Pointer("primitive-corner-0", "pointerdown", S(0), Sz(0.4));
    // Sizes are measured from the centre to the pointer along the primitive's own axes. Turned by
    // 90 degrees, z 0.6 becomes the width and x 0.3 the height.
    Pointer("primitive-canvas", "pointermove", S(0.3), Sz(0.6));  // turned 90 degrees: width follows z
    EXPECT_NEAR(host->a.Primitives[0].Width, 0.6, 1e-9);
    EXPECT_NEAR(host->a.Primitives[0].Height, 0.3, 1e-9);
    Pointer("primitive-canvas", "pointermove", S(0), Sz(0));  // onto the centre
    // A size never drops below 0.05 in this drag, so the primitive cannot collapse to nothing.
    EXPECT_EQ(host->a.Primitives[0].Width, 0.05);
    EXPECT_EQ(host->a.Primitives[0].Height, 0.05);
    Pointer("primitive-canvas", "pointerup", 0, 0);
    EXPECT_EQ(host->changes, 2);
    std::vector<std::string> states;
    for (const Json& c : calls)
        if (c["f"] == "page.setInteractionState") states.push_back(c["a"][0]);
    // Each drag sets the state once at its start and once at its end; the moves in between send
    // none.
    EXPECT_EQ(states, (std::vector<std::string>{"drag", "idle", "drag", "idle"}));
}

// Runs once for a move and once for a resize, as they change different fields: the centre and the
// size.
TEST_F(PrimitiveEditorTest, ALayerSwappedMidDragIsNeverMovedByIt) {
    for (const char* start : {"primitive-item-0", "primitive-corner-0"}) {
        SCOPED_TRACE(start);
        host->useB = false;
        OnUi([&] { host->StateHasChanged(); });
        Pump();
        // The first render hands layer a back to the editor, and only then is primitive 0
        // selected. The second render draws that selection, so the corner's handler can be found
        // in the HTML.
        host->editor->SelectedIndex = 0;
        OnUi([&] { host->StateHasChanged(); });
        Pump();
        auto before = host->b.Primitives[0];
        int changes = host->changes;
        Pointer(start, "pointerdown", S(0), Sz(0));
        OnUi([&] {
            host->useB = true;
            host->StateHasChanged();
        });
        Pump();
        Pointer("primitive-canvas", "pointermove", S(0.7), Sz(0.7));
        EXPECT_EQ(host->b.Primitives[0].CenterX, before.CenterX);
        EXPECT_EQ(host->b.Primitives[0].Width, before.Width);
        holdCalls = {"page.releasePointer"};
        Pointer("primitive-canvas", "pointerup", 0, 0);
        Pointer("primitive-canvas", "lostpointercapture", 0, 0);
        AnswerHeld();
        // Without this, the next round's release would be held back too.
        holdCalls.clear();
        EXPECT_EQ(host->changes, changes + 1);  // once, for the capture loss too
        EXPECT_EQ(host->editor->DragIndex(), -1);
    }
}

TEST_F(PrimitiveEditorTest, AddRemoveShapeAndRotation) {
    // Layer a starts with one primitive, so seven of the nine calls add one and the rest change
    // nothing. The selection follows the last one added.
    for (int i = 0; i < 9; ++i) OnUi([&] { Platform::Dispatcher& d = dispatcher; d.Spawn(host->editor->AddPrimitive(Models::LoftPrimitiveShape::Rectangle)); });
    Pump();
    EXPECT_EQ(host->a.Primitives.size(), 8u);  // the ninth is refused
    EXPECT_EQ(host->editor->SelectedIndex, 7);
    EXPECT_NE(Html().find("8 / 8"), std::string::npos);
    // Angles are brought into the range from 0 up to but not including 360: -30 + 360 = 330, 360
    // becomes 0, and 725 - 720 = 5.
    for (auto [text, want] : {std::pair{"-30", 330.0}, {"360", 0.0}, {"725", 5.0}}) {
        Type("primitive-rotation", text);
        EXPECT_EQ(host->a.Primitives[7].RotationDeg, want);
    }
    Type("primitive-rotation", "12.5");  // not a whole number: ignored
    EXPECT_EQ(host->a.Primitives[7].RotationDeg, 5.0);
    Type("primitive-shape", "0");
    EXPECT_EQ(host->a.Primitives[7].Shape, Models::LoftPrimitiveShape::Ellipse);
    // No shape has the number 7, so the ellipse chosen before stays.
    Type("primitive-shape", "7");
    EXPECT_EQ(host->a.Primitives[7].Shape, Models::LoftPrimitiveShape::Ellipse);
    ClickId("primitive-remove");
    EXPECT_EQ(host->a.Primitives.size(), 7u);
    // The removed primitive was the last, so the selection moves to the new last one, index 6.
    EXPECT_EQ(host->editor->SelectedIndex, 6);
    Pointer("primitive-canvas", "pointerdown", 5, 5);  // empty canvas clears the selection
    EXPECT_EQ(host->editor->SelectedIndex, -1);
}

}  // namespace
}  // namespace Kelmora::Components::Testing
