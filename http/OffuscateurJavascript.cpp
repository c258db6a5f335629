/*
 * Minifies JavaScript by cutting it into tokens, editing the token list and writing it out again.
 * OffuscerStream decodes bytes and calls OffuscerChaine, which runs the steps in order:
 * TParseurCodeJs reads tokens, Decouper stores those it keeps as TSection nodes of a linked
 * TSections, the removal steps edit that list, CouperLignes adds breaks and Assembler joins the
 * rest. The steps share each section's Token, the blanks before it (PreToken) and its line-start
 * flag (NouvelleLigne). Other languages get only debug zone, comment and line length handling.
 */
#include "http/OffuscateurJavascript.h"

#include "foundation/TraceSimple.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Returned by the car() helpers past the end of a line. DecouperLignes leaves none inside a line,
// so a lookahead that runs off the end matches no operator or digit.
constexpr char16_t Lf = u'\n';
// Used inside multi-line tokens as well as between sections, so a source with bare "\n" comes out
// with "\r\n".
const QString FinLigneToken = QStringLiteral("\r\n");
const QString NomEnChaine = QStringLiteral("ENCHAINE");

// Beyond ASCII the language's own blanks (the byte-order mark, the no-break and the other Unicode
// spaces) are blanks too: kept as tokens they would glue to their neighbours.
bool EstBlanc(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ')
        return true;
    return c >= 0x80 && (c == 0xFEFF || QChar(c).category() == QChar::Separator_Space);
}

bool EstChiffre(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool EstLettreAccentuee(char16_t c)
{
    static constexpr std::u16string_view accents = u"àâäæçèéêëìîïòôöùûüœ";
    return accents.find(c) != std::u16string_view::npos;
}

// Beyond ASCII, whatever Unicode calls a letter (and the halves of an astral character) may
// start a name: "π" or "变量" is one name, not a run of symbols.
bool EstDebutIdent(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$')
        return true;
    if (c < 0x80)
        return false;
    const QChar q(c);
    return EstLettreAccentuee(c) || q.isLetter() || q.isSurrogate();
}

bool EstSuiteIdent(char16_t c)
{
    if (EstDebutIdent(c) || EstChiffre(c))
        return true;
    if (c < 0x80)
        return false;
    const QChar q(c);
    return q.isLetterOrNumber() || q.isMark() || c == 0x200C || c == 0x200D;
}

bool EstOperateurDouble(char16_t c, char16_t n)
{
    static constexpr std::array<const char16_t*, 15> operateurs = {
        u"+=", u"-=", u"*=", u"/=", u"%=", u"++", u"--", u"==", u"!=", u"<=", u">=", u"||", u"&&", u"<<", u">>"};
    for (const char16_t* o : operateurs)
        if (o[0] == c && o[1] == n)
            return true;
    return false;
}

// After these a "/" opens a regular expression: an operand is expected there.
bool EstMotCleAvantOperande(const QString& AToken)
{
    // These words come out as IDENT like names, so ExpRegPermise needs the list to tell "return
    // /a/" from "total / a".
    static const QStringList mots = {u"return"_s, u"typeof"_s, u"instanceof"_s, u"in"_s,    u"of"_s,
                                     u"new"_s,    u"delete"_s, u"void"_s,       u"throw"_s, u"case"_s,
                                     u"do"_s,     u"else"_s,   u"yield"_s,      u"await"_s};
    return mots.contains(AToken);
}

QStringList DecouperLignes(const QString& ATexte)
{
    QStringList lignes;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const char16_t c = ATexte[i].unicode();
        if (c == u'\n' || c == u'\r') {
            lignes.append(ATexte.mid(debut, i - debut));
            if (c == u'\r' && i + 1 < ATexte.size() && ATexte[i + 1] == u'\n')
                ++i;
            debut = i + 1;
        }
    }
    // A final line break adds no empty line: "a\n" gives only "a". An empty text still gives one
    // empty line, so the list is never empty.
    if (debut < ATexte.size() || lignes.isEmpty())
        lignes.append(ATexte.mid(debut));
    return lignes;
}

QByteArray LireFlux(TStream& AFlux)
{
    const int64_t position = AFlux.GetPosition();
    AFlux.SetPosition(0);
    QByteArray octets(qsizetype(AFlux.GetSize()), Qt::Uninitialized);
    if (!octets.isEmpty())
        AFlux.ReadBuffer(octets.data(), octets.size());
    AFlux.SetPosition(position);
    return octets;
}

