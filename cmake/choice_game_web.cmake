# Browser build of the game: dual_task.js and dual_task.wasm, loaded by the hosting page in this
# directory (scripts/build_web.sh assembles the servable site). No data file: the page draws every
# text, so the canvas needs no font, and this game shows no pictures.

# Release optimises for size, across the whole program (LTO): the download is what a player
# waits for, and the game needs little speed. The flags reach the link too, where emcc runs
# binaryen's wasm-opt at the same level.
set(CMAKE_C_FLAGS_RELEASE "-Oz -flto -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -DNDEBUG")

# The page loads the JavaScript itself, so no generated HTML shell.
set_target_properties(dual_task PROPERTIES SUFFIX ".js")

# Debian's node does not look in /usr/share/nodejs, where emcc's optimiser finds acorn; linking
# at -O2 fails without it, so every link sets it whatever the caller's environment holds.
set_target_properties(dual_task PROPERTIES
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

# The program's calls the page may make, one list that the page imports too: each entry line
# of program_calls.js (  key: "_name",) gives one exported name. A change of the list
# configures again.
set(DUAL_TASK_PROGRAM_CALLS ${CMAKE_CURRENT_SOURCE_DIR}/dual_task/web/program_calls.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DUAL_TASK_PROGRAM_CALLS})
set(DUAL_TASK_CALL_ENTRY "^  [a-z][A-Za-z]*: \"(_[a-z_]+)\",$")
file(STRINGS ${DUAL_TASK_PROGRAM_CALLS} DUAL_TASK_CALL_LINES REGEX "${DUAL_TASK_CALL_ENTRY}")
set(DUAL_TASK_EXPORTS _main _malloc _free)
foreach(line IN LISTS DUAL_TASK_CALL_LINES)
  string(REGEX REPLACE "${DUAL_TASK_CALL_ENTRY}" "\\1" name "${line}")
  list(APPEND DUAL_TASK_EXPORTS ${name})
endforeach()
if(NOT DUAL_TASK_CALL_LINES)
  message(FATAL_ERROR "no program calls in ${DUAL_TASK_PROGRAM_CALLS}")
endif()
list(JOIN DUAL_TASK_EXPORTS "," DUAL_TASK_EXPORTS)

target_link_options(dual_task PRIVATE
  # The program's code stays at -Oz, but the link picks the C library for -Os: the -Oz one
  # copies and clears memory a byte at a time, which made the first frame (a 5 MB screen
  # cleared and copied) the slowest step of the page's start.
  "-Os"
  "-sALLOW_MEMORY_GROWTH=1"
  # A record that cannot be written is reported by an exception that the engine catches; without
  # catching, emscripten would abort the page at the throw.
  "-fexceptions"
  # The small allocator: the game allocates little and rarely.
  "-sMALLOC=emmalloc"
  # The record store keeps the record files in IndexedDB, merged with other tabs' rows; its
  # rules of merging come first, in a file of their own that Node's tests load too.
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/dual_task/web/record_merge.js"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/dual_task/web/record_store.js"
  "-sFORCE_FILESYSTEM=1"
  "-sEXPORTED_FUNCTIONS=${DUAL_TASK_EXPORTS}"
  "-sENVIRONMENT=web")

set_property(TARGET dual_task APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/dual_task/web/record_merge.js
  ${CMAKE_CURRENT_SOURCE_DIR}/dual_task/web/record_store.js)
