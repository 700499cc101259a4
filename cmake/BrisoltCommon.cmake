# Flags shared by every target of the project.
add_library(brisolt_common INTERFACE)
target_compile_definitions(brisolt_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_FORCE_ASSERTS)
if(MSVC)
  # UTF-8 sources (Turkish texts) and the standard's conforming preprocessor.
  target_compile_options(brisolt_common INTERFACE /W4 /utf-8 /permissive- /Zc:__cplusplus)
  if(BRISOLT_WERROR)
    target_compile_options(brisolt_common INTERFACE /WX)
  endif()
else()
  target_compile_options(brisolt_common INTERFACE -Wall -Wextra)
  if(BRISOLT_WERROR)
    target_compile_options(brisolt_common INTERFACE -Werror)
  endif()
endif()
if(BRISOLT_SANITIZE)
  target_compile_options(brisolt_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(brisolt_common INTERFACE -fsanitize=address,undefined)
endif()
if(BRISOLT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRISOLT_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Coverage feedback for libFuzzer in every object of ours; the fuzz targets link the fuzzer
  # itself (fuzz/CMakeLists.txt).
  target_compile_options(brisolt_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(brisolt_common INTERFACE -fsanitize=address,undefined)
endif()

# brisolt_add_test(NAME test_x SOURCES a.cpp ... [UI] [LIBS ...])
# Core tests link the headless libraries (brisolt_viewer and everything below it); UI tests also
# get Widgets and WebEngine.
function(brisolt_add_test)
  cmake_parse_arguments(T "UI" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_UI AND BRISOLT_CORE_ONLY)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # Rendering and checking run in the worker processes.
  add_dependencies(${T_NAME} brisolt-render-worker brisolt-check-worker)
  target_link_libraries(${T_NAME} PRIVATE brisolt_common Qt6::Test ${T_LIBS})
  if(T_UI)
    target_link_libraries(${T_NAME} PRIVATE brisolt_ui)
  else()
    target_link_libraries(${T_NAME} PRIVATE brisolt_viewer)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    BRISOLT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    BRISOLT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRISOLT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
