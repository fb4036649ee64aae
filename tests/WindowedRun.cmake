# For the test scripts (`cmake -P`, given XVFB_RUN, which may be empty) that run the game in a window.
#
# jw_windowed_runner(SCREEN WHAT) sets JW_WINDOWED to what a program is started through to have a
# display: nothing when the test has one, else Xvfb with a screen of SCREEN ("1280x1024x24"). With
# neither the test is skipped (exit 77, or the message its SKIP_REGULAR_EXPRESSION matches); WHAT
# names the test in that message.
macro(jw_windowed_runner screen what)
  if(DEFINED ENV{DISPLAY} AND NOT "$ENV{DISPLAY}" STREQUAL "")
    set(JW_WINDOWED "")
  elseif(XVFB_RUN)
    set(JW_WINDOWED ${XVFB_RUN} -a -s "-screen 0 ${screen}")
  else()
    # CMake before 3.29 cannot exit with a status of its own; the test's SKIP_REGULAR_EXPRESSION
    # matches this message instead.
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
      message("No display and no xvfb-run: skipping ${what}")
      cmake_language(EXIT 77)
    endif()
    message(FATAL_ERROR "No display and no xvfb-run: skipping ${what}")
  endif()
endmacro()

# jw_run_windowed(RC DIR COMMAND [execute_process options...]) runs the COMMAND list through JW_WINDOWED
# and sets RC to the program's own exit status, or "none" when it did not get to end. xvfb-run answers
# with its own status when its clean-up fails under parallel runs, so the program's is kept in
# DIR/status. A macro, so the options' OUTPUT_VARIABLE and ERROR_VARIABLE land in the caller's scope.
macro(jw_run_windowed rc dir command)
  file(WRITE ${dir}/status.sh "\"$@\"\necho $? > \"${dir}/status\"\n")
  file(REMOVE ${dir}/status)
  execute_process(COMMAND ${JW_WINDOWED} sh ${dir}/status.sh ${command} ${ARGN})
  set(${rc} "none")
  if(EXISTS ${dir}/status)
    file(STRINGS ${dir}/status ${rc} LIMIT_COUNT 1)
  endif()
endmacro()
