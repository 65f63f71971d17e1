#include "zoom_level.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace shell::detail {
namespace {

namespace fs = std::filesystem;

TEST(ZoomSteps, InOutAndTheEnds) {
  struct Case {
    int from, in, out;
  };
  for (const Case& c : std::vector<Case>{{100, 110, 90},
                                         {30, 50, 30},
                                         {300, 300, 250},
                                         {67, 80, 50},
                                         {105, 110, 100},  // between two steps
                                         {10, 30, 10},     // below the first: in goes to it, out stays
                                         {400, 400, 300}}) {
    EXPECT_EQ(zoom_in(c.from), c.in) << c.from;
    EXPECT_EQ(zoom_out(c.from), c.out) << c.from;
  }
}

TEST(ZoomSteps, WalkingInFromTheSmallestMeetsEveryStepOnce) {
  std::vector<int> walked{kZoomSteps.front()};
  for (int level = kZoomSteps.front(); zoom_in(level) != level;) walked.push_back(level = zoom_in(level));
  EXPECT_EQ(walked, std::vector<int>(kZoomSteps.begin(), kZoomSteps.end()));
}

TEST(ZoomSteps, APinchGoesToTheNearestStep) {
  struct Case {
    int start;
    double scale;
    int level;
  };
  for (const Case& c : std::vector<Case>{{100, 1.0, 100},
                                         {100, 1.04, 100},
                                         {100, 1.06, 110},
                                         {100, 2.0, 200},
                                         {100, 0.5, 50},
                                         {125, 1.2, 150},
                                         {100, 10.0, 300},
                                         {100, 0.01, 30},
                                         {110, 0.0, 110},  // no scale at all: stays
                                         {110, -1.0, 110},
                                         {110, std::numeric_limits<double>::quiet_NaN(), 110}})
    EXPECT_EQ(zoom_after_pinch(c.start, c.scale), c.level) << c.start << " x " << c.scale;
}

TEST(ZoomFile, ReadsOnlyALevelOfTheSteps) {
  EXPECT_EQ(read_zoom_level(write_zoom_level(125)), 125);
  EXPECT_EQ(read_zoom_level(R"({"percent": 30, "other": [1]})"), 30);
  for (const std::string& damaged : std::vector<std::string>{"", "{}", "125", "[125]", R"({"percent": 120})", R"({"percent": 1.25})", R"({"percent": "125"})",
        R"({"percent": 100000000000000000000})", R"({"percent": -100})", R"({"percent": 125)", "\xff\xfe",
        std::string("{\"percent\": 125}\0", 17), R"({"Percent": 125})"})
    EXPECT_EQ(read_zoom_level(damaged), std::nullopt) << damaged;
}

class ZoomFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoom-level-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path file() const { return folder_ / "config" / kZoomFileName; }

  fs::path folder_;
};

TEST_F(ZoomFolder, SavedLevelComesBackAndDamageMeansNormalSize) {
  EXPECT_EQ(load_zoom_level(file()), kNormalZoom) << "no file yet";
  ASSERT_TRUE(save_zoom_level(file(), 150));  // makes the folder
  EXPECT_EQ(load_zoom_level(file()), 150);
  ASSERT_TRUE(save_zoom_level(file(), 90));
  EXPECT_EQ(load_zoom_level(file()), 90);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(file().parent_path()), {}), std::vector<fs::path>{file()})
      << "no temporary file left beside it";

  std::ofstream(file()) << R"({"percent": 9)";
  EXPECT_EQ(load_zoom_level(file()), kNormalZoom);
  std::ofstream(file()) << "{\"percent\": 110}" << std::string(kMaxZoomFileSize, ' ');
  EXPECT_EQ(load_zoom_level(file()), kNormalZoom) << "a file beyond the size is not read";
}

TEST_F(ZoomFolder, WhatIsNotARegularFileIsNotRead) {
  fs::create_directories(file().parent_path());
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);  // no writer: a blocking read would never end
  EXPECT_EQ(load_zoom_level(file()), kNormalZoom);
  fs::remove(file());
  fs::create_directory(file());
  EXPECT_EQ(load_zoom_level(file()), kNormalZoom);
  EXPECT_FALSE(save_zoom_level(file(), 110)) << "a folder is not replaced";
  fs::remove(file());
  std::ofstream(folder_ / "elsewhere.json") << write_zoom_level(175);
  fs::create_symlink(folder_ / "elsewhere.json", file());
  EXPECT_EQ(load_zoom_level(file()), 175) << "a link to a file is followed";
}

TEST(PageZoom, KeysStepResetAndStopAtTheEnds) {
  PageZoom zoom;
  EXPECT_EQ(zoom.key(WindowKeyAction::ZoomIn), 110);
  EXPECT_EQ(zoom.key(WindowKeyAction::ZoomIn), 125);
  EXPECT_EQ(zoom.key(WindowKeyAction::ZoomOut), 110);
  EXPECT_EQ(zoom.key(WindowKeyAction::ZoomReset), 100);
  EXPECT_EQ(zoom.key(WindowKeyAction::ZoomReset), std::nullopt) << "no change, nothing to apply";
  EXPECT_EQ(zoom.key(WindowKeyAction::Back), std::nullopt);
  PageZoom largest(300);
  EXPECT_EQ(largest.key(WindowKeyAction::ZoomIn), std::nullopt);
  EXPECT_EQ(largest.level(), 300);
}

TEST(PageZoom, TheWheelStepsANotchAtATimeAndAddsUpFineScrolling) {
  PageZoom zoom;
  EXPECT_EQ(zoom.scrolled(-1), 110) << "away from the user zooms in";
  EXPECT_EQ(zoom.scrolled(1), 100);
  EXPECT_EQ(zoom.scrolled(2), 80) << "two notches at once, two steps";
  EXPECT_EQ(zoom.scrolled(0.4), std::nullopt);
  EXPECT_EQ(zoom.scrolled(0.4), std::nullopt);
  EXPECT_EQ(zoom.scrolled(0.4), 67) << "parts of a notch add up";
  EXPECT_EQ(zoom.scrolled(0.5), std::nullopt);
  EXPECT_EQ(zoom.scrolled(-0.6), std::nullopt) << "turning back drops what had added up the other way";
  EXPECT_EQ(zoom.scrolled(-0.6), 80);
  EXPECT_EQ(zoom.scrolled(-1e12), 300) << "however far it is flung";
  EXPECT_EQ(zoom.scrolled(1), 250) << "the fling left nothing behind";
  EXPECT_EQ(zoom.scrolled(std::numeric_limits<double>::infinity()), std::nullopt);
  EXPECT_EQ(zoom.level(), 250);
}

TEST(PageZoom, APinchScalesFromWhereItBegan) {
  PageZoom zoom(125);
  zoom.pinch_began();
  EXPECT_EQ(zoom.pinched(1.02), std::nullopt);
  EXPECT_EQ(zoom.pinched(1.2), 150);
  EXPECT_EQ(zoom.pinched(1.6), 200);
  EXPECT_EQ(zoom.pinched(0.8), 100) << "from 125, not from the level the pinch has reached";
  zoom.pinch_began();
  EXPECT_EQ(zoom.pinched(0.5), 50);
}

}  // namespace
}  // namespace shell::detail
