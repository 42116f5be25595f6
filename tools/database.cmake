# The database tools: hashpw (Argon2id strings for make-database) and the database of the ready-made user data set.
add_executable(hashpw ${PROJECT_SOURCE_DIR}/tools/hashpw.cpp)
target_link_libraries(hashpw PRIVATE PkgConfig::SODIUM)
set_target_properties(hashpw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# A new gages.mdb (and CheckedOut.mdb) beside the executable, with sample gages and an administrator named after
# the user who builds; an existing database is never replaced. The generated password is printed once.
add_custom_target(userdata-database
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-database --if-missing --sample --admin-from-login
          --hashpw $<TARGET_FILE:hashpw> --checkout-log $<TARGET_FILE_DIR:tarnwick>/CheckedOut.mdb
          $<TARGET_FILE_DIR:tarnwick>/gages.mdb
  DEPENDS hashpw
  COMMENT "Making the user data set's database"
  VERBATIM)
if(TARGET userdata)
  add_dependencies(userdata userdata-database)
endif()
