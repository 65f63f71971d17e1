#include "page_dialogs.hpp"

#include <gtest/gtest.h>

namespace {

using shell::detail::download_file_name;
using shell::detail::script_dialog_text;
using shell::detail::script_dialog_title;

TEST(ScriptDialogTitle, NamesTheFramesOrigin) {
  struct Case {
    const char* origin;
    const char* title;
  };
  const Case cases[] = {
      {"app://localhost", "Voomi"},
      {"https://voomi.app", "voomi.app"},
      {"https://localhost:8443", "localhost:8443"},
      {"https://xn--vomi-6qa.example", "xn--vomi-6qa.example"},  // as the engine serialises it
      {"http://voomi.app", "http://voomi.app"},                  // plain http says so
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"file://", "Page without an origin"},
      {"null", "Page without an origin"},
      {"", "Page without an origin"},
      {"voomi.app", "Page without an origin"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_dialog_title(c.origin, "Voomi"), c.title) << c.origin;
  // Nothing but printable ASCII reaches the title: no line breaks, no direction overrides.
  EXPECT_EQ(script_dialog_title("https://evil.example\n\xE2\x80\xAEppa.imoov", "Voomi"), "evil.exampleppa.imoov");
  EXPECT_EQ(script_dialog_title("app://localhost:1", "Voomi"), "app://localhost:1") << "not the program's origin";
}

// A suggested name can never look like another name or type.
TEST(DownloadFileName, KeepsANameAndNothingThatLeadsElsewhereOrHidesItsType) {
  struct Case {
    const char* suggested;
    const char* name;
  };
  const Case cases[] = {
      {"tasks.csv", "tasks.csv"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\autostart\\run.desktop", "run.desktop"},
      {".hidden", "hidden"},
      {"  . name . ", "name"},
      {"line\nbreak\x7f.txt", "linebreak.txt"},
      {"Wochenplan \xC3\xBC.pdf", "Wochenplan \xC3\xBC.pdf"},
      {"", "download"},
      {"...", "download"},
      {"dir/", "download"},
      // Direction controls would show "invoice" + "exe.pdf" reversed: the real type shows.
      {"invoice\u202Efdp.exe", "invoicefdp.exe"},
      {"\u202Dreport\u202C.pdf", "report.pdf"},
      {"\u2066\u2067\u2068report\u2069.pdf", "report.pdf"},
      {"C1\u0085\u009b.txt", "C1.txt"},
      // Invisible characters would make two names look alike.
      {"pay\u200Bpal\u200C\u200D\u2060\uFEFF.txt", "paypal.txt"},
      {"a\u00ADb\u3164\uFE0F.txt", "ab.txt"},
      {"\u200E\u200F\u061Cname.txt", "name.txt"},
      // Padding cannot push the real type out of sight.
      {"report.pdf                                                  .exe", "report.pdf .exe"},
      {"a\u00A0\u2003\u3000b.txt", "a b.txt"},
      {"\u3000.\u00A0name.txt.\u2003", "name.txt"},
      {"\u202E...\u202E", "download"},
      // Real right-to-left names stay.
      {"\u05e9\u05dc\u05d5\u05dd.pdf", "\u05e9\u05dc\u05d5\u05dd.pdf"},
      {"\u062a\u0642\u0631\u064a\u0631 \u0663.txt", "\u062a\u0642\u0631\u064a\u0631 \u0663.txt"},
      {"\xff.txt", "\uFFFD.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(download_file_name(c.suggested), c.name) << c.suggested;
  // A long name is cut to 200 bytes, never inside a character, and ends as any name ends.
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "\xC3\xBC";
  auto cut = download_file_name(long_name);
  EXPECT_EQ(cut.size(), 200u);
  EXPECT_EQ(cut, long_name.substr(0, 200));
  EXPECT_EQ(download_file_name(std::string(199, 'a') + " .txt"), std::string(199, 'a'));
}

// A dialog's text keeps the page's line breaks; each line is set apart from the rest.
TEST(ScriptDialogText, KeepsLinesAndSetsEachApart) {
  EXPECT_EQ(script_dialog_text("Saved.\nReally leave?"), "Saved.\nReally leave?");
  EXPECT_EQ(script_dialog_text("OK\u202E\nCancel"), "\u2068OK\u202E\u2069\nCancel");
  EXPECT_EQ(script_dialog_text("tab\there\r\n\x1b[0m\rend"), "tab here\n[0m end");
  EXPECT_EQ(script_dialog_text("\n\u05e9\n"), "\n\u2068\u05e9\u2069\n");
}

}  // namespace
