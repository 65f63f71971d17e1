#pragma once
// What the bridge extension (in WebKit's web process) and the shell (in the program) say to each
// other: one user message per call, one reply per message. Names, payloads and reply texts travel
// as byte arrays, so that a NUL inside one cannot cut it short.
//
//   call  "voomi-invoke": (ay name, b name is text, b raw, ay payload,
//                          s document address, s security origin, b current document)
//         name: UTF-8; when the page's name was not valid UTF-16 text ("name is text" false), it
//               holds that name with U+FFFD in place of what could not be represented
//         payload: raw bytes when "raw", otherwise the arguments as JSON text in UTF-8
//         document address, security origin: of the document that made the call, as the engine
//               has them ("null" for an opaque origin); empty when the document has gone
//         current document: the call ran in the document that defined the function, and that
//               document is still its frame's
//   reply (b ok, ay text): ok -> JSON text of the result; otherwise the error string (UTF-8)
//
// and, for the main frame's navigations that leave the app (navigation_guard.cpp):
//
//   "voomi-leaving" (s address), to the page: a navigation to the address is about to go ahead;
//         its main frame's request is not to be sent. Replied to (no parameters) once noted.
//   "voomi-left" (s address), to the program: the main frame's request for it was not sent; the
//         load goes to kLeftAddress instead, which nothing loads.
//
// A script dialog's message reaches the program as kDialogMark, the program's token for the run
// (the extension's initialisation data, a string), a line feed, the raising frame's security
// origin, a line feed, a key of the raising document (one no other document of the run has), a
// line feed and the page's message (script_dialogs.cpp).

namespace shell::gtk::bridge {

inline constexpr const char* kCallMessage = "voomi-invoke";
inline constexpr const char* kCallType = "(aybbayssb)";
inline constexpr const char* kReplyType = "(bay)";
inline constexpr const char* kLeavingMessage = "voomi-leaving";
inline constexpr const char* kLeftMessage = "voomi-left";
inline constexpr const char* kAddressType = "(s)";
inline constexpr const char* kLeftAddress = "voomi-left:";
inline constexpr const char* kDialogMark = "\x1bvoomi-dialog:";

}  // namespace shell::gtk::bridge
