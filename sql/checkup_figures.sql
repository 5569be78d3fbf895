-- The weekly check-up's per-check-up figures, computed straight from the record files: one row
-- per check-up and player, with the same figures and the same exclusions as the check-up's part of
-- the report that `dual_task_report` makes of one folder (checkup/report/).
--
-- Written for DuckDB:
--   SET VARIABLE record_files = 'players/**/*.csv';          -- a glob of every record file
--   SET VARIABLE player_pattern = 'players/([^/]+)/';        -- optional, see below
--   .read sql/checkup_figures.sql
-- `player_pattern` is a regular expression whose first group, found in a file's path, names the
-- player the file belongs to; without it every file belongs to one player (named ''). Check-ups
-- are never joined across players.
--
-- What is read, as in the report:
--   * Trial files are told apart by their header line (the check-up's 20 column names, in
--     order, letter case and spaces around a name aside); session rows are the rows of the
--     family's session files whose game is "velmora_41_rule_checkup".
--   * A row is used only when every field the report checks is valid: timestamps, whole numbers
--     and their ranges, the words of the block kind, the rule, the transition (a block's first
--     question is "first", a block of one rule never switches), the sides and the input, 0/1
--     flags, the object's colour and shape and the two options among the check-up's pictures, a
--     correct side that is the one option sharing the rule's attribute with the object, a
--     "correct" that says whether the chosen side is it, a platform in lower-case letters and a
--     whole session key that begins with the row's start. Session rows: a status of "completed"
--     or "stopped", and a score equal to the right answers.
--   * A session file gathered twice counts once: a session row counts as many times as it
--     occurs in the one file that holds it most often.
--   * Trial rows belong to a check-up by started_at and session_id. A question given by several
--     different rows keeps none of them (they are counted as conflicting); exact copies, told by a
--     64-bit hash of the line's fields, count once. A check-up's session row is the one of the
--     same start.
--
-- The figures, per check-up:
--   usable answers   scored, right, 200 ms <= rt <= 10000 ms, not a block's first question, not
--                    after a wrong answer or a missing row in the same block, focus kept
--   <kind>_ms        the usual time of each kind (single: a block of one rule; repeat and
--                    switch: the mixed block): the mean of the logarithms of its usable times
--                    with floor(10 %) of them left out at each end, turned back into ms; NULL on
--                    fewer than 5
--   mixing_cost_ms   repeat_ms - single_ms; switch_cost_ms = switch_ms - repeat_ms
--   <kind>_answered, <kind>_wrong, <kind>_error_rate
--                    the scored answers of each kind that are not a block's first nor after an
--                    error, the wrong among them, and their share (NULL on fewer than 5)
--   mixed_median_ms  the median of the usable times of the mixed block (NULL on fewer than 5)
--   score            0..10: 5 x accuracy over every scored answer; above 80 % accuracy plus
--                    5 x (ln 3000 - ln T) / (ln 3000 - ln 500), T = mixed_median_ms held to
--                    500..3000 (NULL then without T)
--
-- Scope: where the report differs.
--   * Several check-ups of one second are paired with session rows only where the second holds
--     one of each; the report pairs the others by their counts in the order of the files.
--   * A header line counts wherever it stands in its file (the report reads the first line);
--     lines over 16 KB are read (the report skips them); empty fields under empty trailing
--     header names make a row too long here; the glob decides which files are read.
--
-- Memory: no copy of every line is held. The files are read twice, once for the few header lines
-- and session rows, once for the trial lines, each checked and narrowed to the fields the figures
-- use as it is read; the checks of a row's start and session key, the same for a hundred rows,
-- are made once per check-up (`groups`). What is held is one narrow row per question.
--
-- Not here: the 95 % ranges, the pooling over four weeks, the arrows and the reliability. They
-- come from resampling the usable answers with a fixed seed (checkup/measures.cpp); every count
-- and time they rest on is here.

