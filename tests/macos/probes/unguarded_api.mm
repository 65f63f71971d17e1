// Fault: an API newer than the deployment target, used without an @available check.
#import <Cocoa/Cocoa.h>

__attribute__((availability(macos, introduced = 12.0))) void newer_than_the_target();

void use() { newer_than_the_target(); }
