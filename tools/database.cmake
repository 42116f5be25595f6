# hashpw: Argon2id strings for tools/make-database. `make run` makes the ready-made set's database with them just
# before the program starts (see the Makefile), so the administrator's password is shown there, never in a build log.
add_executable(hashpw ${PROJECT_SOURCE_DIR}/tools/hashpw.cpp)
target_link_libraries(hashpw PRIVATE PkgConfig::SODIUM)
set_target_properties(hashpw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
if(TARGET userdata)
  add_dependencies(userdata hashpw)
endif()