WITH
-- The files are read twice, by two alike calls of the reader, so that no copy of every line is
-- held (DuckDB holds a CTE read twice whatever its hint): here for the few lines that can be a
-- header or a session row, with every field; in `trial_rows` for the trial files' lines, each
-- checked and narrowed to the fields the figures use as it is read.
header_lines AS (
  SELECT
    COALESCE(regexp_extract(filename, COALESCE(getvariable('player_pattern'), '^()'), 1), '')
      AS player,
    filename AS file,
    f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20
  FROM read_csv(
    getvariable('record_files'),
    header = false, auto_detect = false, delim = ',', quote = '"', escape = '"',
    null_padding = true, nullstr = chr(1), ignore_errors = true, filename = true,
    columns = {
      'f0': 'VARCHAR', 'f1': 'VARCHAR', 'f2': 'VARCHAR', 'f3': 'VARCHAR', 'f4': 'VARCHAR',
      'f5': 'VARCHAR', 'f6': 'VARCHAR', 'f7': 'VARCHAR', 'f8': 'VARCHAR', 'f9': 'VARCHAR',
      'f10': 'VARCHAR', 'f11': 'VARCHAR', 'f12': 'VARCHAR', 'f13': 'VARCHAR', 'f14': 'VARCHAR',
      'f15': 'VARCHAR', 'f16': 'VARCHAR', 'f17': 'VARCHAR', 'f18': 'VARCHAR', 'f19': 'VARCHAR',
      'f20': 'VARCHAR'})
  -- A line that begins with a start is no header: only the others' first fields are cleaned.
  WHERE f0 = 'velmora_41_rule_checkup'
     OR (f0 NOT LIKE '____-__-__T__:__:__'
         AND lower(trim(replace(f0, chr(65279), ''))) IN ('game', 'session_started_at'))
),

-- Which files are session files and which the check-up's trial files, by their header line.
file_kinds AS (
  SELECT
    player, file,
    MAX(CASE WHEN lower(trim(replace(f0, chr(65279), ''))) = 'game'
              AND lower(trim(f1)) = 'status' AND lower(trim(f2)) = 'started_at'
              AND lower(trim(f3)) = 'ended_at' AND lower(trim(f4)) = 'duration_seconds'
              AND lower(trim(f5)) = 'language' AND lower(trim(f6)) = 'levels_cleared'
              AND lower(trim(f7)) = 'correct_actions' AND lower(trim(f8)) = 'wrong_actions'
              AND lower(trim(f9)) = 'hints_used' AND lower(trim(f10)) = 'restarts'
              AND lower(trim(f11)) = 'score' AND f12 IS NULL
             THEN 1 ELSE 0 END) AS is_sessions,
    MAX(CASE WHEN lower(trim(replace(f0, chr(65279), ''))) = 'session_started_at'
              AND lower(trim(f1)) = 'trial_index' AND lower(trim(f2)) = 'block'
              AND lower(trim(f3)) = 'block_kind' AND lower(trim(f4)) = 'rule'
              AND lower(trim(f5)) = 'transition' AND lower(trim(f6)) = 'first_of_block'
              AND lower(trim(f7)) = 'scored' AND lower(trim(f8)) = 'object_color'
              AND lower(trim(f9)) = 'object_shape' AND lower(trim(f10)) = 'left_option'
              AND lower(trim(f11)) = 'right_option' AND lower(trim(f12)) = 'correct_side'
              AND lower(trim(f13)) = 'chosen_side' AND lower(trim(f14)) = 'correct'
              AND lower(trim(f15)) = 'rt_ms' AND lower(trim(f16)) = 'input'
              AND lower(trim(f17)) = 'focus_lost' AND lower(trim(f18)) = 'platform'
              AND lower(trim(f19)) = 'session_id' AND f20 IS NULL
             THEN 1 ELSE 0 END) AS is_trials
  FROM header_lines
  GROUP BY player, file
),

