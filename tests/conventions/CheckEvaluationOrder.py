#!/usr/bin/env python3
# CheckEvaluationOrder.py ROOT [EXCLUDED...]: finds two reads of one object (a stream, a reader,
# a cipher, a generator) made in one expression where C++ leaves their order to the compiler:
# two arguments of one call, or the two sides of an operator that does not order them (+, *,
# ==, ...; &&, ||, ?:, the comma, assignments, << and >> do). One compiler reads them left to
# right and another right to left, so the program's result changes with the compiler: each read
# belongs in a statement of its own.
# A read is a call whose name says it takes something (Lire..., Read..., Prendre..., Tirer...,
# Chiffrer..., a reader's U32(), Texte()..., Qt's read..., take..., bounded...); its object is
# what the call is made on (r.Lire(), r->Lire()), the first argument of a function (Lire(r, ...))
# or, for a function without arguments, the object or global it is made in. Calls inside a
# lambda's body are in expressions of their own. Comments, strings and preprocessor lines are
# skipped; folders named build* and EXCLUDED (relative to ROOT) are not looked into.
import re, sys, os

from SourceCpp import strip, tokens, sources

PREC = {';': -1, ',': 0, '=': 1, '+=': 1, '-=': 1, '*=': 1, '/=': 1, '%=': 1, '&=': 1, '|=': 1, '^=': 1, '<<=': 1, '>>=': 1,
        '?': 1, ':': 1, '||': 2, '&&': 3, '|': 4, '^': 5, '&': 6, '==': 7, '!=': 7, '<': 8, '>': 8, '<=': 8, '>=': 8,
        '<<': 9, '>>': 9, '+': 10, '-': 10, '*': 11, '/': 11, '%': 11}
