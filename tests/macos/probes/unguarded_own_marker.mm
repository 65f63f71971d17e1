// Fault: a function of the program's own marked API_AVAILABLE(macos(11.3)), called outside an
// @available check.
#import <Cocoa/Cocoa.h>

API_AVAILABLE(macos(11.3)) void save_on_macos_11_3();

void use() { save_on_macos_11_3(); }
