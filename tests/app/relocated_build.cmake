# Copies the executable and the assets to a new folder, keeping the path from
# one to the other, then runs a script there and checks which assets it used.
file(REMOVE_RECURSE ${WORK})
# FROM_BINARY is "../../../assets": climb as many folders as it climbs.
set(exe_dir ${WORK}/tree)
set(rest "${FROM_BINARY}")
while(rest MATCHES "^\\.\\./(.*)$")
  set(rest "${CMAKE_MATCH_1}")
  string(LENGTH "${exe_dir}" depth)
  set(exe_dir ${exe_dir}/d${depth})
endwhile()
set(assets ${WORK}/tree/${rest})
file(MAKE_DIRECTORY ${exe_dir} ${assets} ${WORK}/data)
file(COPY ${EXE} DESTINATION ${exe_dir})
file(COPY ${ASSETS}/ DESTINATION ${assets})
get_filename_component(exe_name ${EXE} NAME)
file(REAL_PATH ${assets} assets)

execute_process(COMMAND ${exe_dir}/${exe_name} --headless --data-dir ${WORK}/data --script ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the moved game failed with exit code ${rc}")
endif()
file(STRINGS ${WORK}/data/log.txt used REGEX "asset folder: ")
if(NOT used MATCHES "asset folder: ${assets}$")
  message(FATAL_ERROR "the moved game used other assets: ${used} (expected ${assets})")
endif()

# Without its assets the moved game says so; it does not reach back to the old place.
file(REMOVE_RECURSE ${assets})
execute_process(COMMAND ${exe_dir}/${exe_name} --headless --data-dir ${WORK}/data --frames 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "no asset folder found")
  message(FATAL_ERROR "without assets: exit code ${rc}, ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
