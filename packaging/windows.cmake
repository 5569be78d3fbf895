# The Windows program: GUI subsystem, its icon, the install layout, and the installer (NSIS)
# plus a portable zip, made with `cpack` in the build directory.

# The programs of the family, each drawn its own icon at build time: the .exe carries it, so the
# window, the shortcuts and (the first game's) the installer show it. No console window when
# started from the Start menu; the banner still reaches a console or a redirect (see
# prepare_standard_output). Symbols are of no use to players and would double the download.
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
function(windows_game_program TARGET ICON)
  set_target_properties(${TARGET} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${TARGET} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  add_custom_command(
    OUTPUT ${ICON}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/make_icon.sh --game ${TARGET} ${ICON}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/make_icon.sh
    VERBATIM)
  # A target of its own, since the program may be made in another directory than this one,
  # which does not see this directory's custom commands.
  add_custom_target(${TARGET}_icon DEPENDS ${ICON})
  add_dependencies(${TARGET} ${TARGET}_icon)
  set(rc ${CMAKE_BINARY_DIR}/packaging/${TARGET}.rc)
  file(WRITE ${rc}.in "1 ICON \"@ICON@\"\n")
  configure_file(${rc}.in ${rc} @ONLY)
  target_sources(${TARGET} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${TARGET} PROPERTIES OBJECT_DEPENDS ${ICON})
endfunction()
set(DUAL_TASK_ICON ${CMAKE_BINARY_DIR}/packaging/kirdam.ico)
windows_game_program(dual_task ${DUAL_TASK_ICON})
windows_game_program(checkup ${CMAKE_BINARY_DIR}/packaging/kirdam-checkup.ico)

# Installed layout, the same as the build's: <root>/dual_task/ holds the program and assets/,
# <root>/checkup/ the check-up and its own assets/, and both games write their records to
# <root>/session_logs/, so <root> must be writable by the user.
install(TARGETS dual_task RUNTIME DESTINATION dual_task)
install(DIRECTORY ${GAME_DIR}/assets DESTINATION dual_task)
install(FILES ${GAME_DIR}/RESEARCH_BASIS.md DESTINATION dual_task)
install(TARGETS checkup RUNTIME DESTINATION checkup)
install(DIRECTORY ${CHECKUP_DIR}/assets DESTINATION checkup)
install(FILES ${CHECKUP_DIR}/RESEARCH_BASIS.md DESTINATION checkup)
# Put in place of the report until the first game writes one, so the records shortcut always
# opens a page.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/no_records.html DESTINATION dual_task)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME "Kirdam")
set(CPACK_PACKAGE_VENDOR "Kirdam")
set(CPACK_PACKAGE_VERSION "1.0.0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${DUAL_TASK_TITLE}: a large-print task-switching game")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kirdam")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Kirdam")
set(CPACK_PACKAGE_FILE_NAME "kirdam-${CPACK_PACKAGE_VERSION}-win64")
set(CPACK_PACKAGE_EXECUTABLES "dual_task" "${DUAL_TASK_TITLE}")

# Per user, without administrator rights, in a folder the user can write to.
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_PACKAGE_NAME "${DUAL_TASK_TITLE}")
set(CPACK_NSIS_DISPLAY_NAME "${DUAL_TASK_TITLE}")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY "dual_task")
set(CPACK_NSIS_INSTALLED_ICON_NAME "dual_task\\\\dual_task.exe")
set(CPACK_NSIS_MUI_ICON ${DUAL_TASK_ICON})
set(CPACK_NSIS_MUI_UNIICON ${DUAL_TASK_ICON})
set(CPACK_NSIS_MODIFY_PATH OFF)
# makensis builds a 32-bit installer by default, which a 64-bit-only system cannot run.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# "<title> 기록" opens the progress report in the default browser, from the Start menu (a menu link,
# which the uninstaller removes with the menu folder) and from the desktop beside the game. The
# check-up has its own entry in the menu folder and on the desktop, by its own title: it lies in
# another folder than the one CPACK_PACKAGE_EXECUTABLES names, so its menu entry is a menu link.
set(DUAL_TASK_REPORT_PAGE "session_logs\\\\velmora_40_dual_task_switching_report.html")
set(CHECKUP_PROGRAM "checkup\\\\checkup.exe")
set(CPACK_NSIS_MENU_LINKS "${DUAL_TASK_REPORT_PAGE}" "${DUAL_TASK_TITLE} 기록"
    "${CHECKUP_PROGRAM}" "${CHECKUP_TITLE}")
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$DESKTOP\\\\${DUAL_TASK_TITLE}.lnk' '$INSTDIR\\\\dual_task\\\\dual_task.exe'
  CreateShortCut '$DESKTOP\\\\${DUAL_TASK_TITLE} 기록.lnk' '$INSTDIR\\\\${DUAL_TASK_REPORT_PAGE}'
  CreateShortCut '$DESKTOP\\\\${CHECKUP_TITLE}.lnk' '$INSTDIR\\\\${CHECKUP_PROGRAM}'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Delete '$DESKTOP\\\\${DUAL_TASK_TITLE}.lnk'
  Delete '$DESKTOP\\\\${DUAL_TASK_TITLE} 기록.lnk'
  Delete '$DESKTOP\\\\${CHECKUP_TITLE}.lnk'")
# Before the first game the report is the page that says there are no records yet; a report
# left by an earlier installation stays.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "CreateDirectory '$INSTDIR\\\\session_logs'
  IfFileExists '$INSTDIR\\\\${DUAL_TASK_REPORT_PAGE}' +2 0
  CopyFiles /SILENT '$INSTDIR\\\\dual_task\\\\no_records.html' '$INSTDIR\\\\${DUAL_TASK_REPORT_PAGE}'")

# CMake's installer script asks for administrator rights and installs for all users; ours is
# the same script made per-user. The uninstaller removes only the files it installed, so
# session_logs/ (and the folder holding it) stays.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_template)
function(nsis_template_change from to)
  string(FIND "${nsis_template}" "${from}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "CMake's NSIS template has no '${from}'; the per-user installer needs a look")
  endif()
  string(REPLACE "${from}" "${to}" changed "${nsis_template}")
  set(nsis_template "${changed}" PARENT_SCOPE)
endfunction()
nsis_template_change("RequestExecutionLevel admin" "RequestExecutionLevel user")
nsis_template_change("SetShellVarContext all" "SetShellVarContext current")
# A user without administrator rights would otherwise get the Documents folder.
nsis_template_change("StrCpy $INSTDIR \"$DOCUMENTS\\" "StrCpy $INSTDIR \"@CPACK_NSIS_INSTALL_ROOT@\\")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/nsis/NSIS.template.in "${nsis_template}")
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/packaging/nsis)

include(CPack)
