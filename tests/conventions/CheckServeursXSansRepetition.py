#!/usr/bin/env python3
# CheckServeursXSansRepetition.py ROOT: finds an X server a test starts with its keys repeating.
# On a loaded machine the typing tool can be held between a key's press and its release past the
# repeat delay, and the key types twice (a repeated Escape closed the next box): every server the
# tests start is given -r. Looked at: the server options that CMake hands to xvfb-run
# (${ORV_XVFB_RUN} ... -s "<options>") and the shell scripts that start the server themselves
# (-displayfd). Folders named build* are not looked into.
import os, re, sys

XVFB_RUN = re.compile(r'\$\{ORV_XVFB_RUN\}(?P<suite>[^)]*)', re.S)
OPTIONS = re.compile(r'-s\s+"(?P<options>[^"]*)"')

def sans_repetition(options):
    return '-r' in options.split()

def scan(chemin, texte):
    trouves = []
    if chemin.endswith('.sh'):
        for n, ligne in enumerate(texte.splitlines(), 1):
            code = ligne.split('#', 1)[0] if not ligne.lstrip().startswith('#') else ''
            if '-displayfd' in code and not sans_repetition(code):
                trouves.append((n, code.strip()))
        return trouves
    for m in XVFB_RUN.finditer(texte):
        n = texte.count('\n', 0, m.start()) + 1
        if texte[texte.rfind('\n', 0, m.start()) + 1:m.start()].lstrip().startswith('#'):
            continue
        o = OPTIONS.search(m.group('suite'))
        # Without -s, xvfb-run gives the server its own options, keys repeating.
        if not o or not sans_repetition(o.group('options')):
            trouves.append((n, (o.group(0) if o else m.group(0)).strip()))
    return trouves

def main(racine):
    total = 0
    for dossier, sous, fichiers in os.walk(racine):
        sous[:] = sorted(d for d in sous if not d.startswith('build') and not d.startswith('.'))
        for f in sorted(fichiers):
            if not (f == 'CMakeLists.txt' or f.endswith('.cmake') or f.endswith('.sh')):
                continue
            chemin = os.path.join(dossier, f)
            texte = open(chemin, encoding='utf-8', errors='replace').read()
            for n, extrait in scan(chemin, texte):
                print(f'{os.path.relpath(chemin, racine)}:{n}: an X server started with its keys '
                      f'repeating (no -r): {extrait}')
                total += 1
    if total:
        print(f'{total} X server(s) of the tests repeat keys')
        return 1
    print('every X server of the tests repeats no key')
    return 0

if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
