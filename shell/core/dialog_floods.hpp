#pragma once
// A page may call alert(), confirm() or prompt() as often as it likes, and each call puts a dialog
// over the app that the user has to dismiss. After a few from one document in a short time, the
// rest from that document are answered at once without being shown (alert returns, confirm is
// false, prompt is null) until it navigates: a new document starts afresh. The same rule for
// every platform layer; each names a document by a key of its own.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::detail {

class DialogFloodGuard {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  enum class Next {
    Show,       // show the dialog
    Silence,    // the first one not shown: answer it at once, and say so (once for the document)
    StaySilent  // answer it at once, quietly
  };

  // `limit` dialogs within `window` silence the document.
  static constexpr std::size_t kLimit = 3;
  static constexpr std::chrono::seconds kWindow{10};
  // Documents remembered at once. A page can make documents without end (frames that navigate);
  // past this, those that have been quiet for a window go first, then the least recent.
  static constexpr std::size_t kDocuments = 64;

  explicit DialogFloodGuard(Clock clock = std::chrono::steady_clock::now, std::size_t limit = kLimit,
                            std::chrono::steady_clock::duration window = kWindow);

  // A dialog that the document `document` asks for: what becomes of it.
  Next on_dialog(std::string_view document);
  // The document has gone (its frame navigated): a dialog under its key starts afresh.
  void forget(std::string_view document);
  // Every document has gone (the page navigated).
  void forget_all();

  // The line said on stderr at Silence, with this guard's own limits: `who` names the document as
  // the dialog's title does.
  std::string silence_line(std::string_view who) const;

 private:
  struct Document {
    std::string key;
    std::vector<std::chrono::steady_clock::time_point> shown;  // those within the window, oldest first
    std::chrono::steady_clock::time_point last;
    bool silenced = false;
  };
  Document& document(std::string_view key, std::chrono::steady_clock::time_point now);

  Clock clock_;
  std::size_t limit_;
  std::chrono::steady_clock::duration window_;
  std::vector<Document> documents_;
};

}  // namespace shell::detail
