# The macOS programs: an app bundle for each game, whose Info.plist (one template) names it by
# its title and declares high-resolution support. The assets go into Contents/Resources, which
# SDL reports as the base path inside a bundle.
function(macos_game_bundle TARGET TITLE IDENTIFIER)
  set_target_properties(${TARGET} PROPERTIES
    MACOSX_BUNDLE ON
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_SOURCE_DIR}/packaging/Info.plist.in
    MACOSX_BUNDLE_BUNDLE_NAME "${TITLE}"
    MACOSX_BUNDLE_GUI_IDENTIFIER "${IDENTIFIER}"
    MACOSX_BUNDLE_BUNDLE_VERSION "1.0.0"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "1.0.0")
endfunction()
macos_game_bundle(dual_task "${DUAL_TASK_TITLE}" "org.kirdam.dual-task")
macos_game_bundle(checkup "${CHECKUP_TITLE}" "org.kirdam.rule-checkup")
