#pragma once
// What the program's own dialogs say about the page that asked for them. Platform-free, so that
// every platform layer words them by the same rule.

#include <string>
#include <string_view>

namespace shell::detail {

// The title of a dialog a page's script raises (alert, confirm, prompt): who is speaking, named
// by the security origin of the frame that raised it (serialised as the engine reports it,
// "null" when opaque), never by the window's address, so that a frame of another site cannot
// speak as the app. The program's own local origin is `program_name`; an https origin is its
// host (and port, when not the default); any other origin is written out in full, so that plain
// http shows; an opaque or unknown origin is "Page without an origin". Only printable ASCII is
// kept, as engines serialise origins.
std::string script_dialog_title(std::string_view frame_origin, std::string_view program_name);

// The page's text of a script dialog as the dialog shows it: a line feed breaks the line, as the
// page meant it; each line set apart from the others and from the dialog's own text
// (text::isolated), other breaks and tabs as spaces, other control characters gone.
std::string script_dialog_text(std::string_view text);

// The file name offered in a save dialog for a download whose server or page suggested
// `suggested`: its last path component, so that it can never look like another name or type.
// Taken out: control characters (C0, DEL, C1), direction controls (U+202A-202E, U+2066-2069),
// zero-width and other invisible characters (text::is_invisible), and dots and spaces at either
// end; each run of white space is one space (no padding can push the real type out of sight). At
// most 200 bytes, cut at a character boundary. "download" when nothing is left.
std::string download_file_name(std::string_view suggested);

}  // namespace shell::detail
