# Plays the first level with the built-in player in a window and photographs it at three moments:
# the board with its first chalk outline, a plank being screwed in, and the finished object spinning.
# A short first start answers the data-usage notice; every later run starts from a copy of its data
# folder, so the pictures show the game, not the notice. A run then writes the event log; the
# moments are found in it, and three more runs of the same seed stop at those frames (screenshot
# runs step a fixed 1/60 s, so frame N is the same moment in every run). Then jw_png_check asserts
# that no picture is blank and that each differs from the last.
#
# Needs: EXE, CHECK, OUT, ASSETS; XVFB_RUN (may be empty). Exits 77 (skipped) without any display.

include(${CMAKE_CURRENT_LIST_DIR}/../WindowedRun.cmake)
jw_windowed_runner(1280x2048x24 "the screenshot test")

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(COMMON --autoplay --seed 1 --assets ${ASSETS})

function(play tag)
  file(REMOVE_RECURSE ${OUT}/data-${tag})
  if(EXISTS ${OUT}/data-first)
    file(COPY ${OUT}/data-first/ DESTINATION ${OUT}/data-${tag})
  endif()
  jw_run_windowed(rc ${OUT} "${EXE};${COMMON};--data-dir;${OUT}/data-${tag};${ARGN}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "joinwright ${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

# 0. The first start, until the built-in player has accepted the notice (a fixed-step run: with
#    --screenshot every frame is 1/60 s, whatever the machine's speed).
play(first --frames 300 --screenshot ${OUT}/first-start.png)
file(READ ${OUT}/data-first/preferences.json prefs)
if(NOT prefs MATCHES "\"Settings_PrivacyPolicyAccepted\": 1")
  message(FATAL_ERROR "the first start did not get past the data-usage notice:\n${prefs}")
endif()

# 1. Where things happen.
play(log --autoplay-levels 1 --log-events ${OUT}/events.jsonl --screenshot ${OUT}/level-end.png)
file(STRINGS ${OUT}/events.jsonl lines)
set(start "")
set(screwing "")
set(finale "")
set(lastPiece "")
foreach(line IN LISTS lines)
  string(JSON kind GET "${line}" event)
  string(JSON frame GET "${line}" frame)
  if(kind STREQUAL "level_start" AND start STREQUAL "")
    set(start ${frame})
  elseif(kind STREQUAL "ui")
    string(JSON name GET "${line}" name)
    if(name STREQUAL "ShowPrecisionPopup" AND screwing STREQUAL "")
      set(screwing ${frame})
    elseif(name STREQUAL "OnPieceCompleted")
      set(lastPiece ${frame}) # the end animation starts with the last piece
    endif()
  elseif(kind STREQUAL "analytics" AND finale STREQUAL "")
    string(JSON name GET "${line}" name)
    if(name STREQUAL "LevelCompleted")
      set(finale ${frame})
    endif()
  endif()
endforeach()
if(finale STREQUAL "")
  set(finale ${lastPiece}) # analytics may be switched off
endif()
if(start STREQUAL "" OR screwing STREQUAL "" OR finale STREQUAL "")
  message(FATAL_ERROR "the event log lacks a level start (${start}), a screw press (${screwing}) or the level end (${finale})")
endif()

# 2. The three moments: the board slid in with its outline and a shape on its way to it; screws
#    turning; the spin with its sparks.
math(EXPR f1 "${start} + 52")
math(EXPR f2 "${screwing} + 24")
math(EXPR f3 "${finale} + 100")
message("moments: outline at frame ${f1}, screwing at ${f2}, spin at ${f3}")
play(outline --frames ${f1} --screenshot ${OUT}/1-outline.png)
play(screwing --frames ${f2} --screenshot ${OUT}/2-screwing.png)
play(spin --frames ${f3} --screenshot ${OUT}/3-spin.png)

# 3. Not blank, and each differs from the one before (a plank arrived; then the board left).
execute_process(COMMAND ${CHECK} 0.01 ${OUT}/1-outline.png ${OUT}/2-screwing.png ${OUT}/3-spin.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screenshots do not show a game being played")
endif()
