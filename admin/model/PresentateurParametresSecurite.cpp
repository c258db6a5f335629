/*
 * Keeps the security settings as fields in memory and converts them to and from one text made of
 * elements that end with a semicolon. The constructor reads the text in force; an accepted change
 * updates a field, then Modifier rebuilds the whole text and sends it if it is new. The lists hold
 * nothing themselves: they are selections of FRegles by category, and a row is turned back into a
 * rule index for deletion. Rules without addresses are held in FCases, matched by their pair of
 * categories.
 */
#include "admin/model/PresentateurParametresSecurite.h"

#include "foundation/GestionMessageSimple.h"
#include "network/KXIPAddress.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The categories the screen names (the numbering of the security parameter text).
constexpr uint32_t CategorieAucune = 1;
constexpr uint32_t CategorieControlee = 2;
constexpr uint32_t CategoriePrivilegiee = 3;
constexpr uint32_t CategorieInterdite = 4;
constexpr uint32_t CategorieServeur = 5;
constexpr uint32_t CategorieServeurHttp = 6;
// 7 has no constant because no list or box here uses it; its name in the table below still lets a
// rule of that category be read and written back.
constexpr uint32_t CategorieServiceWeb = 8;
constexpr uint32_t CategorieClient = 9;

// The position is the category number, so the order must follow the constants above: 3 gives
// "AdressePrivilegiee". These words are compared letter for letter when a text is read, so
// changing a spelling would make existing texts read as category 0.
const char16_t* const GNomsCategoriesSecurite[] = {
    u"Erreur",
    u"Aucune",
    u"AdresseControlee",
    u"AdressePrivilegiee",
    u"AdresseInderdite",
    u"AdresseServeur",
    u"AdresseServeurHttp",
    u"AdresseRelais",
    u"AdresseServiceWeb",
    u"AdresseClient",
};
const QString GPrefixeCategorieSecurite = u"ParametreSecuriteClientServeur_"_s;
const QString GVersionSecurite = u"version 1.0"_s;

// Cuts the text up to the first separator off the front; the whole text when there is none.
QString CouperSecurite(QString& AReste, QChar ASeparateur)
{
    const qsizetype i = AReste.indexOf(ASeparateur);
    QString tete = i < 0 ? AReste : AReste.left(i);
    // Emptying the rest when no separator is left is what ends the loop in LireParametres. For
    // "IP:a:b" cut at ':', the result is "IP" and the rest "a:b".
    AReste = i < 0 ? QString() : AReste.mid(i + 1);
    return tete;
}

} // namespace

const std::array<TypeCaseRegleSecurite, NombreCasesSecurite>& CasesReglesSecurite()
{
    // Entries must stay in the order of TypeCaseSecurite, since FCases is indexed by that
    // enumeration as well as by the position here. Each pair of categories must stay unique,
    // because reading finds the box by it.
    static const std::array<TypeCaseRegleSecurite, NombreCasesSecurite> cases = {{
        {u"CheckBoxorventaNetPourServeurServeurhttp", u"OV.net", CategorieServeur, CategorieServeurHttp},
        {u"CheckBoxorventaNetPourServeurClient", u"OVClient", CategorieServeur, CategorieClient},
        {u"CheckBoxorventaNetPourServeurInterdireServiceweb", u"OVServiceWeb", CategorieServeur, CategorieServiceWeb},
        {u"CheckBoxorventaNetInterdireClient", u"OVClient", CategorieServeurHttp, CategorieClient},
        {u"CheckBoxServicewebInterdireClient", u"OVClient", CategorieServiceWeb, CategorieClient},
    }};
    return cases;
}

TypeTextesNiveauSecurite TextesNiveauSecurite(int32_t ANiveau)
{
    const QString identifiants = u"Protection des identifiants et mots de passe des utilisateurs"_s;
    const QString journal = u"Journalisation de la saturation du serveur et des dernières connexions toutes les "_s;
    const QString saturation = u"Limitation du nombre de tentatives de connexion UDP par seconde"_s;
    switch (ANiveau) {
    case 1:
        return {u"Désactivé"_s, u"Aucune protection des identifiants et mots de passe"_s,
                u"Aucune journalisation de la saturation du serveur"_s,
                u"Aucune protection contre les tentatives de saturation du serveur (dénis de service)"_s};
    case 2:
        return {u"Niveau faible"_s, identifiants + u" ("_s + u"1 minute de blocage après 5 essais"_s + u")"_s,
                journal + u"30 minutes"_s, saturation + u" (200)"_s};
    case 3:
        return {u"Niveau moyen"_s, identifiants + u" ("_s + u"1 minute de blocage après 3 essais"_s + u")"_s,
                journal + u"30 minutes"_s, saturation + u" (100)"_s};
    case 4:
        return {u"Niveau élevé"_s, identifiants + u" (5 minutes de blocage après 3 essais)"_s,
                journal + u"10 minutes"_s, saturation + u" (50)"_s};
    default: return {};
    }
}

