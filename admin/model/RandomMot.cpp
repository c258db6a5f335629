/*
 * Builds a word by drawing a target length, then adding vowel and consonant groups in turn until a
 * vowel group takes the word past that length. One weighted table holds both kinds, vowels first,
 * so the range of a draw alone decides the kind: below PoidsVoyellesMot a vowel group, from there
 * up a consonant group. All draws come from one generator in a fixed order, so adding, dropping or
 * moving one changes the words a seed gives.
 */
#include "admin/model/RandomMot.h"

#include <array>

namespace orv {

namespace {

struct TypeGroupeLettres
{
    const char16_t* Lettres;
    int32_t Poids;
};

// Weights counted on French text: the 15 vowel groups first, then the 40 consonant groups.
constexpr std::array<TypeGroupeLettres, 55> GroupesMot{{
    {u"a", 20590}, {u"e", 10397}, {u"en", 9761}, {u"in", 8456}, {u"o", 3649},  {u"i", 3313},  {u"an", 1522},
    {u"u", 1056},  {u"au", 917},  {u"ou", 504},  {u"ai", 453},  {u"on", 198},  {u"oe", 141},  {u"eu", 96},
    {u"oi", 91},   {u"r", 38553}, {u"d", 35986}, {u"c", 22370}, {u"s", 15724}, {u"p", 15145}, {u"m", 12979},
    {u"b", 8699},  {u"t", 7556},  {u"f", 7096},  {u"pr", 6263}, {u"v", 5878},  {u"l", 5705},  {u"tr", 5277},
    {u"h", 4567},  {u"g", 3944},  {u"ch", 3690}, {u"n", 2872},  {u"gr", 2700}, {u"cr", 2288}, {u"br", 2262},
    {u"fr", 2192}, {u"j", 1932},  {u"cl", 1717}, {u"pl", 1677}, {u"st", 1454}, {u"fl", 1390}, {u"bl", 1106},
    {u"sc", 933},  {u"qu", 799},  {u"gu", 651},  {u"dr", 630},  {u"gl", 610},  {u"sp", 559},  {u"z", 467},
    {u"k", 358},   {u"vr", 117},  {u"y", 78},    {u"w", 53},    {u"x", 30},    {u"kr", 8},
}};
constexpr int32_t NombreVoyellesMot = 15;
constexpr int32_t PoidsVoyellesMot = 61144;
constexpr int32_t PoidsTotalMot = 287459;

constexpr bool VerifierPoidsMot()
{
    int32_t voyelles = 0, total = 0;
    for (int32_t i = 0; i < int32_t(GroupesMot.size()); ++i) {
        total += GroupesMot[size_t(i)].Poids;
        if (i < NombreVoyellesMot)
            voyelles += GroupesMot[size_t(i)].Poids;
    }
    return voyelles == PoidsVoyellesMot && total == PoidsTotalMot;
}
// Stops the build when the table's weights no longer add up to the constants that bound the draws.
static_assert(VerifierPoidsMot());

int32_t TirerGroupeMot(int32_t ATirage)
{
    for (int32_t i = 0; i < int32_t(GroupesMot.size()); ++i) {
        // Each weight is taken off until the draw goes below zero: 25000 less 20590 leaves 4410,
        // less 10397 is negative, so index 1, "e".
        ATirage -= GroupesMot[size_t(i)].Poids;
        if (ATirage < 0)
            return i;
    }
    return int32_t(GroupesMot.size()) - 1;
}

bool EstConsonneMot(QChar ALettre)
{
    return QStringLiteral("bcdfghjklmnpqrstvwxz").contains(ALettre);
}

} // namespace

std::mt19937& TRandomMot::Generateur()
{
    // One generator per thread needs no lock, but Initialiser then seeds only the thread that
    // calls it.
    thread_local std::mt19937 generateur{std::random_device{}()};
    return generateur;
}

void TRandomMot::Initialiser(uint32_t AGraine)
{
    Generateur().seed(AGraine);
}

QString TRandomMot::GetMot(int32_t ALongueurMax, int32_t ALongueurMin)
{
    return GetMot(ALongueurMax, ALongueurMin, Generateur());
}

QString TRandomMot::GetMot(int32_t ALongueurMax, int32_t ALongueurMin, std::mt19937& AGenerateur)
{
    if (ALongueurMax == 1)
        return QString(QChar(u'a' + std::uniform_int_distribution<int>(0, 25)(AGenerateur)));
    // A bound that no length can meet would draw for ever: the window is widened to one length.
    if (ALongueurMax > 1 && ALongueurMin != 0 && ALongueurMin + 1 >= ALongueurMax)
        ALongueurMin = ALongueurMax - 2;
    std::normal_distribution<double> normale(9.6, 4.8);
    int32_t longueur = 0;
    for (;;) {
        const double tirage = normale(AGenerateur);
        longueur = tirage >= 1 ? int32_t(tirage) : 0;
        if (longueur >= 1 && (ALongueurMax <= 1 || longueur < ALongueurMax) &&
            (ALongueurMin == 0 || longueur > ALongueurMin))
            break;
    }

    auto tirer = [&](int32_t ADebut, int32_t AFin) {
        return std::uniform_int_distribution<int32_t>(ADebut, AFin - 1)(AGenerateur);
    };
    int32_t r = tirer(0, PoidsTotalMot);
    bool voyelle = r < PoidsVoyellesMot;
    QString mot;
    for (;;) {
        int32_t groupe = TirerGroupeMot(r);
        // A lone "h" may only open a word; later it is redrawn among the consonants, while "ch"
        // stays allowed.
        while (!mot.isEmpty() && QStringView(GroupesMot[size_t(groupe)].Lettres) == u"h")
            groupe = TirerGroupeMot(tirer(PoidsVoyellesMot, PoidsTotalMot));
        QString lettres = QString::fromUtf16(GroupesMot[size_t(groupe)].Lettres);
        // These letters double after a vowel: "a" then "t" gives "att", but "en" then "t" gives
        // "ent". An "r" doubles one time in two.
        if (!voyelle && lettres.size() == 1 && QStringLiteral("cfgprst").contains(lettres) && !mot.isEmpty() &&
            !EstConsonneMot(mot.back())) {
            if (lettres != u"r" || tirer(0, 2) == 0)
                lettres += lettres;
        }
        mot += lettres;
        if (voyelle && mot.size() > longueur)
            break;
        voyelle = !voyelle;
        r = voyelle ? tirer(0, PoidsVoyellesMot) : tirer(PoidsVoyellesMot, PoidsTotalMot);
    }
    // The last groups can overshoot: with a target of 5 and a maximum of 6, "tabe" plus "tr" plus
    // "ou" makes 8 letters, cut to "tabet".
    if (ALongueurMax > 0 && mot.size() > ALongueurMax)
        mot.truncate(ALongueurMax - 1);
    return mot;
}

} // namespace orv
