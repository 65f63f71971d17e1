// The Core Foundation types the macOS layer passes to the Security framework, declared from
// Apple's documentation. GNUstep's Core Foundation (corebase) is not part of this check.
#pragma once

#include <stdint.h>

#include "declared_availability.h"

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFData* CFDataRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFError* CFErrorRef;
typedef unsigned char Boolean;
typedef int32_t OSStatus;

#ifdef __cplusplus
extern "C" {
#endif
void CFRelease(CFTypeRef cf) MAC_AVAILABLE(10.0);
#ifdef __cplusplus
}
#endif

#ifdef __OBJC__
// Hands a Core Foundation object that the caller owns over to ARC (Foundation, NSObject.h).
static inline id _Nullable CFBridgingRelease(CFTypeRef _Nullable object) { return (__bridge_transfer id)object; }
#endif
