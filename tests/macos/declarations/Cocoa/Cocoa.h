// Cocoa for the syntax check: GNUstep's Foundation and AppKit, then the AppKit members that macOS
// has and GNUstep lacks (declared from Apple's documentation, with the release that brought them).
#pragma once

#import <Foundation/Foundation.h>
#import <AppKit/AppKit.h>

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>
#include <dispatch/dispatch.h>

#include "declared_availability.h"

NS_ASSUME_NONNULL_BEGIN

// Debian builds GNUstep Base without NSURLSession, which holds this type on macOS.
#if !GS_HAVE_NSURLSESSION
typedef NS_ENUM(NSInteger, NSURLSessionAuthChallengeDisposition){
    NSURLSessionAuthChallengeUseCredential = 0,
    NSURLSessionAuthChallengePerformDefaultHandling = 1,
    NSURLSessionAuthChallengeCancelAuthenticationChallenge = 2,
    NSURLSessionAuthChallengeRejectProtectionSpace = 3,
} MAC_AVAILABLE(10.9);
#endif

// Modifier keys of key equivalents and events.
enum : NSEventModifierFlags {
  NSEventModifierFlagShift MAC_AVAILABLE(10.12) = 1 << 17,
  NSEventModifierFlagControl MAC_AVAILABLE(10.12) = 1 << 18,
  NSEventModifierFlagOption MAC_AVAILABLE(10.12) = 1 << 19,
  NSEventModifierFlagCommand MAC_AVAILABLE(10.12) = 1 << 20,
};

// Mouse and key event types, and the masks made from them.
enum : NSEventType {
  NSEventTypeLeftMouseDown MAC_AVAILABLE(10.12) = 1,
  NSEventTypeLeftMouseUp MAC_AVAILABLE(10.12) = 2,
  NSEventTypeRightMouseDown MAC_AVAILABLE(10.12) = 3,
  NSEventTypeRightMouseUp MAC_AVAILABLE(10.12) = 4,
  NSEventTypeKeyDown MAC_AVAILABLE(10.12) = 10,
};
enum : NSEventMask {
  NSEventMaskLeftMouseDown MAC_AVAILABLE(10.12) = 1ULL << 1,
  NSEventMaskLeftMouseUp MAC_AVAILABLE(10.12) = 1ULL << 2,
  NSEventMaskRightMouseDown MAC_AVAILABLE(10.12) = 1ULL << 3,
  NSEventMaskRightMouseUp MAC_AVAILABLE(10.12) = 1ULL << 4,
};

@interface NSEvent (MacOnlyMembers)
// A pinch's change of scale since its last event.
@property(readonly) CGFloat magnification MAC_AVAILABLE(10.5);
// A scroll's distance: in points on a device with precise deltas (a trackpad), in lines otherwise.
@property(readonly) CGFloat scrollingDeltaY MAC_AVAILABLE(10.7);
@property(readonly) BOOL hasPreciseScrollingDeltas MAC_AVAILABLE(10.7);
@end

@interface NSResponder (MacOnlyMembers)
- (void)magnifyWithEvent:(NSEvent*)event MAC_AVAILABLE(10.5);
@end

@interface NSURLProtectionSpace (MacOnlyMembers)
@property(readonly, nullable) SecTrustRef serverTrust MAC_AVAILABLE(10.3);
@end

@interface NSURLCredential (MacOnlyMembers)
+ (NSURLCredential*)credentialForTrust:(SecTrustRef)trust MAC_AVAILABLE(10.6);
@end

@interface NSHTTPURLResponse (MacOnlyMembers)
// Header names compare in any letter case.
- (nullable NSString*)valueForHTTPHeaderField:(NSString*)field MAC_AVAILABLE(10.15);
@end

@interface NSFileManager (MacOnlyMembers)
- (BOOL)trashItemAtURL:(NSURL*)url
      resultingItemURL:(NSURL* _Nullable* _Nullable)outResultingURL
                 error:(NSError* _Nullable* _Nullable)error MAC_AVAILABLE(10.8);
@end