QString TexteCategorieSecurite(uint32_t ACategorie)
{
    // A number past the end takes entry 0, so 12 is written with "Erreur", which then reads back
    // as 0.
    return GPrefixeCategorieSecurite + QString::fromUtf16(ACategorie < std::size(GNomsCategoriesSecurite)
                                                              ? GNomsCategoriesSecurite[ACategorie]
                                                              : GNomsCategoriesSecurite[0]);
}

uint32_t CategorieSecuriteDeTexte(const QString& ATexte)
{
    // Starts at 1 because 0 is already the answer for "Erreur" and for any text not found.
    for (uint32_t i = 1; i < std::size(GNomsCategoriesSecurite); ++i)
        if (ATexte == TexteCategorieSecurite(i))
            return i;
    return 0;
}

TPresentateurParametresSecurite::TPresentateurParametresSecurite(
    const Ref<IAdminParametresSecuriteClientServeur>& AAdministration)
    : FAdministration(AAdministration)
{
    if (FAdministration) {
        // Kept exactly as received, not as EcrireParametres would write it; the first change is
        // compared with this form.
        FTexteEnVigueur = FAdministration->GetTousParametres();
        LireParametres(FTexteEnVigueur);
    }
}

// With the default fields and no rules this gives "version
// 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;;". The
// last semicolon adds an empty element, which LireParametres skips.
QString TPresentateurParametresSecurite::EcrireParametres() const
{
    QString texte = GVersionSecurite + u';';
    texte += u"NiveauSecurite:"_s + QString::number(FNiveau) + u';';
    texte += u"BOOLEAN:GererParInterdiction:"_s + (FParInterdiction ? u'1' : u'0') + u';';
    // Both group boxes share this one flag, so the text does not tell which of them was checked.
    texte += u"BOOLEAN:FiltrageDesApplications:"_s + (FiltrageActif() ? u'1' : u'0') + u';';
    // In the order of the category, then as entered.
    std::vector<const TypeEnregistrementParametreSecuriteClientServeur*> regles;
    for (const auto& r : FRegles)
        regles.push_back(&r);
    // Sorts pointers rather than FRegles, whose order gives the indexes returned by LignesListe.
    // The stable sort keeps the order of entry within a category.
    std::stable_sort(regles.begin(), regles.end(),
                     [](const auto* a, const auto* b) { return a->TypeAdresse < b->TypeAdresse; });
    for (const auto* r : regles)
        if (!r->IP1.isEmpty() && !r->IP2.isEmpty())
            texte += u"IP:"_s + r->IP1 + u':' + r->IP2 + u':' + TexteCategorieSecurite(r->TypeAdresse) + u':' +
                     TexteCategorieSecurite(r->Interdiction) + u';';
    // The boxes are written even when filtering is off, so unchecking the group does not lose
    // them.
    for (size_t i = 0; i < NombreCasesSecurite; ++i)
        if (FCases[i])
            texte += u"IP:::"_s + TexteCategorieSecurite(CasesReglesSecurite()[i].TypeAdresse) + u':' +
                     TexteCategorieSecurite(CasesReglesSecurite()[i].Interdiction) + u';';
    return texte + u';';
}

