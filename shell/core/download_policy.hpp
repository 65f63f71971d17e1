#pragma once
// Which responses a window saves as files. Only the main frame's own response is saved, when the
// window cannot show it or its server sends it as an attachment, and only where the user picks in
// a save dialog; a sub-frame's response that would be saved is refused, so that a frame inside a
// page cannot have the desktop write a file. Platform-free, so that every platform layer decides
// by the same rule.

#include <string_view>

namespace shell::detail {

enum class ResponseAction { Show, Save, Refuse };

// Whether a Content-Disposition header's type is "attachment" (any letter case, white space
// around it, parameters after a ';').
bool is_attachment(std::string_view content_disposition);

// What becomes of a response: `main_frame` when it is the main frame's own, `can_show` when the
// window can show its type.
ResponseAction response_action(bool main_frame, bool can_show, std::string_view content_disposition);

}  // namespace shell::detail