@interface NSStream (MacOnlyMembers)
+ (void)getStreamsToHostWithName:(NSString*)hostname
                            port:(NSInteger)port
                     inputStream:(NSInputStream* _Nullable* _Nullable)inputStream
                    outputStream:(NSOutputStream* _Nullable* _Nullable)outputStream MAC_AVAILABLE(10.10);
@end

@interface NSApplication (MacOnlyMembers)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy MAC_AVAILABLE(10.6);
// Cooperative activation: the program asks to become active, the system decides.
- (void)activate MAC_AVAILABLE(14.0);
@end

@interface NSWindow (MacOnlyMembers)
// Whether AppKit may gather the program's windows as tabs (and add its tab commands to the menus).
@property(class) BOOL allowsAutomaticWindowTabbing MAC_AVAILABLE(10.12);
- (void)setStyleMask:(NSWindowStyleMask)styleMask MAC_AVAILABLE(10.6);
- (void)toggleFullScreen:(nullable id)sender MAC_AVAILABLE(10.7);
@property(getter=isRestorable) BOOL restorable MAC_AVAILABLE(10.7);
- (void)endSheet:(NSWindow*)sheetWindow returnCode:(NSModalResponse)returnCode MAC_AVAILABLE(10.9);
@end

@interface NSAlert (MacOnlyMembers)
- (void)beginSheetModalForWindow:(NSWindow*)sheetWindow
               completionHandler:(void (^_Nullable)(NSModalResponse returnCode))handler MAC_AVAILABLE(10.9);
@property(strong, nullable) NSView* accessoryView MAC_AVAILABLE(10.5);
@end

@interface NSTextField (MacOnlyMembers)
@property(nullable, copy) NSString* placeholderString MAC_AVAILABLE(10.10);
@end

@interface NSImage (MacOnlyMembers)
- (BOOL)isTemplate MAC_AVAILABLE(10.5);
- (void)setTemplate:(BOOL)isTemplate MAC_AVAILABLE(10.5);
@end

@interface NSStatusItem (MacOnlyMembers)
@property(readonly, strong, nullable) NSStatusBarButton* button MAC_AVAILABLE(10.10);
@end

@interface NSMenu (MacOnlyMembers)
- (BOOL)popUpMenuPositioningItem:(nullable NSMenuItem*)item
                      atLocation:(NSPoint)location
                          inView:(nullable NSView*)view MAC_AVAILABLE(10.6);
- (void)removeAllItems MAC_AVAILABLE(10.6);
// Whether AppKit appends the items of contextual menu plug-ins, other programs' services among
// them, to the menu as a context menu.
@property BOOL allowsContextMenuPlugIns MAC_AVAILABLE(10.6);
@end

@interface NSMenuItem (MacOnlyMembers)
// NSUserInterfaceItemIdentification, which AppKit's NSMenuItem adopts.
@property(copy, nullable) NSUserInterfaceItemIdentifier identifier MAC_AVAILABLE(10.7);
@end

@interface NSView (MacOnlyMembers)
// Called just before a context menu of the view opens, with the menu and the event that opens it.
- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event MAC_AVAILABLE(10.11);
@end

// The appearance a program can force on itself, a window or a view (NSAppearanceCustomization),
// declared here so that a use is an error that says why: the program follows the system's
// appearance, light or dark, as the user sets it and as it changes, menus, sheets and the page's
// `prefers-color-scheme` included.
#define VOOMI_FOLLOWS_SYSTEM_APPEARANCE \
  __attribute__((unavailable("the program follows the system appearance; nothing may force one")))

@interface NSApplication (ForcedAppearance)
@property(strong, nullable) NSAppearance* appearance VOOMI_FOLLOWS_SYSTEM_APPEARANCE;
@end

@interface NSWindow (ForcedAppearance)
@property(strong, nullable) NSAppearance* appearance VOOMI_FOLLOWS_SYSTEM_APPEARANCE;
@end

@interface NSView (ForcedAppearance)
@property(strong, nullable) NSAppearance* appearance VOOMI_FOLLOWS_SYSTEM_APPEARANCE;
@end

NS_ASSUME_NONNULL_END
