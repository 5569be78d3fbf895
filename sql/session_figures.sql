-- The progress report's per-session figures, computed straight from the record files, for
-- studies whose files outgrow one machine: one row per session and player, with the same
-- figures and the same exclusions as the report that `dual_task_report` makes of one folder.
--
-- Written for DuckDB:
--   SET VARIABLE record_files = 'players/**/*.csv';          -- a glob of every record file
--   SET VARIABLE player_pattern = 'players/([^/]+)/';        -- optional, see below
--   .read sql/session_figures.sql
-- `player_pattern` is a regular expression whose first group, found in a file's path, names the
-- player the file belongs to; without it every file belongs to one player (named ''). Sessions
-- are never joined across players.
--
-- Only the two reads of the files are DuckDB's own (read_csv, getvariable, regexp_extract and
-- hash, in `header_lines` and `trial_lines`), with one match of a regular expression on each
-- trial row (regexp_full_match: RLIKE in Spark SQL, regexp_like in Trino). There make both read
-- one table or view over the bucket with the columns: player, file, the line's fields f0..f20 as
-- text, a missing field NULL and an empty one ''; and line_hash, a 64-bit hash of the 21 fields
-- that tells a missing field from an empty one (xxhash64 of them there, a NULL given as a text no
-- field holds), by which an exact copy of a trial row is told from a different row. The rest is
-- plain SQL: CTEs, window functions, CASE, translate, substr and one aggregate beyond it,
-- `median` (the middle value, or the mean of the two middle ones: Spark's percentile(x, 0.5);
-- where an engine has no exact one, ROW_NUMBER and COUNT over the group give it). Two CTEs carry
-- a hint: `start_days` AS MATERIALIZED keeps DuckDB joining the four weeks day by day (without it
-- its planner may join each start with the player's every time), and `timed` AS NOT MATERIALIZED
-- keeps it from holding a copy of a million rows that each reader filters anew at little cost;
-- an engine without the hints can drop the words.
--
-- Memory: no copy of every line is held. The files are read twice, once for the few header lines
-- and session rows, once for the trial lines, each checked and narrowed to the fields the figures
-- use as it is read; the checks of a row's start and session key, the same for a hundred rows,
-- are made once per session (`trial_groups`). What is held is one narrow row per question.
--
-- What is read, as in the report:
--   * Session and trial files are told apart by their header line, whatever their names; rows
--     of other games of the family are left out; a trial file begun before session_id was
--     added (20 columns in its header) may hold rows of 20 fields and of 21; one begun with it
--     holds rows of 21 only (a row of 20 there was cut short before its id).
--   * A row is used only when every field the report checks is valid (timestamps, whole
--     numbers and their ranges, the words of status, schedule, rule, transition, input, 0/1
--     flags, a language and a platform in lower-case letters, a score equal to the right
--     answers, a whole session_id that begins with the row's started_at: a line cut short is no
--     row).
--   * A session file gathered twice counts once: a session row counts as many times as it
--     occurs in the one file that holds it most often.
--   * Trial rows belong to a session by started_at and session_id (rows without an id by
--     started_at alone). A question given by several different rows keeps none of them (they
--     are counted as conflicting); exact copies count once.
--   * A session row takes the trials of its started_at. When several games started in the same
--     second, a session row and a trial group are paired when their right and wrong answers are
--     equal and no other row or group of that second has the same counts; then a single row left
--     takes the one group left that has no more right and no more wrong answers than it, or
--     else the one group left with no usable rows. A group nobody takes is a session of its own.
--
-- Scope: where the report differs.
--   * Several games of one second whose counts do not pair them one to one (two rows with the
--     same counts, more than one row left over, or a row that more than one group left fits)
--     stay unpaired here; the report pairs them in the order of the files.
--   * Lines are split by the engine's CSV reader: a line with an unmatched quote may take the
--     lines after it with it, where the report reads line by line. Lines over 16 KB are read
--     (the report skips them); a header line counts wherever it stands in its file (the report
--     looks at the first two lines).
--   * The glob decides which files are read, at any depth (the report reads two folders down).
--   * A field with spaces or tabs around it is read as it stands; the report reads it without
--     them (a platform "linux " counts there).
--   * The length limit of session_id (100) is counted in characters, not bytes.
--
-- The figures, per session (a median or rate is NULL on fewer than 5 trials of its kind):
--   accuracy          right / (right + wrong), from the session row (from the trials without one)
--   median_rt_ms      correct trials, focus kept, 200 ms <= rt <= 10000 ms
--   switch cost       levels 1-7 only; trials that are not a level's first, kept focus, lie in
--                     the bounds and follow a present and correct question: medians of correct
--                     repeat and switch trials and their difference (cost_ms); error rates of
--                     repeat and switch trials and their difference (error_cost)
--   alternating_median_ms, three_rule_median_ms
--                     the usual time in levels 8-14 and in 15-20: correct trials passing the
--                     same exclusions
--   <rule>_trials, <rule>_accuracy
--                     trials with focus kept per asked rule, and their accuracy
--   repeat_rt_trials, switch_rt_trials
--                     the usable repeat and switch questions of levels 1-7 behind the cost
--   pooled_repeat_trials, pooled_switch_trials, pooled_cost_ms
--                     the same questions of every session of the player that started no later
--                     than this one and within the 28 days up to its date, taken together: the
--                     report's headline switch cost of the last four weeks when this session is
--                     the last (NULL on fewer than 5 of either kind). The date arithmetic
--                     (a DATE plus or minus days) is the one step beyond plain SQL besides those
--                     above.
-- A median of an even count is the mean of the two middle values.
--
-- Not here: the 95 % ranges the report gives beside each figure, and the direction over four
-- weeks that rests on them. They come from resampling the usable questions 1000 times with a
-- fixed seed (dual_task/report/progress_stats.cpp), which this file does not repeat; every count
-- and figure they rest on is here.

WITH
-- The files are read twice, by two alike calls of the reader, so that no copy of every line is
-- held (DuckDB holds a CTE read twice whatever its hint): here for the few lines that can say what
-- a file is or be a session row, with every field; in `trial_lines` for the trial files' lines,
-- each narrowed to what its checks and the figures need as it is read.
header_lines AS (
  SELECT
    COALESCE(regexp_extract(filename, COALESCE(getvariable('player_pattern'), '^()'), 1), '')
      AS player,
    filename AS file,
    f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f15, f16, f17, f18, f19, f20,
    -- f12-f14 count only in a header and in line_hash: two flags are all that is kept of them.
    f12 IS NULL AS f12_missing,
    COALESCE(f12 = 'options' AND f13 = 'correct_option' AND f14 = 'chosen_option', FALSE)
      AS f12_f14_named
  FROM read_csv(
    getvariable('record_files'),
    header = false, auto_detect = false, delim = ',', quote = '"', escape = '"',
    -- Short rows get NULLs at the end, so a missing field differs from an empty one.
    null_padding = true, nullstr = chr(1), ignore_errors = true, filename = true,
    columns = {
      'f0': 'VARCHAR', 'f1': 'VARCHAR', 'f2': 'VARCHAR', 'f3': 'VARCHAR', 'f4': 'VARCHAR',
      'f5': 'VARCHAR', 'f6': 'VARCHAR', 'f7': 'VARCHAR', 'f8': 'VARCHAR', 'f9': 'VARCHAR',
      'f10': 'VARCHAR', 'f11': 'VARCHAR', 'f12': 'VARCHAR', 'f13': 'VARCHAR', 'f14': 'VARCHAR',
      'f15': 'VARCHAR', 'f16': 'VARCHAR', 'f17': 'VARCHAR', 'f18': 'VARCHAR', 'f19': 'VARCHAR',
      'f20': 'VARCHAR'})
  WHERE f0 IN ('game', 'session_started_at', 'velmora_40_dual_task_switching')
),

-- Which files are session files and which are trial files, by their header line.
file_kinds AS (
  SELECT
    player, file,
    MAX(CASE WHEN f0 = 'game' AND f1 = 'status' AND f2 = 'started_at' AND f3 = 'ended_at'
              AND f4 = 'duration_seconds' AND f5 = 'language' AND f6 = 'levels_cleared'
              AND f7 = 'correct_actions' AND f8 = 'wrong_actions' AND f9 = 'hints_used'
              AND f10 = 'restarts' AND f11 = 'score' AND f12_missing
             THEN 1 ELSE 0 END) AS is_sessions,
    MAX(CASE WHEN f0 = 'session_started_at' AND f1 = 'trial_index' AND f2 = 'level'
              AND f3 = 'trial' AND f4 = 'schedule' AND f5 = 'rule' AND f6 = 'previous_rule'
              AND f7 = 'transition' AND f8 = 'run_position' AND f9 = 'size' AND f10 = 'color'
              AND f11 = 'shape' AND f12_f14_named AND f15 = 'correct' AND f16 = 'rt_ms'
              AND f17 = 'input' AND f18 = 'focus_lost' AND f19 = 'platform'
              AND (f20 IS NULL OR f20 = 'session_id')
             THEN 1 ELSE 0 END) AS is_trials,
    MAX(CASE WHEN f0 = 'session_started_at' AND f19 = 'platform' AND f20 = 'session_id'
             THEN 1 ELSE 0 END) AS has_id_column
  FROM header_lines
  GROUP BY player, file
),

-- Field checks, on the lines of each kind of file: "YYYY-MM-DDTHH:MM:SS" with every part in its
-- range, and whole numbers of up to 18 characters with an optional minus sign (NULL otherwise).
session_checked AS (
  SELECT
    l.*,
    CASE WHEN length(f2) = 19 AND translate(f2, '0123456789', '') = '--T::'
              AND substr(f2, 5, 1) = '-' AND substr(f2, 8, 1) = '-' AND substr(f2, 11, 1) = 'T'
              AND substr(f2, 14, 1) = ':' AND substr(f2, 17, 1) = ':'
         THEN CAST(substr(f2, 6, 2) AS INTEGER) BETWEEN 1 AND 12
              AND CAST(substr(f2, 9, 2) AS INTEGER) BETWEEN 1 AND 31
              AND CAST(substr(f2, 12, 2) AS INTEGER) <= 23
              AND CAST(substr(f2, 15, 2) AS INTEGER) <= 59
              AND CAST(substr(f2, 18, 2) AS INTEGER) <= 59
         ELSE FALSE END AS f2_time,
    CASE WHEN length(f3) = 19 AND translate(f3, '0123456789', '') = '--T::'
              AND substr(f3, 5, 1) = '-' AND substr(f3, 8, 1) = '-' AND substr(f3, 11, 1) = 'T'
              AND substr(f3, 14, 1) = ':' AND substr(f3, 17, 1) = ':'
         THEN CAST(substr(f3, 6, 2) AS INTEGER) BETWEEN 1 AND 12
              AND CAST(substr(f3, 9, 2) AS INTEGER) BETWEEN 1 AND 31
              AND CAST(substr(f3, 12, 2) AS INTEGER) <= 23
              AND CAST(substr(f3, 15, 2) AS INTEGER) <= 59
              AND CAST(substr(f3, 18, 2) AS INTEGER) <= 59
         ELSE FALSE END AS f3_time,
    CASE WHEN length(f4) BETWEEN 1 AND 18 AND f4 <> '-' AND translate(
      CASE WHEN substr(f4, 1, 1) = '-' THEN substr(f4, 2) ELSE f4 END, '0123456789', '') = ''
      THEN CAST(f4 AS BIGINT) END AS f4_int,
    CASE WHEN length(f6) BETWEEN 1 AND 18 AND f6 <> '-' AND translate(
      CASE WHEN substr(f6, 1, 1) = '-' THEN substr(f6, 2) ELSE f6 END, '0123456789', '') = ''
      THEN CAST(f6 AS BIGINT) END AS f6_int,
    CASE WHEN length(f7) BETWEEN 1 AND 18 AND f7 <> '-' AND translate(
      CASE WHEN substr(f7, 1, 1) = '-' THEN substr(f7, 2) ELSE f7 END, '0123456789', '') = ''
      THEN CAST(f7 AS BIGINT) END AS f7_int,
    CASE WHEN length(f8) BETWEEN 1 AND 18 AND f8 <> '-' AND translate(
      CASE WHEN substr(f8, 1, 1) = '-' THEN substr(f8, 2) ELSE f8 END, '0123456789', '') = ''
      THEN CAST(f8 AS BIGINT) END AS f8_int,
    CASE WHEN length(f9) BETWEEN 1 AND 18 AND f9 <> '-' AND translate(
      CASE WHEN substr(f9, 1, 1) = '-' THEN substr(f9, 2) ELSE f9 END, '0123456789', '') = ''
      THEN CAST(f9 AS BIGINT) END AS f9_int,
    CASE WHEN length(f10) BETWEEN 1 AND 18 AND f10 <> '-' AND translate(
      CASE WHEN substr(f10, 1, 1) = '-' THEN substr(f10, 2) ELSE f10 END, '0123456789', '') = ''
      THEN CAST(f10 AS BIGINT) END AS f10_int,
    CASE WHEN length(f11) BETWEEN 1 AND 18 AND f11 <> '-' AND translate(
      CASE WHEN substr(f11, 1, 1) = '-' THEN substr(f11, 2) ELSE f11 END, '0123456789', '') = ''
      THEN CAST(f11 AS BIGINT) END AS f11_int
  FROM header_lines AS l
  JOIN file_kinds AS k ON k.player = l.player AND k.file = l.file
  WHERE k.is_sessions = 1 AND l.f0 = 'velmora_40_dual_task_switching'
),

-- The lines of trial files, their fields named as the trial file's header names them (the same
-- names as TrialColumn in dual_task/record_schema.h); a file's player is its kind's.
trial_lines AS (
  SELECT
    k.player, k.has_id_column,
    f0 AS session_started_at, f1 AS trial_index, f2 AS level, f3 AS trial, f4 AS schedule,
    f5 AS rule, f6 AS previous_rule, f7 AS transition, f8 AS run_position,
    -- size, color, shape, options and the options chosen and right (f9-f14) are checked by no
    -- rule; they count only in line_hash.
    f15 AS correct, f16 AS rt_ms, f17 AS input, f18 AS focus_lost, f19 AS platform,
    f20 AS session_id,
    hash(f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19,
         f20) AS line_hash
  -- The same read as in `header_lines`.
  FROM read_csv(
    getvariable('record_files'),
    header = false, auto_detect = false, delim = ',', quote = '"', escape = '"',
    null_padding = true, nullstr = chr(1), ignore_errors = true, filename = true,
    columns = {
      'f0': 'VARCHAR', 'f1': 'VARCHAR', 'f2': 'VARCHAR', 'f3': 'VARCHAR', 'f4': 'VARCHAR',
      'f5': 'VARCHAR', 'f6': 'VARCHAR', 'f7': 'VARCHAR', 'f8': 'VARCHAR', 'f9': 'VARCHAR',
      'f10': 'VARCHAR', 'f11': 'VARCHAR', 'f12': 'VARCHAR', 'f13': 'VARCHAR', 'f14': 'VARCHAR',
      'f15': 'VARCHAR', 'f16': 'VARCHAR', 'f17': 'VARCHAR', 'f18': 'VARCHAR', 'f19': 'VARCHAR',
      'f20': 'VARCHAR'}) AS l
  JOIN file_kinds AS k ON k.file = l.filename
  WHERE k.is_trials = 1 AND k.is_sessions = 0
),

