# Fails on any include that runs against the order of the source's rooms:
# a file in a folder of src/ (or in bench/) may include its own folder and
# the folders ranked below it, nothing else. The order, highest first;
# rooms of one rank know nothing of each other:
#
#   bench > compare, mpi, driver > comparing > engine > phases > status
#         > report > results, state > common
#
#   cmake -DSOURCE_DIR=<project> -P rooms_order.cmake
set(rooms bench:0 compare:1 mpi:1 driver:1 comparing:2 engine:3 phases:4 status:5 report:6
          results:7 state:7 common:8)
foreach(entry ${rooms})
  string(REPLACE ":" ";" pair "${entry}")
  list(GET pair 0 room)
  list(GET pair 1 rank)
  set(rank_of_${room} ${rank})
  list(APPEND known ${room})
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/src/*.hpp" "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.hpp")
set(wrong "")
foreach(source ${sources})
  if(source MATCHES "^bench/")
    set(room bench)
  else()
    string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" room "${source}")
  endif()
  if(NOT DEFINED rank_of_${room})
    string(APPEND wrong "  ${source}: src/${room} has no place in the order\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"[a-z_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
    if(target STREQUAL room)
      continue()
    endif()
    if(NOT DEFINED rank_of_${target})
      # A folder of the tests or a library's own, not a room of src/.
      if(EXISTS "${SOURCE_DIR}/src/${target}")
        string(APPEND wrong "  ${source}: ${line} (src/${target} has no place in the order)\n")
      endif()
      continue()
    endif()
    if(NOT rank_of_${target} GREATER rank_of_${room})
      string(APPEND wrong "  ${source}: ${line} (${room} may not include ${target})\n")
    endif()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "includes against the order of the rooms:\n${wrong}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of src/ and bench/ include along the order of the rooms")
