# The family's parts as libraries, and the one call that makes a game's program.

if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/choice_game_web.cmake)
  # The games of the browser build's site, one line each, as add_choice_game's PAGE calls give
  # them; scripts/build_web.sh builds and serves exactly these.
  set(FAMILY_SITE_GAMES ${CMAKE_BINARY_DIR}/site_games.txt)
  file(WRITE ${FAMILY_SITE_GAMES} "")
endif()

# The include folder of a part of the tree: it holds that part alone, so that its files are
# included as "<part>/<file>" and nothing else of the tree is reachable through it. `PART` is a
# folder below the source root ("dual_task/report" too); `FILES`, when given, are single files
# of the tree instead (the family's root modules, a game's schema headers), each at its own path
# in a folder named `PART`. A file no longer listed leaves the folder. (Parts do not nest: the
# folder of "dual_task/report" is include_parts/dual_task_report.)
function(family_include_dir OUT PART)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  string(REPLACE "/" "_" folder ${PART})
  set(dir ${CMAKE_BINARY_DIR}/include_parts/${folder})
  file(MAKE_DIRECTORY ${dir})
  if(ARG_FILES)
    file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
    foreach(file IN LISTS present)
      if(NOT file IN_LIST ARG_FILES)
        file(REMOVE ${dir}/${file})
      endif()
    endforeach()
    set(links ${ARG_FILES})
  else()
    set(links ${PART})
  endif()
  foreach(link IN LISTS links)
    if(NOT EXISTS ${dir}/${link})
      get_filename_component(parent ${dir}/${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${link} ${dir}/${link} SYMBOLIC)
    endif()
  endforeach()
  set(${OUT} ${dir} PARENT_SCOPE)
endfunction()

# Fails the configuration when `TARGET`, or anything it links, has an include folder that reaches
# a game's folder (FAMILY_GAME_FOLDERS): the folder itself or one inside it, a folder that holds
# it (the source root), or an include folder of family_include_dir that holds any of its files.
# The family's libraries compile without any game. `ALLOW` names the game folders, relative to
# the source root, that TARGET may reach: a game's own report reads its game's schema.
function(check_no_game_includes TARGET)
  cmake_parse_arguments(ARG "" "" "ALLOW" ${ARGN})
  set(seen "")
  set(queue ${TARGET})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    set(dirs "")
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(found ${current} ${property})
      if(found)
        list(APPEND dirs ${found})
      endif()
    endforeach()
    foreach(dir IN LISTS dirs)
      foreach(game IN LISTS FAMILY_GAME_FOLDERS)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${game})
        if(name IN_LIST ARG_ALLOW)
          continue()
        endif()
        string(FIND "${dir}/" "${game}/" at)
        if(at EQUAL 0 OR EXISTS ${dir}/${name})
          message(FATAL_ERROR "${TARGET} reaches ${name}/ through ${current} (${dir}): the "
                              "family's libraries include no game, a game's part no other game")
        endif()
      endforeach()
    endforeach()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${current} ${property})
      if(linked)
        list(APPEND queue ${linked})
      endif()
    endforeach()
  endwhile()
endfunction()

# A game of the family: its program NAME from SOURCES and the LIBRARIES of its content, put in
# <build>/NAME/ beside a copy of its ASSETS folder (as assets/) and its FILES, with the fallback
# font of the font chain. PAGE names the game's page in the browser build's site (index.html for
# the page the site opens on), whose words before the program runs come from the lines of its
# CATALOGUE: the title and the lead line named by TITLE and SUBTITLE, and PAGE_DESCRIPTION,
# PAGE_ABOUT, PAGE_KEYS and PAGE_LINK, the button to the site's page LINK. In the browser build the page bridge's entry joins the program, which
# becomes the family page's program NAME.js and NAME.wasm (scripts/build_web.sh serves it with
# the page). Sets NAME_DIR to the game's directory and makes the target NAME_assets.
function(add_choice_game NAME)
  cmake_parse_arguments(ARG "" "ASSETS;PAGE;CATALOGUE;TITLE;SUBTITLE;LINK"
    "SOURCES;LIBRARIES;FILES" ${ARGN})
  set(game_dir ${CMAKE_BINARY_DIR}/${NAME})
  add_executable(${NAME} ${ARG_SOURCES})
  if(EMSCRIPTEN)
    # The entry defines the page object the engine asks for, so it is linked whole.
    target_sources(${NAME} PRIVATE ${FAMILY_WEB_ENTRY_SOURCE})
    choice_game_web_program(${NAME})
    if(ARG_PAGE)
      foreach(field CATALOGUE TITLE SUBTITLE LINK)
        if(NOT ARG_${field})
          message(FATAL_ERROR "add_choice_game(${NAME}): its PAGE needs ${field}")
        endif()
      endforeach()
      file(APPEND ${FAMILY_SITE_GAMES}
        "${NAME}\t${ARG_PAGE}\t${ARG_CATALOGUE}\t${ARG_TITLE}\t${ARG_SUBTITLE}\t${ARG_LINK}\n")
    endif()
  endif()
  if(WIN32)
    # SDL's WinMain, which calls main; it goes before the static SDL library that it uses.
    target_link_libraries(${NAME} PRIVATE SDL2::SDL2main)
  endif()
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBRARIES} family_page_bridge)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${game_dir})

  # The game finds assets/ beside its executable (in a macOS app bundle, in its Resources); the
  # fallback font is copied in from the system's font package at build time.
  if(APPLE)
    set(asset_dir ${game_dir}/${NAME}.app/Contents/Resources)
  else()
    set(asset_dir ${game_dir})
  endif()
  set(copy_files "")
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(file_name ${file} NAME)
    list(APPEND copy_files COMMAND ${CMAKE_COMMAND} -E copy ${file} ${asset_dir}/${file_name})
  endforeach()
  add_custom_target(${NAME}_assets ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_ASSETS} ${asset_dir}/assets
    COMMAND ${CMAKE_COMMAND} -E make_directory ${asset_dir}/assets/fonts/fallback
    COMMAND ${CMAKE_COMMAND} -DSRC=${DUAL_TASK_FALLBACK_FONT} -DDST=${asset_dir}/assets/fonts/fallback
            -P ${PROJECT_SOURCE_DIR}/scripts/copy_if_present.cmake
    ${copy_files}
    VERBATIM)
  add_dependencies(${NAME} ${NAME}_assets)
  set(${NAME}_DIR ${game_dir} PARENT_SCOPE)
endfunction()

# A game's title from its catalogue `FILE`, where it is the one line
# `const std::string NAME = "...";`: the installers name a game, its shortcuts and its bundle by it.
function(game_title_from_catalogue OUT FILE NAME)
  file(STRINGS ${FILE} line ENCODING UTF-8 REGEX "^const std::string ${NAME} = \"[^\"\\]+\";$")
  string(REGEX MATCH "\"([^\"\\]+)\"" found "${line}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no ${NAME} line in ${FILE}")
  endif()
  set(${OUT} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
