// Fault: a message that neither AppKit nor our declarations know.
#import <Cocoa/Cocoa.h>

void tint(NSStatusItem* item) { [item setTintColorOfTheMenuBar:nil]; }
