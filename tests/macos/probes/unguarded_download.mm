// Fault: WebKit's downloads (macOS 11.3) used outside an @available check, as the response policy
// would ask for one on macOS 11.0.
#import <WebKit/WebKit.h>

WKNavigationResponsePolicy save() { return WKNavigationResponsePolicyDownload; }
