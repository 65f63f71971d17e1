// Fault: the program forces the dark appearance on its window instead of following the system's.
#import <Cocoa/Cocoa.h>

void darken(NSWindow* window) { window.appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua]; }
