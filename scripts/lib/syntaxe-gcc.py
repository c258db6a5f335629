#!/usr/bin/env python3
# syntaxe-gcc.py COMPILE_COMMANDS JOBS: compiles each translation unit of a compilation database
# with its own command line, stopping after gcc's front end (-fsyntax-only): every diagnostic of
# the language is given, warnings as errors included, without the cost of generating code and
# linking. Prints each failing unit with gcc's messages and exits 1 if any failed.
import json, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

def commande(entree):
    """The unit's command without its output, its dependency file or the precompiled header's
    check: nothing is written, and no precompiled header is made for a run that reads it once."""
    arguments = shlex.split(entree['command']) if 'command' in entree else list(entree['arguments'])
    resultat = []
    sauter = False
    for a in arguments:
        if sauter:
            sauter = False
        elif a in ('-o', '-MT', '-MF', '-MQ'):
            sauter = True
        elif a not in ('-c', '-MD', '-MMD', '-Winvalid-pch'):
            resultat.append(a)
    return resultat + ['-fsyntax-only']

def compiler(entree):
    p = subprocess.run(commande(entree), cwd=entree['directory'], capture_output=True, text=True)
    return entree['file'], p.returncode, p.stdout + p.stderr

def main():
    entrees = [e for e in json.load(open(sys.argv[1])) if e['file'].endswith(('.c', '.cpp', '.cxx'))]
    echecs = 0
    with ThreadPoolExecutor(int(sys.argv[2])) as pool:
        for fichier, code, messages in pool.map(compiler, entrees):
            if code != 0:
                echecs += 1
                print(f'gcc: {fichier}\n{messages}', flush=True)
    if echecs:
        print(f'gcc: {echecs} of {len(entrees)} units do not compile with gcc under warnings as errors')
        return 1
    print(f'gcc: {len(entrees)} units compiled with gcc under warnings as errors')
    return 0

sys.exit(main())