-- Whole numbers as for the session file; those that must be 1 or more are never negative, so
-- only their digits are checked. A row is used only when all five are whole, so their digits
-- are checked together, in one step per row.
trial_checked AS (
  SELECT
    l.*,
    CASE WHEN whole THEN CAST(trial_index AS BIGINT) END AS trial_index_int,
    CASE WHEN whole THEN CAST(level AS BIGINT) END AS level_int,
    CASE WHEN whole THEN CAST(trial AS BIGINT) END AS trial_int,
    CASE WHEN whole THEN CAST(run_position AS BIGINT) END AS run_position_int,
    CASE WHEN whole THEN CAST(rt_ms AS BIGINT) END AS rt_ms_int
  FROM (
    SELECT l.*,
           length(trial_index) BETWEEN 1 AND 18 AND length(level) BETWEEN 1 AND 18
             AND length(trial) BETWEEN 1 AND 18 AND length(run_position) BETWEEN 1 AND 18
             AND length(rt_ms) BETWEEN 1 AND 18 AND rt_ms <> '-'
             AND translate(trial_index || level || trial || run_position
                             || CASE WHEN substr(rt_ms, 1, 1) = '-' THEN substr(rt_ms, 2)
                                     ELSE rt_ms END,
                           '0123456789', '') = '' AS whole
    FROM trial_lines AS l
  ) AS l
),