-- The check-up's session rows that are whole, each counted as often as the one file holding it
-- most often holds it.
session_rows AS (
  SELECT player, started_at, status, correct, wrong, MAX(copies) AS copies
  FROM (
    SELECT l.player, l.file, f2 AS started_at, f1 AS status, CAST(f7 AS BIGINT) AS correct,
           CAST(f8 AS BIGINT) AS wrong, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11,
           COUNT(*) AS copies
    FROM header_lines AS l
    JOIN file_kinds AS k ON k.player = l.player AND k.file = l.file
    WHERE k.is_sessions = 1 AND l.f0 = 'velmora_41_rule_checkup' AND l.f12 IS NULL
      AND l.f1 IN ('completed', 'stopped')
      AND regexp_full_match(l.f2, '\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d')
      AND regexp_full_match(l.f3, '\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d')
      AND CAST(substr(l.f2, 6, 2) AS INTEGER) BETWEEN 1 AND 12
      AND CAST(substr(l.f2, 9, 2) AS INTEGER) BETWEEN 1 AND 31
      AND CAST(substr(l.f2, 12, 2) AS INTEGER) <= 23
      AND CAST(substr(l.f2, 15, 2) AS INTEGER) <= 59
      AND CAST(substr(l.f2, 18, 2) AS INTEGER) <= 59
      AND CAST(substr(l.f3, 6, 2) AS INTEGER) BETWEEN 1 AND 12
      AND CAST(substr(l.f3, 9, 2) AS INTEGER) BETWEEN 1 AND 31
      AND CAST(substr(l.f3, 12, 2) AS INTEGER) <= 23
      AND CAST(substr(l.f3, 15, 2) AS INTEGER) <= 59
      AND CAST(substr(l.f3, 18, 2) AS INTEGER) <= 59
      AND regexp_full_match(l.f4, '-?\d{1,17}') AND CAST(l.f4 AS BIGINT) BETWEEN 0 AND 100000000
      AND regexp_full_match(l.f5, '[a-z-]{2,}')
      AND regexp_full_match(l.f6, '-?\d{1,17}') AND CAST(l.f6 AS BIGINT) BETWEEN 0 AND 1000000
      AND regexp_full_match(l.f7, '-?\d{1,17}') AND CAST(l.f7 AS BIGINT) BETWEEN 0 AND 1000000
      AND regexp_full_match(l.f8, '-?\d{1,17}') AND CAST(l.f8 AS BIGINT) BETWEEN 0 AND 1000000
      AND regexp_full_match(l.f9, '-?\d{1,17}') AND CAST(l.f9 AS BIGINT) BETWEEN 0 AND 1000000
      AND regexp_full_match(l.f10, '-?\d{1,17}') AND CAST(l.f10 AS BIGINT) BETWEEN 0 AND 1000000
      AND regexp_full_match(l.f11, '-?\d{1,17}') AND CAST(l.f11 AS BIGINT) = CAST(l.f7 AS BIGINT)
    GROUP BY ALL
  )
  GROUP BY player, started_at, status, correct, wrong, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9,
           f10, f11
),

session_list AS (
  SELECT s.player, s.started_at, s.status, s.correct, s.wrong
  FROM session_rows AS s, range(s.copies)
),

