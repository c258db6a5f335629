#!/usr/bin/env python3
"""Runs again, once, the test entries whose only fault was the leak checker's own crash.

At a process's exit the leak checker stops every thread from a tracer of its own; that tracer
dies now and then of a segmentation fault ("Tracer caught signal 11" then "LeakSanitizer has
encountered a fatal error"), reporting no leak and failing a program whose tests all passed. With
a hundred leak-checked entries it fails some runs for nothing, so such an entry gets one more run.

An entry is run again only when its output carries both lines of that signature, its tests all
passed (the gtest summary says so and lists no failure) and nothing else went wrong (no sanitizer
report, no time-out). Any other failure stays one, and so does a second failure of the run again.

Usage: relance-traceur.py <ctest build directory> <ctest's printed output>
It reads the failures of the last ctest run in that directory (their outputs from its log, and the
kind of each failure from what ctest printed: a time-out or a crash on a signal shows there only),
prints what it runs again and why, and exits 0 only when every failure was such a crash and its
run again passed.
"""
import os
import re
import subprocess
import sys

SIGNAL_TRACEUR = re.compile(r"^Tracer caught signal 11\b", re.M)
ERREUR_FATALE = re.compile(r"LeakSanitizer has encountered a fatal error", re.M)
GTEST_REUSSI = re.compile(r"^\[  PASSED  \] \d+ tests?\.", re.M)
GTEST_ECHEC = re.compile(r"^\[  FAILED  \]", re.M)
# Any report of a sanitizer (a leak found, an address error, an undefined behaviour) is a finding,
# never the tracer's crash.
RAPPORT_SANITISEUR = re.compile(
    r"ERROR: (?:Address|Leak|Thread|Memory|UndefinedBehavior)Sanitizer:|runtime error:|"
    r"^SUMMARY: \w+Sanitizer", re.M)


def sorties_par_entree(journal):
    """The output and the verdict of each entry of a ctest log: {name: (output, verdict)}."""
    entrees = {}
    bloc = re.compile(
        r"^\d+/\d+ Test: (?P<nom>.+?)\n.*?^Output:\n-+\n(?P<sortie>.*?)^<end of output>\n"
        r"(?P<fin>.*?)^\"(?P=nom)\" end time:", re.M | re.S)
    for m in bloc.finditer(journal):
        verdict = "passed" if re.search(r"^Test Passed\.", m.group("fin"), re.M) else "failed"
        entrees[m.group("nom")] = (m.group("sortie"), verdict)
    return entrees


def raison_de_relancer(sortie):
    """Why the entry may run again, or None when its failure is a failure."""
    if not (SIGNAL_TRACEUR.search(sortie) and ERREUR_FATALE.search(sortie)):
        return None
    if RAPPORT_SANITISEUR.search(sortie):
        return None
    reussi = GTEST_REUSSI.search(sortie)
    if not reussi or GTEST_ECHEC.search(sortie):
        return None
    return ("the leak checker's tracer crashed at exit (\"Tracer caught signal 11\", "
            "\"LeakSanitizer has encountered a fatal error\") after "
            + reussi.group(0)[len("[  PASSED  ] "):].rstrip("."))


def echouees(console):
    """The failed entries in ctest's closing list, with the kind of each failure: {name: kind}."""
    with open(console, encoding="utf-8", errors="replace") as f:
        texte = f.read()
    debut = texte.rfind("The following tests FAILED:")
    if debut < 0:
        return {}
    return {m.group(1): m.group(2)
            for m in re.finditer(r"^\s+\d+ - (.+?) \((.+)\)$", texte[debut:], re.M)}


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        print("usage: relance-traceur.py <ctest build directory> <ctest's printed output>",
              file=sys.stderr)
        return 2
    dossier = argv[1]
    noms = echouees(argv[2])
    if not noms:
        print("rerun: no failed entry was recorded; nothing to run again")
        return 1
    with open(os.path.join(dossier, "Testing", "Temporary", "LastTest.log"),
              encoding="utf-8", errors="replace") as f:
        entrees = sorties_par_entree(f.read())
    a_relancer, restent = [], []
    for nom, genre in noms.items():
        sortie, verdict = entrees.get(nom, ("", "failed"))
        # "Failed" is a non-zero exit; a time-out, a signal or an unmet pass pattern say otherwise.
        raison = raison_de_relancer(sortie) if verdict == "failed" and genre == "Failed" else None
        (a_relancer if raison else restent).append((nom, raison))
    for nom, _ in restent:
        # Only an entry that shows the signature needs to be told apart from one that runs again.
        if SIGNAL_TRACEUR.search(entrees.get(nom, ("", ""))[0]):
            print(f"rerun: {nom} is not run again: beside the leak checker's tracer crash, it "
                  "shows a failed test, a sanitizer report, a time-out or a signal")
    statut = 1 if restent else 0
    for nom, raison in a_relancer:
        print(f"rerun: {nom} runs again once: {raison}", flush=True)
        motif = "^" + re.sub(r"([][.*+?^$(){}|\\])", r"\\\1", nom) + "$"
        r = subprocess.run(["ctest", "--test-dir", dossier, "--output-on-failure",
                            "--test-output-truncation", "middle", "-R", motif])
        print(f"rerun: {nom} {'passed' if r.returncode == 0 else 'FAILED again'} on its second run")
        statut = statut or (1 if r.returncode else 0)
    return statut


if __name__ == "__main__":
    sys.exit(main(sys.argv))