-- Usable session rows of this game: exactly 12 fields, each checked one valid.
session_lines AS (
  SELECT player, file, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11,
         f4_int AS duration_seconds, f7_int AS correct, f8_int AS wrong
  FROM session_checked
  WHERE f11 IS NOT NULL AND f12_missing
    AND f1 IN ('completed', 'stopped') AND f2_time AND f3_time
    AND length(f5) >= 2 AND translate(f5, 'abcdefghijklmnopqrstuvwxyz-', '') = ''
    AND f11_int = f7_int
    AND f4_int IS NOT NULL
    AND f6_int BETWEEN 0 AND 1000000 AND f7_int BETWEEN 0 AND 1000000
    AND f8_int BETWEEN 0 AND 1000000
    AND f9_int IS NOT NULL AND f10_int IS NOT NULL AND f11_int IS NOT NULL
),

-- The n-th copy of a row within its file; across files the copies are the same sessions.
session_copies AS (
  SELECT s.*,
         ROW_NUMBER() OVER (
           PARTITION BY player, file, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11
           ORDER BY file) AS copy
  FROM session_lines AS s
),

sessions AS (
  SELECT d.*,
         ROW_NUMBER() OVER (ORDER BY player, f2, f1, f3, f4, f5, f6, f7, f8, f9, f10, f11, copy)
           AS session_no
  FROM (
    SELECT DISTINCT player, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, copy,
                    f2 AS started_at, f1 AS status, duration_seconds, correct, wrong
    FROM session_copies
  ) AS d
),

