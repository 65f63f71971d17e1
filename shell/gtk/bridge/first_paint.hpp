#pragma once
// A web process tells the program once the first page of the main frame it loads has painted
// (first_paint.cpp), which a new window waits for before it shows its web view.

#include <webkit2/webkit-web-extension.h>

namespace shell::gtk::bridge {

void report_first_paint(WebKitWebExtension* extension);

}  // namespace shell::gtk::bridge
