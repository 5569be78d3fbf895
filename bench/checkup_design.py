#!/usr/bin/python3
"""Design study of the weekly check-up: simulated people with known costs play candidate check-ups;
the table gives, per design and estimator, the standard error of one check-up's switch and mixing
costs, their test-retest reliability (one check-up, four pooled), the share of unchanging people
shown an arrow, the share shown a falling switch cost, the length for a player answering in 1.4 s,
and the bias from practice for other block orders. It ends with the palette seen through simulated
colour-vision deficiencies.

    /usr/bin/python3 bench/checkup_design.py [seed] [people]     (defaults 2031 200)

Needs Debian's python3-numpy and python3-scipy (apt-get install python3-numpy python3-scipy);
installs nothing itself. Takes a few minutes. Model and assumptions: see MODEL below.
"""
import sys
import time

import numpy as np
from scipy import stats

SEED = int(sys.argv[1]) if len(sys.argv) > 1 else 2031
PEOPLE = int(sys.argv[2]) if len(sys.argv) > 2 else 200
BOOT = 1000  # bootstrap resamples per range, as in the C++ measures

# ---------------------------------------------------------------------------------------------
# The model of a player. Everything the issue fixes, and every other assumption, named here.
MODEL = dict(
    median_low=1.0, median_high=1.6,  # single-rule median, uniform between people (s)
    sigma=0.30,           # log-normal spread of one person's answers
    mix_mean=250.0,       # mean true mixing cost (ms): older adults' are large
    switch_mean=150.0,    # mean true local switch cost (ms)
    cost_sd=100.0,        # people differ by this much in each cost (ms)
    cost_corr=0.3,        # correlation of a person's two costs
    proportional=True,    # a cost raises the condition's median; the spread scales with it
    pace_sd=0.08,         # a check-up day's own pace, multiplying every time (log SD)
    day_cost_sd=0.0,      # extra week-to-week wobble of a true cost (ms); 0 = none
    err=(0.04, 0.05, 0.06),  # error rate: single-rule, repeat, switch (mean 5 %)
    outlier_p=0.03,       # slow outliers: +U(1, 4) s
    post_error=1.15,      # the answer after an error is 15 % slower
    practice=0.10,        # within-session speed-up: x(1 + 0.10 exp(-i / 40)), i = scored index
    practice_tau=40.0,
)
# Length: a player answering in 1.4 s on average; the parts that are not answers.
ANSWER_S = 1.4
ITI_S = 0.8            # constant: 0.5 s feedback + 0.3 s blank
PRACTICE_FEEDBACK_S = 1.5  # practice answers get a longer, explaining feedback instead
INSTRUCTION_S = 12.0   # per instruction screen (welcome; colour; shape; mixed)
INSTRUCTION_SCREENS = 4
MIXED_PRACTICE = 7     # the short mixed practice (first + 3 switches + 3 repeats)
BLOCK_CUE_S = 3.0      # a short "now: colour only" screen before each scored block after the first
REST_S = 20.0

ORDERS = {"CSMSC": "CSMMSC", "CSM": "CSMM", "MCS": "MMCS"}  # M twice: the halves around the rest


def length_minutes(single, mixed_half, practice, blocks_after_first):
    scored = 4 * single + 2 * mixed_half
    prac = 2 * practice + MIXED_PRACTICE  # colour, shape, then a short mixed practice
    s = (INSTRUCTION_SCREENS * INSTRUCTION_S + blocks_after_first * BLOCK_CUE_S + REST_S
         + prac * (ANSWER_S + PRACTICE_FEEDBACK_S) + scored * (ANSWER_S + ITI_S))
    return s / 60


# ---------------------------------------------------------------------------------------------
# A check-up's plan: condition per scored question (0 single, 1 repeat, 2 switch, -1 first).
def mixed_sequence(rng, size):
    """A mixed half: first question, then equal switches and repeats in random order with no rule
    run longer than four and no switch run longer than four (as the C++ generator)."""
    k = (size - 1) // 2
    while True:
        t = rng.permutation(np.r_[np.ones(k, int), np.full(size - 1 - k, 2)])
        ok, rep, sw = True, 0, 0
        for x in t:
            rep, sw = (rep + 1, 0) if x == 1 else (0, sw + 1)
            if rep > 3 or sw > 4:
                ok = False
                break
        if ok:
            return np.r_[-1, t]


def plan(rng, order, single, mixed_half):
    cond, block = [], []
    for b, kind in enumerate(ORDERS[order]):
        seq = mixed_sequence(rng, mixed_half) if kind == "M" else np.r_[-1, np.zeros(single - 1, int)]
        cond.append(seq)
        block.append(np.full(len(seq), b))
    return np.concatenate(cond), np.concatenate(block)


