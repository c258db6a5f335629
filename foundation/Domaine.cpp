/*
 * Week-set operations done on the whole record at once: Valeur loads the 8 bytes as one 64-bit
 * word, a bit operation is applied, and SetValeur stores the word back. Queries and text output go
 * through the masked Semaines, while the methods that add or remove weeks check or clamp the week
 * numbers first. FromString is the inverse of ToString and builds its result through those same
 * methods.
 */
#include "foundation/Domaine.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <cstring>

namespace orv {

static_assert(std::endian::native == std::endian::little, "bit n of the 8 bytes is week n");

namespace {

bool EstSemaine(uint32_t ASemaine)
{
    return ASemaine >= TypeDomaine::PremiereSemaineDomaine && ASemaine <= TypeDomaine::DerniereSemaineDomaine;
}

// A week number written in decimal digits only, within 1..52.
bool LireSemaine(QStringView ATexte, uint32_t& ASemaine)
{
    if (ATexte.isEmpty())
        return false;
    uint32_t valeur = 0;
    for (QChar c : ATexte) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        valeur = valeur * 10 + uint32_t(c.unicode() - u'0');
        // Testing after each digit keeps valeur at 52 or less before the next multiplication, so
        // it never exceeds 529 and cannot overflow. Leading zeros pass ("007" is 7); "0" is
        // refused by the final EstSemaine.
        if (valeur > TypeDomaine::DerniereSemaineDomaine)
            return false;
    }
    ASemaine = valeur;
    return EstSemaine(valeur);
}

} // namespace

uint64_t TypeDomaine::Valeur() const
{
    uint64_t valeur;
    std::memcpy(&valeur, this, sizeof valeur);
    return valeur;
}

void TypeDomaine::SetValeur(uint64_t AValeur)
{
    std::memcpy(static_cast<void*>(this), &AValeur, sizeof AValeur);
}

void TypeDomaine::AjouterSemaine(uint32_t ASemaine)
{
    // The range test also keeps the shift count below 64, beyond which the shift is undefined.
    if (EstSemaine(ASemaine))
        SetValeur(Valeur() | uint64_t(1) << ASemaine);
}

void TypeDomaine::EnleverSemaine(uint32_t ASemaine)
{
    if (EstSemaine(ASemaine))
        SetValeur(Valeur() & ~(uint64_t(1) << ASemaine));
}

void TypeDomaine::AjouterIntervalle(uint32_t ASemaineDebut, uint32_t ASemaineFin)
{
    if (ASemaineFin < ASemaineDebut)
        return;
    const uint32_t debut = std::max(ASemaineDebut, PremiereSemaineDomaine);
    const uint32_t fin = std::min(ASemaineFin, DerniereSemaineDomaine);
    // The bounds have been clamped: 50..60 became 50..52 and goes on, but 60..70 became 60..52 and
    // stops here.
    if (fin < debut)
        return;
    // Bits debut..fin.
    const uint64_t bits = (~uint64_t(0) >> (63 - fin)) & (~uint64_t(0) << debut);
    // For 3..5 the two masks are 0x3F and all bits from 3 up; their common part, 0x38, is bits 3,
    // 4 and 5.
    SetValeur(Valeur() | bits);
}

bool TypeDomaine::Contient(uint32_t ASemaine) const
{
    return EstSemaine(ASemaine) && (Valeur() >> ASemaine & 1) != 0;
}

int32_t TypeDomaine::NombreSemaines() const
{
    return std::popcount(Semaines());
}

uint32_t TypeDomaine::PremiereSemaine() const
{
    const uint64_t semaines = Semaines();
    return semaines ? uint32_t(std::countr_zero(semaines)) : 0;
}

uint32_t TypeDomaine::DerniereSemaine() const
{
    const uint64_t semaines = Semaines();
    // Week 52 alone has 11 leading zeros, and 63 - 11 gives 52 back.
    return semaines ? uint32_t(63 - std::countl_zero(semaines)) : 0;
}

TIntegerDynArray TypeDomaine::ToDynArray() const
{
    TIntegerDynArray semaines(NombreSemaines());
    int32_t n = 0;
    // Clearing the lowest set bit at each turn yields ascending weeks, exactly as many as
    // NombreSemaines allotted.
    for (uint64_t reste = Semaines(); reste; reste &= reste - 1)
        semaines.DonneesPrivees()[n++] = std::countr_zero(reste);
    return semaines;
}

QString TypeDomaine::ToString() const
{
    // Only weeks 1..52 count, and a run still open after week 52 is closed: no week the domain
    // holds is left out of its text.
    const uint64_t semaines = Semaines();
    QString texte;
    uint32_t debutSerie = 0;
    for (uint32_t semaine = PremiereSemaineDomaine; semaine <= DerniereSemaineDomaine + 1; ++semaine) {
        const bool presente = (semaines >> semaine & 1) != 0;
        if (presente && debutSerie == 0) {
            debutSerie = semaine;
        } else if (!presente && debutSerie != 0) {
            if (!texte.isEmpty())
                texte += QLatin1Char(',');
            // Reached on the first absent week after a run: weeks 1, 2, 3 and 5 write "1..3" at
            // week 4 and "5" at week 6.
            if (semaine - 1 > debutSerie)
                texte += QString::number(debutSerie) + QLatin1String("..");
            texte += QString::number(semaine - 1);
            debutSerie = 0;
        }
    }
    return QLatin1Char('[') + texte + QLatin1Char(']');
}

bool TypeDomaine::FromString(const QString& AChaine)
{
    // Cleared before any check, so a text without its brackets leaves an empty domain, not the
    // former one.
    Vider();
    if (AChaine.size() < 2 || !AChaine.startsWith(QLatin1Char('[')) || !AChaine.endsWith(QLatin1Char(']')))
        return false;
    const QStringView contenu = QStringView(AChaine).mid(1, AChaine.size() - 2);
    if (contenu.isEmpty())
        return true;
    for (QStringView element : contenu.split(QLatin1Char(','))) {
        uint32_t debut = 0;
        uint32_t fin = 0;
        if (const qsizetype points = element.indexOf(QLatin1String("..")); points >= 0) {
            if (!LireSemaine(element.left(points), debut) || !LireSemaine(element.mid(points + 2), fin))
                return false;
            // A reversed range such as "5..3" is accepted and adds nothing.
            AjouterIntervalle(debut, fin);
        } else {
            if (!LireSemaine(element, debut))
                return false;
            AjouterSemaine(debut);
        }
    }
    return true;
}

} // namespace orv
