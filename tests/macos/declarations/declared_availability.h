// Availability markers for the declarations in this folder: the first macOS release that has the
// declared API, as Apple's documentation gives it. With -Wunguarded-availability, a use of anything
// newer than the layer's deployment target (macOS 11) outside an @available check is an error.
#pragma once

#define MAC_AVAILABLE(version) __attribute__((availability(macos, introduced = version)))

// The SDK's own marker for the program's declarations (<os/availability.h>), as Apple documents
// it: API_AVAILABLE(macos(11.3)) on a class, method or function the program writes for a newer
// release, which its callers must then guard in turn.
#define VOOMI_DECLARED_AVAILABILITY_macos(version) availability(macos, introduced = version)
#define API_AVAILABLE(platform) __attribute__((VOOMI_DECLARED_AVAILABILITY_##platform))
