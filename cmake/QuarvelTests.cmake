# quarvel_add_test(NAME name SOURCES ... LIBS ... [GUI] [TIMEOUT s])
# Logic tests get the label "logic" and also run under the sanitizers; GUI tests are
# skipped in the sanitizer build and run with the offscreen platform.
add_library(quarvel_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/support/cli_run.cpp)
target_include_directories(quarvel_test_main PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(quarvel_test_main PUBLIC GTest::gtest Qt6::Core)
target_compile_definitions(quarvel_test_main PUBLIC QUARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                    QUARVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")

# The application object and screenshots of the window tests.
if(TARGET Qt6::Widgets AND NOT QUARVEL_SANITIZE)
  add_library(quarvel_test_gui STATIC ${CMAKE_SOURCE_DIR}/tests/support/gui_support.cpp)
  target_link_libraries(quarvel_test_gui PUBLIC quarvel_test_main Qt6::Widgets)
endif()

function(quarvel_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(T_GUI AND QUARVEL_SANITIZE)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE quarvel_test_main ${T_LIBS})
  if(TARGET quarvel_test_gui)
    target_link_libraries(${T_NAME} PRIVATE quarvel_test_gui)
  endif()
  if(T_GUI)
    set(label gui)
  else()
    set(label logic)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
