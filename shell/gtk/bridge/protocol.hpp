#pragma once
// What the bridge extension (in WebKit's web process) and the shell (in the program) say to each
// other: one user message per call, one reply per message.
//
//   call  "voomi-invoke": (s name, v payload, s frame address, b main frame)
//         payload: s JSON text of the arguments, or ay raw bytes
//   reply (b ok, s text): ok -> JSON text of the result; otherwise the error string

namespace shell::gtk::bridge {

inline constexpr const char* kCallMessage = "voomi-invoke";
inline constexpr const char* kCallType = "(svsb)";
inline constexpr const char* kReplyType = "(bs)";

}  // namespace shell::gtk::bridge
