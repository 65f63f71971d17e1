#include "startup_cover.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

TEST(StartupCover, IconSitsWhereThePageDrawsIt) {
  // Measured on the startup page in a web view of the window's size, at the normal size and
  // zoomed to 150 %.
  EXPECT_EQ(startup_icon_box(1240, 820), (Box{584, 371, 72, 72}));
  EXPECT_EQ(startup_icon_box(760, 540), (Box{344, 231, 72, 72}));
  EXPECT_EQ(startup_icon_box(1240, 820, 1.5), (Box{566, 351.5, 108, 108}));
}

TEST(StartupCover, DarkAsTheEngineShowsPages) {
  EXPECT_FALSE(gtk_theme_is_dark(false, "Adwaita", ""));
  EXPECT_TRUE(gtk_theme_is_dark(true, "Adwaita", ""));
  EXPECT_TRUE(gtk_theme_is_dark(false, "Adwaita-dark", ""));
  EXPECT_FALSE(gtk_theme_is_dark(false, "Adwaita:dark", "")) << "the setting has no variants";
  EXPECT_TRUE(gtk_theme_is_dark(false, "Adwaita", "Adwaita:dark"));
  EXPECT_TRUE(gtk_theme_is_dark(false, "Adwaita", "Yaru-dark"));
  EXPECT_FALSE(gtk_theme_is_dark(false, "Adwaita-dark-blue", "Adwaita:light"));
}

TEST(StartupCover, ComesOffOnceWhenAPageHasPainted) {
  StartupCover cover;
  cover.load_started();
  cover.load_committed();
  EXPECT_TRUE(cover.page_painted());
  EXPECT_FALSE(cover.covering());
  EXPECT_FALSE(cover.page_painted());
  EXPECT_FALSE(cover.load_finished()) << "nothing left to wait for";
  EXPECT_FALSE(cover.timed_out());
}

TEST(StartupCover, ALoadThatShowedNothingLeavesItOn) {
  // The startup page's load, stopped before it was shown by the app's; the app's still waiting.
  StartupCover cover;
  cover.load_started();
  cover.load_started();
  EXPECT_FALSE(cover.load_finished());
  EXPECT_TRUE(cover.covering());
  // A commit counts for its own load only.
  cover.load_committed();
  cover.load_started();
  EXPECT_FALSE(cover.load_finished());
  EXPECT_TRUE(cover.covering());
}

TEST(StartupCover, AShownPageThatNeverTellsHasItComeOffAMomentAfterItsLoad) {
  StartupCover cover;
  cover.load_started();
  cover.load_committed();
  EXPECT_TRUE(cover.load_finished()) << "wait for the page's word";
  EXPECT_TRUE(cover.covering());
  EXPECT_TRUE(cover.timed_out());
  EXPECT_FALSE(cover.covering());
  EXPECT_FALSE(cover.page_painted()) << "its late word changes nothing";
}

TEST(StartupCover, APageThatTellsAfterItsLoadTakesItOffThen) {
  StartupCover cover;
  cover.load_started();
  cover.load_committed();
  ASSERT_TRUE(cover.load_finished());
  EXPECT_TRUE(cover.page_painted());
  EXPECT_FALSE(cover.timed_out()) << "the wait that was set comes to nothing";
}

}  // namespace
}  // namespace shell::detail
