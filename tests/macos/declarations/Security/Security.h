// The trust evaluation of the Security framework, as far as the macOS layer uses it, declared from
// Apple's documentation with the release that brought each function.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "declared_availability.h"

typedef struct __SecTrust* SecTrustRef;
typedef struct __SecCertificate* SecCertificateRef;

#ifdef __cplusplus
extern "C" {
#endif
SecCertificateRef _Nullable SecCertificateCreateWithData(CFAllocatorRef _Nullable allocator, CFDataRef _Nonnull data)
    MAC_AVAILABLE(10.6);
OSStatus SecTrustSetAnchorCertificates(SecTrustRef _Nonnull trust, CFArrayRef _Nonnull anchorCertificates)
    MAC_AVAILABLE(10.3);
OSStatus SecTrustSetAnchorCertificatesOnly(SecTrustRef _Nonnull trust, Boolean anchorCertificatesOnly)
    MAC_AVAILABLE(10.6);
bool SecTrustEvaluateWithError(SecTrustRef _Nonnull trust, CFErrorRef _Nullable* _Nullable error)
    MAC_AVAILABLE(10.14);
#ifdef __cplusplus
}
#endif
