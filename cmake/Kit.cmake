# Shared build helpers for every folder of the kit.
include(GoogleTest)
find_package(GTest REQUIRED)

# Programs only the tests run (DOS programs among them), kept out of the kit's bin folder.
set(KIT_TEST_PROGRAM_DIR ${CMAKE_BINARY_DIR}/tests/programs)

# kit_inline_inside(target): for a static library. Nothing interposes its functions, so calls
# between them may be inlined (a port access runs through several of them, in several layers).
function(kit_inline_inside target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-semantic-interposition>)
endfunction()

# kit_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=VALUE ...])
# Called from a folder's tests/CMakeLists.txt, which the folder adds last: one GoogleTest
# program per folder, run in that tests folder; its cases are discovered when the tests run.
function(kit_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_ENV)
    # Set by the program itself: a list does not survive the test property hand-over.
    list(JOIN T_ENV "\\n" env)
    target_sources(${T_NAME} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/test_env.cpp)
    target_compile_definitions(${T_NAME} PRIVATE "KIT_TEST_ENV=\"${env}\"")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
endfunction()
