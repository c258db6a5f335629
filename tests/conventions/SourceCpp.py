# Reading C++ sources for the conventions' checks: comments, strings and preprocessor lines
# blanked, tokens with their line numbers, and the sources of a tree.
import os, re

# Comments, preprocessor lines, and string and character literals (raw ones included; a quote
# between digits separates them, 1'000), blanked with their line breaks kept; a literal keeps
# two quotes, so that it still stands as an argument.
BLANCS = re.compile('|'.join([
    r'//[^\n]*', r'/\*.*?\*/', r'^[ \t]*#(?:[^\n]*\\\n)*[^\n]*',
    r'(?<![\w])(?:u8|[uUL])?R"([^(\s]*)\(.*?\)\1"',
    r'(?<![\w])(?:u8|[uUL])?"(?:\\.|[^"\\\n])*"',
    r"(?<![\w])(?:u8|[uUL])?'(?:\\.|[^'\\\n])*'"]), re.S | re.M)

def blanc(m):
    texte = m.group(0)
    vide = re.sub(r'[^\n]', ' ', texte)
    if texte.startswith(('/', '#')) or texte.lstrip().startswith('#'):
        return vide
    return '""' + vide[2:]

def strip(text):
    return BLANCS.sub(blanc, text)

TOK = re.compile(r'\s+|([A-Za-z_]\w*)|(\d[\w.]*)|(->|::|<<=|>>=|<<|>>|&&|\|\||[-+*/%&|^!=<>]=|\+\+|--|.)')
def tokens(text):
    line = 1; res = []
    for m in TOK.finditer(text):
        s = m.group(0)
        if not s.strip():
            line += s.count('\n'); continue
        res.append((s, line))
    return res

def sources(racine, exclus):
    """The .cpp and .h files under racine, in a stable order; folders named build* or hidden,
    and those of exclus (relative to racine), are not looked into."""
    for d, dossiers, fichiers in os.walk(racine):
        relatif = os.path.relpath(d, racine)
        dossiers[:] = sorted(x for x in dossiers if not x.startswith(('build', '.'))
                             and os.path.normpath(os.path.join(relatif, x)) not in exclus)
        for f in sorted(fichiers):
            if f.endswith(('.cpp', '.h')):
                yield os.path.join(d, f)
