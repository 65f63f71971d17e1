// When a document's script dialogs stop being shown, on a clock the test sets.

#include "dialog_floods.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::detail::DialogFloodGuard;
using Next = DialogFloodGuard::Next;
using std::chrono::milliseconds;

struct Asked {
  const char* document;  // "-" forgets every document, "-x" forgets x
  int at_ms;
  Next expected = Next::Show;
};

TEST(DialogFloodGuard, SilencesADocumentAfterThreeDialogsWithinTenSecondsUntilItNavigates) {
  constexpr Next silence = Next::Silence, quiet = Next::StaySilent;
  const std::vector<std::pair<const char*, std::vector<Asked>>> cases = {
      {"three are shown, the fourth is the first answered unseen, and so are the rest, also much later",
       {{"a", 0}, {"a", 250}, {"a", 500}, {"a", 750, silence}, {"a", 1000, quiet}, {"a", 3600000, quiet}}},
      {"dialogs spread out are all shown",
       {{"a", 0}, {"a", 4000}, {"a", 8000}, {"a", 12000}, {"a", 16000}, {"a", 20000}, {"a", 24000}}},
      {"at the window's edge the first no longer counts", {{"a", 0}, {"a", 1000}, {"a", 2000}, {"a", 10000}}},
      {"just inside the window", {{"a", 0}, {"a", 1000}, {"a", 2000}, {"a", 9999, silence}}},
      {"each document counts its own",
       {{"a", 0}, {"a", 100}, {"b", 150}, {"a", 200}, {"b", 250}, {"a", 300, silence}, {"b", 350}, {"b", 400, silence}}},
      {"a document that navigated starts afresh; the others stay as they were",
       {{"a", 0}, {"a", 1}, {"a", 2}, {"a", 3, silence}, {"b", 4}, {"b", 5}, {"-a", 6}, {"a", 7}, {"b", 8},
        {"b", 9, silence}}},
      {"so do all when the page navigated",
       {{"a", 0}, {"a", 1}, {"a", 2}, {"a", 3, silence}, {"-", 4}, {"a", 5}, {"a", 6}, {"a", 7}, {"a", 8, silence}}},
  };
  for (const auto& [what, asked] : cases) {
    SCOPED_TRACE(what);
    std::chrono::steady_clock::time_point now{};
    DialogFloodGuard guard([&] { return now; });
    for (const auto& ask : asked) {
      now = std::chrono::steady_clock::time_point{} + milliseconds(ask.at_ms);
      const std::string document = ask.document;
      if (document == "-") {
        guard.forget_all();
      } else if (document.starts_with("-")) {
        guard.forget(document.substr(1));
      } else {
        EXPECT_EQ(guard.on_dialog(document), ask.expected) << document << " at " << ask.at_ms << " ms";
      }
    }
  }
}

// A page can make new documents without end (a frame that navigates again and again); the guard
// keeps a bounded number of them, and a silenced one outlasts the quiet ones.
TEST(DialogFloodGuard, RemembersABoundedNumberOfDocumentsAndKeepsTheSilencedOnes) {
  std::chrono::steady_clock::time_point now{};
  DialogFloodGuard guard([&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guard.on_dialog("flood"), Next::Show);
  EXPECT_EQ(guard.on_dialog("flood"), Next::Silence);
  for (int i = 0; i < 1000; ++i) {
    now += std::chrono::seconds(1);
    EXPECT_EQ(guard.on_dialog("frame-" + std::to_string(i)), Next::Show) << i;
  }
  EXPECT_EQ(guard.on_dialog("flood"), Next::StaySilent);
  // Documents that all flood at once: the least recent goes first, and comes back afresh.
  now += std::chrono::seconds(1);
  for (std::size_t i = 0; i <= DialogFloodGuard::kDocuments; ++i)
    for (int n = 0; n < 4; ++n) (void)guard.on_dialog("busy-" + std::to_string(i));
  EXPECT_EQ(guard.on_dialog("flood"), Next::Show);
}

TEST(DialogFloodGuard, SaysSoWithItsOwnLimits) {
  DialogFloodGuard guard(std::chrono::steady_clock::now, 5, std::chrono::seconds(20));
  EXPECT_EQ(guard.silence_line("example.com"),
            "Voomi: example.com asked for more than 5 dialogs within 20 seconds; its further dialogs are answered "
            "without being shown until it navigates\n");
}

}  // namespace
