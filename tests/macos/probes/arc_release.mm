// Fault: manual memory management under ARC.
#import <Cocoa/Cocoa.h>

void let_go(NSWindow* window) { [window release]; }
