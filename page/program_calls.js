// The program's calls the page may make: the browser build exports exactly these.
export const PROGRAM_CALLS = Object.freeze({
  wake: "_dual_task_wake",
  press: "_dual_task_press",
  redraw: "_dual_task_redraw",
  focusOption: "_dual_task_focus_option",
  optionTowards: "_dual_task_option_towards",
  pageSettings: "_dual_task_page_settings",
  progressReport: "_dual_task_progress_report",
  stoppedRowPreview: "_dual_task_stopped_row_preview",
  sessionTaken: "_dual_task_session_taken",
  pageClosing: "_dual_task_page_closing",
  picture: "_dual_task_picture",
});