// The minified text is written in UTF-8, which cannot hold half of a surrogate pair: such a half
// is read as the replacement character, so that the tokens cut are the ones written.
QString SansDemiSurrogats(QString ATexte)
{
    // A valid pair is stepped over as one unit; a half without its partner is replaced one for
    // one, so the length does not change.
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const QChar c = ATexte[i];
        if (c.isHighSurrogate() && i + 1 < ATexte.size() && ATexte[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            ATexte[i] = QChar::ReplacementCharacter;
    }
    return ATexte;
}

// Text without a byte-order mark is taken as UTF-8, and as Latin-1 when it is not valid UTF-8,
// so that no byte of an old file is replaced on the way through.
QString DecoderTexte(const QByteArray& AOctets, QString& AEncodage)
{
    const auto commence = [&](std::initializer_list<uint8_t> AMarque) {
        if (AOctets.size() < qsizetype(AMarque.size()))
            return false;
        qsizetype i = 0;
        for (uint8_t o : AMarque)
            if (uint8_t(AOctets[i++]) != o)
                return false;
        return true;
    };
    // The marks are cut off before decoding. A text with this one stays UTF-8 even if invalid
    // bytes follow: only unmarked text can fall back to Latin-1.
    if (commence({0xEF, 0xBB, 0xBF})) {
        AEncodage = u"UTF-8"_s;
        return QString::fromUtf8(AOctets.mid(3));
    }
    if (commence({0xFF, 0xFE})) {
        AEncodage = u"UTF-16LE"_s;
        QStringDecoder decodeur(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return SansDemiSurrogats(decodeur.decode(AOctets.mid(2)));
    }
    if (commence({0xFE, 0xFF})) {
        AEncodage = u"UTF-16BE"_s;
        QStringDecoder decodeur(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return SansDemiSurrogats(decodeur.decode(AOctets.mid(2)));
    }
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object and the conversion runs when it is assigned to the QString,
    // so hasError() means something only after this line. A Latin-1 "é" (0xE9) before a plain
    // letter is invalid UTF-8 and leads to the second decoding.
    QString texte = decodeur.decode(AOctets);
    if (decodeur.hasError()) {
        AEncodage = u"ISO-8859-1"_s;
        return QString::fromLatin1(AOctets);
    }
    AEncodage = u"UTF-8"_s;
    return texte;
}

} // namespace

// ---- tokenizer

TParseurCodeJs::TParseurCodeJs(bool) {}

// FLigne counts from 0 and FColonne from 1; together they give the place where the next read
// starts. No token is read here. FIN as the last significant kind means that nothing came before,
// which lets a "/" at the very start open a regular expression.
void TParseurCodeJs::Charger(const QString& ATexte)
{
    FBuffer = DecouperLignes(ATexte);
    FCharge = true;
    FExpRegNonFermee = false;
    FContexte.FLigne = 0;
    FContexte.FColonne = 1;
    FContexte.FToken.clear();
    FContexte.FGenreToken = TypeGenreTokenJs::FIN;
    FDernierSignificatif.clear();
    FGenreDernierSignificatif = TypeGenreTokenJs::FIN;
}

// AStream is read when given, otherwise ANomFichier is opened. A file that cannot be opened loads
// as one empty line, so the first Avancer returns false, as for an empty file.
void TParseurCodeJs::SetFichier(const QString& ANomFichier, TStream* AStream)
{
    FContexte.FNomFichier = ANomFichier;
    QByteArray octets;
    if (AStream) {
        octets = LireFlux(*AStream);
    } else {
        QFile fichier(ANomFichier);
        if (fichier.open(QIODevice::ReadOnly))
            octets = fichier.readAll();
    }
    Charger(DecoderTexte(octets, FEncodageOrigine));
}

void TParseurCodeJs::SetChaine(const QString& AChaine)
{
    FContexte.FNomFichier = NomEnChaine;
    FEncodageOrigine = u"UTF-16"_s;
    Charger(AChaine);
}

// Also reads the first token, so a loop calls it in place of its first Avancer, as Decouper does;
// calling both would skip a token. The last significant token is cleared, or the one from an
// earlier pass would decide how a leading "/" is read.
bool TParseurCodeJs::AllerAuDebut()
{
    if (!FCharge)
        return false;
    FContexte.FLigne = 0;
    FContexte.FColonne = 1;
    FDernierSignificatif.clear();
    FGenreDernierSignificatif = TypeGenreTokenJs::FIN;
    return Avancer();
}

// FColonne - 1 is the offset just after the token, so the test holds when blanks and token fill
// the line from its start. For "  ab" it is 2 + 2 >= 4; for the "ab" of "x ab" it is 2 + 1 >= 4,
// which is false.
bool TParseurCodeJs::EstPremierDeLigne() const
{
    return FContexte.FToken.size() + FPreToken.size() >= FContexte.FColonne - 1;
}

void TParseurCodeJs::RestaurerContexte(const TContexteParseurJs& AContexte)
{
    // SetFichier puts the position back to the start, so the saved context has to be copied after
    // it. Text from SetChaine cannot be reloaded by name: its lines must still be in FBuffer.
    if (AContexte.FNomFichier != FContexte.FNomFichier && AContexte.FNomFichier != NomEnChaine)
        SetFichier(AContexte.FNomFichier, nullptr);
    AContexte.Copier(FContexte);
}

// The last token that was neither comment nor blank tells whether an operand or an operator is
// due. After "x", "5" or ")" a "/" divides; after "=", "(", "&&" or "return" it opens an
// expression; in "a++ / 2" it divides, since "++" has just ended an operand.
bool TParseurCodeJs::ExpRegPermise() const
{
    if (FLangage != TypeLangageOffuscation::TLO_Javascript)
        return false;
    const QString& t = FDernierSignificatif;
    switch (FGenreDernierSignificatif) {
    case TypeGenreTokenJs::FIN: return true;
    case TypeGenreTokenJs::SYMBOLE: return t != u")"_s && t != u"]"_s && t != u"}"_s;
    case TypeGenreTokenJs::OPERATEURMUL: return t != u"++"_s && t != u"--"_s;
    case TypeGenreTokenJs::IDENT: return EstMotCleAvantOperande(t);
    default: return false;
    }
}

// Appends the number at i to FToken and leaves i just after it. It accepts more than strict
// numbers, since the token only has to be written back unchanged: "10n" and "1_000" are each one
// token thanks to the last loop.
bool TParseurCodeJs::LireNombre(const QString& L, int& i)
{
    const int n = int(L.size());
    const auto car = [&](int k) -> char16_t { return k < n ? L[k].unicode() : Lf; };
    const int debut = i;
    const bool hexa = car(i) == u'0' && (car(i + 1) == u'x' || car(i + 1) == u'X');
    if (hexa)
        i += 2;
    for (;;) {
        const char16_t c = car(i);
        const bool lettreHexa = hexa && ((c >= u'A' && c <= u'H') || (c >= u'a' && c <= u'h'));
        if (!(EstChiffre(c) || c == u'.' || lettreHexa))
            break;
        if (c == u'.' && car(i + 1) == u'.')
            break;
        ++i;
    }
    // In hexadecimal "e" is a digit, already taken above: "0x1e+5" is "0x1e", "+" and "5". For
    // "6e-12", k steps over the sign and finds the 1, and i ends after the 2.
    if (!hexa && (car(i) == u'e' || car(i) == u'E')) {
        // An exponent has digits: "6e+x" is "6e", "+" and "x", whatever follows the sign.
        int k = i + 1;
        if (car(k) == u'+' || car(k) == u'-')
            ++k;
        if (EstChiffre(car(k))) {
            i = k;
            while (EstChiffre(car(i)))
                ++i;
        }
    }
    // A name written against a number belongs to it, as the language reads "3in": taken apart,
    // "6e" followed by "+5" on the next line would read as one number once the lines are joined.
    while (i < n && EstSuiteIdent(L[i].unicode()))
        ++i;
    FContexte.FToken += L.mid(debut, i - debut);
    return true;
}

// A backslash always takes the character after it, so "\\" ends its escape and "\'" does not
// end the string.
bool TParseurCodeJs::PoursuivreChaine(const QString& L, int& i)
{
    const int n = int(L.size());
    // Returning false at the end of the line means that the string is still open: Avancer adds a
    // line break and calls again on the next line, with FQuoteOuverte unchanged. A backslash that
    // ends the line is therefore followed by that break in the token.
    while (i < n) {
        const char16_t c = L[i].unicode();
        FContexte.FToken += QChar(c);
        ++i;
        if (c == u'\\') {
            if (i < n)
                FContexte.FToken += L[i++];
        } else if (c == FQuoteOuverte) {
            return true;
        }
    }
    return false;
}

// A template runs to its closing back quote, through its substitutions and the strings and
// templates nested in them: nothing inside is a token of its own, so no blank in it is touched.
bool TParseurCodeJs::PoursuivreGabarit(const QString& L, int& i)
{
    const int n = int(L.size());
    while (i < n) {
        const char16_t c = L[i].unicode();
        const char16_t suivant = i + 1 < n ? L[i + 1].unicode() : Lf;
        // FPileGabarit holds one mark per open level: T for a template, the quote itself for a
        // string, { for a substitution, b for a plain brace inside one. For a${f({x:1})}b between
        // back quotes it goes T, T{, T{b, T{, T, then empty, which ends the token. It outlives the
        // call, so a template may span lines, and it is never empty here because the line that
        // empties it returns at once.
        const char16_t sommet = FPileGabarit.back().unicode();
        FContexte.FToken += QChar(c);
        ++i;
        if (sommet == u'T' || sommet == u'"' || sommet == u'\'') {
            if (c == u'\\') {
                if (i < n)
                    FContexte.FToken += L[i++];
            } else if (sommet == u'T' && c == u'`') {
                FPileGabarit.chop(1);
                if (FPileGabarit.isEmpty())
                    return true;
            } else if (sommet == u'T' && c == u'$' && suivant == u'{') {
                // The "{" is taken together with the "$", or the next turn would push a b for it
                // as well.
                FContexte.FToken += L[i++];
                FPileGabarit += u'{';
            } else if (sommet != u'T' && c == sommet) {
                FPileGabarit.chop(1);
            }
        } else if (c == u'{') {
            FPileGabarit += u'b';
        } else if (c == u'}') {
            FPileGabarit.chop(1);
        } else if (c == u'`') {
            FPileGabarit += u'T';
        } else if (c == u'"' || c == u'\'') {
            FPileGabarit += QChar(c);
        }
    }
    return false;
}

// A "/" inside a character class does not close the expression.
bool TParseurCodeJs::PoursuivreExpReg(const QString& L, int& i)
{
    const int n = int(L.size());
    // The state can start fresh because the expression has to close on this line. In "/[/]x/" the
    // second "/" lies in the class, so the token ends at the third. Flags are left to the next
    // token, an IDENT.
    bool classe = false;
    while (i < n) {
        const char16_t c = L[i].unicode();
        FContexte.FToken += QChar(c);
        ++i;
        if (c == u'\\') {
            if (i < n)
                FContexte.FToken += L[i++];
        } else if (c == u'[') {
            classe = true;
        } else if (c == u']') {
            classe = false;
        } else if (c == u'/' && !classe) {
            return true;
        }
    }
    return false;
}

// Reads the next token into FContexte and returns false at the end of the text. Blanks before it
// gather in FPreToken and a line change in FNbPreLignes, so the source can be rebuilt but for the
// kind of its line breaks and a final one. A string, template or block comment still open at the
// end of a line lives on in etat and genre while the loop moves to the next line.
bool TParseurCodeJs::Avancer()
{
    enum class Etat { Normal, Chaine, Gabarit, Commentaire };
    FContexte.FToken.clear();
    FContexte.FGenreToken = TypeGenreTokenJs::FIN;
    FPreToken.clear();
    FNbPreLignes = 0;
    if (!FCharge)
        return false;
    Etat etat = Etat::Normal;
    TypeGenreTokenJs genre = TypeGenreTokenJs::FIN;
    int& ligne = FContexte.FLigne;
    int& colonne = FContexte.FColonne;

    const auto terminer = [&](TypeGenreTokenJs AGenre, int AIndex) {
        FContexte.FGenreToken = AGenre;
        colonne = AIndex + 1;
        if (AGenre != TypeGenreTokenJs::COMMENTAIRE && AGenre != TypeGenreTokenJs::VIDE) {
            FDernierSignificatif = FContexte.FToken;
            FGenreDernierSignificatif = AGenre;
        }
        return true;
    };

    for (;;) {
        if (ligne >= FBuffer.size())
            return false;
        const QString& L = FBuffer[ligne];
        int i = colonne - 1;
        if (i >= L.size()) {
            // Trailing blanks or an empty line come out as a VIDE token with empty text, or they
            // would run into the next line's token. "a\n\nb" gives "a", a VIDE and "b", the last
            // two each with FNbPreLignes at 1.
            if (etat == Etat::Normal && (!FPreToken.isEmpty() || FNbPreLignes > 0))
                return terminer(TypeGenreTokenJs::VIDE, i);
            if (ligne + 1 >= FBuffer.size()) {
                // An unclosed string or comment at the end is kept as it is, not dropped.
                if (etat != Etat::Normal)
                    return terminer(genre, i);
                return false;
            }
            ++ligne;
            colonne = 1;
            if (etat == Etat::Normal)
                ++FNbPreLignes;
            else
                FContexte.FToken += FinLigneToken;
            continue;
        }

        if (etat == Etat::Chaine) {
            if (PoursuivreChaine(L, i))
                return terminer(genre, i);
            colonne = i + 1;
            continue;
        }
        if (etat == Etat::Gabarit) {
            if (PoursuivreGabarit(L, i))
                return terminer(genre, i);
            colonne = i + 1;
            continue;
        }
        if (etat == Etat::Commentaire) {
            const qsizetype fin = L.indexOf(u"*/"_s, i);
            if (fin >= 0) {
                FContexte.FToken += L.mid(i, fin + 2 - i);
                return terminer(genre, int(fin + 2));
            }
            FContexte.FToken += L.mid(i);
            colonne = int(L.size()) + 1;
            continue;
        }

        const int n = int(L.size());
        const auto car = [&](int k) -> char16_t { return k < n ? L[k].unicode() : Lf; };
        const char16_t c = car(i);
        const char16_t s = car(i + 1);
        const char16_t m = car(i + 2);
        const bool js = FLangage == TypeLangageOffuscation::TLO_Javascript;
        if (EstBlanc(c)) {
            FPreToken += QChar(c);
            colonne = i + 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            FQuoteOuverte = c;
            FContexte.FToken = QChar(c);
            ++i;
            etat = Etat::Chaine;
            genre = TypeGenreTokenJs::CHAINE;
            if (PoursuivreChaine(L, i))
                return terminer(genre, i);
            colonne = i + 1;
            continue;
        }
        if (c == u'`' && js) {
            FPileGabarit = u"T"_s;
            FContexte.FToken = QChar(c);
            ++i;
            etat = Etat::Gabarit;
            genre = TypeGenreTokenJs::CHAINE;
            if (PoursuivreGabarit(L, i))
                return terminer(genre, i);
            colonne = i + 1;
            continue;
        }
        if (c == u'/' && s == u'/' && js) {
            FContexte.FToken = L.mid(i);
            return terminer(TypeGenreTokenJs::COMMENTAIRE, n);
        }
        if (c == u'/' && s == u'*') {
            etat = Etat::Commentaire;
            genre = TypeGenreTokenJs::COMMENTAIRE;
            FContexte.FToken = u"/*"_s;
            colonne = i + 3;
            continue;
        }
        if (c == u'/' && ExpRegPermise()) {
            // A regular expression never spans lines: one that does not close on its line was a
            // division after all.
            int j = i + 1;
            FContexte.FToken = u"/"_s;
            if (PoursuivreExpReg(L, j))
                return terminer(TypeGenreTokenJs::EXPREG, j);
            // PoursuivreExpReg has added the rest of the line to the token, so it is set back to
            // the single "/" and reading resumes right after it.
            FContexte.FToken = u"/"_s;
            FExpRegNonFermee = true;
            return terminer(TypeGenreTokenJs::SYMBOLE, i + 1);
        }
        if (EstDebutIdent(c)) {
            int j = i;
            while (j < n && EstSuiteIdent(L[j].unicode()))
                ++j;
            FContexte.FToken = L.mid(i, j - i);
            return terminer(TypeGenreTokenJs::IDENT, j);
        }
        if (EstChiffre(c)) {
            LireNombre(L, i);
            return terminer(TypeGenreTokenJs::NOMBRE, i);
        }
        // Three characters are tried before two, or "===" would be cut into "==" and "=".
        if ((c == u'!' && s == u'=' && m == u'=') || (c == u'=' && s == u'=' && m == u'=') ||
            (c == u'>' && s == u'>' && m == u'>')) {
            FContexte.FToken = L.mid(i, 3);
            return terminer(TypeGenreTokenJs::OPERATEURMUL, i + 3);
        }
        if (EstOperateurDouble(c, s)) {
            FContexte.FToken = L.mid(i, 2);
            return terminer(TypeGenreTokenJs::OPERATEURMUL, i + 2);
        }
        FContexte.FToken = QChar(c);
        return terminer(TypeGenreTokenJs::SYMBOLE, i + 1);
    }
}

// ---- sections

TSection* TSections::Ajouter(TSection* ASection)
{
    return InsererAvant(ASection, nullptr);
}

// A null ASuivant means the end of the list, which is how Ajouter uses it. The list then owns the
// section: Supprimer and Vider delete it. ASection must not be linked elsewhere, as its old links
// are overwritten.
TSection* TSections::InsererAvant(TSection* ASection, TSection* ASuivant)
{
    if (!ASection)
        return nullptr;
    ASection->Suivant = ASuivant;
    ASection->Precedent = ASuivant ? ASuivant->Precedent : FDerniereSection;
    if (ASection->Precedent)
        ASection->Precedent->Suivant = ASection;
    else
        FPremiereSection = ASection;
    if (ASuivant)
        ASuivant->Precedent = ASection;
    else
        FDerniereSection = ASection;
    return ASection;
}

// Returns the section before the deleted one, or null if it was the first. A caller walking the
// list has to save Suivant before the call.
TSection* TSections::Supprimer(TSection* ASection)
{
    if (!ASection)
        return nullptr;
    TSection* precedent = ASection->Precedent;
    if (precedent)
        precedent->Suivant = ASection->Suivant;
    else
        FPremiereSection = ASection->Suivant;
    if (ASection->Suivant)
        ASection->Suivant->Precedent = precedent;
    else
        FDerniereSection = precedent;
    delete ASection;
    return precedent;
}

// Cuts the list in two before ASection. The sections from there on are not deleted: they stay
// linked to one another and are left to the caller.
TSection* TSections::ExtraireAPartirDeSection(TSection* ASection)
{
    if (!ASection)
        return nullptr;
    TSection* precedent = ASection->Precedent;
    if (precedent)
        precedent->Suivant = nullptr;
    else
        FPremiereSection = nullptr;
    FDerniereSection = precedent;
    ASection->Precedent = nullptr;
    return ASection;
}

void TSections::Vider()
{
    TSection* s = FPremiereSection;
    while (s) {
        TSection* suivant = s->Suivant;
        delete s;
        s = suivant;
    }
    FPremiereSection = FDerniereSection = nullptr;
}

// ---- minifier

namespace {

bool EstSymbole(const TSection* S, std::u16string_view ATexte)
{
    return S && S->GenreToken == TypeGenreTokenJs::SYMBOLE && S->Token == QStringView(ATexte);
}

// AListe is a set of characters, not a text to match. Null gives false, so a neighbour can be
// passed untested.
bool EstParmi(const TSection* S, std::u16string_view AListe)
{
    return S && S->GenreToken == TypeGenreTokenJs::SYMBOLE && S->Token.size() == 1 &&
           AListe.find(S->Token[0].unicode()) != std::u16string_view::npos;
}

constexpr std::u16string_view SymbolesOperateurs = u"!=<>*/-+&?:^%";

// The previous section that says something (not a comment, not blanks).
TSection* PrecedentSignificatif(TSection* S)
{
    for (S = S ? S->Precedent : nullptr; S; S = S->Precedent)
        if (S->GenreToken != TypeGenreTokenJs::COMMENTAIRE && S->GenreToken != TypeGenreTokenJs::VIDE)
            return S;
    return nullptr;
}

// Written side by side, these two would be read as one other token ("a - -b" as "a--b",
// "b = = 3" as "b==3", "x / /*c*/" as a line comment), or two names as one.
bool SeCollent(const TSection* P, const TSection* S)
{
    // A VIDE section has empty text and collides with nothing; the test also keeps back() and
    // front() valid.
    if (!P || P->Token.isEmpty() || S->Token.isEmpty())
        return false;
    const char16_t a = P->Token.back().unicode();
    const char16_t b = S->Token.front().unicode();
    if (a == u'/' && (b == u'/' || b == u'*'))
        return true;
    // A number takes a following point, name or digit, and its exponent's sign ("1" "." "5" would
    // read "1.5", "6e" "+" "5" would read "6e+5").
    if (P->GenreToken == TypeGenreTokenJs::NOMBRE &&
        (b == u'.' || EstSuiteIdent(b) || ((a == u'e' || a == u'E') && (b == u'+' || b == u'-'))))
        return true;
    // The sign written against such a number: "6e+" then "5" would read "6e+5".
    const TSection* nombre = P->Precedent;
    // The sign counts only when it is itself written against the number: in "6e +5" the blank
    // already keeps them apart.
    if ((P->Token == u"+"_s || P->Token == u"-"_s) && EstChiffre(b) && nombre &&
        nombre->GenreToken == TypeGenreTokenJs::NOMBRE && P->PreToken.isEmpty() && !P->NouvelleLigne &&
        (nombre->Token.back() == u'e' || nombre->Token.back() == u'E'))
        return true;
    if (P->GenreToken != TypeGenreTokenJs::CHAINE && P->GenreToken != TypeGenreTokenJs::EXPREG &&
        S->GenreToken != TypeGenreTokenJs::CHAINE && S->GenreToken != TypeGenreTokenJs::EXPREG &&
        (EstOperateurDouble(a, b) || (a == u'=' && b == u'>') || (a == u'*' && b == u'*') || (a == u'?' && b == u'?') ||
         (a == u'?' && b == u'.')))
        return true;
    // Covers a name before a name ("var x") or before a number ("return 5"), where the blank is
    // all that separates them.
    return EstSuiteIdent(a) && EstSuiteIdent(b) && P->GenreToken != TypeGenreTokenJs::CHAINE &&
           S->GenreToken != TypeGenreTokenJs::CHAINE;
}

// A token that may end a statement: a line break after it may be the end of that statement.
bool PeutFinirInstruction(const TSection* P)
{
    switch (P->GenreToken) {
    // Keywords are IDENT too, so the break in "return\n'a'" is kept; joining the lines would
    // change what is returned.
    case TypeGenreTokenJs::IDENT:
    case TypeGenreTokenJs::NOMBRE:
    case TypeGenreTokenJs::CHAINE:
    case TypeGenreTokenJs::EXPREG: return true;
    case TypeGenreTokenJs::SYMBOLE: return P->Token == u")"_s || P->Token == u"]"_s || P->Token == u"}"_s;
    case TypeGenreTokenJs::OPERATEURMUL: return P->Token == u"++"_s || P->Token == u"--"_s;
    default: return false;
    }
}

// A token that cannot go on the expression of the line before, so that the line break before it
// ends that statement: joined to it, "a\n++b" would become "a++b".
bool CommenceInstruction(const TSection* S)
{
    // A template after a line break goes on the expression before it as a tagged template, while a
    // quoted string there starts a new statement.
    if (S->GenreToken == TypeGenreTokenJs::CHAINE)
        return !S->Token.startsWith(u'`');
    if (S->GenreToken == TypeGenreTokenJs::OPERATEURMUL)
        return S->Token == u"++"_s || S->Token == u"--"_s;
    return EstParmi(S, u"!~");
}

} // namespace

TOffuscateurJavascript::TOffuscateurJavascript(TypeLangageOffuscation ALangage, TTraceSimple* ATrace)
    : FLangage(ALangage), FTrace(ATrace)
{}

// The result is UTF-8 with no byte-order mark added, whatever the source encoding was. AStream
// keeps its position and the caller owns the returned stream.
std::unique_ptr<TStream> TOffuscateurJavascript::OffuscerStream(const QString& ANomFichier, TStream& AStream,
                                                                TypeOptionsOffuscation AOptions,
                                                                int ANbMaxCaracteresLigne)
{
    QString encodage;
    const QString texte = DecoderTexte(LireFlux(AStream), encodage);
    const QByteArray resultat = OffuscerChaine(texte, ANomFichier, AOptions, ANbMaxCaracteresLigne).toUtf8();
    return std::make_unique<TMemoryStream>(resultat);
}

// The order of the steps matters. Comments go before asserts, because SupprimerAsserts does not
// look past a comment between "assert" and its "(". Lines are cut after SupprimerBlancs, which
// would join a token to the ";" before it again.
QString TOffuscateurJavascript::OffuscerChaine(const QString& AChaine, const QString& ANomFichier,
                                               TypeOptionsOffuscation AOptions, int ANbMaxCaracteresLigne)
{
    TSections sections(ANomFichier);
    Decouper(sections, AChaine, ANomFichier, AOptions & TOO_SupprimerZoneDEBUG);
    if (AOptions & TOO_SupprimerCommentaires)
        SupprimerCommentairesSections(sections);
    if (FLangage == TypeLangageOffuscation::TLO_Javascript) {
        if (AOptions & TOO_SupprimerAssert)
            SupprimerAsserts(sections);
        if (AOptions & TOO_SupprimerCaracteresInutile)
            SupprimerBlancs(sections);
    }
    if (ANbMaxCaracteresLigne > 0)
        CouperLignes(sections, ANbMaxCaracteresLigne);
    QString resultat = Assembler(sections);
    if (FTrace)
        FTrace->Tracer(u"Offuscation "_s + ANomFichier + u' ' + QString::number(AChaine.size()) + u"->"_s +
                       QString::number(resultat.size()));
    return resultat;
}

// Debug zones are dropped here, markers included, because the markers are comments that a later
// step may remove. Zones do not nest: the first closing marker ends the zone. One that is never
// closed runs to the end of the text, and a closing marker outside a zone is kept as a plain
// comment.
void TOffuscateurJavascript::Decouper(TSections& ASections, const QString& AChaine, const QString& ANomFichier,
                                      bool ASupprimerZoneDebug)
{
    TParseurCodeJs parseur;
    parseur.SetLangage(FLangage);
    parseur.SetChaine(AChaine);
    (void)ANomFichier;
    bool dansZoneDebug = false;
    for (bool lu = parseur.AllerAuDebut(); lu; lu = parseur.Avancer()) {
        if (ASupprimerZoneDebug && parseur.GenreToken() == TypeGenreTokenJs::COMMENTAIRE) {
            if (!dansZoneDebug && parseur.Token() == u"/*[IF DEBUG]*/"_s) {
                dansZoneDebug = true;
                continue;
            }
            if (dansZoneDebug && parseur.Token() == u"/*[ENDIF DEBUG]*/"_s) {
                dansZoneDebug = false;
                continue;
            }
        }
        if (dansZoneDebug)
            continue;
        auto* section = new TSection;
        section->Token = parseur.Token();
        section->PreToken = parseur.PreToken();
        section->GenreToken = parseur.GenreToken();
        section->NouvelleLigne = parseur.NbPreLignes() > 0;
        section->PositionInitiale = {parseur.Ligne(), parseur.Colonne()};
        ASections.Ajouter(section);
    }
}

// When comments follow one another, each one removed hands its line break to the next, until a
// token that stays receives it.
void TOffuscateurJavascript::SupprimerCommentairesSections(TSections& ASections)
{
    TSection* s = ASections.GetPremier();
    while (s) {
        TSection* suivant = s->Suivant;
        if (s->GenreToken == TypeGenreTokenJs::COMMENTAIRE) {
            // A comment that stood at a line's start or spanned lines separated two lines: the
            // token after it keeps the line break, or "a\n/* c */ b" would become "a b".
            if (suivant && (s->NouvelleLigne || s->Token.contains(u'\n')))
                suivant->NouvelleLigne = true;
            TSection* precedent = ASections.Supprimer(s);
            // A comment also separated two tokens: "return/**/x" must not become "returnx".
            if (suivant && !suivant->NouvelleLigne && suivant->PreToken.isEmpty() && SeCollent(precedent, suivant))
                suivant->PreToken = u" "_s;
        }
        s = suivant;
    }
}

// Removes calls of the form "assert(...)", leaving an empty statement where one is needed.
// "function assert(" and "x.assert(" are left alone, being a definition and a method of some
// object. A call with no closing parenthesis is traced and kept whole.
void TOffuscateurJavascript::SupprimerAsserts(TSections& ASections)
{
    TSection* s = ASections.GetPremier();
    while (s) {
        TSection* suivant = s->Suivant;
        TSection* parenthese = suivant;
        while (parenthese && parenthese->GenreToken == TypeGenreTokenJs::VIDE)
            parenthese = parenthese->Suivant;
        const TSection* avant = PrecedentSignificatif(s);
        const bool candidat =
            s->GenreToken == TypeGenreTokenJs::IDENT && s->Token == u"assert"_s && EstSymbole(parenthese, u"(") &&
            !(avant && ((avant->GenreToken == TypeGenreTokenJs::IDENT && avant->Token == u"function"_s) ||
                        EstSymbole(avant, u".")));
        if (!candidat) {
            s = suivant;
            continue;
        }
        // Starts at 1 for the parenthesis already found. Only SYMBOLE tokens count: in
        // assert(f(a), ")") the depth goes 1, 2, 1, ignores the string and reaches 0 at the last
        // one.
        int profondeur = 1;
        TSection* fermante = parenthese->Suivant;
        for (; fermante; fermante = fermante->Suivant) {
            if (EstSymbole(fermante, u"("))
                ++profondeur;
            else if (EstSymbole(fermante, u")") && --profondeur == 0)
                break;
        }
        if (!fermante) {
            if (FTrace)
                FTrace->Tracer(u"Erreur assert : "_s + ASections.Nom() + u" ligne "_s +
                               QString::number(s->PositionInitiale.Ligne) + u" colonne "_s +
                               QString::number(s->PositionInitiale.Colonne));
            s = suivant;
            continue;
        }
        const bool ligne = s->NouvelleLigne;
        const bool premier = s->Precedent == nullptr;
        TSection* apres = fermante->Suivant;
        for (TSection* a = s; a != apres;) {
            TSection* b = a->Suivant;
            ASections.Supprimer(a);
            a = b;
        }
        // A ";" has to remain, or the next statement would become the body of "if (a) assert(b)".
        // One already there is reused and otherwise one is inserted, except when the call opened
        // the list and something follows, since no earlier statement can then depend on it.
        // Whatever takes the call's place inherits its line break.
        if (apres && (EstSymbole(apres, u";") || premier)) {
            apres->NouvelleLigne = ligne;
        } else {
            auto* pointVirgule = new TSection;
            pointVirgule->Token = u";"_s;
            pointVirgule->PreToken = u" "_s;
            pointVirgule->GenreToken = TypeGenreTokenJs::SYMBOLE;
            pointVirgule->NouvelleLigne = ligne;
            ASections.InsererAvant(pointVirgule, apres);
        }
        s = apres;
    }
}

// VIDE sections go first, so that each token meets its real neighbour. Then, for each token S and
// the P before it, the first matching branch decides whether the blanks and the line break go. The
// order of the branches is part of the rule: those that protect the end of a statement or a lone
// "/" come before those that join.
void TOffuscateurJavascript::SupprimerBlancs(TSections& ASections)
{
    for (TSection* s = ASections.GetPremier(); s;) {
        TSection* suivant = s->Suivant;
        if (s->GenreToken == TypeGenreTokenJs::VIDE)
            ASections.Supprimer(s);
        s = suivant;
    }
    for (TSection* S = ASections.GetPremier(); S; S = S->Suivant) {
        TSection* P = S->Precedent;
        const bool apresCommentaire = P && P->GenreToken == TypeGenreTokenJs::COMMENTAIRE;
        // A "//" comment runs to the end of its line, so a break after a comment stays, or the
        // token joined to it would be swallowed.
        const auto joindre = [&] {
            S->PreToken.clear();
            if (!apresCommentaire)
                S->NouvelleLigne = false;
        };
        const auto viderPreToken = [&] { S->PreToken.clear(); };
        const TypeGenreTokenJs g = S->GenreToken;
        // Only what the source kept apart must stay apart: "=>" is written side by side.
        const bool separe = !S->PreToken.isEmpty() || S->NouvelleLigne;

        if (!P) {
            joindre();
        } else if (g == TypeGenreTokenJs::COMMENTAIRE || g == TypeGenreTokenJs::EXPREG) {
            viderPreToken();
        } else if (S->NouvelleLigne && PeutFinirInstruction(P) && CommenceInstruction(S)) {
            viderPreToken();
        } else if (S->NouvelleLigne && EstSymbole(P, u"/")) {
            // This "/" was read as a division because no expression closed on its line; joined
            // to the next line, one might.
            viderPreToken();
        } else if (g == TypeGenreTokenJs::CHAINE || g == TypeGenreTokenJs::OPERATEURMUL ||
                   g == TypeGenreTokenJs::VIDE) {
            // "a\n+= 1" can be joined because no statement starts with "+="; a string, "++" or
            // "--" that may start one was caught above.
            joindre();
        } else if (EstParmi(S, u"(){}")) {
            joindre();
        } else if (EstParmi(P, u"{,;(")) {
            joindre();
        } else if (EstSymbole(S, u"[")) {
            viderPreToken();
        } else if (P->GenreToken == TypeGenreTokenJs::IDENT && P->Token == u"else"_s) {
            // The line break may have been the only separator, so a blank is forced: "else\nf()"
            // becomes "else f()".
            S->PreToken = u" "_s;
            if (!apresCommentaire)
                S->NouvelleLigne = false;
        } else if (S->NouvelleLigne && EstSymbole(P, u":")) {
            joindre();
        } else if (P->GenreToken == TypeGenreTokenJs::OPERATEURMUL || EstParmi(P, SymbolesOperateurs)) {
            // Only the blanks go: in "a++\nb" the break ends the statement and has to stay.
            viderPreToken();
        } else if (EstParmi(S, SymbolesOperateurs)) {
            // The language reads "a\n+ b" as one expression, so it becomes "a+b". A "!" that may
            // start a statement was caught above.
            joindre();
        } else if (S->NouvelleLigne) {
            viderPreToken();
        } else if (!S->PreToken.isEmpty()) {
            S->PreToken = u" "_s;
        }
        // Comes last because it looks at what the branches left. "a - -b" loses its blanks above
        // and gets one back here, giving "a- -b"; "a => b" gives "a=>b", as nothing separated "="
        // from ">".
        if (separe && !S->NouvelleLigne && S->PreToken.isEmpty() && SeCollent(P, S))
            S->PreToken = u" "_s;
    }
}

// Breaks are added only right after a ";", where they cannot change the meaning, so a long run
// without one may exceed the limit. The break point is the first token after a ";" since the last
// break. With a limit of 10, "a=1;b=2;c=" fills the line and "3" would make 11, so the line breaks
// before "b" and the count restarts at 6 for "b=2;c=".
void TOffuscateurJavascript::CouperLignes(TSections& ASections, int ANbMaxCaracteresLigne)
{
    qsizetype compte = 0;
    TSection* apresPointVirgule = nullptr;
    for (TSection* S = ASections.GetPremier(); S; S = S->Suivant) {
        const qsizetype longueur = S->PreToken.size() + S->Token.size();
        if (S->NouvelleLigne) {
            compte = 0;
            apresPointVirgule = nullptr;
        } else if (compte + longueur > ANbMaxCaracteresLigne && apresPointVirgule) {
            apresPointVirgule->NouvelleLigne = true;
            compte = 0;
            for (TSection* a = apresPointVirgule; a != S; a = a->Suivant)
                compte += a->PreToken.size() + a->Token.size();
            apresPointVirgule = nullptr;
        }
        compte += longueur;
        if (!apresPointVirgule && S->Precedent && EstSymbole(S->Precedent, u";") && S != ASections.GetPremier())
            apresPointVirgule = S;
    }
}

QString TOffuscateurJavascript::Assembler(const TSections& ASections)
{
    // The exact length is added up first, 2 being the size of FinLigneToken, so that the result is
    // allocated once.
    qsizetype longueur = 0;
    for (TSection* S = ASections.GetPremier(); S; S = S->Suivant)
        longueur += (S->NouvelleLigne ? 2 : 0) + S->PreToken.size() + S->Token.size();
    QString resultat;
    resultat.reserve(longueur);
    for (TSection* S = ASections.GetPremier(); S; S = S->Suivant) {
        // The break goes before PreToken, whose blanks are the indentation of the new line.
        if (S->NouvelleLigne)
            resultat += FinLigneToken;
        resultat += S->PreToken;
        resultat += S->Token;
    }
    return resultat;
}

} // namespace orv
