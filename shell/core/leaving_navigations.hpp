#pragma once
// What the web process keeps of the navigations that leave the app (the GTK layer's bridge
// extension, bridge/navigation_guard.cpp). The program is asked about every frame's navigation
// without being told which frame it is for; before it lets one to an address outside the app go
// ahead, it tells the page, which notes the address here. The main frame's request for a noted
// address is not sent. The engine does say, in the web process, which request is the main
// frame's, but only once it is about to be sent.
//
// An entry is kept until its navigation can no longer be the main frame's: the main frame has
// asked for it, a frame's document has come from it, or the main frame has since shown two new
// documents of its own (a navigation of the main frame cancels those it began before; only one
// that began before it can still show its document meanwhile). Nothing the page does pushes out
// an entry that may still be needed: when the table is full of those, the next navigation is
// refused instead. (What a page can send or fake, requests for any address among them, settles
// nothing: a frame's document comes from a navigation the program was asked about.)
//
// Addresses are kept as hashes: a page cannot grow the table by the length of its addresses. Two
// addresses of one hash only ever stop a request that would have gone (the program hands an
// address over only when it leaves).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace shell::detail {

class LeavingNavigations {
 public:
  static constexpr std::size_t kCapacity = 256;

  explicit LeavingNavigations(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  // A navigation to `address` is about to go ahead. False when there is no room for it: the
  // navigation must not go ahead, since its request could not be stopped.
  bool note(std::string_view address);

  // The main frame is about to send its request for its document, `address` (also the one that
  // follows a redirect of its load). True when it leaves: the request is not to be sent.
  bool main_frame_request(std::string_view address);

  // A document of a frame other than the main frame came from `address`: one navigation to it
  // has ended there.
  void frame_document(std::string_view address);
  // The main frame shows a new document.
  void main_frame_document();

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t hash;
    std::size_t length;
    std::uint64_t order;  // when it was noted
  };
  static Entry key_of(std::string_view address);
  bool erase_one(std::string_view address);

  std::size_t capacity_;
  std::vector<Entry> entries_;
  std::uint64_t noted_ = 0;
  std::uint64_t noted_at_document_ = 0;  // the count at the main frame's latest new document
};

}  // namespace shell::detail
