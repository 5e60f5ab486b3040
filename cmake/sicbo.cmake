# sicbo_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [ALONE_UNDER_SANITIZERS])
# One GoogleTest executable; its tests are registered with ctest one by one, each reading
# the tests' settings (tests/CMakeLists.txt). ALONE_UNDER_SANITIZERS: in a sanitizer build its
# tests run with no other test beside them (games that run several servers and two players
# in one process, whose time limits a fully loaded machine under the sanitizers can outrun).
function(sicbo_test)
  cmake_parse_arguments(T "ALONE_UNDER_SANITIZERS" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set(props TIMEOUT 300 ENVIRONMENT "SICBO_SETTINGS=${SICBO_TEST_SETTINGS}")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_ALONE_UNDER_SANITIZERS AND SICBO_SANITIZE)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if("gl" IN_LIST T_LABELS AND SICBO_GL_PRELOAD)
    list(APPEND props ENVIRONMENT_MODIFICATION "LD_PRELOAD=set:${SICBO_GL_PRELOAD}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# sicbo_unity_alone(folder a.cpp b.cpp): in a unity build (SICBO_UNITY) these sources of the
# target made in folder compile one by one, outside the unity files.
function(sicbo_unity_alone dir)
  foreach(f IN LISTS ARGN)
    set_source_files_properties(${SICBO_ROOT}/${dir}/${f} DIRECTORY ${SICBO_ROOT}/${dir}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
