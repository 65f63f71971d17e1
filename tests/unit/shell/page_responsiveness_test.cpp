// When the window asks about a page that has stopped responding, and what the program's own
// actions on the page do meanwhile, on a clock the test sets.

#include "page_responsiveness.hpp"

#include <gtest/gtest.h>

namespace {

using shell::detail::PageResponsiveness;
using Action = PageResponsiveness::Action;
using Answer = PageResponsiveness::Answer;
using std::chrono::seconds;

struct StuckPage : ::testing::Test {
  std::chrono::steady_clock::time_point now{};
  PageResponsiveness page{[this] { return now; }};
  void at(int s) { now = std::chrono::steady_clock::time_point{} + seconds(s); }
};

TEST_F(StuckPage, AsksOnceAfterTheProcessHasNotAnsweredForAFewSeconds) {
  at(10);
  EXPECT_FALSE(page.ask_now());
  EXPECT_FALSE(page.next_ask()) << "nothing to ask while it answers";
  page.set_responding(false);
  page.set_responding(false);  // said again: the stretch still began at 10
  ASSERT_TRUE(page.next_ask());
  EXPECT_EQ(*page.next_ask(), now + PageResponsiveness::kAskAfter);
  at(12);
  EXPECT_FALSE(page.ask_now());
  at(13);
  EXPECT_TRUE(page.ask_now());
  EXPECT_TRUE(page.asking());
  EXPECT_FALSE(page.ask_now()) << "one dialog at a time";
  EXPECT_FALSE(page.next_ask());
}

TEST_F(StuckPage, ActionsEndTheProcessOnlyWhileItIsKnownNotToAnswer) {
  EXPECT_EQ(page.on_action(), Action::HandToPage);
  page.set_responding(false);
  EXPECT_EQ(page.on_action(), Action::EndProcess) << "at once, before the dialog is due";
  page.set_responding(true);
  EXPECT_EQ(page.on_action(), Action::HandToPage);
  page.set_responding(false);
  page.process_ended();
  EXPECT_EQ(page.on_action(), Action::HandToPage) << "the new process has not been found wanting";
}

TEST_F(StuckPage, WaitAsksAgainLaterAndAnAnswerForgetsIt) {
  page.set_responding(false);
  at(3);
  ASSERT_TRUE(page.ask_now());
  at(5);
  EXPECT_EQ(page.answered(Answer::Wait), Action::HandToPage);
  EXPECT_FALSE(page.asking());
  EXPECT_EQ(page.on_action(), Action::EndProcess) << "waiting does not make it answer";
  ASSERT_TRUE(page.next_ask());
  EXPECT_EQ(*page.next_ask(), now + PageResponsiveness::kAskAgainAfter);
  at(24);
  EXPECT_FALSE(page.ask_now());
  at(25);
  EXPECT_TRUE(page.ask_now());
  // It answers while the dialog is up: the dialog closes, and the next stretch starts afresh.
  EXPECT_TRUE(page.set_responding(true));
  EXPECT_FALSE(page.asking());
  EXPECT_FALSE(page.set_responding(true)) << "no dialog to close";
  page.set_responding(false);
  EXPECT_EQ(*page.next_ask(), now + PageResponsiveness::kAskAfter);
}

TEST_F(StuckPage, ReloadEndsAProcessThatStillDoesNotAnswer) {
  page.set_responding(false);
  at(3);
  ASSERT_TRUE(page.ask_now());
  EXPECT_EQ(page.answered(Answer::Reload), Action::EndProcess);
  EXPECT_FALSE(page.process_ended()) << "the dialog went with the answer";
  // Answered just before the user chose: an ordinary reload of a page that runs.
  page.set_responding(false);
  at(10);
  ASSERT_TRUE(page.ask_now());
  page.set_responding(true);
  EXPECT_EQ(page.answered(Answer::Reload), Action::HandToPage);
}

TEST_F(StuckPage, TheProcessEndingClosesTheDialog) {
  page.set_responding(false);
  at(3);
  ASSERT_TRUE(page.ask_now());
  EXPECT_TRUE(page.process_ended());
  EXPECT_FALSE(page.asking());
  EXPECT_FALSE(page.next_ask());
}

TEST(StuckPageDialog, IsTitledByTheProgram) {
  EXPECT_EQ(shell::detail::stuck_page_title("Voomi"), "Voomi isn't responding");
}

}  // namespace
