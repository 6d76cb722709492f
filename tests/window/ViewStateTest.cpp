#include "ViewState.h"

#include <gtest/gtest.h>

namespace {

// 100 s of history ending at 100000 ms, live traces covering the last 10 s,
// one sample per column at 0.3 s.
ViewState::History History()
{
    ViewState::History history;
    history.oldest = 0;
    history.newest = 99999;
    history.finest = 300;
    history.live = 10000;
    return history;
}

TEST(ViewState, ClicksPauseAndGoLiveAgain)
{
    const ViewState::History h = History();
    ViewState view;
    view.Click(h);
    EXPECT_EQ(view.Current(), ViewState::kPaused);
    view.Click(h);
    EXPECT_EQ(view.Current(), ViewState::kLive);

    view.Zoom(1, 0.5, h); // live: the last 20 s, following
    EXPECT_EQ(view.Current(), ViewState::kFollowing);
    EXPECT_EQ(view.End(h) - view.Begin(h), 20000);
    view.Click(h); // a zoomed window pauses where it is...
    EXPECT_EQ(view.Current(), ViewState::kFixed);
    EXPECT_EQ(view.Begin(h), 80000);
    view.Click(h); // ...and follows again with its span
    EXPECT_EQ(view.Current(), ViewState::kFollowing);
    EXPECT_EQ(view.End(h) - view.Begin(h), 20000);
    view.BackToLive();
    EXPECT_EQ(view.Current(), ViewState::kLive);
}

TEST(ViewState, ZoomKeepsThePointersTimeWithinTheHistorysLimits)
{
    const ViewState::History h = History();
    ViewState view;
    view.Pan(-8, h); // a span back: paused, fixed at 80..90 s
    ASSERT_EQ(view.Current(), ViewState::kFixed);
    EXPECT_EQ(view.Begin(h), 80000);
    EXPECT_EQ(view.End(h), 90000);
    view.Zoom(-1, 0.25, h); // in around 82.5 s: 5 s wide
    EXPECT_EQ(view.Begin(h), 82500 - 1250);
    EXPECT_EQ(view.End(h), 82500 + 3750);
    view.Zoom(-20, 0.5, h); // no narrower than one sample a column
    EXPECT_EQ(view.End(h) - view.Begin(h), 300);
    view.Zoom(30, 0.5, h); // no wider than the whole history
    EXPECT_EQ(view.Begin(h), 0);
    EXPECT_EQ(view.End(h), 100000);
    view.Pan(100, h); // no later than the newest sample
    EXPECT_EQ(view.End(h), 100000);
}

TEST(ViewState, ThePausedTracesSpanIsWhereZoomStarts)
{
    ViewState::History h = History();
    ViewState view;
    view.Click(h);
    h.newest = 200000; // samples keep coming while paused
    view.Zoom(-1, 1, h);
    EXPECT_EQ(view.Current(), ViewState::kFixed);
    EXPECT_EQ(view.End(h), 100000);
    EXPECT_EQ(view.Begin(h), 95000);
}

} // namespace
