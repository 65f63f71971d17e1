// WebKit for macOS, as far as the macOS layer uses it, declared from Apple's documentation with
// the release that brought each member. GNUstep has no WebKit.
#pragma once

#import <Cocoa/Cocoa.h>

#include "declared_availability.h"

NS_ASSUME_NONNULL_BEGIN

@class WKWebView;
@class WKDownload;
@class WKFrameInfo;
@class WKNavigation;
@class WKWebViewConfiguration;
@class WKWindowFeatures;

MAC_AVAILABLE(10.11)
@interface WKSecurityOrigin : NSObject
@property(readonly, copy) NSString* protocol;
@property(readonly, copy) NSString* host;
@property(readonly) NSInteger port;
@end

MAC_AVAILABLE(10.10)
@interface WKFrameInfo : NSObject <NSCopying>
@property(readonly, getter=isMainFrame) BOOL mainFrame;
@property(readonly, copy) NSURLRequest* request;
@property(readonly) WKSecurityOrigin* securityOrigin MAC_AVAILABLE(10.11);
@property(readonly, weak, nullable) WKWebView* webView MAC_AVAILABLE(10.13);
@end

MAC_AVAILABLE(11.0)
@interface WKContentWorld : NSObject
@property(class, readonly) WKContentWorld* pageWorld;
@property(class, readonly) WKContentWorld* defaultClientWorld;
+ (WKContentWorld*)worldWithName:(NSString*)name;
@property(readonly, copy, nullable) NSString* name;
@end

typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime) {
  WKUserScriptInjectionTimeAtDocumentStart,
  WKUserScriptInjectionTimeAtDocumentEnd
} MAC_AVAILABLE(10.10);

MAC_AVAILABLE(10.10)
@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly
                inContentWorld:(WKContentWorld*)contentWorld MAC_AVAILABLE(11.0);
@property(readonly, copy) NSString* source;
@end

MAC_AVAILABLE(10.10)
@interface WKScriptMessage : NSObject
@property(readonly, copy) id body;
@property(readonly, weak, nullable) WKWebView* webView;
@property(readonly, copy) WKFrameInfo* frameInfo;
@property(readonly, copy) NSString* name;
@property(readonly) WKContentWorld* world MAC_AVAILABLE(11.0);
@end

@class WKUserContentController;

MAC_AVAILABLE(10.10)
@protocol WKScriptMessageHandler <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

MAC_AVAILABLE(11.0)
@protocol WKScriptMessageHandlerWithReply <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler;
@end

MAC_AVAILABLE(10.10)
@interface WKUserContentController : NSObject
@property(readonly, copy) NSArray<WKUserScript*>* userScripts;
- (void)addUserScript:(WKUserScript*)userScript;
- (void)removeAllUserScripts;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler name:(NSString*)name;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler
                   contentWorld:(WKContentWorld*)world
                           name:(NSString*)name MAC_AVAILABLE(11.0);
- (void)addScriptMessageHandlerWithReply:(id<WKScriptMessageHandlerWithReply>)scriptMessageHandlerWithReply
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name MAC_AVAILABLE(11.0);
- (void)removeAllScriptMessageHandlers MAC_AVAILABLE(11.0);
@end

MAC_AVAILABLE(10.13)
@protocol WKURLSchemeTask <NSObject>
@property(readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
@end

MAC_AVAILABLE(10.13)
@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
@end

MAC_AVAILABLE(10.11)
@interface WKWebsiteDataStore : NSObject
+ (WKWebsiteDataStore*)defaultDataStore;
+ (WKWebsiteDataStore*)nonPersistentDataStore;
@property(readonly, getter=isPersistent) BOOL persistent;
@end

MAC_AVAILABLE(10.10)
@interface WKWebViewConfiguration : NSObject <NSCopying>
@property(strong) WKUserContentController* userContentController;
@property(strong) WKWebsiteDataStore* websiteDataStore MAC_AVAILABLE(10.11);
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme MAC_AVAILABLE(10.13);
- (nullable id<WKURLSchemeHandler>)urlSchemeHandlerForURLScheme:(NSString*)urlScheme MAC_AVAILABLE(10.13);
@end

typedef NS_ENUM(NSInteger, WKNavigationType) {
  WKNavigationTypeLinkActivated,
  WKNavigationTypeFormSubmitted,
  WKNavigationTypeBackForward,
  WKNavigationTypeReload,
  WKNavigationTypeFormResubmitted,
  WKNavigationTypeOther = -1,
} MAC_AVAILABLE(10.10);

MAC_AVAILABLE(10.10)
@interface WKNavigationAction : NSObject
@property(readonly, copy) WKFrameInfo* sourceFrame;
@property(nullable, readonly, copy) WKFrameInfo* targetFrame;
@property(readonly) WKNavigationType navigationType;
@property(readonly, copy) NSURLRequest* request;
@property(readonly) NSEventModifierFlags modifierFlags;
@property(readonly) NSInteger buttonNumber;
// A link with the download attribute, or a navigation the page asked to be saved.
@property(readonly) BOOL shouldPerformDownload MAC_AVAILABLE(11.3);
@end

typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  WKNavigationActionPolicyCancel,
  WKNavigationActionPolicyAllow,
} MAC_AVAILABLE(10.10);