void TPresentateurParametresSecurite::LireParametres(const QString& ATexte)
{
    // The boxes, the rules and the pending address are cleared before the version check, so a text
    // with another version, or an empty one, leaves them empty. The level, the mode and the group
    // boxes keep their values unless the text sets them.
    FCases.fill(false);
    FRegles.clear();
    FEnAttente.clear();
    QString reste = ATexte;
    if (CouperSecurite(reste, u';') != GVersionSecurite)
        return;
    while (!reste.isEmpty()) {
        QString element = CouperSecurite(reste, u';');
        if (element.isEmpty())
            continue;
        const QString genre = CouperSecurite(element, u':');
        if (genre == u"NiveauSecurite"_s) {
            bool ok = false;
            const int niveau = element.toInt(&ok, 10);
            // A level the slider cannot show leaves it where it is.
            if (ok && niveau >= NiveauMinimum && niveau <= NiveauMaximum)
                FNiveau = niveau;
        } else if (genre == u"BOOLEAN"_s) {
            const QString nom = CouperSecurite(element, u':');
            const bool vrai = element == u"1"_s;
            if (nom == u"GererParInterdiction"_s) {
                FParInterdiction = vrai;
            } else if (nom == u"FiltrageDesApplications"_s) {
                // Visibility must be set before the reading to count. The constructor reads with
                // the initial values, so there the flag can check only the Serveur group.
                for (size_t g = 0; g < FGroupesCoches.size(); ++g)
                    FGroupesCoches[g] = vrai && FGroupesVisibles[g];
            }
        } else if (genre == u"IP"_s) {
            TypeEnregistrementParametreSecuriteClientServeur r;
            r.IP1 = CouperSecurite(element, u':');
            r.IP2 = CouperSecurite(element, u':');
            r.TypeAdresse = CategorieSecuriteDeTexte(CouperSecurite(element, u':'));
            r.Interdiction = CategorieSecuriteDeTexte(CouperSecurite(element, u':'));
            // In "IP:::S:C", where S and C stand for the full texts of AdresseServeur and
            // AdresseClient, both addresses come out empty and the pair 5, 9 checks
            // PourServeurClient. A pair that matches no box is dropped.
            if (r.IP1.isEmpty() && r.IP2.isEmpty()) {
                // A rule without addresses is one of the boxes; the boxes write it back.
                for (size_t i = 0; i < NombreCasesSecurite; ++i)
                    if (CasesReglesSecurite()[i].TypeAdresse == r.TypeAdresse &&
                        CasesReglesSecurite()[i].Interdiction == r.Interdiction)
                        FCases[i] = true;
            } else {
                FRegles.push_back(r);
            }
        }
    }
}

bool TPresentateurParametresSecurite::FiltrageActif() const
{
    return FGroupesCoches[0] || FGroupesCoches[1];
}

bool TPresentateurParametresSecurite::ListeActive(TypeListeSecurite AListe) const
{
    if (FLectureSeule)
        return false;
    // The privileged and controlled lists do not depend on the application filtering; the other
    // three do.
    return AListe == TypeListeSecurite::Privilegiees || AListe == TypeListeSecurite::Controlees || FiltrageActif();
}

uint32_t TPresentateurParametresSecurite::CategorieListe(TypeListeSecurite AListe) const
{
    switch (AListe) {
    case TypeListeSecurite::Privilegiees: return CategoriePrivilegiee;
    // Rules of the mode not chosen stay in FRegles and in the text, but no list shows them until
    // the mode is switched back.
    case TypeListeSecurite::Controlees: return FParInterdiction ? CategorieInterdite : CategorieControlee;
    case TypeListeSecurite::Serveur: return CategorieServeur;
    case TypeListeSecurite::Net: return CategorieServeurHttp;
    case TypeListeSecurite::ServiceWeb: return CategorieServiceWeb;
    }
    return 0;
}

std::vector<size_t> TPresentateurParametresSecurite::LignesListe(TypeListeSecurite AListe) const
{
    const uint32_t categorie = CategorieListe(AListe);
    std::vector<size_t> lignes;
    // With rules of categories 3, 2, 3 and no prohibition, the privileged list gives indexes 0 and
    // 2. A rule whose Interdiction is another category appears in no list, yet is still written.
    for (size_t i = 0; i < FRegles.size(); ++i)
        if (FRegles[i].TypeAdresse == categorie && FRegles[i].Interdiction == CategorieAucune)
            lignes.push_back(i);
    return lignes;
}

TypeCouleurPlageSecurite TPresentateurParametresSecurite::CouleurListe(TypeListeSecurite AListe) const
{
    switch (CategorieListe(AListe)) {
    case CategorieControlee: return TypeCouleurPlageSecurite::Vert;
    case CategoriePrivilegiee: return TypeCouleurPlageSecurite::Bleu;
    case CategorieInterdite: return TypeCouleurPlageSecurite::Rouge;
    // Reached by the three filtering lists, whose colour shows whether filtering is on.
    default: return FiltrageActif() ? TypeCouleurPlageSecurite::Vert : TypeCouleurPlageSecurite::Gris;
    }
}

QString TPresentateurParametresSecurite::PremiereAdresseEnAttente(TypeListeSecurite AListe) const
{
    // One pending address serves all the lists, so beginning a range in one list replaces the
    // range begun in another.
    return FListeEnAttente == AListe ? FEnAttente : QString();
}

