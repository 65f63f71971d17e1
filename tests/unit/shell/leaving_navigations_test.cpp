// What the web process keeps of the navigations that leave the app: the main frame's request for
// one is stopped whatever the page's frames do meanwhile, and the page cannot grow the table.

#include "leaving_navigations.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::detail::LeavingNavigations;

const std::string kAway = "https://elsewhere.example/post?secret=1";
const std::string kApp = "https://voomi.app/app/week";

std::string frame_address(int i) { return "https://ads.example/frame/" + std::to_string(i); }

TEST(LeavingNavigations, TheMainFramesRequestIsStoppedWhateverFramesNoteAfterIt) {
  LeavingNavigations table;
  ASSERT_TRUE(table.note(kAway));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(table.note(frame_address(i)));
  EXPECT_TRUE(table.main_frame_request(kAway));
  EXPECT_FALSE(table.main_frame_request(kApp)) << "an address never noted stays";
}

TEST(LeavingNavigations, AFullTableRefusesRatherThanForget) {
  LeavingNavigations table(4);
  ASSERT_TRUE(table.note(kAway));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(table.note(frame_address(i)));
  EXPECT_FALSE(table.note(frame_address(3)));
  EXPECT_EQ(table.size(), 4u);
  // A frame's document from one of them settles its navigation and makes room.
  table.frame_document(frame_address(1));
  EXPECT_TRUE(table.note(frame_address(3)));
  EXPECT_TRUE(table.main_frame_request(kAway));
}

TEST(LeavingNavigations, EachNavigationSettlesOnce) {
  LeavingNavigations table;
  // The main frame and a frame both on their way to one address: the frame's document settles
  // its own navigation only.
  ASSERT_TRUE(table.note(kAway));
  ASSERT_TRUE(table.note(kAway));
  table.frame_document(kAway);
  ASSERT_TRUE(table.note(kAway));  // the frame reloads: a navigation of its own
  table.frame_document(kAway);
  EXPECT_TRUE(table.main_frame_request(kAway));
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.main_frame_request(kAway)) << "settled: a later request needs a navigation of its own";
}

TEST(LeavingNavigations, EntriesGoOnceTheMainFrameHasShownTwoNewDocuments) {
  LeavingNavigations table(2);
  ASSERT_TRUE(table.note(frame_address(0)));  // a frame's, never the main frame's
  // Requests for the page's own address, which any page can send, settle nothing.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(table.main_frame_request(kApp));
  // One new document since: the entry may be a navigation that began before that document's and
  // goes ahead after it.
  table.main_frame_document();
  ASSERT_TRUE(table.note(frame_address(1)));
  EXPECT_FALSE(table.note(frame_address(2)));
  // A second one: what was noted before the first goes.
  table.main_frame_document();
  EXPECT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.note(frame_address(2)));
  EXPECT_TRUE(table.main_frame_request(frame_address(1))) << "noted after the first document: kept";
}

TEST(LeavingNavigations, LongAddressesCostTheTableNoMore) {
  LeavingNavigations table(2);
  const std::string long_address = "https://elsewhere.example/?" + std::string(2 << 20, 'q');
  ASSERT_TRUE(table.note(long_address));
  EXPECT_FALSE(table.main_frame_request(long_address.substr(0, long_address.size() - 1)));
  EXPECT_TRUE(table.main_frame_request(long_address));
}

}  // namespace