-- Usable trial rows: 20 or 21 fields, each checked valid as the line is read but for the start
-- and the session key, which are the same for a hundred rows and are checked once per session in
-- `trial_groups`; an exact copy counts once (told by the hash of all its fields, with the fields
-- the figures use). Only these narrow rows are held, never the lines. A session key is '' where
-- the row has none: an empty one is no key.
trial_versions AS (
  SELECT DISTINCT player, session_started_at, COALESCE(session_id, '') AS session_id,
                  trial_index_int, level_int, rule, transition,
                  CASE WHEN correct = '1' THEN 1 ELSE 0 END AS correct, rt_ms_int,
                  CASE WHEN focus_lost = '1' THEN 1 ELSE 0 END AS focus_lost, line_hash
  FROM trial_checked
  WHERE regexp_full_match(platform, '[a-z0-9_]+')
    AND (session_id IS NOT NULL OR has_id_column = 0)
    AND (session_id IS NULL OR session_id <> '')
    AND trial_index_int BETWEEN 1 AND 1000000
    AND level_int BETWEEN 1 AND 20
    AND trial_int BETWEEN 1 AND 6
    AND schedule IN ('blocks_of_3', 'alternating', 'random_3')  -- SCHEDULE_WORDS
    AND rule IN ('color', 'shape', 'size')
    AND previous_rule IN ('', 'color', 'shape', 'size')
    AND ((transition = 'first' AND previous_rule = '')
         OR (transition = 'repeat' AND previous_rule <> '' AND previous_rule = rule)
         OR (transition = 'switch' AND previous_rule <> '' AND previous_rule <> rule))
    AND run_position_int BETWEEN 1 AND 1000000
    AND correct IN ('0', '1')
    AND rt_ms_int BETWEEN 0 AND 86400000
    AND input IN ('key', 'mouse', 'touch')
    AND focus_lost IN ('0', '1')
),

