# In a window, a game that cannot start shows why instead of a game with bare text keys: started
# with an asset folder that does not exist, and as a lone copy of the program with no asset folder
# anywhere near, it opens its error window (photographed at frame 20), and exits with status 2.
# jw_png_check asserts that neither picture is blank and that they differ (each names its folders).
#
# Needs: EXE, CHECK; XVFB_RUN (may be empty). Exits 77 (skipped) without any display. Works in a
# temporary folder outside the source tree (a copy below it would find the project's assets).
if(DEFINED ENV{DISPLAY} AND NOT "$ENV{DISPLAY}" STREQUAL "")
  set(RUN "")
elseif(XVFB_RUN)
  set(RUN ${XVFB_RUN} -a -s "-screen 0 1280x1024x24")
else()
  message("No display and no xvfb-run: skipping the error window test")
  cmake_language(EXIT 77)
endif()
string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" tag)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(OUT "$ENV{TMPDIR}/joinwright-start-error-${tag}")
else()
  set(OUT "/tmp/joinwright-start-error-${tag}")
endif()
file(MAKE_DIRECTORY ${OUT}/lonely ${OUT}/elsewhere)
file(COPY ${EXE} DESTINATION ${OUT}/lonely)
get_filename_component(name ${EXE} NAME)
# The game's own exit status is kept in a file: xvfb-run answers with its own when its clean-up fails.
file(WRITE ${OUT}/status.sh "\"$@\"\necho $? > \"${OUT}/status\"\n")
foreach(case "missing;${EXE};--assets;${OUT}/no-such-folder" "lonely;${OUT}/lonely/${name}")
  list(POP_FRONT case tag program)
  file(REMOVE ${OUT}/status)
  execute_process(COMMAND ${RUN} sh ${OUT}/status.sh ${program} ${case} --frames 20 --screenshot ${OUT}/${tag}.png
                          --data-dir ${OUT}/data
                  WORKING_DIRECTORY ${OUT}/elsewhere ERROR_VARIABLE err TIMEOUT 120)
  set(rc "none")
  if(EXISTS ${OUT}/status)
    file(STRINGS ${OUT}/status rc LIMIT_COUNT 1)
  endif()
  if(NOT rc EQUAL 2 OR NOT EXISTS ${OUT}/${tag}.png)
    message(FATAL_ERROR "${tag}: exit status ${rc} (expected 2 and a picture of the error window):\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${CHECK} 0.002 ${OUT}/missing.png ${OUT}/lonely.png RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the error windows are blank or alike (pictures kept in ${OUT}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${OUT})
