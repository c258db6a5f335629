#!/usr/bin/env python3
# CheckBracedAssertions.py ROOT [EXCLUDED...]: finds a gtest assertion or expectation standing
# alone as the body of an if, else, for or while. gtest's macros expand to an if/else of their
# own, so gcc reads `if (c) ASSERT_...;` as an ambiguous else and stops a build made with
# warnings as errors (-Wdangling-else), where clang says nothing; a loop's body is the same
# statement one step away (`for (...) if (c) EXPECT_...;`). Braced, every compiler reads it
# alike. Comments, strings and preprocessor lines are skipped; folders named build* and EXCLUDED
# (relative to ROOT) are not looked into.
import os, re, sys

from SourceCpp import strip, tokens, sources

ASSERTION = re.compile(r'^((ASSERT|EXPECT|GTEST)_[A-Z0-9_]+|FAIL|SUCCEED|ADD_FAILURE(_AT)?)$')

def fermante(toks, i):
    """The index just past the parenthesis that closes the one at toks[i]."""
    profondeur = 0
    for j in range(i, len(toks)):
        if toks[j][0] == '(':
            profondeur += 1
        elif toks[j][0] == ')':
            profondeur -= 1
            if profondeur == 0:
                return j + 1
    return len(toks)

def scan(path):
    toks = tokens(strip(open(path, encoding='utf-8', errors='replace').read()))
    found = []
    for i, (t, ligne) in enumerate(toks):
        if t in ('if', 'for', 'while') and i + 1 < len(toks) and toks[i + 1][0] == '(':
            corps = fermante(toks, i + 1)
            # `if constexpr (...)` and `do ... while (...);` have their own shapes.
        elif t == 'if' and i + 2 < len(toks) and toks[i + 1][0] == 'constexpr':
            corps = fermante(toks, i + 2)
        elif t == 'else':
            corps = i + 1
        else:
            continue
        if corps < len(toks) and ASSERTION.match(toks[corps][0]):
            found.append((ligne, t, toks[corps][0]))
    return found

def main():
    racine = os.path.abspath(sys.argv[1])
    exclus = {os.path.normpath(e) for e in sys.argv[2:]}
    fautes = 0
    for p in sources(racine, exclus):
        for ligne, mot, macro in scan(p):
            print(f'{os.path.relpath(p, racine)}:{ligne}: {macro} as the unbraced body of "{mot}"')
            fautes += 1
    if fautes:
        print(f'{fautes} unbraced assertion(s): gcc reads them as an ambiguous else; brace each body')
        return 1
    print('conventions: every assertion in a condition or a loop is braced')
    return 0

sys.exit(main())