-- One row per question with the number of its distinct versions: `versions` > 1 marks a
-- conflict, and only a question of one version keeps its fields (MIN of one value each).
questions AS (
  SELECT player, session_started_at AS started_at, session_id, trial_index_int AS trial_index,
         COUNT(*) AS versions,
         MIN(level_int) AS level,
         MIN(rule) AS rule,
         MIN(transition) AS transition,
         MIN(correct) AS correct,
         MIN(rt_ms_int) AS rt_ms,
         MIN(focus_lost) AS focus_lost
  FROM trial_versions
  GROUP BY player, session_started_at, session_id, trial_index_int
),

-- The trials each figure rests on, each question with the one before it in its session. A
-- conflicting question is kept here only to be counted: it has no fields, and the question after
-- it has no present predecessor.
classified AS (
  SELECT player, started_at, session_id, versions,
         CASE WHEN versions = 1 THEN rule END AS rule,
         CASE WHEN versions = 1 THEN correct END AS correct,
         CASE WHEN versions = 1 THEN rt_ms END AS rt_ms,
         CASE WHEN versions = 1 THEN focus_lost END AS focus_lost,
         -- Not a level's first, focus kept, within the bounds, after a present right answer.
         CASE WHEN versions = 1 AND transition <> 'first' AND focus_lost = 0
                   AND rt_ms BETWEEN 200 AND 10000
                   AND previous_index = trial_index - 1 AND previous_versions = 1
                   AND previous_correct = 1
              -- The level plan: BLOCKS_LAST_LEVEL and ALTERNATING_LAST_LEVEL of
              -- dual_task/level_plan.h.
              THEN CASE WHEN level <= 7 THEN transition
                        WHEN level <= 14 THEN 'alternating'
                        ELSE 'three_rule' END
         END AS kind
  FROM (
    SELECT q.*,
           LAG(trial_index) OVER by_index AS previous_index,
           LAG(versions) OVER by_index AS previous_versions,
           LAG(correct) OVER by_index AS previous_correct
    FROM questions AS q
    WINDOW by_index AS (PARTITION BY player, started_at, session_id ORDER BY trial_index)
  ) AS t
),