MAC_AVAILABLE(10.10)
@interface WKNavigation : NSObject
@end

MAC_AVAILABLE(10.10)
@interface WKNavigationResponse : NSObject
@property(readonly, getter=isForMainFrame) BOOL forMainFrame;
@property(readonly, copy) NSURLResponse* response;
@property(readonly) BOOL canShowMIMEType;
@end

typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy) {
  WKNavigationResponsePolicyCancel,
  WKNavigationResponsePolicyAllow,
  WKNavigationResponsePolicyDownload MAC_AVAILABLE(11.3),
} MAC_AVAILABLE(10.10);

MAC_AVAILABLE(11.3)
@protocol WKDownloadDelegate <NSObject>
@required
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler;
@optional
- (void)downloadDidFinish:(WKDownload*)download;
- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(nullable NSData*)resumeData;
@end

MAC_AVAILABLE(11.3)
@interface WKDownload : NSObject
@property(nullable, readonly) NSURLRequest* originalRequest;
@property(nullable, readonly, weak) WKWebView* webView;
@property(nullable, weak) id<WKDownloadDelegate> delegate;
- (void)cancel:(void (^_Nullable)(NSData* _Nullable resumeData))completionHandler;
@end

MAC_AVAILABLE(10.10)
@interface WKWindowFeatures : NSObject
@end

MAC_AVAILABLE(10.10)
@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download MAC_AVAILABLE(11.3);
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download MAC_AVAILABLE(11.3);
- (void)webView:(WKWebView*)webView didCommitNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(null_unspecified WKNavigation*)navigation
                       withError:(NSError*)error;
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:(void (^)(NSURLSessionAuthChallengeDisposition disposition,
                                                NSURLCredential* _Nullable credential))completionHandler;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView MAC_AVAILABLE(10.11);
@end

MAC_AVAILABLE(10.12)
@interface WKOpenPanelParameters : NSObject
@property(readonly) BOOL allowsMultipleSelection;
@property(readonly) BOOL allowsDirectories MAC_AVAILABLE(10.13.4);
@end

MAC_AVAILABLE(10.10)
@protocol WKUIDelegate <NSObject>
@optional
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler MAC_AVAILABLE(10.12);
@end

MAC_AVAILABLE(10.10)
@interface WKBackForwardListItem : NSObject
@property(readonly, copy) NSURL* URL;
@end

MAC_AVAILABLE(10.10)
@interface WKBackForwardList : NSObject
@property(nullable, readonly, strong) WKBackForwardListItem* currentItem;
@end

MAC_AVAILABLE(10.10)
@interface WKWebView : NSView
- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration;
@property(readonly, copy) WKWebViewConfiguration* configuration;
@property(nullable, weak) id<WKNavigationDelegate> navigationDelegate;
@property(nullable, weak) id<WKUIDelegate> UIDelegate;
@property(nullable, readonly, copy) NSURL* URL;
@property(readonly, strong) WKBackForwardList* backForwardList;
@property(readonly) BOOL canGoBack;
@property(readonly) BOOL canGoForward;
- (nullable WKNavigation*)goBack;
- (nullable WKNavigation*)goForward;
// The page's zoom, as the CSS `zoom` of all its content (1.0: its own size).
@property CGFloat pageZoom MAC_AVAILABLE(11.0);
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (nullable WKNavigation*)reload;
- (void)stopLoading;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:(void (^_Nullable)(_Nullable id result, NSError* _Nullable error))completionHandler;
@end

NS_ASSUME_NONNULL_END
