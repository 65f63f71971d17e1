// The one certificate a variant trusts beside the system's store (the local variant's stand-in
// service): accepted for its host only, as the anchor of that host's chain.

#import <Security/Security.h>

#include "cocoa_backend.hpp"

namespace shell::cocoa {

namespace {

// The DER bytes inside a PEM text.
NSData* der_of(const std::string& pem) {
  NSString* text = ns_string(pem);
  NSRange begin = [text rangeOfString:@"-----BEGIN CERTIFICATE-----"];
  NSRange end = [text rangeOfString:@"-----END CERTIFICATE-----"];
  if (begin.location == NSNotFound || end.location == NSNotFound || end.location < NSMaxRange(begin)) return nil;
  NSString* body = [text substringWithRange:NSMakeRange(NSMaxRange(begin), end.location - NSMaxRange(begin))];
  return [[NSData alloc] initWithBase64EncodedString:body options:NSDataBase64DecodingIgnoreUnknownCharacters];
}

}  // namespace

std::optional<bool> trust_for_host(const std::optional<TrustedCertificate>& trusted, NSURLProtectionSpace* space,
                                   NSURLCredential* __strong* credential) {
  if (!trusted || ![space.authenticationMethod isEqualToString:NSURLAuthenticationMethodServerTrust]) return std::nullopt;
  if (std_string(space.host) != trusted->host) return std::nullopt;
  SecTrustRef trust = space.serverTrust;
  NSData* der = der_of(trusted->pem);
  if (!trust || !der) return false;
  id certificate = CFBridgingRelease(SecCertificateCreateWithData(nullptr, (__bridge CFDataRef)der));
  if (!certificate) return false;
  SecTrustSetAnchorCertificates(trust, (__bridge CFArrayRef) @[ certificate ]);
  SecTrustSetAnchorCertificatesOnly(trust, true);
  CFErrorRef error = nullptr;
  bool trusted_chain = SecTrustEvaluateWithError(trust, &error);
  if (error) CFRelease(error);
  if (trusted_chain) *credential = [NSURLCredential credentialForTrust:trust];
  return trusted_chain;
}

}  // namespace shell::cocoa