QString TPresentateurParametresSecurite::TexteCreation(TypeListeSecurite AListe) const
{
    const QString enAttente = PremiereAdresseEnAttente(AListe);
    return enAttente.isEmpty() ? u"< "_s + FicheParametreSecuriteClientServeur_RS_NouvelleAdresse() + u" >"_s
                               : enAttente;
}

bool TPresentateurParametresSecurite::ChoisirNiveau(int32_t ANiveau)
{
    if (FLectureSeule || ANiveau < NiveauMinimum || ANiveau > NiveauMaximum)
        return false;
    FNiveau = ANiveau;
    // Must follow the assignment, since Modifier builds the text from the fields. The True
    // returned means that the screen took the change; a refusal by the service shows only in
    // DerniereErreur.
    Modifier();
    return true;
}

bool TPresentateurParametresSecurite::ChoisirParInterdiction(bool AValeur)
{
    if (FLectureSeule)
        return false;
    FParInterdiction = AValeur;
    Modifier();
    return true;
}

bool TPresentateurParametresSecurite::CocherCase(TypeCaseSecurite ACase, bool AValeur)
{
    if (!CasesActives())
        return false;
    FCases[size_t(ACase)] = AValeur;
    Modifier();
    return true;
}

bool TPresentateurParametresSecurite::CocherGroupe(TypeGroupeFiltrage AGroupe, bool AValeur)
{
    if (FLectureSeule)
        return false;
    // Only the enabling of the filtering lists and boxes follows from this; their rules and checks
    // are left as they were.
    FGroupesCoches[size_t(AGroupe)] = AValeur;
    Modifier();
    return true;
}

TypeResultatSaisieAdresse TPresentateurParametresSecurite::SaisirAdresse(TypeListeSecurite AListe, bool AColonneA,
                                                                         const QString& ATexte)
{
    QString adresse;
    // TryParse returning true is treated as a refusal here. A disabled list is refused without a
    // message, and in both cases the pending address is forgotten, even one begun in another list.
    if (!ListeActive(AListe) || TIPAddress::TryParse(ATexte, adresse)) {
        FEnAttente.clear();
        if (ListeActive(AListe))
            (void)AfficherMessageSimple(true, FicheParametreSecuriteClientServeur_RS_AdresseInvalide(), QString(), true,
                                        false, nullptr, {}, GMS_NoticeErreur);
        return TypeResultatSaisieAdresse::Refusee;
    }
    // The dotted form is kept: the parser also takes short and octal forms, which would read
    // as another address than the one the user meant to see in the list.
    const QString premiere = PremiereAdresseEnAttente(AListe);
    if (!AColonneA || premiere.isEmpty()) {
        FEnAttente = adresse;
        FListeEnAttente = AListe;
        return TypeResultatSaisieAdresse::PremiereAdresse;
    }
    FEnAttente.clear();
    // CategorieAucune as the prohibition is what makes LignesListe show the new rule.
    FRegles.push_back({premiere, adresse, CategorieListe(AListe), CategorieAucune});
    Modifier();
    return TypeResultatSaisieAdresse::Ajoutee;
}

bool TPresentateurParametresSecurite::Supprimer(TypeListeSecurite AListe, size_t ALigne)
{
    if (!ListeActive(AListe))
        return false;
    // Looked up again at each call because an erasure shifts the indexes after it; a caller must
    // not reuse rows obtained before a change.
    const std::vector<size_t> lignes = LignesListe(AListe);
    if (ALigne >= lignes.size())
        return false;
    FRegles.erase(FRegles.begin() + std::ptrdiff_t(lignes[ALigne]));
    Modifier();
    return true;
}

void TPresentateurParametresSecurite::Modifier()
{
    const QString texte = EcrireParametres();
    if (!FAdministration || texte == FTexteEnVigueur)
        return;
    try {
        FAdministration->SetTousParametres(texte);
        // Recorded only once the call has returned without an exception. After a refusal the old
        // text remains the reference, so the next change sends the whole state again, including
        // what was refused, unless it brings back the text in force.
        FTexteEnVigueur = texte;
        FDerniereErreur.clear();
    } catch (const Exception& e) {
        // The settings in force stay; the user is told and the screen keeps what was asked.
        FDerniereErreur = e.Message();
        (void)AfficherMessageSimple(true, e.Message(), QString(), true, false, nullptr, {}, GMS_NoticeErreur);
    }
}

} // namespace orv