-- The check-up's trial rows that are whole, but for the start and the session key: the same for a
-- hundred rows, they are checked once per check-up in `groups`.
trial_rows AS (
  SELECT
    k.player, f0 AS started_at, f19 AS session_id, CAST(f1 AS BIGINT) AS trial_index,
    CAST(f2 AS BIGINT) AS block, f3 AS block_kind, f5 AS transition, f6 = '1' AS first_of_block,
    f7 = '1' AS scored, f14 = '1' AS correct, CAST(f15 AS BIGINT) AS rt_ms,
    f17 = '1' AS focus_lost,
    -- Exact copies are told by a hash of the line's fields rather than by the line itself.
    hash(f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19)
      AS line_hash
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
  WHERE k.is_trials = 1 AND l.f20 IS NULL AND l.f19 IS NOT NULL
    AND regexp_full_match(f1, '-?\d{1,17}') AND CAST(f1 AS BIGINT) BETWEEN 1 AND 1000000
    AND regexp_full_match(f2, '-?\d{1,17}') AND CAST(f2 AS BIGINT) BETWEEN 1 AND 1000
    AND f3 IN ('single', 'mixed') AND f4 IN ('color', 'shape')
    AND f6 IN ('0', '1') AND f7 IN ('0', '1') AND f14 IN ('0', '1') AND f17 IN ('0', '1')
    AND f5 IN ('first', 'repeat', 'switch') AND (f5 = 'first') = (f6 = '1')
    AND NOT (f3 = 'single' AND f5 = 'switch')
    AND f8 IN ('파랑', '주황') AND f9 IN ('동그라미', '별')
    AND f10 IN ('파랑 동그라미', '파랑 별', '주황 동그라미', '주황 별')
    AND f11 IN ('파랑 동그라미', '파랑 별', '주황 동그라미', '주황 별') AND f11 <> f10
    -- The right answer is the one option that shares the rule's attribute with the object.
    AND (CASE WHEN f4 = 'color' THEN split_part(f10, ' ', 1) = f8 ELSE split_part(f10, ' ', 2) = f9 END)
        <> (CASE WHEN f4 = 'color' THEN split_part(f11, ' ', 1) = f8 ELSE split_part(f11, ' ', 2) = f9 END)
    AND f12 = CASE WHEN (CASE WHEN f4 = 'color' THEN split_part(f10, ' ', 1) = f8
                              ELSE split_part(f10, ' ', 2) = f9 END)
                   THEN 'left' ELSE 'right' END
    AND f13 IN ('', 'left', 'right') AND (f14 = '1') = (f13 = f12)
    AND regexp_full_match(f15, '-?\d{1,17}') AND CAST(f15 AS BIGINT) BETWEEN 0 AND 86400000
    AND f16 IN ('key', 'mouse', 'touch')
    AND regexp_full_match(f18, '[a-z0-9_]+')
),

-- One row per question of a check-up: copies count once, a question with different rows keeps
-- none (it has one version when all its rows are one line).
questions AS (
  SELECT player, started_at, session_id, trial_index,
         MIN(line_hash) = MAX(line_hash) AS one_version, COUNT(*) AS rows,
         any_value(block) AS block, any_value(block_kind) AS block_kind,
         any_value(transition) AS transition, any_value(first_of_block) AS first_of_block,
         any_value(scored) AS scored, any_value(correct) AS correct, any_value(rt_ms) AS rt_ms,
         any_value(focus_lost) AS focus_lost
  FROM trial_rows
  GROUP BY player, started_at, session_id, trial_index
),

-- Each kept answer with its kind and whether it follows a wrong answer or a missing row. A
-- question with different rows stays here only to be counted: it has no fields, and the one after
-- it has no present predecessor.
answers AS (
  SELECT player, started_at, session_id, one_version, rows,
         CASE WHEN one_version THEN scored END AS scored,
         CASE WHEN one_version THEN correct END AS correct,
         CASE WHEN one_version THEN rt_ms END AS rt_ms,
         CASE WHEN one_version THEN focus_lost END AS focus_lost,
         CASE WHEN one_version THEN after_error END AS after_error,
         CASE WHEN one_version THEN kind END AS kind
  FROM (
    SELECT
      q.*,
      NOT first_of_block AND NOT COALESCE(
        LAG(trial_index) OVER w = trial_index - 1 AND LAG(one_version) OVER w
          AND LAG(block) OVER w = block AND LAG(correct) OVER w,
        FALSE) AS after_error,
      CASE WHEN NOT scored OR first_of_block OR transition = 'first' THEN NULL
           WHEN block_kind = 'single' THEN 'single'
           ELSE transition END AS kind
    FROM questions AS q
    WINDOW w AS (PARTITION BY player, started_at, session_id ORDER BY trial_index)
  ) AS a
),

