"""Every keyword of every component with hostile values: wrong types, NaN,
infinities, huge and negative numbers.

The keywords are read from the methods' own signatures, so a new widget or
property is covered without touching this file. Each group of values runs in
an application of its own that must end normally after drawing everything it
declared; a call may only return or raise RuntimeError, TypeError or
ValueError, and a type error names the keyword it is about.
"""

import pytest

METHODS = ["panel", "label", "button", "input", "progress", "slider", "checkbox", "switcher", "segmented"]

# group -> [(label, Python source of the value)]
WRONG_TYPES = [("object", "object()"), ("str", "'text'"), ("list", "[1, 2]"), ("dict", "{'a': 1}"),
               ("callable", "lambda *a: None"), ("mixed tuple", "(1, 'x')"), ("bytes", "b'\\xff\\xfe'"),
               ("enum", "kav.Easing.Linear"), ("nested", "((1, 2), (3, 4))")]
NOT_FINITE = [("nan", "math.nan"), ("nan pair", "(math.nan, math.nan)"), ("nan colour", "(math.nan,) * 4"),
              ("nan border", "(math.nan, (1, 0, 0))"), ("nan shadow", "(math.nan, math.nan, (0, 0, 0))")]
INFINITE = [("inf", "math.inf"), ("-inf", "-math.inf"), ("inf pair", "(math.inf, math.inf)"),
            ("-inf pair", "(-math.inf, -math.inf)"), ("inf colour", "(math.inf,) * 3"),
            ("inf border", "(math.inf, (1, 0, 0))"), ("inf shadow", "(math.inf, 0, math.inf, (0, 0, 0))")]
HUGE = [("1e30", "1e30"), ("10**30", "10**30"), ("10**400", "10**400"), ("2**31", "2**31"),
        ("huge pair", "(1e30, 1e30)"), ("1e8 pair", "(1e8, 1e8)"), ("huge colour", "(1e30,) * 4"),
        ("huge border", "(1e30, (1, 0, 0))"), ("huge shadow", "(1e30, 1e30, 1e30, (0, 0, 0))"),
        ("1e9", "1e9"), ("long text", "'x' * 100000")]
NEGATIVE = [("-1", "-1"), ("-1e6", "-1e6"), ("-2**31", "-2**31 - 1"), ("negative pair", "(-5, -5)"),
            ("negative sides", "(-1, -1, -1, -1)"), ("negative colour", "(-1, -1, -1, -1)"),
            ("negative border", "(-3, (1, 0, 0))"), ("negative shadow", "(-3, -3, -3, (0, 0, 0))")]

# (group name, values, methods): the huge values run one component per
# application, so that a renderer failure points at the component.
GROUPS = [("wrong types", WRONG_TYPES, METHODS), ("not finite", NOT_FINITE, METHODS),
          ("infinite", INFINITE, METHODS), ("negative", NEGATIVE, METHODS)]
GROUPS += [(f"huge {method}", HUGE, [method]) for method in METHODS]

SCRIPT = r'''
import math

import _reziz as kav
from scenario import record, run

METHODS = %(methods)r
VALUES = [(label, eval(source)) for label, source in %(values)r]


def keywords(method):
    """The parameter names of the method's signature line, after self."""
    first = getattr(kav.UIContext, method).__doc__.splitlines()[0]
    inner = first[first.index("(") + 1:first.rindex(")")]
    return [part.split(":")[0].strip() for part in inner.split(", ")][1:]


def compose(ctx, frame, n):
    for method in METHODS:
        declare = getattr(ctx, method)
        for keyword in keywords(method):
            for label, value in VALUES:
                key = f"{method}.{keyword}.{label}"
                try:
                    if keyword == "id":
                        declare(value)
                    else:
                        declare(key, **{keyword: value})
                    outcome = "ok"
                except (RuntimeError, TypeError, ValueError) as exc:
                    outcome = f"{type(exc).__name__}: {exc}"
                record(key, outcome)
    record("declared", n)


run(compose, passes=3)
'''


@pytest.mark.parametrize("group, values, methods", GROUPS, ids=[g[0] for g in GROUPS])
def test_hostile_values_never_end_the_process(scenario, group, values, methods):
    result = scenario(SCRIPT % {"methods": methods, "values": values}, timeout=180)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    assert result["declared"] == 3, "every pass declared everything"
    outcomes = {key: value for key, value in result.results.items() if key.count(".") >= 2}
    assert outcomes, result.describe()
    for key, outcome in outcomes.items():
        keyword = key.split(".")[1]
        if outcome.startswith(("RuntimeError", "TypeError")) and "expected" in outcome:
            assert outcome.split(": ", 1)[1].startswith(f"{keyword}:"), (key, outcome)
    # a value of an unrelated type is refused with the keyword's name
    if group == "wrong types":
        for key, outcome in outcomes.items():
            if key.endswith(".object"):
                keyword = key.split(".")[1]
                assert outcome.startswith(("RuntimeError", "TypeError")), (key, outcome)
                assert f"{keyword}:" in outcome, (key, outcome)
