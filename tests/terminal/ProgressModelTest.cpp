/*
 * Checks CProgressBarModel, a bar placed in a status pane that keeps the pane's previous text to
 * give back on Clear. Also checks CPlaybackProgress, which shows that bar for playback and turns
 * each progress step into five percent.
 */
#include <gtest/gtest.h>

#include "terminal/ProgressModel.h"

namespace tarnwell {
namespace {

TEST(ProgressBar, PositionStepAndWrap) {
    CProgressBarModel b;
    EXPECT_FALSE(b.Clear().has_value());  // nothing before Create
    b.Create("", 100, 100, true, 1, "before");
    // SetPos clamps to the range: 150 becomes 100.
    b.SetPos(150);
    EXPECT_EQ(b.Position(), 100);
    b.SetPos(90);
    b.SetStep(5);
    b.StepIt();
    b.StepIt();
    EXPECT_EQ(b.Position(), 100);
    // From 100, a step of 5 gives 105, which wraps to 5.
    b.StepIt();  // past the end: starts over
    EXPECT_EQ(b.Position(), 5);
    // Clear gives back the pane text saved at Create and hides the bar; a later SetStep shows it
    // again.
    EXPECT_EQ(b.Clear(), "before");
    EXPECT_FALSE(b.Visible());
    b.SetStep(5);
    EXPECT_TRUE(b.Visible());

    CProgressBarModel pane0;
    pane0.Create("x", 50, 10, false, 0, "old");
    // On pane 0, Clear gives "Ready" instead of the saved text.
    EXPECT_EQ(pane0.Clear(), "Ready");
}

TEST(ProgressBar, PlaceInPane) {
    CProgressBarModel b;
    const PixelRect pane{100, 2, 200, 20};
    b.Create("", 100, 100, true, 1, "");
    EXPECT_EQ(b.BarRect(pane, 40, 4), (PixelRect{100, 4, 200, 16}));  // no text: fills the pane
    b.Create("Busy", 50, 100, true, 1, "");
    // After the text and four blanks (40 + 16): 144 wide left, half of it.
    EXPECT_EQ(b.BarRect(pane, 40, 4), (PixelRect{156, 4, 72, 16}));
    b.SetText(std::string(50, 'x'));
    EXPECT_EQ(b.BarRect(pane, 300, 4).width, 0);  // text wider than the pane
    EXPECT_TRUE(b.Place({1, 2, 3, 4}));
    // Place reports true only when the rectangle changes.
    EXPECT_FALSE(b.Place({1, 2, 3, 4}));
}

TEST(PlaybackProgress, ShowReportRemove) {
    CProgressBarModel b;
    CPlaybackProgress p(b);
    p.Report(1);  // not shown: nothing
    EXPECT_FALSE(b.Created());
    // Remove before Show returns no value.
    EXPECT_FALSE(p.Remove().has_value());

    EXPECT_EQ(p.Show("pane text"), CPlaybackProgress::kShownPane);
    EXPECT_EQ(b.Text(), "0%");
    EXPECT_EQ(b.Pane(), 1);
    EXPECT_TRUE(b.Smooth());
    for (int k = 1; k <= 20; ++k) p.Report(k);
    EXPECT_EQ(b.Text(), "100%");
    EXPECT_EQ(b.Position(), 100);
    EXPECT_EQ(p.Remove(), CPlaybackProgress::kPlainPane);
    EXPECT_EQ(b.Position(), 0);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(ProgressText(0), "0%");
    // ProgressText is five times the step with no upper limit: 37 gives 185%.
    EXPECT_EQ(ProgressText(37), "185%");
}

}  // namespace
}  // namespace tarnwell
