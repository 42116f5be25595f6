# The user guide: docs/user-guide.md and docs/scripting.md joined into one HTML page, TarnwickHelp.html, laid
# beside the executable with the ready-made set. The Help command opens it when the folder holds no .chm help file.
add_executable(render-guide ${PROJECT_SOURCE_DIR}/tools/render-guide.cpp)
target_link_libraries(render-guide PRIVATE Qt6::Gui)
set_target_properties(render-guide PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

set(TARNWICK_GUIDE_CHAPTERS ${PROJECT_SOURCE_DIR}/docs/user-guide.md ${PROJECT_SOURCE_DIR}/docs/scripting.md)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/TarnwickHelp.html
  COMMAND render-guide ${PROJECT_BINARY_DIR}/TarnwickHelp.html ${TARNWICK_GUIDE_CHAPTERS}
  DEPENDS render-guide ${TARNWICK_GUIDE_CHAPTERS}
  COMMENT "Rendering the user guide"
  VERBATIM)
add_custom_target(userguide DEPENDS ${PROJECT_BINARY_DIR}/TarnwickHelp.html)
if(TARGET userdata)
  add_dependencies(userdata userguide)
endif()
