# hashpw: Argon2id strings for tools/make-database. `make run` makes the ready-made set's database with them just
# before the program starts (see the Makefile), so the administrator's password is shown there, never in a build log.
add_executable(hashpw ${PROJECT_SOURCE_DIR}/tools/hashpw.cpp)
target_link_libraries(hashpw PRIVATE PkgConfig::SODIUM)
set_target_properties(hashpw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
if(TARGET userdata)
  add_dependencies(userdata hashpw)
endif()

# copy-to-server: makes the tables on a MariaDB/MySQL server and copies a register there, for
# tools/make-database --server. It reaches the server through the program's own DSN reading and connection.
add_executable(copy-to-server ${PROJECT_SOURCE_DIR}/tools/copy-to-server.cpp)
target_link_libraries(copy-to-server PRIVATE tarnwick_db tarnwick_ini Qt6::Core Qt6::Sql)
set_target_properties(copy-to-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
