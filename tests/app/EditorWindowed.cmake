# Runs an editor's built-in designer in a window (Xvfb when there is no display) and checks that it
# performs its whole session: exit status 0 and the saved record or board in the data folder. The
# designer keeps no pauses here (JOINWRIGHT_EDITOR_PACE=0) and every frame is drawn at a fixed step,
# so the check is quick; the puzzle editor's step pictures must show something and differ.
#
# Needs: EXE, CHECK, OUT, ASSETS, SCENE (PuzzleEditor or BoardEditor), SIZE; XVFB_RUN (may be empty).
# Exits 77 (skipped) without any display.

include(${CMAKE_CURRENT_LIST_DIR}/../WindowedRun.cmake)
jw_windowed_runner(1280x1024x24 "the windowed editor session")

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data ${OUT}/steps)
set(ENV{JOINWRIGHT_EDITOR_PACE} 0)
set(ENV{JOINWRIGHT_EDITOR_SHOTS} ${OUT}/steps)
set(session ${EXE} --scene ${SCENE} --autoplay --size ${SIZE} --msaa 0 --seed 3 --assets ${ASSETS}
            --data-dir ${OUT}/data --screenshot ${OUT}/end.png)
jw_run_windowed(rc ${OUT} "${session}" OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 170)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "joinwright --scene ${SCENE} --autoplay in a window exited with ${rc}:\n${out}\n${err}")
endif()
if(SCENE STREQUAL "PuzzleEditor")
  if(NOT EXISTS "${OUT}/data/PuzzleLevels/Autoplay Egg.json")
    message(FATAL_ERROR "the puzzle editor's designer saved no record:\n${err}")
  endif()
  set(steps tracing point-refinement cutting piece-selection arrangement save-dialog)
  set(pictures "")
  foreach(step IN LISTS steps)
    list(APPEND pictures ${OUT}/steps/puzzle-editor-${step}.png)
  endforeach()
  execute_process(COMMAND ${CHECK} 0.005 ${pictures} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the puzzle editor's step pictures: ${out}${err}")
  endif()
else()
  file(GLOB boards ${OUT}/data/BoardLevels/*.json)
  list(LENGTH boards count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one saved board in ${OUT}/data/BoardLevels, found ${count}:\n${err}")
  endif()
endif()
