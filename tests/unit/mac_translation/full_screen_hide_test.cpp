#include "full_screen_hide.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

using Step = FullScreenHide::Step;

TEST(FullScreenHide, AWindowedWindowIsHiddenAtOnce) {
  FullScreenHide hide;
  EXPECT_EQ(hide.hide(false), Step::HideNow);
  EXPECT_FALSE(hide.hide_pending());
}

TEST(FullScreenHide, AFullScreenWindowLeavesFullScreenAndIsHiddenOnceItHasLeft) {
  FullScreenHide hide;
  hide.will_enter();
  hide.did_enter();
  EXPECT_EQ(hide.hide(true), Step::LeaveFullScreen);
  EXPECT_EQ(hide.hide(true), Step::None);  // a second close while it leaves asks nothing more
  EXPECT_EQ(hide.will_exit(), Step::None);
  EXPECT_EQ(hide.did_exit(), Step::HideNow);
  EXPECT_FALSE(hide.hide_pending());
  // Leaving full screen later, by the user, hides nothing.
  hide.will_enter();
  hide.did_enter();
  hide.will_exit();
  EXPECT_EQ(hide.did_exit(), Step::None);
}

TEST(FullScreenHide, AWindowFullScreenBeforeItWasFollowedLeavesToo) {
  FullScreenHide hide;
  EXPECT_EQ(hide.hide(true), Step::LeaveFullScreen);
  hide.will_exit();
  EXPECT_EQ(hide.did_exit(), Step::HideNow);
}

TEST(FullScreenHide, AHideDuringATransitionWaitsForItsEnd) {
  FullScreenHide entering;
  entering.will_enter();
  EXPECT_EQ(entering.hide(false), Step::None);
  EXPECT_EQ(entering.did_enter(), Step::LeaveFullScreen);
  entering.will_exit();
  EXPECT_EQ(entering.did_exit(), Step::HideNow);

  FullScreenHide exiting;
  exiting.did_enter();
  exiting.will_exit();
  EXPECT_EQ(exiting.hide(true), Step::None);
  EXPECT_EQ(exiting.did_exit(), Step::HideNow);

  FullScreenHide failed;
  failed.will_enter();
  failed.hide(false);
  EXPECT_EQ(failed.did_fail_to_enter(), Step::HideNow);
}

TEST(FullScreenHide, AWindowThatCannotLeaveIsHiddenAnyway) {
  FullScreenHide hide;
  hide.did_enter();
  EXPECT_EQ(hide.hide(true), Step::LeaveFullScreen);
  hide.will_exit();
  EXPECT_EQ(hide.did_fail_to_exit(), Step::HideNow);
}

TEST(FullScreenHide, ShowingTheWindowAgainDropsAWaitingHide) {
  FullScreenHide hide;
  hide.did_enter();
  EXPECT_EQ(hide.hide(true), Step::LeaveFullScreen);
  hide.will_exit();
  hide.show();
  EXPECT_EQ(hide.did_exit(), Step::None);
}

}  // namespace
}  // namespace shell::detail
