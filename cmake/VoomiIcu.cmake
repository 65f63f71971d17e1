# voomi_link_icu(<target>): ICU's C API for <target>.
#
# On a Mac the target uses the system's ICU, libicucore, so the app depends on nothing outside
# the system. libicucore exports ICU's C functions without ICU's version suffix (uidna_openUTS46,
# not uidna_openUTS46_74), so the headers are read with U_DISABLE_RENAMING. The headers are the
# SDK's (usr/include/unicode, where the SDK's own configuration turns the renaming off too) when it
# has every one the program includes (`VOOMI_ICU_HEADERS`); otherwise they come from an ICU
# installation found by pkg-config (icu-uc, for instance Homebrew's icu4c), of which the build takes
# the headers only, never a library. libicucore carries what the program calls
# (`VOOMI_SYSTEM_ICU_FUNCTIONS`); a newer ICU's headers declare more, and the link-plan check
# (tests/macos) fails on a call to anything else.
# Elsewhere the target links ICU's common library through pkg-config.
#
# The Mac's settings are recorded on the target on every platform (VOOMI_APPLE_COMPILE_DEFINITIONS,
# VOOMI_APPLE_LINK_LIBRARIES), for the Apple-target checks in tests/macos.
set(VOOMI_SYSTEM_ICU_FUNCTIONS
    uidna_openUTS46 uidna_nameToASCII uidna_nameToUnicode uidna_close u_charDirection u_strFromUTF8WithSub u_charType
    u_hasBinaryProperty unorm2_getInstance unorm2_spanQuickCheckYes unorm2_normalize)
set(VOOMI_ICU_HEADERS unicode/uchar.h unicode/uidna.h unicode/unorm2.h unicode/ustring.h unicode/utf16.h unicode/utf8.h)

# voomi_sdk_icu_headers(<variable> <sdk>): whether the SDK folder <sdk> holds every header of
# VOOMI_ICU_HEADERS under usr/include.
function(voomi_sdk_icu_headers variable sdk)
  set(found FALSE)
  if(sdk AND IS_DIRECTORY "${sdk}/usr/include/unicode")
    set(found TRUE)
    foreach(header IN LISTS VOOMI_ICU_HEADERS)
      if(NOT EXISTS "${sdk}/usr/include/${header}")
        set(found FALSE)
      endif()
    endforeach()
  endif()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# The SDK the Mac build compiles against: CMAKE_OSX_SYSROOT when it names a folder, otherwise the
# one the compiler uses by default (xcrun's).
function(voomi_mac_sdk variable)
  set(sdk "${CMAKE_OSX_SYSROOT}")
  if(NOT IS_DIRECTORY "${sdk}")
    execute_process(COMMAND xcrun --show-sdk-path OUTPUT_VARIABLE sdk OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(sdk "")
    endif()
  endif()
  set(${variable} "${sdk}" PARENT_SCOPE)
endfunction()

function(voomi_link_icu target)
  set(apple_definitions U_DISABLE_RENAMING=1)
  set(apple_libraries icucore)
  set_property(TARGET ${target} APPEND PROPERTY VOOMI_APPLE_COMPILE_DEFINITIONS ${apple_definitions})
  set_property(TARGET ${target} APPEND PROPERTY VOOMI_APPLE_LINK_LIBRARIES ${apple_libraries})
  find_package(PkgConfig REQUIRED)
  if(APPLE)
    voomi_mac_sdk(sdk)
    voomi_sdk_icu_headers(sdk_has_icu "${sdk}")
    if(NOT sdk_has_icu)
      # The SDK's include folder is the compiler's own; only another ICU needs a path.
      pkg_check_modules(VOOMI_ICU_PKG icu-uc)
      if(NOT VOOMI_ICU_PKG_FOUND)
        message(FATAL_ERROR "ICU's headers: the SDK (${sdk}) lacks ${VOOMI_ICU_HEADERS} and pkg-config finds no "
                            "icu-uc; install Homebrew's icu4c and set PKG_CONFIG_PATH to its lib/pkgconfig")
      endif()
      target_include_directories(${target} SYSTEM PRIVATE ${VOOMI_ICU_PKG_INCLUDE_DIRS})
    endif()
    target_compile_definitions(${target} PRIVATE ${apple_definitions})
    target_link_libraries(${target} PRIVATE ${apple_libraries})
  else()
    pkg_check_modules(VOOMI_ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
    target_link_libraries(${target} PRIVATE PkgConfig::VOOMI_ICU_UC)
  endif()
endfunction()