def people(rng, n):
    cov = MODEL["cost_sd"] ** 2 * np.array([[1, MODEL["cost_corr"]], [MODEL["cost_corr"], 1]])
    costs = rng.multivariate_normal([MODEL["mix_mean"], MODEL["switch_mean"]], cov, n)
    med = rng.uniform(MODEL["median_low"], MODEL["median_high"], n) * 1000
    return med, costs[:, 0], costs[:, 1]


def play(rng, cond, block, med, mix, sw, practice_done):
    """Answer times (ms) and the usable mask of one check-up."""
    pace = np.exp(MODEL["pace_sd"] * rng.standard_normal())
    mix = mix + MODEL["day_cost_sd"] * rng.standard_normal()
    sw = sw + MODEL["day_cost_sd"] * rng.standard_normal()
    n = len(cond)
    extra = np.where(cond == 0, 0.0, mix) + np.where(cond == 2, sw, 0.0)
    i = practice_done + np.arange(n)
    speed = pace * (1 + MODEL["practice"] * np.exp(-i / MODEL["practice_tau"]))
    noise = np.exp(MODEL["sigma"] * rng.standard_normal(n))
    if MODEL["proportional"]:
        rt = (med + extra) * speed * noise
    else:
        rt = med * speed * noise + extra * speed
    p_err = np.choose(np.maximum(cond, 0), MODEL["err"])
    p_err = np.where(cond < 0, MODEL["err"][1], p_err)
    wrong = rng.random(n) < p_err
    after_error = np.r_[False, wrong[:-1]] & np.r_[False, block[1:] == block[:-1]]
    rt = np.where(after_error, rt * MODEL["post_error"], rt)
    outlier = rng.random(n) < MODEL["outlier_p"]
    rt = np.rint(rt + outlier * rng.uniform(1000, 4000, n))
    usable = (cond >= 0) & ~wrong & ~after_error & (rt >= 200) & (rt <= 10000)
    return rt, usable


# ---------------------------------------------------------------------------------------------
# Estimators of a condition's usual time (ms); a cost is a difference of two of them.
def trimmed_log(x, cut):
    return np.exp(stats.trim_mean(np.log(x), cut, axis=-1))


ESTIMATORS = {
    "median": lambda x: np.median(x, axis=-1),
    "mean": lambda x: np.mean(x, axis=-1),
    "log mean": lambda x: np.exp(np.mean(np.log(x), axis=-1)),
    "log trim 10%": lambda x: trimmed_log(x, 0.10),
    "log trim 20%": lambda x: trimmed_log(x, 0.20),
}


def costs_of(rt, usable, cond, est):
    by = [rt[usable & (cond == c)] for c in range(3)]
    u = [est(v) for v in by]
    return u[1] - u[0], u[2] - u[1], by  # mixing, switch, answers by condition


def boot_diff_range(rng, a_late, b_late, a_early, b_early, est):
    """95 % percentile range of (a - b)_late - (a - b)_early, each condition of each half
    resampled on its own."""
    def rep(x):
        return est(x[rng.integers(0, len(x), (BOOT, len(x)))])
    d = (rep(a_late) - rep(b_late)) - (rep(a_early) - rep(b_early))
    return np.percentile(d, [2.5, 97.5])


