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

# A frame-times file that cannot be written is refused, naming it; one that can gets a line a frame.
if(DEFINED ASSETS)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/test-data/frame-times)
  file(REMOVE_RECURSE ${data})
  execute_process(COMMAND ${EXE} --headless --frames 1 --assets ${ASSETS} --data-dir ${data}
                          --frame-times /nonexistent-folder/times.txt
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "/nonexistent-folder/times.txt")
    message(FATAL_ERROR "joinwright --frame-times into a missing folder: exit status ${rc}, expected 2 naming it; said '${err}'")
  endif()
  execute_process(COMMAND ${EXE} --headless --frames 5 --assets ${ASSETS} --data-dir ${data}
                          --frame-times ${data}/times.txt
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  file(STRINGS ${data}/times.txt lines)
  list(LENGTH lines n)
  list(GET lines 5 last)
  if(NOT rc EQUAL 0 OR NOT n EQUAL 6 OR NOT last MATCHES "^4 [0-9.]+ [0-9.]+ [0-9.]+ 0 0$")
    message(FATAL_ERROR "joinwright --frame-times: exit status ${rc}, ${n} lines (expected a heading and 5 frames), last '${last}'")
  endif()
endif()
