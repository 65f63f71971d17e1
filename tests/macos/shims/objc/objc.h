// The Objective-C runtime's basic types as Apple's runtime defines them for macOS on x86-64
// (BOOL a signed char, nil a null pointer constant), for the syntax check of the macOS layer.
// Stands in for GCC's <objc/objc.h>, which describes the GNU runtime and which clang, compiling for
// an Apple target, cannot use.
#pragma once

#include <stddef.h>

// GNUstep's headers pick their runtime interface by this; <objc/runtime.h> below provides what
// they then use.
#define __GNU_LIBOBJC__ 20110608

#if __OBJC_BOOL_IS_BOOL
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES __objc_yes
#define NO __objc_no

typedef struct objc_class* Class;
typedef struct objc_object {
  Class isa;
}* id;
typedef struct objc_selector* SEL;
typedef void (*IMP)(void);

#ifdef __cplusplus
#define nil nullptr
#define Nil nullptr
#else
#define nil ((id)0)
#define Nil ((Class)0)
#endif

#ifdef __OBJC__
@class Protocol;
#endif
