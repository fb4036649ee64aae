# Runs the executable with bad options and requires exit status 2 and a one-line message.
# A value that is an option, or empty, is refused too: "--data-dir --headless" is no folder name.
foreach(args "--bogus" "--frames;x" "--size;12" "--seed" "--data-dir;--headless" "--assets;--headless")
  execute_process(COMMAND ${EXE} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "joinwright ${args}: exit status ${rc}, expected 2")
  endif()
  string(STRIP "${err}" err)
  string(FIND "${err}" "\n" nl)
  if(err STREQUAL "" OR NOT nl EQUAL -1)
    message(FATAL_ERROR "joinwright ${args}: expected a one-line message, got '${err}'")
  endif()
endforeach()

# An empty data folder would fall back to the player's real folder: refused.
execute_process(COMMAND ${EXE} --headless --frames 1 --data-dir "" RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 2 OR NOT err MATCHES "non-empty")
  message(FATAL_ERROR "joinwright --data-dir '': exit status ${rc}, expected 2 with a message, got '${err}'")
endif()

# An asset folder without level records, text tables or UI art is refused, naming the folder.
if(DEFINED ASSETS)
  set(partial ${CMAKE_CURRENT_BINARY_DIR}/test-data/assets-records-only)
  file(MAKE_DIRECTORY ${partial}/PuzzleLevels)
  file(COPY ${ASSETS}/PuzzleLevels/Heart.json DESTINATION ${partial}/PuzzleLevels)
  foreach(folder /nonexistent-asset-folder ${ASSETS}/UI ${partial})
    execute_process(COMMAND ${EXE} --headless --frames 1 --assets ${folder}
                            --data-dir ${CMAKE_CURRENT_BINARY_DIR}/test-data/bad-assets
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT rc EQUAL 2 OR NOT err MATCHES "asset folder ${folder} ")
      message(FATAL_ERROR "joinwright --assets ${folder}: exit status ${rc}, expected 2 naming the folder; said '${err}'")
    endif()
  endforeach()
endif()
