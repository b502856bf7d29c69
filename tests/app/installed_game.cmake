# Installs the build into WORK/prefix, checks the layout a desktop needs, and
# lets the installed game play Career level 0 with no display.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
set(prefix ${WORK}/prefix)
foreach(f bin/ironhaul share/ironhaul/assets/settings.json share/ironhaul/assets/scenes/GamePlay.json
          share/applications/ironhaul.desktop share/icons/hicolor/256x256/apps/ironhaul.png
          share/icons/hicolor/48x48/apps/ironhaul.png)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(STRINGS ${prefix}/share/applications/ironhaul.desktop desktop)
foreach(line "Exec=ironhaul --play" "Icon=ironhaul" "Type=Application")
  list(FIND desktop "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/ironhaul --play --data-dir ${WORK}/data
                WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "Outcome: mission completed")
  message(FATAL_ERROR "the installed game did not complete Career level 0 (exit code ${rc})")
endif()
file(STRINGS ${WORK}/data/log.txt used REGEX "asset folder: ")
file(REAL_PATH ${prefix}/share/ironhaul/assets assets)
if(NOT used MATCHES "asset folder: ${assets}$")
  message(FATAL_ERROR "the installed game used other assets: ${used}")
endif()
file(REMOVE_RECURSE ${WORK})
