# The puzzle editor's built-in designer makes a level headless; the level checker passes the saved
# record file, and the game's built-in player completes it when asked for it by name.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${EXE} --scene PuzzleEditor --autoplay --headless --size 1280x800 --seed 3
                        --assets ${ASSETS} --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(record "${DATA}/PuzzleLevels/Autoplay Egg.json")
if(NOT rc EQUAL 0 OR NOT EXISTS "${record}")
  message(FATAL_ERROR "the editor's designer saved nothing (exit ${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${EXE} --assets ${ASSETS} --data-dir ${DATA} levels check "${record}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "levels check refused the saved record (exit ${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${EXE} --scene Game --headless --autoplay --autoplay-levels 1 --level "Autoplay Egg"
                        --seed 3 --assets ${ASSETS} --data-dir ${DATA} --log-events -
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"event\":\"level_complete\",\"level\":\"Autoplay Egg\"")
  message(FATAL_ERROR "the game did not complete the saved level (exit ${rc}):\n${out}\n${err}")
endif()
message(STATUS "saved, checked and played: ${record}")
