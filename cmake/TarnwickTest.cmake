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
  if("smtp" IN_LIST T_FIXTURES)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TARNWICK_SMTP_FIXTURE=${PROJECT_BINARY_DIR}/smtp-fixture")
  endif()
  if("mariadb" IN_LIST T_FIXTURES)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK mariadb_database)
  endif()
endfunction()

# tarnwick_add_backend_tests(<base> BACKENDS <sqlite|sqliteodbc|mariadb...> SOURCES <files...> LIBS <targets...>
#                            [LABELS <labels...>])
# The same QtTest source built once per database back end as <base>_<backend>, labelled db (and mariadb), with the
# test ODBC drivers registered, the MariaDB fixture required where needed, and TARNWICK_BACKEND="<backend>" plus
# TARNWICK_BACKEND_<BACKEND> defined for the source.
function(tarnwick_add_backend_tests base)
  cmake_parse_arguments(B "" "" "BACKENDS;SOURCES;LIBS;LABELS" ${ARGN})
  foreach(backend IN LISTS B_BACKENDS)
    set(fixtures)
    set(labels db ${B_LABELS})
    if(backend STREQUAL mariadb)
      set(fixtures mariadb)
      list(APPEND labels mariadb)
    endif()
    tarnwick_add_test(${base}_${backend} SOURCES ${B_SOURCES} LIBS ${B_LIBS} LABELS ${labels} FIXTURES ${fixtures}
      ENV ODBCSYSINI=${PROJECT_BINARY_DIR}/odbc ODBCINI=${PROJECT_BINARY_DIR}/odbc/odbc.ini
          TARNWICK_MARIADB_DSN=${PROJECT_BINARY_DIR}/mariadb-fixture/mariadb.dsn)
    string(TOUPPER ${backend} upper)
    target_compile_definitions(${base}_${backend} PRIVATE TARNWICK_BACKEND="${backend}" TARNWICK_BACKEND_${upper})
  endforeach()
endfunction()
