# Linux and the other Unix desktops: the files a per-user install copies (scripts/install.sh),
# in the build's own layout: <root>/dual_task/ holds the programs and assets/, <root>/checkup/
# the check-up and its own assets/, and both games write their records to <root>/session_logs/,
# so <root> must be writable by the user.
install(TARGETS dual_task dual_task_report RUNTIME DESTINATION dual_task COMPONENT game)
install(DIRECTORY ${GAME_DIR}/assets DESTINATION dual_task COMPONENT game)
install(FILES ${GAME_DIR}/RESEARCH_BASIS.md DESTINATION dual_task COMPONENT game)
install(TARGETS checkup RUNTIME DESTINATION checkup COMPONENT game)
install(DIRECTORY ${CHECKUP_DIR}/assets DESTINATION checkup COMPONENT game)
install(FILES ${CHECKUP_DIR}/RESEARCH_BASIS.md DESTINATION checkup COMPONENT game)
