#!/usr/bin/env python3
"""Writes a large pool of made-up questions for the sysop tool's benchmarks.

    make_pool.py FORM COUNT OUT

FORM is `pack` (the source form with a header and @category/@difficulty lines,
ten categories, a two-choice question in every ten), `source` (a source of
today: no @ line, four choices each), `dat` (a question file of COUNT records
numbered 1 to 199 and on from 201, record 200 last: a file far too big for the
door, whose every record past 199 is never asked) or `json` (an Open Trivia
Database response holding COUNT results). The text is plain ASCII and every
question is unlike every other, so the tool does its whole work on each."""

import json
import sys

CATEGORIES = ["Science", "Nature", "History", "Geography", "Literature", "Music", "Film and TV", "Sport",
              "Computing", "General knowledge"]
DIFFICULTIES = ["easy", "medium", "hard"]


def question(n, two_choice=True):
    """Question n: its text, its choices (the right one first) and its answer line."""
    if two_choice and n % 10 == 9:
        return f"Made-up statement number {n} of the benchmark pool is true.", ["True", "False"], \
            f"Statement {n} of the pool is true, as every such statement is."
    return (f"Which number follows {n} in the made-up pool of benchmark questions?",
            [str(n + 1), str(n + 2), str(n + 3), str(n - 1)],
            f"The number {n + 1} follows {n}, since every question here asks the same.")


def write_source(out, count, directives):
    if directives:
        out.write("@title A benchmark pool\n@author bench/make_pool.py\n@licence Made up for the benchmarks\n"
                  "@source bench/make_pool.py\n\n")
    per = (count + len(CATEGORIES) - 1) // len(CATEGORIES)
    for n in range(count):
        if directives and n % per == 0:
            out.write(f"@category {CATEGORIES[n // per]}\n\n")
        if directives and n % 1000 == 0:
            out.write(f"@difficulty {DIFFICULTIES[(n // 1000) % 3]}\n\n")
        text, choices, answer = question(n, directives)
        right = n % len(choices)
        order = choices[1:right + 1] + [choices[0]] + choices[right + 1:]
        out.write(text + "\n")
        for i, c in enumerate(order):
            out.write(("* " if i == right else "") + c + "\n")
        out.write("= " + answer + "\n\n")


def write_dat(out, count):
    # Numbered 1 to 199, then on from 201, so that record 200 stands last as
    # in a door's file and every record past 199 is one the door never asks.
    for n in (k + 1 if k < 199 else k + 2 for k in range(count)):
        text, choices, answer = question(n)
        out.write(f"{n}\r\n{text}\r\n1) {choices[0]}    2) {choices[1]}\r\n3) {choices[2] if len(choices) > 2 else '-'}"
                  f"    4) {choices[3] if len(choices) > 3 else '-'}\r\n{answer}\r\n1\r\n")
    out.write("200\r\nThe last record brings the game back to question 1.\r\n-\r\n-\r\n-\r\n1\r\n")


def write_json(out, count):
    out.write('{"response_code":0,"results":[')
    for n in range(count):
        text, choices, _ = question(n)
        record = {"type": "boolean" if len(choices) == 2 else "multiple",
                  "difficulty": DIFFICULTIES[n % 3], "category": CATEGORIES[n % len(CATEGORIES)],
                  "question": text.replace("benchmark", "&quot;benchmark&quot;"),
                  "correct_answer": choices[0], "incorrect_answers": choices[1:]}
        out.write(("," if n else "") + json.dumps(record, separators=(",", ":")))
    out.write("]}\n")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("pack", "source", "dat", "json"):
        sys.exit(__doc__)
    form, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, "w", encoding="ascii", newline="") as out:
        if form in ("pack", "source"):
            write_source(out, count, form == "pack")
        elif form == "dat":
            write_dat(out, count)
        else:
            write_json(out, count)


if __name__ == "__main__":
    main()
