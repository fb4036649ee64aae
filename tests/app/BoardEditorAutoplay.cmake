# Runs `joinwright --scene BoardEditor --autoplay --headless` in a fresh data folder and checks that it
# ends by itself, saved one board into OUT/data/BoardLevels, and logged the play test's start, its
# completion and the editor's resume.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
execute_process(COMMAND ${EXE} --scene BoardEditor --autoplay --headless --seed 3 --assets ${ASSETS}
                        --data-dir ${OUT}/data --log-events ${OUT}/events.jsonl --frames 36000
                RESULT_VARIABLE rc TIMEOUT 280)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "joinwright --scene BoardEditor --autoplay exited with ${rc}")
endif()
file(GLOB boards ${OUT}/data/BoardLevels/*.json)
list(LENGTH boards count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one saved board in ${OUT}/data/BoardLevels, found ${count}: ${boards}")
endif()
file(READ ${OUT}/events.jsonl log)
foreach(step board_saved play_test_start play_test_complete editor_resumed)
  if(NOT log MATCHES "\"event\":\"editor\",\"what\":\"${step}\"")
    message(FATAL_ERROR "the event log has no editor step ${step}")
  endif()
endforeach()
