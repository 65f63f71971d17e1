# Where a Mac build takes ICU's headers from (cmake/VoomiIcu.cmake): the SDK when it holds every
# header the program includes, pkg-config's ICU otherwise; and the list it checks names every ICU
# header the sources include, so that a new one cannot pass an SDK that lacks it.
#
# cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> -P icu_headers_test.cmake
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/cmake/VoomiIcu.cmake")

set(failures "")
function(expect name actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    set(failures "${failures}\n  ${name}: ${actual}, expected ${expected}" PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(full "${WORK}/full.sdk")
set(partial "${WORK}/partial.sdk")
foreach(header IN LISTS VOOMI_ICU_HEADERS)
  file(WRITE "${full}/usr/include/${header}" "")
endforeach()
list(GET VOOMI_ICU_HEADERS 0 first)
file(WRITE "${partial}/usr/include/${first}" "")

voomi_sdk_icu_headers(found "${full}")
expect("an SDK with every header" "${found}" TRUE)
voomi_sdk_icu_headers(found "${partial}")
expect("an SDK with only ${first}" "${found}" FALSE)
voomi_sdk_icu_headers(found "${WORK}/missing.sdk")
expect("no SDK folder" "${found}" FALSE)
voomi_sdk_icu_headers(found "")
expect("no SDK named" "${found}" FALSE)

file(GLOB_RECURSE sources "${SOURCE_DIR}/lib/*.cpp" "${SOURCE_DIR}/lib/*.hpp" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/src/*.hpp" "${SOURCE_DIR}/shell/*.cpp" "${SOURCE_DIR}/shell/*.hpp" "${SOURCE_DIR}/shell/*.mm"
     "${SOURCE_DIR}/tests/unit/*.cpp" "${SOURCE_DIR}/bench/*.cpp")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<unicode/[^>]+>")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^.*<(unicode/[^>]+)>.*$" "\\1" header "${line}")
    if(NOT header IN_LIST VOOMI_ICU_HEADERS)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      set(failures "${failures}\n  ${shown} includes <${header}>, which VOOMI_ICU_HEADERS does not name")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "ICU's headers on a Mac:${failures}")
endif()
message(STATUS "ICU's headers on a Mac: the SDK's when it has all of ${VOOMI_ICU_HEADERS}")