-- The check-ups of trial rows: only those whose start is "YYYY-MM-DDTHH:MM:SS" with every part in
-- its range and whose key is whole and begins with it. The key's fields are checked as aggregates
-- (MIN of one value), so that the checks stay here, once per check-up, and are not moved down to
-- every row.
groups AS (
  SELECT player, started_at, session_id, trial_rows, conflicting_rows
  FROM (
    SELECT player, started_at, session_id,
           MIN(started_at) AS start_text, MIN(session_id) AS key_text,
           SUM(CASE WHEN one_version THEN 1 ELSE 0 END) AS trial_rows,
           SUM(CASE WHEN one_version THEN 0 ELSE rows END) AS conflicting_rows
    FROM answers
    GROUP BY player, started_at, session_id
  ) AS g
  WHERE regexp_full_match(start_text, '\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d')
    AND CAST(substr(start_text, 6, 2) AS INTEGER) BETWEEN 1 AND 12
    AND CAST(substr(start_text, 9, 2) AS INTEGER) BETWEEN 1 AND 31
    AND CAST(substr(start_text, 12, 2) AS INTEGER) <= 23
    AND CAST(substr(start_text, 15, 2) AS INTEGER) <= 59
    AND CAST(substr(start_text, 18, 2) AS INTEGER) <= 59
    AND length(key_text) <= 100 AND substr(key_text, 1, 19) = start_text
    AND regexp_full_match(key_text, '.{19}\.\d{3}[+-]\d\d:\d\d-[1-9]\d*-[0-9a-f]{8}')
),

usable AS (
  SELECT player, started_at, session_id, kind, rt_ms,
         ROW_NUMBER() OVER (PARTITION BY player, started_at, session_id, kind ORDER BY rt_ms) AS place,
         COUNT(*) OVER (PARTITION BY player, started_at, session_id, kind) AS n
  FROM answers
  WHERE kind IS NOT NULL AND NOT after_error AND NOT focus_lost AND correct
    AND rt_ms BETWEEN 200 AND 10000
),

usual AS (
  SELECT player, started_at, session_id, kind, any_value(n) AS n,
         CASE WHEN any_value(n) >= 5 THEN
           exp(AVG(CASE WHEN place > floor(0.1 * n) AND place <= n - floor(0.1 * n) THEN ln(rt_ms) END))
         END AS usual_ms
  FROM usable
  GROUP BY player, started_at, session_id, kind
),

errors AS (
  SELECT player, started_at, session_id, kind, COUNT(*) AS answered,
         SUM(CASE WHEN correct THEN 0 ELSE 1 END) AS wrong
  FROM answers
  WHERE kind IS NOT NULL AND NOT after_error
  GROUP BY player, started_at, session_id, kind
),

mixed AS (
  SELECT player, started_at, session_id,
         CASE WHEN COUNT(*) >= 5 THEN quantile_cont(rt_ms, 0.5) END AS mixed_median_ms
  FROM usable
  WHERE kind IN ('repeat', 'switch')
  GROUP BY player, started_at, session_id
),

scored AS (
  SELECT player, started_at, session_id, COUNT(*) AS answered,
         SUM(CASE WHEN correct THEN 1 ELSE 0 END) AS correct
  FROM answers
  WHERE scored
  GROUP BY player, started_at, session_id
),

-- Session rows and trial groups of one second paired where the second holds one of each.
seconds AS (
  SELECT player, started_at,
         (SELECT COUNT(*) FROM session_list AS s
          WHERE s.player = g.player AND s.started_at = g.started_at) AS session_count,
         COUNT(*) AS group_count
  FROM groups AS g
  GROUP BY player, started_at
),

