#pragma once
// What the bridge extension (in WebKit's web process) and the shell (in the program) say to each
// other: one user message per call, one reply per message. A call and its reply each travel as one
// byte array in a layout of their own, written once by the sender and read in place by the
// receiver (no GVariant tuple to build, serialise and take apart again on every call); names,
// payloads and texts in it are length-delimited, so that a NUL inside one cannot cut it short.
//
//   call  "voomi-invoke" (ay), read_call and write_call below:
//         one byte of flags (kNameIsText, kRawPayload, kCurrentDocument), then four fields, each
//         its length (4 bytes, little-endian) and its bytes:
//         name: UTF-8; when the page's name was not valid UTF-16 text (no kNameIsText), it holds
//               that name with U+FFFD in place of what could not be represented
//         payload: raw bytes with kRawPayload, otherwise the arguments as JSON text in UTF-8
//         document address, security origin: of the document that made the call, as the engine
//               has them ("null" for an opaque origin); empty when the document has gone
//         kCurrentDocument: the call ran in the document that defined the function, and that
//               document is still its frame's
//   reply (ay), read_reply and write_reply: one byte, 1 when the call succeeded and 0 when it failed, then JSON text in
//   UTF-8:
//         the result, or the error as a JSON string
//
// and, for the main frame's navigations that leave the app (navigation_guard.cpp):
//
//   "voomi-leaving" (s address), to the page: a navigation to the address is about to go ahead;
//         its main frame's request is not to be sent. Replied to with (b noted): false when the
//         page had no room to note it, and the navigation must not go ahead.
//   "voomi-left" (s address), to the program: the main frame's request for it was not sent; the
//         load goes to kLeftAddress instead, which nothing loads.
//
// and, for the startup look over a new window (first_paint.cpp):
//
//   "voomi-painted" (no parameters), to the program: a document of the main frame has painted, the
//         first of this web process to (once a process).
//
// A script dialog's message reaches the program as kDialogMark, the program's token for the run
// (the extension's initialisation data, a string), a line feed, the raising frame's security
// origin, a line feed, a key of the raising document (one no other document of the run has), a
// line feed and the page's message (script_dialogs.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::gtk::bridge {

inline constexpr const char* kCallMessage = "voomi-invoke";
inline constexpr const char* kCallType = "ay";
inline constexpr const char* kReplyType = "ay";
inline constexpr const char* kLeavingMessage = "voomi-leaving";
inline constexpr const char* kLeftMessage = "voomi-left";
inline constexpr const char* kAddressType = "(s)";
inline constexpr const char* kNotedType = "(b)";
inline constexpr const char* kLeftAddress = "voomi-left:";
inline constexpr const char* kDialogMark = "\x1bvoomi-dialog:";
inline constexpr const char* kPaintedMessage = "voomi-painted";

inline constexpr std::uint8_t kNameIsText = 1;
inline constexpr std::uint8_t kRawPayload = 2;
inline constexpr std::uint8_t kCurrentDocument = 4;

// One call as it crossed; the views point into the message's bytes.
struct Call {
  std::uint8_t flags = 0;
  std::string_view name;
  std::string_view payload;
  std::string_view address;
  std::string_view origin;
};

// A field of a call under construction: its length is written once its bytes are in place.
// A field longer than the layout can say (4 GiB) is not sent: end_field answers false.
inline std::size_t begin_field(std::string& out) {
  out.append(4, '\0');
  return out.size();
}

inline bool end_field(std::string& out, std::size_t begun) {
  const std::size_t length = out.size() - begun;
  if (length > UINT32_MAX) return false;
  for (int i = 0; i < 4; ++i) out[begun - 4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
  return true;
}

inline bool append_field(std::string& out, std::string_view bytes) {
  const std::size_t begun = begin_field(out);
  out.append(bytes);
  return end_field(out, begun);
}

inline std::string write_call(const Call& call) {
  std::string out(1, static_cast<char>(call.flags));
  out.reserve(1 + 16 + call.name.size() + call.payload.size() + call.address.size() + call.origin.size());
  for (std::string_view field : {call.name, call.payload, call.address, call.origin})
    if (!append_field(out, field)) return {};
  return out;
}

// Nothing for bytes that are not a call in the layout above (too short, a length past the end,
// bytes after the last field).
inline std::optional<Call> read_call(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  Call call;
  call.flags = static_cast<std::uint8_t>(bytes[0]);
  std::size_t at = 1;
  for (std::string_view* field : {&call.name, &call.payload, &call.address, &call.origin}) {
    if (bytes.size() - at < 4) return std::nullopt;
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length |= std::size_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += 4;
    if (bytes.size() - at < length) return std::nullopt;
    *field = bytes.substr(at, length);
    at += length;
  }
  if (at != bytes.size()) return std::nullopt;
  return call;
}

inline std::string write_reply(bool ok, std::string_view json) {
  std::string out(1, ok ? '\1' : '\0');
  out.append(json);
  return out;
}

struct Reply {
  bool ok = false;
  std::string_view json;
};

inline std::optional<Reply> read_reply(std::string_view bytes) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) > 1) return std::nullopt;
  return Reply{bytes[0] == '\1', bytes.substr(1)};
}

}  // namespace shell::gtk::bridge
