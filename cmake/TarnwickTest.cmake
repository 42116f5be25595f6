# tarnwick_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [FIXTURES <fixtures...>]
#                   [ENV <VAR=value...>] [TIMEOUT <seconds>])
# Builds one QtTest executable and registers it with CTest on the offscreen platform.
function(tarnwick_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    TARNWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARNWICK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWICK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARNWICK_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENV}")
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  # Tests on the shared MariaDB server use the same database and tables: one at a time.
  if("mariadb" IN_LIST T_FIXTURES)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK mariadb_database)
  endif()
endfunction()