checkups AS (
  SELECT g.player, g.started_at, g.session_id, s.status, s.started_at IS NOT NULL AS has_row
  FROM groups AS g
  LEFT JOIN seconds AS c ON c.player = g.player AND c.started_at = g.started_at
  LEFT JOIN session_list AS s
    ON s.player = g.player AND s.started_at = g.started_at
       AND c.session_count = 1 AND c.group_count = 1
  UNION ALL
  SELECT s.player, s.started_at, '' AS session_id, s.status, TRUE AS has_row
  FROM session_list AS s
  LEFT JOIN seconds AS c ON c.player = s.player AND c.started_at = s.started_at
  WHERE c.started_at IS NULL OR NOT (c.session_count = 1 AND c.group_count = 1)
)

SELECT
  k.player, k.started_at, k.session_id, CASE WHEN k.has_row THEN 1 ELSE 0 END AS has_session_row,
  COALESCE(k.status, '') AS status,
  COALESCE(g.trial_rows, 0) AS trial_rows, COALESCE(g.conflicting_rows, 0) AS conflicting_rows,
  COALESCE(sc.answered, 0) AS answered, COALESCE(sc.correct, 0) AS correct,
  COALESCE(us.n, 0) AS single_usable, COALESCE(ur.n, 0) AS repeat_usable,
  COALESCE(uw.n, 0) AS switch_usable,
  us.usual_ms AS single_ms, ur.usual_ms AS repeat_ms, uw.usual_ms AS switch_ms,
  ur.usual_ms - us.usual_ms AS mixing_cost_ms, uw.usual_ms - ur.usual_ms AS switch_cost_ms,
  COALESCE(es.answered, 0) AS single_answered, COALESCE(es.wrong, 0) AS single_wrong,
  COALESCE(er.answered, 0) AS repeat_answered, COALESCE(er.wrong, 0) AS repeat_wrong,
  COALESCE(ew.answered, 0) AS switch_answered, COALESCE(ew.wrong, 0) AS switch_wrong,
  CASE WHEN es.answered >= 5 THEN es.wrong / es.answered END AS single_error_rate,
  CASE WHEN er.answered >= 5 THEN er.wrong / er.answered END AS repeat_error_rate,
  CASE WHEN ew.answered >= 5 THEN ew.wrong / ew.answered END AS switch_error_rate,
  m.mixed_median_ms,
  CASE
    WHEN COALESCE(sc.answered, 0) = 0 THEN NULL
    WHEN sc.correct / sc.answered > 0.8 THEN
      CASE WHEN m.mixed_median_ms IS NOT NULL THEN
        5 * sc.correct / sc.answered
        + 5 * (ln(3000) - ln(greatest(500, least(3000, m.mixed_median_ms))))
            / (ln(3000) - ln(500))
      END
    ELSE 5 * sc.correct / sc.answered
  END AS score
FROM checkups AS k
LEFT JOIN groups AS g
  ON g.player = k.player AND g.started_at = k.started_at AND g.session_id = k.session_id
LEFT JOIN scored AS sc
  ON sc.player = k.player AND sc.started_at = k.started_at AND sc.session_id = k.session_id
LEFT JOIN usual AS us ON us.player = k.player AND us.started_at = k.started_at
  AND us.session_id = k.session_id AND us.kind = 'single'
LEFT JOIN usual AS ur ON ur.player = k.player AND ur.started_at = k.started_at
  AND ur.session_id = k.session_id AND ur.kind = 'repeat'
LEFT JOIN usual AS uw ON uw.player = k.player AND uw.started_at = k.started_at
  AND uw.session_id = k.session_id AND uw.kind = 'switch'
LEFT JOIN errors AS es ON es.player = k.player AND es.started_at = k.started_at
  AND es.session_id = k.session_id AND es.kind = 'single'
LEFT JOIN errors AS er ON er.player = k.player AND er.started_at = k.started_at
  AND er.session_id = k.session_id AND er.kind = 'repeat'
LEFT JOIN errors AS ew ON ew.player = k.player AND ew.started_at = k.started_at
  AND ew.session_id = k.session_id AND ew.kind = 'switch'
LEFT JOIN mixed AS m
  ON m.player = k.player AND m.started_at = k.started_at AND m.session_id = k.session_id
ORDER BY k.player, k.started_at, k.session_id;