# ---------------------------------------------------------------------------------------------
def study(design, est_name, rng, sessions=8, arrows=True, fall="linear"):
    order, single, mixed_half, practice = design
    est = ESTIMATORS[est_name]
    practice_done = 2 * practice + MIXED_PRACTICE
    med, mix, sw = people(rng, PEOPLE)
    err_mix, err_sw = [], []
    one = np.zeros((PEOPLE, 2, 2))     # first two check-ups' estimates (mixing, switch)
    four = np.zeros((PEOPLE, 2, 2))    # pooled weeks 1-4 and 5-8
    false_arrow = np.zeros(2)
    down = 0
    for p in range(PEOPLE):
        pooled = [[[], [], []], [[], [], []]]
        for s in range(sessions):
            cond, block = plan(rng, order, single, mixed_half)
            rt, usable = play(rng, cond, block, med[p], mix[p], sw[p], practice_done)
            m, w, by = costs_of(rt, usable, cond, est)
            err_mix.append(m - mix[p])
            err_sw.append(w - sw[p])
            if s < 2:
                one[p, s] = m, w
            for c in range(3):
                pooled[s >= sessions // 2][c].append(by[c])
        halves = [[np.concatenate(h[c]) for c in range(3)] for h in pooled]
        for h in range(2):
            u = [est(v) for v in halves[h]]
            four[p, h] = u[1] - u[0], u[2] - u[1]
        if not arrows:
            continue
        e, la = halves
        for k, (a, b) in enumerate([(1, 0), (2, 1)]):  # mixing, switch
            lo, hi = boot_diff_range(rng, la[a], la[b], e[a], e[b], est)
            false_arrow[k] += lo > 0 or hi < 0
        # The same person, whose switch cost falls by 150 ms over the 8 weeks.
        fall_by = 150.0
        pooled = [[[], [], []], [[], [], []]]
        for s in range(sessions):
            if fall == "linear":
                shift = fall_by / 2 - fall_by * s / (sessions - 1)
            else:
                shift = fall_by / 2 if s < sessions // 2 else -fall_by / 2
            cond, block = plan(rng, order, single, mixed_half)
            rt, usable = play(rng, cond, block, med[p], mix[p], sw[p] + shift, practice_done)
            _, _, by = costs_of(rt, usable, cond, est)
            for c in range(3):
                pooled[s >= sessions // 2][c].append(by[c])
        e, la = [[np.concatenate(h[c]) for c in range(3)] for h in pooled]
        lo, hi = boot_diff_range(rng, la[2], la[1], e[2], e[1], est)
        down += hi < 0

    def r(x):
        return np.corrcoef(x[:, 0], x[:, 1])[0, 1]
    if not arrows:
        false_arrow[:] = np.nan
        down = np.nan
    return dict(
        se_mix=np.sqrt(np.mean(np.square(err_mix))), se_sw=np.sqrt(np.mean(np.square(err_sw))),
        bias_mix=np.mean(err_mix), bias_sw=np.mean(err_sw),
        r1_mix=r(one[:, :, 0]), r1_sw=r(one[:, :, 1]),
        r4_mix=r(four[:, :, 0]), r4_sw=r(four[:, :, 1]),
        false_mix=100 * false_arrow[0] / PEOPLE, false_sw=100 * false_arrow[1] / PEOPLE,
        power=100 * down / PEOPLE,
        minutes=length_minutes(single, mixed_half, practice, len(ORDERS[order]) - 2),
    )


HEADER = (f"{'design':<26}{'estimator':<14}{'SE mix':>7}{'SE sw':>7}{'r1 mix':>7}{'r1 sw':>7}"
          f"{'r4 mix':>7}{'r4 sw':>7}{'FA mix':>7}{'FA sw':>7}{'power':>7}{'min':>6}")


def row(design, est_name, res):
    order, single, mixed_half, practice = design
    name = f"{order} 4x{single}+2x{mixed_half} p{practice}"
    return (f"{name:<26}{est_name:<14}{res['se_mix']:7.0f}{res['se_sw']:7.0f}{res['r1_mix']:7.2f}"
            f"{res['r1_sw']:7.2f}{res['r4_mix']:7.2f}{res['r4_sw']:7.2f}{pct(res['false_mix'])}"
            f"{pct(res['false_sw'])}{pct(res['power'])}{res['minutes']:6.1f}")


def pct(x):
    return f"{'-':>7}" if np.isnan(x) else f"{x:6.1f}%"


# ---------------------------------------------------------------------------------------------
# The palette through Machado, Oliveira & Fernandes (2009) simulations at severity 1.0.
MACHADO = {
    "normal": np.eye(3),
    "protanopia": np.array([[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                            [-0.003882, -0.048116, 1.051998]]),
    "deuteranopia": np.array([[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                              [-0.011820, 0.042940, 0.968881]]),
    "tritanopia": np.array([[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
                            [0.004733, 0.691367, 0.303900]]),
}
PALETTE = {"파랑 (blue)": (20, 70, 170), "주황 (amber orange)": (245, 170, 0)}
CARD = (255, 255, 255)
OUTLINE = (40, 40, 40)


def to_linear(c):
    c = np.asarray(c, float) / 255
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def lab(linear):
    xyz = np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722],
                    [0.0193, 0.1192, 0.9505]]) @ linear
    t = xyz / np.array([0.95047, 1.0, 1.08883])
    f = np.where(t > (6 / 29) ** 3, np.cbrt(t), t / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.array([116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])])


def contrast(a, b):
    ya, yb = (float(np.array([0.2126, 0.7152, 0.0722]) @ np.clip(x, 0, 1)) for x in (a, b))
    return (max(ya, yb) + 0.05) / (min(ya, yb) + 0.05)


def palette_report():
    print("\nPalette seen through simulated colour-vision deficiencies (Machado et al. 2009, "
          "severity 1.0; CIE L*a*b*, D65):")
    (na, ca), (nb, cb) = PALETTE.items()
    print(f"  {na} sRGB {ca}  vs  {nb} sRGB {cb}")
    print(f"  {'vision':<14}{'L* blue':>8}{'L* amber':>9}{'dL*':>6}{'dE76':>6}"
          f"{'blue:card':>10}{'amber:outline':>14}")
    for name, m in MACHADO.items():
        la_, lb_ = (np.clip(m @ to_linear(c), 0, 1) for c in (ca, cb))
        a, b = lab(la_), lab(lb_)
        print(f"  {name:<14}{a[0]:8.0f}{b[0]:9.0f}{abs(a[0] - b[0]):6.0f}"
              f"{np.linalg.norm(a - b):6.0f}{contrast(la_, to_linear(CARD)):9.1f}:1"
              f"{contrast(lb_, to_linear(OUTLINE)):12.1f}:1")


def main():
    t0 = time.time()
    print(f"Check-up design study: {PEOPLE} simulated people per row, seed {SEED}, {BOOT} "
          f"bootstrap resamples per range")
    print("Model:", ", ".join(f"{k}={v}" for k, v in MODEL.items()))
    print(f"Length: answers {ANSWER_S} s + constant interval {ITI_S} s; practice answers "
          f"{ANSWER_S} + {PRACTICE_FEEDBACK_S} s; {INSTRUCTION_SCREENS} instruction screens of "
          f"{INSTRUCTION_S:.0f} s; {BLOCK_CUE_S:.0f} s cue before each later block; rest "
          f"{REST_S:.0f} s")
    print("Design: order (C colour, S shape, M mixed half), 4 single-rule blocks x size + 2 mixed "
          "halves x size, practice p per rule (+ 7 mixed)")
    print("Columns: SE = RMS error of one check-up's cost against the person's true cost (ms); "
          "r1 = test-retest r of two check-ups; r4 = of weeks 1-4 pooled against weeks 5-8 pooled;")
    print("  FA = unchanging people shown an arrow (halves of 8 weekly check-ups, 95 % bootstrap "
          "range of the difference leaves out 0);")
    print("  power = people whose switch cost falls linearly by 150 ms from week 1 to week 8 "
          "shown falling; min = length for a 1.4 s player\n")

    # Estimators on one design, without arrows (they only change the SE and reliability columns).
    base = ("CSMSC", 8, 51, 4)
    print("Estimators (first question of a block and the answer after an error left out):")
    print(HEADER)
    for est_name in ESTIMATORS:
        rng = np.random.default_rng(SEED)
        print(row(base, est_name, study(base, est_name, rng, arrows=False)))

    est_name = "log trim 10%"
    print(f"\nDesigns with the {est_name} estimator:")
    print(HEADER)
    # Within 7 minutes the scored questions are fixed (134): how to share them out; then what
    # longer check-ups would give.
    designs = [("CSMSC", 6, 55, 4), ("CSMSC", 8, 51, 4), ("CSMSC", 10, 47, 4),
               ("CSMSC", 14, 39, 4), ("CSMSC", 12, 75, 4), ("CSMSC", 16, 101, 4),
               ("CSMSC", 20, 131, 4)]
    results = {}
    for d in designs:
        rng = np.random.default_rng(SEED)
        results[d] = study(d, est_name, rng)
        print(row(d, est_name, results[d]))
    fitting = [d for d in designs if results[d]["minutes"] <= 7.0]
    # Of those within the length, the one whose worse standard error is least.
    chosen = min(fitting, key=lambda d: max(results[d]["se_mix"], results[d]["se_sw"]))

    print("\nThe chosen design under other assumptions (sensitivity):")
    print(HEADER)
    variants = [("step: weeks 5-8 150 ms below weeks 1-4", dict(), "step"),
                ("costs shift times (not proportional)", dict(proportional=False), "linear"),
                ("weekly true-cost wobble SD 30 ms", dict(day_cost_sd=30.0), "linear"),
                ("no within-session practice", dict(practice=0.0), "linear")]
    saved = dict(MODEL)
    for label, change, fall in variants:
        MODEL.update(change)
        rng = np.random.default_rng(SEED)
        print(row(chosen, est_name, study(chosen, est_name, rng, fall=fall)) + "  " + label)
        MODEL.clear()
        MODEL.update(saved)

    print("\nBlock order against practice (mean error of one check-up's cost, ms; model as above):")
    for order in ORDERS:
        d = (order, chosen[1], chosen[2], chosen[3])
        rng = np.random.default_rng(SEED)
        res = study(d, est_name, rng, arrows=False)
        print(f"  {order:<6} mixing bias {res['bias_mix']:+6.1f}  switch bias {res['bias_sw']:+6.1f}")

    print(f"\nChosen (within 7 minutes, the least worse SE): order {chosen[0]}, single-rule blocks of "
          f"{chosen[1]}, mixed halves of {chosen[2]}, practice {chosen[3]} per rule + "
          f"{MIXED_PRACTICE} mixed; estimator {est_name}")
    palette_report()
    print(f"\n({time.time() - t0:.0f} s)")


if __name__ == "__main__":
    main()