-- The trial groups, each with its counts: only those whose start is "YYYY-MM-DDTHH:MM:SS" with
-- every part in its range and whose key, if any, is whole and begins with that start (checked
-- here once per group rather than on each of its rows: both are fields of the group's key).
trial_groups AS (
  SELECT *
  FROM (
    SELECT
      player, started_at, session_id,
      -- The key's fields again as aggregates (MIN of one value), so that their checks below stay
      -- here and are not moved down to every row.
      MIN(started_at) AS start_text, MIN(session_id) AS key_text,
      SUM(CASE WHEN versions = 1 THEN 1 ELSE 0 END) AS trial_rows,
      SUM(CASE WHEN versions > 1 THEN versions ELSE 0 END) AS conflicting_rows,
      SUM(CASE WHEN correct = 1 THEN 1 ELSE 0 END) AS right_answers,
      SUM(CASE WHEN correct = 0 THEN 1 ELSE 0 END) AS wrong_answers,
      SUM(CASE WHEN kind = 'repeat' THEN 1 ELSE 0 END) AS repeat_error_trials,
      SUM(CASE WHEN kind = 'switch' THEN 1 ELSE 0 END) AS switch_error_trials,
      SUM(CASE WHEN kind = 'repeat' AND correct = 0 THEN 1 ELSE 0 END) AS repeat_errors,
      SUM(CASE WHEN kind = 'switch' AND correct = 0 THEN 1 ELSE 0 END) AS switch_errors,
      SUM(CASE WHEN focus_lost = 0 AND rule = 'color' THEN 1 ELSE 0 END) AS color_trials,
      SUM(CASE WHEN focus_lost = 0 AND rule = 'shape' THEN 1 ELSE 0 END) AS shape_trials,
      SUM(CASE WHEN focus_lost = 0 AND rule = 'size' THEN 1 ELSE 0 END) AS size_trials,
      SUM(CASE WHEN focus_lost = 0 AND rule = 'color' THEN correct ELSE 0 END) AS color_right,
      SUM(CASE WHEN focus_lost = 0 AND rule = 'shape' THEN correct ELSE 0 END) AS shape_right,
      SUM(CASE WHEN focus_lost = 0 AND rule = 'size' THEN correct ELSE 0 END) AS size_right
    FROM classified
    GROUP BY player, started_at, session_id
  ) AS g
  WHERE CASE WHEN length(start_text) = 19 AND translate(start_text, '0123456789', '') = '--T::'
                  AND substr(start_text, 5, 1) = '-' AND substr(start_text, 8, 1) = '-'
                  AND substr(start_text, 11, 1) = 'T' AND substr(start_text, 14, 1) = ':'
                  AND substr(start_text, 17, 1) = ':'
             THEN CAST(substr(start_text, 6, 2) AS INTEGER) BETWEEN 1 AND 12
                  AND CAST(substr(start_text, 9, 2) AS INTEGER) BETWEEN 1 AND 31
                  AND CAST(substr(start_text, 12, 2) AS INTEGER) <= 23
                  AND CAST(substr(start_text, 15, 2) AS INTEGER) <= 59
                  AND CAST(substr(start_text, 18, 2) AS INTEGER) <= 59
             ELSE FALSE END
    AND (key_text = ''
         OR (length(key_text) <= 100 AND substr(key_text, 1, 19) = start_text
             AND substr(key_text, 20, 1) = '.'
             AND length(key_text) >= 34
             AND translate(substr(key_text, 21, 3), '0123456789', '') = ''
             AND ((substr(key_text, 24, 1) IN ('+', '-') AND substr(key_text, 27, 1) = ':'
                   AND substr(key_text, 30, 1) = '-' AND length(key_text) >= 40
                   AND translate(substr(key_text, 25, 2) || substr(key_text, 28, 2),
                                 '0123456789', '') = ''
                   AND substr(key_text, 31, 1) <> '0'
                   AND translate(substr(key_text, 31, length(key_text) - 39),
                                 '0123456789', '') = ''
                   AND substr(key_text, length(key_text) - 8, 1) = '-'
                   AND translate(substr(key_text, length(key_text) - 7),
                                 '0123456789abcdef', '') = '')
                  OR (substr(key_text, 24, 1) = '-' AND substr(key_text, 33, 1) = '-'
                      AND translate(substr(key_text, 25, 8), '0123456789abcdef', '') = ''
                      AND substr(key_text, 34, 1) <> '0'
                      AND translate(substr(key_text, 34), '0123456789', '') = ''))))
),

-- Pairing session rows with trial groups of the same second: first where the counts match one
-- to one, then a single row left with a single group left that fits under its counts.
exact_pairs AS (
  SELECT s.session_no, g.player, g.started_at, g.session_id
  FROM (SELECT session_no, player, started_at, correct, wrong,
               COUNT(*) OVER (PARTITION BY player, started_at, correct, wrong) AS alike
        FROM sessions) AS s
  JOIN (SELECT player, started_at, session_id, right_answers, wrong_answers,
               COUNT(*) OVER (PARTITION BY player, started_at, right_answers, wrong_answers)
                 AS alike
        FROM trial_groups WHERE trial_rows > 0) AS g
    ON g.player = s.player AND g.started_at = s.started_at
   AND g.right_answers = s.correct AND g.wrong_answers = s.wrong
  WHERE s.alike = 1 AND g.alike = 1
),

rows_left AS (
  SELECT s.session_no, s.player, s.started_at, s.correct, s.wrong,
         COUNT(*) OVER (PARTITION BY s.player, s.started_at) AS left_at_second
  FROM sessions AS s
  WHERE s.session_no NOT IN (SELECT session_no FROM exact_pairs)
),

groups_left AS (
  SELECT g.*
  FROM trial_groups AS g
  LEFT JOIN exact_pairs AS p
    ON p.player = g.player AND p.started_at = g.started_at AND p.session_id = g.session_id
  WHERE p.session_no IS NULL
),

-- For a single row left: the groups that fit under its counts, or else those with no usable row.
candidates AS (
  SELECT r.session_no, g.player, g.started_at, g.session_id,
         CASE WHEN g.trial_rows > 0 THEN 1 ELSE 2 END AS pass
  FROM rows_left AS r
  JOIN groups_left AS g ON g.player = r.player AND g.started_at = r.started_at
  WHERE r.left_at_second = 1
    AND (g.trial_rows = 0 OR (g.right_answers <= r.correct AND g.wrong_answers <= r.wrong))
),

candidate_passes AS (
  SELECT session_no, pass, COUNT(*) AS groups_in_pass,
         MIN(pass) OVER (PARTITION BY session_no) AS first_pass
  FROM candidates
  GROUP BY session_no, pass
),

pairs AS (
  SELECT session_no, player, started_at, session_id FROM exact_pairs
  UNION ALL
  SELECT c.session_no, c.player, c.started_at, c.session_id
  FROM candidates AS c
  JOIN candidate_passes AS k ON k.session_no = c.session_no AND k.pass = c.pass
  WHERE k.pass = k.first_pass AND k.groups_in_pass = 1
),

timed AS NOT MATERIALIZED (
  SELECT player, started_at, session_id, kind, rt_ms
  FROM classified WHERE kind IS NOT NULL AND correct = 1
  UNION ALL
  SELECT player, started_at, session_id, 'any', rt_ms
  FROM classified WHERE correct = 1 AND focus_lost = 0 AND rt_ms BETWEEN 200 AND 10000
),

-- The median of each kind: the middle value, or the mean of the two middle ones.
medians AS (
  SELECT player, started_at, session_id, kind, COUNT(*) AS n, median(rt_ms) AS median_ms
  FROM timed
  GROUP BY player, started_at, session_id, kind
),

group_medians AS (
  SELECT
    player, started_at, session_id,
    MAX(CASE WHEN kind = 'any' AND n >= 5 THEN median_ms END) AS median_rt_ms,
    COALESCE(MAX(CASE WHEN kind = 'repeat' THEN n END), 0) AS repeat_rt_trials,
    COALESCE(MAX(CASE WHEN kind = 'switch' THEN n END), 0) AS switch_rt_trials,
    MAX(CASE WHEN kind = 'repeat' AND n >= 5 THEN median_ms END) AS repeat_median_ms,
    MAX(CASE WHEN kind = 'switch' AND n >= 5 THEN median_ms END) AS switch_median_ms,
    COALESCE(MAX(CASE WHEN kind = 'alternating' THEN n END), 0) AS alternating_rt_trials,
    MAX(CASE WHEN kind = 'alternating' AND n >= 5 THEN median_ms END) AS alternating_median_ms,
    COALESCE(MAX(CASE WHEN kind = 'three_rule' THEN n END), 0) AS three_rule_rt_trials,
    MAX(CASE WHEN kind = 'three_rule' AND n >= 5 THEN median_ms END) AS three_rule_median_ms
  FROM medians
  GROUP BY player, started_at, session_id
),

-- Every session: each session row with the group it took, then each group nobody took.
session_list AS (
  SELECT s.player, s.started_at, 1 AS has_session_row, s.status, s.duration_seconds,
         s.correct, s.wrong, p.session_id
  FROM sessions AS s
  LEFT JOIN pairs AS p ON p.session_no = s.session_no
  UNION ALL
  SELECT g.player, g.started_at, 0, '', 0, g.right_answers, g.wrong_answers, g.session_id
  FROM trial_groups AS g
  LEFT JOIN pairs AS p
    ON p.player = g.player AND p.started_at = g.started_at AND p.session_id = g.session_id
  WHERE p.session_no IS NULL AND g.trial_rows > 0
),

-- The headline of the last four weeks: every usable switch and repeat time of levels 1-7 of the
-- sessions up to each session's start, within the 28 days that end on its date. Each start is
-- joined with its 28 days one by one (an equality, not a range: a range against every time of
-- the player would cost the square of the history), on whole numbers for the starts and kinds.
session_starts AS (
  SELECT player, started_at,
         -- The day as the report counts it: the month's first plus the day of the month, so
         -- that a day past the month's end (a 30 February) runs on into the next month.
         CAST(substr(started_at, 1, 8) || '01' AS DATE) + CAST(substr(started_at, 9, 2) AS INTEGER)
           - 1 AS day,
         ROW_NUMBER() OVER (ORDER BY player, started_at) AS start_no
  FROM (SELECT DISTINCT player, started_at FROM session_list) AS d
),

window_days (back) AS (
  VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12), (13), (14), (15),
         (16), (17), (18), (19), (20), (21), (22), (23), (24), (25), (26), (27)
),

