# The build stamp: the time a program was linked, for its crash reports (build_stamp() in app/common/CrashFields).
#
# tarnwick_stamp_build(<target>) compiles a one-line C source holding the current time right before each link of the
# target and links the object in, so the stamp is the time of the link, whichever source changed. Only the link
# step runs it: nothing else is rebuilt for the stamp. A program without it reports an empty stamp.
#
# In script mode (cmake -DSTAMP_SOURCE=<file.c> -P BuildStamp.cmake) it writes that source.
if(CMAKE_SCRIPT_MODE_FILE)
  string(TIMESTAMP now "%Y-%m-%d %H:%M")
  file(WRITE ${STAMP_SOURCE} "const char tarnwick_build_time[] = \"${now}\";\n")
  return()
endif()

function(tarnwick_stamp_build target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_stamp)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DSTAMP_SOURCE=${dir}/build_time.c -P ${PROJECT_SOURCE_DIR}/cmake/BuildStamp.cmake
    COMMAND ${CMAKE_C_COMPILER} -fPIC -c ${dir}/build_time.c -o ${dir}/build_time.o
    VERBATIM)
  target_link_options(${target} PRIVATE ${dir}/build_time.o)
endfunction()
