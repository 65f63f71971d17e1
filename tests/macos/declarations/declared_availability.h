// Availability markers for the declarations in this folder: the first macOS release that has the
// declared API, as Apple's documentation gives it. With -Wunguarded-availability, a use of anything
// newer than the layer's deployment target (macOS 11) outside an @available check is an error.
#pragma once

#define MAC_AVAILABLE(version) __attribute__((availability(macos, introduced = version)))