-- Only the times of groups that passed their checks: a start that is no date is never a day.
pool_times AS (
  SELECT t.player, t.started_at,
         CAST(substr(t.started_at, 1, 8) || '01' AS DATE)
           + CAST(substr(t.started_at, 9, 2) AS INTEGER) - 1 AS day,
         CASE WHEN t.kind = 'switch' THEN 1 ELSE 0 END AS is_switch, t.rt_ms
  FROM timed AS t
  JOIN trial_groups AS g
    ON g.player = t.player AND g.started_at = t.started_at AND g.session_id = t.session_id
  WHERE t.kind IN ('repeat', 'switch')
),

-- Each start with each day of its window.
start_days AS MATERIALIZED (
  SELECT d.start_no, d.player, d.started_at, d.day - w.back AS day
  FROM session_starts AS d
  CROSS JOIN window_days AS w
),

pooled_numbers AS (
  SELECT d.start_no,
         COUNT(*) FILTER (WHERE t.is_switch = 0) AS pooled_repeat_trials,
         COUNT(*) FILTER (WHERE t.is_switch = 1) AS pooled_switch_trials,
         median(t.rt_ms) FILTER (WHERE t.is_switch = 1) AS switch_median_ms,
         median(t.rt_ms) FILTER (WHERE t.is_switch = 0) AS repeat_median_ms
  FROM start_days AS d
  JOIN pool_times AS t
    ON t.player = d.player AND t.day = d.day AND t.started_at <= d.started_at
  GROUP BY d.start_no
),