SEQUENCED = {';', ',', '=', '+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '<<=', '>>=', '?', ':', '||', '&&', '<<', '>>'}
KEYWORDS = {'if', 'while', 'for', 'switch', 'return', 'catch', 'sizeof', 'decltype', 'alignof', 'noexcept', 'co_return', 'co_await', 'throw', 'static_assert'}
LECTURE = re.compile(os.environ.get('ORV_NOMS', r'^(Lire|Read|Extraire|Prendre|Suivante?(Vue)?$|Next|Pop|Take|Tirer|Chiffrer|Dechiffrer|Partie$|Consommer|Avancer|Generer|Aleatoire)'))
METHODE = re.compile(r'^((U8|U16|U32|I32|I64|Booleen|Texte|Guid|Bloc|Octet|Octets|Entier)$|read|getChar|take|pop|next$|bounded|generate)')

class Group:
    def __init__(self, kind, parent):
        self.kind = kind; self.items = []; self.parent = parent

def parse(toks):
    root = Group('{', None); g = root; stack = [root]
    for idx, (t, line) in enumerate(toks):
        if t in '([{' and len(t) == 1:
            kind = t
            if t == '(':
                prev = toks[idx-1][0] if idx else ''
                call = (re.match(r'[A-Za-z_]\w*$', prev) and prev not in KEYWORDS) or prev in (')', ']', '>')
                kind = 'call' if call else '('
            ng = Group(kind, g); ng.start = idx
            g.items.append(ng); g = ng; stack.append(ng)
        elif t in ')]}' and len(t) == 1:
            if len(stack) > 1:
                stack.pop(); g = stack[-1]
        else:
            g.items.append(idx)
    return root

def receivers(toks, g, i, items):
    """The call at items[i] (an identifier followed by a call group): its key (receiver) or None."""
    name = toks[items[i]][0]
    if not (LECTURE.match(name) or METHODE.match(name)):
        return None
    # receiver: a.b.Lire( / a->Lire(
    j = i - 1; chain = []
    while j >= 1 and isinstance(items[j], int) and toks[items[j]][0] in ('.', '->') and isinstance(items[j-1], int) \
            and re.match(r'[A-Za-z_]\w*$', toks[items[j-1]][0]):
        chain.insert(0, toks[items[j-1]][0]); j -= 2
    if j >= 0 and isinstance(items[j], int) and toks[items[j]][0] in ('.', '->'):
        return None  # receiver is a call result or an expression: unknown
    if chain:
        if chain[0] == 'this': chain = chain[1:]
        return '.'.join(chain)
    if not LECTURE.match(name):
        return None
    # free function: first argument
    args = items[i + 1]
    first = []
    for it in args.items:
        if isinstance(it, int):
            t = toks[it][0]
            if t == ',': break
            first.append(t)
        else:
            first = None; break
    if first is None: return None
    while first and first[0] in ('*', '&'): first = first[1:]
    if first and all(re.match(r'[A-Za-z_]\w*$', t) or t in ('.', '->') for t in first):
        s = ''.join(first).replace('->', '.')
        return s[5:] if s.startswith('this.') else s
    if not first:
        return 'this'  # the object the call is made in, or a global one
    return None

def calls(toks, g, path, out):
    items = g.items
    seg = 0
    for i, it in enumerate(items):
        if isinstance(it, int):
            if toks[it][0] == ',' and g.kind in ('call', '{'):
                seg += 1
            if toks[it][0] == ';' and g.kind == '{':
                seg += 1
            if i + 1 < len(items) and isinstance(items[i+1], Group) and items[i+1].kind == 'call' \
                    and re.match(r'[A-Za-z_]\w*$', toks[it][0]):
                k = receivers(toks, g, i, items)
                if k is not None:
                    out.append((k, toks[it][0], toks[it][1], path + [(g, seg, i)]))
        else:
            calls(toks, it, path + [(g, seg, i)], out)
            if it.kind == '{' and g.kind == '{':
                seg += 1

def unsequenced(toks, a, b):
    pa, pb = a[3], b[3]
    n = 0
    while n < min(len(pa), len(pb)) and pa[n][0] is pb[n][0] and pa[n][2] == pb[n][2]:
        n += 1
    if n >= min(len(pa), len(pb)):
        return False  # one inside the other's arguments
    # A call inside a lambda's body or a block is in an expression of its own.
    if any(e[0].kind == '{' for e in pa[n+1:]) or any(e[0].kind == '{' for e in pb[n+1:]):
        return False
    g, sa, ia = pa[n]; _, sb, ib = pb[n]
    if sa != sb:
        return g.kind == 'call'
    lo, hi = sorted((ia, ib))
    best = None
    depth = 0
    for it in g.items[lo:hi]:
        if isinstance(it, int):
            t = toks[it][0]
            if t in PREC and (best is None or PREC[t] < PREC[best]):
                best = t
    if best is None:
        return False
    return best not in SEQUENCED

def scan(path):
    text = open(path, encoding='utf-8', errors='replace').read()
    toks = tokens(strip(text))
    root = parse(toks)
    out = []
    calls(toks, root, [], out)
    found = []
    par_objet = {}
    for appel in out:
        par_objet.setdefault(appel[0], []).append(appel)
    for appels in par_objet.values():
        for x in range(len(appels)):
            for y in range(x + 1, len(appels)):
                a, b = appels[x], appels[y]
                if unsequenced(toks, a, b):
                    found.append((a[2], a[0], a[1], b[1]))
    return sorted(found)

def main():
    racine = os.path.abspath(sys.argv[1])
    exclus = {os.path.normpath(e) for e in sys.argv[2:]}
    fautes = 0
    for p in sources(racine, exclus):
        for ligne, objet, premier, second in scan(p):
            print(f'{os.path.relpath(p, racine)}:{ligne}: {premier}() and {second}() on "{objet}" '
                  'in one expression, in an order the compiler chooses')
            fautes += 1
    if fautes:
        print(f'{fautes} order-dependent read(s): one statement per read')
        return 1
    print('conventions: no two reads of one object in one unordered expression')
    return 0

sys.exit(main())
