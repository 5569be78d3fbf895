# Browser build of a game of the family: NAME.js and NAME.wasm, loaded by the family's hosting
# page (page/; scripts/build_web.sh assembles the servable site of every game). No data file: the
# page draws every text, so the canvas needs no font, and the pictures a game shows are drawn by
# code at the size asked for.

# Release optimises for size, across the whole program (LTO): the download is what a player
# waits for, and the games need little speed. The flags reach the link too, where emcc runs
# binaryen's wasm-opt at the same level.
set(CMAKE_C_FLAGS_RELEASE "-Oz -flto -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -DNDEBUG")

set(FAMILY_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/../page)
get_filename_component(FAMILY_PAGE_DIR ${FAMILY_PAGE_DIR} ABSOLUTE)

# The program's calls the page may make, one list that the page imports too: each entry line
# of program_calls.js (  key: "_name",) gives one exported name. A change of the list
# configures again.
set(FAMILY_PROGRAM_CALLS ${FAMILY_PAGE_DIR}/program_calls.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FAMILY_PROGRAM_CALLS})
set(FAMILY_CALL_ENTRY "^  [a-z][A-Za-z]*: \"(_[a-z_]+)\",$")
file(STRINGS ${FAMILY_PROGRAM_CALLS} FAMILY_CALL_LINES REGEX "${FAMILY_CALL_ENTRY}")
set(FAMILY_PROGRAM_EXPORTS _main _malloc _free)
foreach(line IN LISTS FAMILY_CALL_LINES)
  string(REGEX REPLACE "${FAMILY_CALL_ENTRY}" "\\1" name "${line}")
  list(APPEND FAMILY_PROGRAM_EXPORTS ${name})
endforeach()
if(NOT FAMILY_CALL_LINES)
  message(FATAL_ERROR "no program calls in ${FAMILY_PROGRAM_CALLS}")
endif()
list(JOIN FAMILY_PROGRAM_EXPORTS "," FAMILY_PROGRAM_EXPORTS)

# The scripts the page's program carries in front of its own: the record store keeps the record
# files in IndexedDB, merged with other tabs' rows; its rules of merging come first, in a file of
# their own that Node's tests load too. The pictures' reader hands the page a picture the program
# draws.
set(FAMILY_PRE_SCRIPTS ${FAMILY_PAGE_DIR}/record_merge.js ${FAMILY_PAGE_DIR}/record_store.js
  ${FAMILY_PAGE_DIR}/program_pictures.js)

# Makes the game's executable NAME the page's program.
function(choice_game_web_program NAME)
  # The page loads the JavaScript itself, so no generated HTML shell.
  set_target_properties(${NAME} PROPERTIES SUFFIX ".js")

  # Debian's node does not look in /usr/share/nodejs, where emcc's optimiser finds acorn; linking
  # at -O2 fails without it, so every link sets it whatever the caller's environment holds.
  set_target_properties(${NAME} PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

  set(pre_scripts "")
  foreach(script IN LISTS FAMILY_PRE_SCRIPTS)
    list(APPEND pre_scripts "SHELL:--pre-js ${script}")
  endforeach()
  target_link_options(${NAME} PRIVATE
    # The program's code stays at -Oz, but the link picks the C library for -Os: the -Oz one
    # copies and clears memory a byte at a time, which made the first frame (a 5 MB screen
    # cleared and copied) the slowest step of the page's start.
    "-Os"
    "-sALLOW_MEMORY_GROWTH=1"
    # A record that cannot be written is reported by an exception that the engine catches;
    # without catching, emscripten would abort the page at the throw.
    "-fexceptions"
    # The small allocator: the game allocates little and rarely.
    "-sMALLOC=emmalloc"
    ${pre_scripts}
    "-sFORCE_FILESYSTEM=1"
    "-sEXPORTED_FUNCTIONS=${FAMILY_PROGRAM_EXPORTS}"
    "-sENVIRONMENT=web")
  set_property(TARGET ${NAME} APPEND PROPERTY LINK_DEPENDS ${FAMILY_PRE_SCRIPTS})
endfunction()
