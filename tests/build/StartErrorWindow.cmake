# In a window, a game that cannot start shows why instead of a game with bare text keys: started
# with an asset folder that does not exist, and as a lone copy of the program with no asset folder
# anywhere near, it opens its error window (photographed at frame 20), and exits with status 2.
# jw_png_check asserts that neither picture is blank and that they differ (each names its folders).
#
# Needs: EXE, CHECK; XVFB_RUN (may be empty). Exits 77 (skipped) without any display. Works in a
# temporary folder outside the source tree (a copy below it would find the project's assets).
include(${CMAKE_CURRENT_LIST_DIR}/../WindowedRun.cmake)
jw_windowed_runner(1280x1024x24 "the error window test")
include(${CMAKE_CURRENT_LIST_DIR}/../TempFolder.cmake)
jw_temp_folder(OUT start-error)
file(MAKE_DIRECTORY ${OUT}/lonely ${OUT}/elsewhere)
file(COPY ${EXE} DESTINATION ${OUT}/lonely)
get_filename_component(name ${EXE} NAME)
foreach(case "missing;${EXE};--assets;${OUT}/no-such-folder" "lonely;${OUT}/lonely/${name}")
  list(POP_FRONT case tag program)
  jw_run_windowed(rc ${OUT} "${program};${case};--frames;20;--screenshot;${OUT}/${tag}.png;--data-dir;${OUT}/data"
                  WORKING_DIRECTORY ${OUT}/elsewhere ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 2 OR NOT EXISTS ${OUT}/${tag}.png)
    message(FATAL_ERROR "${tag}: exit status ${rc} (expected 2 and a picture of the error window):\n${err}")
  endif()
endforeach()
# An error found once the window is open (a scene that does not exist) ends with status 2 too, with
# the window's GL objects freed in order, not an abort.
jw_run_windowed(rc ${OUT} "${EXE};--scene;NoSuchScene;--frames;5;--data-dir;${OUT}/data" ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "an unknown scene in a window: exit status ${rc} (expected 2):\n${err}")
endif()
execute_process(COMMAND ${CHECK} 0.002 ${OUT}/missing.png ${OUT}/lonely.png RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the error windows are blank or alike (pictures kept in ${OUT}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${OUT})
