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
# folder below the source root; `FILES`, when given, are single files of the root instead (the
# family's root modules), put in a folder named `PART`'s last component.
function(family_include_dir OUT PART)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/include_parts/${PART})
  file(MAKE_DIRECTORY ${dir})
  if(ARG_FILES)
    foreach(file IN LISTS ARG_FILES)
      if(NOT EXISTS ${dir}/${file})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${file} ${dir}/${file} SYMBOLIC)
      endif()
    endforeach()
  elseif(NOT EXISTS ${dir}/${PART})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${PART} ${dir}/${PART} SYMBOLIC)
  endif()
  set(${OUT} ${dir} PARENT_SCOPE)
endfunction()

# Fails the configuration when `TARGET`, or anything it links, puts the source root or a game's
# folder on the include path: the family's libraries compile without any game.
function(check_no_game_includes TARGET)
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
      # The source root would reach every game folder below it.
      set(reaches_game OFF)
      if(dir STREQUAL PROJECT_SOURCE_DIR OR dir STREQUAL "${PROJECT_SOURCE_DIR}/")
        set(reaches_game ON)
      endif()
      foreach(game IN LISTS FAMILY_GAME_FOLDERS)
        string(FIND "${dir}/" "${game}/" at)
        if(at EQUAL 0)
          set(reaches_game ON)
        endif()
      endforeach()
      if(reaches_game)
        message(FATAL_ERROR "${TARGET} reaches ${dir} through ${current}: the family's "
                            "libraries include no game")
      endif()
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
