// The parts of Grand Central Dispatch the macOS layer uses: the main queue, work after a delay and
// signal sources.
// Dispatch objects are Objective-C objects under ARC, as on macOS.
#pragma once

#import <Foundation/NSObject.h>

#include <stdint.h>

#include "declared_availability.h"

@protocol OS_dispatch_object <NSObject>
@end
@protocol OS_dispatch_queue <OS_dispatch_object>
@end
@protocol OS_dispatch_source <OS_dispatch_object>
@end
typedef NSObject<OS_dispatch_object>* dispatch_object_t;
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
typedef NSObject<OS_dispatch_source>* dispatch_source_t;
typedef void (^dispatch_block_t)(void);
// Nanoseconds on the system's clock (<dispatch/time.h>).
typedef uint64_t dispatch_time_t;
#define DISPATCH_TIME_NOW (0ull)
#ifndef NSEC_PER_MSEC
#define NSEC_PER_MSEC 1000000ull
#endif

// A source type is a constant the macro names; only its use matters to the check.
typedef const struct dispatch_source_type_s* dispatch_source_type_t;

#ifdef __cplusplus
extern "C" {
#endif
extern const struct dispatch_source_type_s _dispatch_source_type_signal;
#define DISPATCH_SOURCE_TYPE_SIGNAL (&_dispatch_source_type_signal)
dispatch_queue_t dispatch_get_main_queue(void) MAC_AVAILABLE(10.6);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block) MAC_AVAILABLE(10.6);
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta) MAC_AVAILABLE(10.6);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block) MAC_AVAILABLE(10.6);
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle, unsigned long mask,
                                         dispatch_queue_t _Nullable queue) MAC_AVAILABLE(10.6);
void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t _Nullable handler)
    MAC_AVAILABLE(10.6);
void dispatch_resume(dispatch_object_t object) MAC_AVAILABLE(10.6);
#ifdef __cplusplus
}
#endif
