#!/usr/bin/env python3
"""The rerun rule of the test command, on a ctest tree of stand-in programs.

Each stand-in counts its runs in a file; the rule must run again exactly the entry whose only
fault is the leak checker's tracer crash after its tests passed, once, and fail on the others.
"""
import os
import subprocess
import sys
import tempfile

DOSSIER_ESSAI = None

SIGNATURE = ("Tracer caught signal 11: addr=0x0 pc=0x7f0 sp=0x7f8\n"
             "==4242==LeakSanitizer has encountered a fatal error.\n"
             "==4242==HINT: For debugging, try setting environment variable "
             "LSAN_OPTIONS=verbosity=1:log_threads=1\n")
REUSSI = "[==========] 3 tests from 1 test suite ran. (5 ms total)\n[  PASSED  ] 3 tests.\n"

# name: what each run prints and its status, by run number (the last one holds for the rest).
REMPLACANTS = {
    # The crash once, then a clean run: run again, and the whole passes.
    "traceur_une_fois": [(REUSSI + SIGNATURE, 1), (REUSSI, 0)],
    # The crash at every run: run again once only, and it stays a failure.
    "traceur_deux_fois": [(REUSSI + SIGNATURE, 1)],
    # The signature after a failed test: a failure, never run again.
    "traceur_apres_echec": [("[  FAILED  ] Suite.Cas\n[  PASSED  ] 2 tests.\n"
                             "[  FAILED  ] 1 test, listed below:\n" + SIGNATURE, 1)],
    # A leak found beside the crash: a finding, never run again.
    "traceur_et_fuite": [(REUSSI + "==4242==ERROR: LeakSanitizer: detected memory leaks\n"
                          + SIGNATURE, 1)],
    # Only one line of the signature.
    "moitie_de_signature": [(REUSSI + "Tracer caught signal 11: addr=0x0\n", 1)],
    # A crash on another signal after the tests passed.
    "autre_signal": [(REUSSI, "SEGV")],
    # The signature, then a hang past the entry's time-out.
    "traceur_puis_attente": [(REUSSI + SIGNATURE, "ATTENTE")],
}

REMPLACANT = r'''
import os, signal, sys
nom, dossier = sys.argv[1], sys.argv[2]
compteur = os.path.join(dossier, nom + ".runs")
n = int(open(compteur).read()) if os.path.exists(compteur) else 0
open(compteur, "w").write(str(n + 1))
runs = {runs!r}[nom]
texte, statut = runs[min(n, len(runs) - 1)]
sys.stdout.write(texte); sys.stdout.flush()
if statut == "SEGV":
    os.kill(os.getpid(), signal.SIGSEGV)
if statut == "ATTENTE":
    signal.pause()
sys.exit(statut)
'''


def arbre(dossier, noms):
    script = os.path.join(dossier, "remplacant.py")
    with open(script, "w") as f:
        f.write(REMPLACANT.replace("{runs!r}", repr(REMPLACANTS)))
    with open(os.path.join(dossier, "CTestTestfile.cmake"), "w") as f:
        for nom in noms:
            # Only the entry that hangs meets its time-out; the others get room for a busy
            # machine, where starting an interpreter can take seconds.
            delai = 5 if REMPLACANTS[nom][-1][1] == "ATTENTE" else 120
            f.write(f'add_test({nom} "{sys.executable}" "{script}" "{nom}" "{dossier}")\n'
                    f'set_tests_properties({nom} PROPERTIES TIMEOUT {delai})\n')


def executions(dossier, nom):
    chemin = os.path.join(dossier, nom + ".runs")
    return int(open(chemin).read()) if os.path.exists(chemin) else 0


def lancer(regle, noms):
    dossier = tempfile.mkdtemp(prefix="relance-", dir=DOSSIER_ESSAI)
    arbre(dossier, noms)
    console = os.path.join(dossier, "console.txt")
    with open(console, "w") as f:
        subprocess.run(["ctest", "--test-dir", dossier], stdout=f, stderr=subprocess.DEVNULL)
    r = subprocess.run([sys.executable, regle, dossier, console], capture_output=True, text=True)
    return dossier, r.returncode, r.stdout


def main():
    global DOSSIER_ESSAI
    regle = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="essai-relance-") as DOSSIER_ESSAI:
        return verifier(regle)


def verifier(regle):
    fautes = []

    def attendre(condition, message, sortie):
        if not condition:
            fautes.append(message + "\n--- output:\n" + sortie)

    # Alone, the crash once is run again and the test command passes, saying why.
    dossier, statut, sortie = lancer(regle, ["traceur_une_fois"])
    attendre(statut == 0, "the tracer crash once should pass after its run again", sortie)
    attendre(executions(dossier, "traceur_une_fois") == 2, "the tracer crash should run twice",
             sortie)
    attendre("rerun: traceur_une_fois runs again once: the leak checker's tracer crashed" in sortie
             and "3 tests" in sortie, "the command should say which entry ran again and why",
             sortie)

    # Every shape together: only the two clean crashes run again, once each; the rest fail.
    dossier, statut, sortie = lancer(regle, list(REMPLACANTS))
    attendre(statut != 0, "a run holding other failures must fail", sortie)
    attendus = {"traceur_une_fois": 2, "traceur_deux_fois": 2, "traceur_apres_echec": 1,
                "traceur_et_fuite": 1, "moitie_de_signature": 1, "autre_signal": 1,
                "traceur_puis_attente": 1}
    for nom, n in attendus.items():
        attendre(executions(dossier, nom) == n,
                 f"{nom}: {executions(dossier, nom)} runs, expected {n}", sortie)
    attendre("rerun: traceur_deux_fois FAILED again" in sortie,
             "a second tracer crash must stay a failure", sortie)

    # A second crash alone fails the command.
    dossier, statut, sortie = lancer(regle, ["traceur_deux_fois"])
    attendre(statut != 0, "a second tracer crash must fail the command", sortie)

    for f in fautes:
        print("FAULT:", f)
    print(f"{len(fautes)} fault(s)")
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
