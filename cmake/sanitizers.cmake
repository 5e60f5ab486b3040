# SICBO_SANITIZE: the sanitizers every target is built with, as -fsanitize takes them
# ("address,undefined", "thread"; empty: none). A report ends the program (no recovery), so
# a test that triggers one fails. Each set wants its own build folder (scripts/test.sh
# makes build-asan, build-tsan).
set(SICBO_SANITIZE "" CACHE STRING "sanitizers for -fsanitize= (address,undefined | thread); empty: none")
if(SICBO_SANITIZE)
  string(REPLACE "," ";" sicbo_sanitizers "${SICBO_SANITIZE}")
  foreach(s IN LISTS sicbo_sanitizers)
    if(NOT s MATCHES "^(address|undefined|thread|leak)$")
      message(FATAL_ERROR "SICBO_SANITIZE: unknown sanitizer '${s}' (address, undefined, thread, leak)")
    endif()
  endforeach()
  if("thread" IN_LIST sicbo_sanitizers AND ("address" IN_LIST sicbo_sanitizers OR "leak" IN_LIST sicbo_sanitizers))
    message(FATAL_ERROR "SICBO_SANITIZE: thread cannot be combined with address or leak")
  endif()
  # The optimisation level comes after the build type's, so it wins. -Og builds in 25-55 %
  # less time than -O1 (the networking sources gain most) and keeps the reports' stacks whole;
  # -O0 builds barely faster again, but its slower code times out the longest tests. Line
  # tables only (-g1) name files and lines without the link time of full debug information.
  set(SICBO_SANITIZE_OPT "-Og" CACHE STRING "optimisation level of a sanitizer build (-O0, -O1, ...)")
  if(NOT SICBO_SANITIZE_OPT MATCHES "^-O[0-3gs]$")
    message(FATAL_ERROR "SICBO_SANITIZE_OPT: not an optimisation level: '${SICBO_SANITIZE_OPT}'")
  endif()
  add_compile_options(-fsanitize=${SICBO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer
                      ${SICBO_SANITIZE_OPT} -g1)
  add_link_options(-fsanitize=${SICBO_SANITIZE})
  # The instrumentation misleads GCC's flow analysis into false "may be used uninitialized"
  # inside the standard library (std::regex); the uninstrumented build keeps that warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
    # GCC 12 warns that ThreadSanitizer does not model std::atomic_thread_fence, which Asio's
    # handler invocation uses (std_fenced_block); its hand-offs between threads go through the
    # scheduler's mutex, which it does model.
    if("thread" IN_LIST sicbo_sanitizers AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
      add_compile_options(-Wno-tsan)
    endif()
  endif()
  # SICBO_SANITIZE_ADDRESS, SICBO_SANITIZE_THREAD, ...: for a test that cannot run under one.
  foreach(s IN LISTS sicbo_sanitizers)
    string(TOUPPER "${s}" S)
    add_compile_definitions(SICBO_SANITIZE_${S}=1)
  endforeach()

  # SDL loads Mesa's EGL and llvmpipe driver when it makes a GL context and unloads them when
  # it quits, before the leak check at exit: the driver's one-time state then shows as leaks
  # from "<unknown module>" that no suppression can name. Preloaded, they stay (and their
  # state stays reachable). sicbo_test puts SICBO_GL_PRELOAD in the environment of the tests
  # labelled gl; AddressSanitizer's runtime must come first.
  set(SICBO_GL_PRELOAD "")
  if("address" IN_LIST sicbo_sanitizers)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE sicbo_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_library(SICBO_EGL_MESA NAMES libEGL_mesa.so.0 EGL_mesa)
    find_file(SICBO_SWRAST_DRI swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri
              NO_DEFAULT_PATH)
    if(EXISTS "${sicbo_asan_runtime}" AND SICBO_EGL_MESA AND SICBO_SWRAST_DRI)
      set(SICBO_GL_PRELOAD "${sicbo_asan_runtime}:${SICBO_EGL_MESA}:${SICBO_SWRAST_DRI}")
    endif()
  endif()
endif()
