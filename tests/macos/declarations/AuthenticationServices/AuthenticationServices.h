// The web-authentication session of the Authentication Services framework, declared from Apple's
// documentation with the release that brought each member. GNUstep has no counterpart.
#pragma once

#import <Cocoa/Cocoa.h>

#include "declared_availability.h"

NS_ASSUME_NONNULL_BEGIN

typedef NSWindow* ASPresentationAnchor MAC_AVAILABLE(10.15);

@class ASWebAuthenticationSession;

MAC_AVAILABLE(10.15)
@protocol ASWebAuthenticationPresentationContextProviding <NSObject>
- (ASPresentationAnchor)presentationAnchorForWebAuthenticationSession:(ASWebAuthenticationSession*)session;
@end

typedef void (^ASWebAuthenticationSessionCompletionHandler)(NSURL* _Nullable callbackURL, NSError* _Nullable error)
    MAC_AVAILABLE(10.15);

MAC_AVAILABLE(10.15)
@interface ASWebAuthenticationSession : NSObject
- (instancetype)initWithURL:(NSURL*)URL
          callbackURLScheme:(nullable NSString*)callbackURLScheme
          completionHandler:(ASWebAuthenticationSessionCompletionHandler)completionHandler;
@property(nonatomic, weak, nullable) id<ASWebAuthenticationPresentationContextProviding> presentationContextProvider;
@property(nonatomic) BOOL prefersEphemeralWebBrowserSession;
@property(nonatomic, readonly) BOOL canStart MAC_AVAILABLE(10.15.4);
- (BOOL)start;
- (void)cancel;
- (instancetype)init NS_UNAVAILABLE;
+ (instancetype)new NS_UNAVAILABLE;
@end

NS_ASSUME_NONNULL_END
