# The Mac application bundle of an executable: its Info.plist, made from the same values the
# program is compiled with (a unit test compares the two), and, when building on a Mac, the bundle
# itself with its icons.

# What the program's configuration compiles in (src/app/config.cpp) and the bundle must say too.
set(VOOMI_BUNDLE_NAME "Voomi")
# The local variant's name in the Dock, ⌘-Tab and its menu bar: two programs called Voomi side by
# side could not be told apart.
set(VOOMI_LOCAL_BUNDLE_NAME "${VOOMI_BUNDLE_NAME} Local")
# The holder and year of the Linux package's copyright file (packaging/linux/copyright); the About
# panel shows it.
set(VOOMI_BUNDLE_COPYRIGHT "Copyright © 2026 the Voomi authors. All rights reserved.")
set(VOOMI_BUNDLE_VERSION "${PROJECT_VERSION}")
set(VOOMI_BUNDLE_URL_SCHEME "voomi")
set(VOOMI_BUNDLE_MINIMUM_SYSTEM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
set(VOOMI_BUNDLE_ICONS 32x32.png 128x128.png 128x128@2x.png icon.icns icon.png)

# voomi_info_plist(<output> EXECUTABLE <name> IDENTIFIER <reverse-DNS id> [NAME <bundle name>]
#                  [URL_SCHEMES <scheme>...]): at configure time, on every platform, so that the
# bundle's values are checked wherever the tests run. NAME defaults to the product's. Only a bundle given URL_SCHEMES claims links: LaunchServices registers every bundle on disk
# for the schemes it declares, so a second bundle with the same scheme could take the product's.
function(voomi_info_plist output)
  cmake_parse_arguments(ARG "" "EXECUTABLE;IDENTIFIER;NAME" "URL_SCHEMES" ${ARGN})
  set(VOOMI_PLIST_EXECUTABLE "${ARG_EXECUTABLE}")
  set(VOOMI_PLIST_IDENTIFIER "${ARG_IDENTIFIER}")
  set(VOOMI_PLIST_NAME "${VOOMI_BUNDLE_NAME}")
  if(ARG_NAME)
    set(VOOMI_PLIST_NAME "${ARG_NAME}")
  endif()
  set(VOOMI_PLIST_COPYRIGHT "${VOOMI_BUNDLE_COPYRIGHT}")
  set(VOOMI_PLIST_VERSION "${VOOMI_BUNDLE_VERSION}")
  set(VOOMI_PLIST_MINIMUM_SYSTEM "${VOOMI_BUNDLE_MINIMUM_SYSTEM}")
  set(VOOMI_PLIST_URL_TYPES "")
  if(ARG_URL_SCHEMES)
    string(APPEND VOOMI_PLIST_URL_TYPES "  <key>CFBundleURLTypes</key>\n  <array>\n    <dict>\n"
           "      <key>CFBundleURLName</key>\n      <string>${ARG_IDENTIFIER}</string>\n"
           "      <key>CFBundleURLSchemes</key>\n      <array>\n")
    foreach(scheme IN LISTS ARG_URL_SCHEMES)
      string(APPEND VOOMI_PLIST_URL_TYPES "        <string>${scheme}</string>\n")
    endforeach()
    string(APPEND VOOMI_PLIST_URL_TYPES "      </array>\n    </dict>\n  </array>\n")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in" "${output}" @ONLY)
endfunction()

# voomi_mac_bundle(<target> INFO_PLIST <file>): makes <target> an application bundle (on APPLE).
function(voomi_mac_bundle target)
  cmake_parse_arguments(ARG "" "INFO_PLIST" "" ${ARGN})
  set(icons "")
  foreach(icon IN LISTS VOOMI_BUNDLE_ICONS)
    list(APPEND icons "${PROJECT_SOURCE_DIR}/icons/${icon}")
  endforeach()
  target_sources(${target} PRIVATE ${icons})
  set_source_files_properties(${icons} TARGET_DIRECTORY ${target} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
  set_target_properties(${target} PROPERTIES MACOSX_BUNDLE TRUE MACOSX_BUNDLE_INFO_PLIST "${ARG_INFO_PLIST}")
endfunction()
