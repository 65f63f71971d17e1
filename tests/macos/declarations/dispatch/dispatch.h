// The part of Grand Central Dispatch the macOS layer uses: the main queue. Queues are Objective-C
// objects under ARC, as on macOS.
#pragma once

#import <Foundation/NSObject.h>

#include "declared_availability.h"

@protocol OS_dispatch_object <NSObject>
@end
@protocol OS_dispatch_queue <OS_dispatch_object>
@end
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
typedef void (^dispatch_block_t)(void);

#ifdef __cplusplus
extern "C" {
#endif
dispatch_queue_t dispatch_get_main_queue(void) MAC_AVAILABLE(10.6);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block) MAC_AVAILABLE(10.6);
#ifdef __cplusplus
}
#endif
