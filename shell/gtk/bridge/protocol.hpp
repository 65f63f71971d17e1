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

namespace shell::gtk::bridge {

inline constexpr const char* kCallMessage = "voomi-invoke";
inline constexpr const char* kCallType = "(aybbayssb)";
inline constexpr const char* kReplyType = "(bay)";

}  // namespace shell::gtk::bridge
