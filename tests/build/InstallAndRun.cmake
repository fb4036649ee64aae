# Installs the game into a temporary prefix outside the source tree and plays it from there: the
# installed program, started from another working folder, finds ../share/joinwright and its built-in
# player completes two levels headless. The menu entry and the software-centre entry validate (with
# desktop-file-validate and appstreamcli where they are installed), the icons, manual page and
# licence are in place, and the program copied away from its assets exits 2 naming the folders tried.
#
# Needs: BUILD (the build folder), CMAKE_COMMAND; DESKTOP_VALIDATE, APPSTREAMCLI (may be empty).

include(${CMAKE_CURRENT_LIST_DIR}/../TempFolder.cmake)
jw_temp_folder(tmp install)
set(prefix ${tmp}/prefix)
file(MAKE_DIRECTORY ${tmp}/elsewhere ${tmp}/data ${tmp}/lonely)

function(fail msg)
  message(FATAL_ERROR "${msg}\n(the installed tree is kept in ${tmp})")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}\n${err}")
endif()

file(GLOB desktop ${prefix}/share/applications/*.desktop)
file(GLOB metainfo ${prefix}/share/metainfo/*.metainfo.xml)
foreach(f bin/joinwright share/joinwright/PuzzleLevels/Heart.json share/joinwright/Icons/joinwright-128.png
          share/man/man6/joinwright.6 share/doc/joinwright/LICENSE)
  if(NOT EXISTS ${prefix}/${f})
    fail("not installed: ${prefix}/${f}")
  endif()
endforeach()
list(LENGTH desktop nd)
list(LENGTH metainfo nm)
if(NOT nd EQUAL 1 OR NOT nm EQUAL 1)
  fail("expected one desktop entry and one metainfo file, found: ${desktop} ${metainfo}")
endif()
string(REGEX REPLACE "\\.desktop$" "" id "${desktop}")
get_filename_component(id ${id} NAME)
foreach(icon 64x64/apps/${id}.png 128x128/apps/${id}.png 256x256/apps/${id}.png scalable/apps/${id}.svg)
  if(NOT EXISTS ${prefix}/share/icons/hicolor/${icon})
    fail("icon not installed: share/icons/hicolor/${icon}")
  endif()
endforeach()
file(STRINGS ${desktop} icon_line REGEX "^Icon=")
if(NOT icon_line STREQUAL "Icon=${id}")
  fail("the desktop entry names the icon '${icon_line}', the installed icons are ${id}")
endif()

if(DESKTOP_VALIDATE)
  execute_process(COMMAND ${DESKTOP_VALIDATE} ${desktop} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate ${desktop} (${rc}):\n${out}${err}")
  endif()
else()
  message("desktop-file-validate is not installed: the desktop entry is not validated")
endif()
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --explain ${metainfo}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("appstreamcli validate ${metainfo} (${rc}):\n${out}${err}")
  endif()
else()
  message("appstreamcli is not installed: the metainfo is not validated")
endif()

# Two levels played by the installed program from a folder that has no assets.
execute_process(COMMAND ${prefix}/bin/joinwright --headless --autoplay --autoplay-levels 2 --seed 3
                        --data-dir ${tmp}/data --log-events ${tmp}/events.jsonl
                WORKING_DIRECTORY ${tmp}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 240)
if(NOT rc EQUAL 0)
  fail("the installed joinwright failed (${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${tmp}/events.jsonl done REGEX "\"event\":\"level_complete\"")
list(LENGTH done levels)
if(NOT levels EQUAL 2)
  fail("the installed joinwright completed ${levels} levels, expected 2")
endif()
file(GLOB logs ${tmp}/data/logs/*.log)
list(GET logs 0 log)
file(STRINGS ${log} header LIMIT_COUNT 1)
file(REAL_PATH ${prefix}/share/joinwright want)
if(NOT header MATCHES "assets ([^,]*),")
  fail("the run log's first line names no asset folder: ${header}")
endif()
file(REAL_PATH ${CMAKE_MATCH_1} have)
if(NOT have STREQUAL want)
  fail("the installed joinwright used the assets in ${have}, not ${want}")
endif()

# The program alone, away from any asset folder: it says where it looked and stops.
file(COPY ${prefix}/bin/joinwright DESTINATION ${tmp}/lonely)
execute_process(COMMAND ${tmp}/lonely/joinwright --headless --frames 10 --data-dir ${tmp}/data
                WORKING_DIRECTORY ${tmp}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "share/joinwright" OR NOT err MATCHES "${tmp}/elsewhere/assets")
  fail("joinwright without assets: exit ${rc}, expected 2 naming the folders tried; said:\n${err}")
endif()

file(REMOVE_RECURSE ${tmp})