pooled AS (
  SELECT d.player, d.started_at, p.pooled_repeat_trials, p.pooled_switch_trials,
         CASE WHEN p.pooled_repeat_trials >= 5 AND p.pooled_switch_trials >= 5
              THEN p.switch_median_ms - p.repeat_median_ms END AS pooled_cost_ms
  FROM session_starts AS d
  JOIN pooled_numbers AS p ON p.start_no = d.start_no
),

figures AS (
  SELECT
    l.player, l.started_at, l.has_session_row, l.status, l.duration_seconds, l.correct, l.wrong,
    COALESCE(c.trial_rows, 0) AS trial_rows,
    COALESCE(c.conflicting_rows, 0) AS conflicting_rows,
    CASE WHEN l.correct + l.wrong > 0
         THEN CAST(l.correct AS DOUBLE) / (l.correct + l.wrong) END AS accuracy,
    f.median_rt_ms,
    COALESCE(f.repeat_rt_trials, 0) AS repeat_rt_trials,
    COALESCE(f.switch_rt_trials, 0) AS switch_rt_trials,
    f.repeat_median_ms, f.switch_median_ms,
    COALESCE(c.repeat_error_trials, 0) AS repeat_error_trials,
    COALESCE(c.switch_error_trials, 0) AS switch_error_trials,
    COALESCE(c.repeat_errors, 0) AS repeat_errors,
    COALESCE(c.switch_errors, 0) AS switch_errors,
    CASE WHEN c.repeat_error_trials >= 5
         THEN CAST(c.repeat_errors AS DOUBLE) / c.repeat_error_trials END AS repeat_error_rate,
    CASE WHEN c.switch_error_trials >= 5
         THEN CAST(c.switch_errors AS DOUBLE) / c.switch_error_trials END AS switch_error_rate,
    COALESCE(f.alternating_rt_trials, 0) AS alternating_rt_trials,
    f.alternating_median_ms,
    COALESCE(f.three_rule_rt_trials, 0) AS three_rule_rt_trials,
    f.three_rule_median_ms,
    COALESCE(c.color_trials, 0) AS color_trials,
    COALESCE(c.shape_trials, 0) AS shape_trials,
    COALESCE(c.size_trials, 0) AS size_trials,
    CASE WHEN c.color_trials >= 5 THEN CAST(c.color_right AS DOUBLE) / c.color_trials END
      AS color_accuracy,
    CASE WHEN c.shape_trials >= 5 THEN CAST(c.shape_right AS DOUBLE) / c.shape_trials END
      AS shape_accuracy,
    CASE WHEN c.size_trials >= 5 THEN CAST(c.size_right AS DOUBLE) / c.size_trials END
      AS size_accuracy,
    COALESCE(o.pooled_repeat_trials, 0) AS pooled_repeat_trials,
    COALESCE(o.pooled_switch_trials, 0) AS pooled_switch_trials,
    o.pooled_cost_ms,
    l.session_id
  FROM session_list AS l
  LEFT JOIN group_medians AS f
    ON f.player = l.player AND f.started_at = l.started_at AND f.session_id = l.session_id
  LEFT JOIN trial_groups AS c
    ON c.player = l.player AND c.started_at = l.started_at AND c.session_id = l.session_id
  LEFT JOIN pooled AS o ON o.player = l.player AND o.started_at = l.started_at
)

SELECT
  player, started_at, has_session_row, status, duration_seconds, correct, wrong, trial_rows,
  conflicting_rows, accuracy, median_rt_ms, repeat_rt_trials, switch_rt_trials,
  repeat_median_ms, switch_median_ms, switch_median_ms - repeat_median_ms AS cost_ms,
  repeat_error_trials, switch_error_trials, repeat_errors, switch_errors, repeat_error_rate,
  switch_error_rate, switch_error_rate - repeat_error_rate AS error_cost,
  alternating_rt_trials, alternating_median_ms, three_rule_rt_trials, three_rule_median_ms,
  color_trials, shape_trials, size_trials, color_accuracy, shape_accuracy, size_accuracy,
  pooled_repeat_trials, pooled_switch_trials, pooled_cost_ms, session_id
FROM figures
ORDER BY player, started_at, has_session_row DESC, session_id, duration_seconds, status;
