# The default game pack against the build that makes it:
# - every file of the data set (all of data/ but the sound pack's list) is among what ninja rebuilds the pack from, so
#   a change to any of them makes the pack again;
# - building the pack again with nothing changed runs no step of its own and leaves it byte for byte as it was.
# cmake -DNINJA=<ninja> -DBUILD_DIR=<build folder> -DPACK=<Data1.TVP> -DDATA_DIR=<source data folder> -P this file
cmake_minimum_required(VERSION 3.25)
foreach(variable NINJA BUILD_DIR PACK DATA_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()
file(RELATIVE_PATH pack_target ${BUILD_DIR} ${PACK})

execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t inputs ${pack_target} OUTPUT_VARIABLE inputs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja -t inputs ${pack_target} failed: ${result}")
endif()
string(REPLACE "\n" ";" inputs "${inputs}")
file(GLOB_RECURSE data_files ${DATA_DIR}/*)
set(missing)
foreach(data_file IN LISTS data_files)
  string(FIND "${data_file}" "${DATA_DIR}/sounds/" at)
  if(at EQUAL 0)
    continue()  # the sound pack's
  endif()
  if(NOT data_file IN_LIST inputs)
    list(APPEND missing ${data_file})
  endif()
endforeach()
if(missing)
  string(REPLACE ";" "\n  " missing "${missing}")
  message(FATAL_ERROR "The game pack is not made again when these change:\n  ${missing}")
endif()

file(SHA256 ${PACK} before)
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} ${pack_target} OUTPUT_VARIABLE output ERROR_VARIABLE output
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building ${pack_target} failed:\n${output}")
endif()
file(SHA256 ${PACK} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "An unchanged build changed ${PACK}:\n${output}")
endif()
if(output MATCHES "Making the game pack")
  message(FATAL_ERROR "An unchanged build made the game pack again:\n${output}")
endif()
