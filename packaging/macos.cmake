# The macOS program: an app bundle whose Info.plist declares high-resolution support. The
# assets go into Contents/Resources, which SDL reports as the base path inside a bundle.
set_target_properties(dual_task PROPERTIES
  MACOSX_BUNDLE ON
  MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_SOURCE_DIR}/packaging/Info.plist.in
  MACOSX_BUNDLE_BUNDLE_NAME "${DUAL_TASK_TITLE}"
  MACOSX_BUNDLE_GUI_IDENTIFIER "org.kirdam.dual-task"
  MACOSX_BUNDLE_BUNDLE_VERSION "1.0.0"
  MACOSX_BUNDLE_SHORT_VERSION_STRING "1.0.0")
