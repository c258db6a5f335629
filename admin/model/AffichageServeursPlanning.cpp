/*
 * Keeps a two-level table of display rows, data servers with their publications beneath, copied
 * from the user base's tables. Remplir empties and rewrites it whole, MettreAJour rewrites or
 * deletes the rows of given servers, and both end with Recalculer, which refreshes the sort value
 * and the visibility that the display index is built on. Readers then go by rank through that
 * index, while the two other indexes find rows by server number. A publication's row holds the
 * article number of its father, so the data server's row has to exist first.
 * AjouterServeurSecondaire works apart from the table, on the user base itself.
 */
#include "admin/model/AffichageServeursPlanning.h"

#include "foundation/GestionMessageSimple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <QLocale>

namespace orv {

namespace {

using TLignePlanning = TypeAffichageServeurPlanning;

// Remplir and MettreAJour share this test, so a secondary server of another kind gets no row by
// either way.
bool EstPublication(TypeGenreServeurSecondaire AGenre)
{
    return AGenre == TypeGenreServeurSecondaire::GSS_ServeurHttp ||
           AGenre == TypeGenreServeurSecondaire::GSS_ServeurServiceWeb;
}

} // namespace

QString LibelleGenrePublication(TypeGenreServeurSecondaire AGenre)
{
    return AGenre == TypeGenreServeurSecondaire::GSS_ServeurServiceWeb ? SupServeurs_RS_LibelleServiceWeb()
                                                                       : SupServeurs_RS_LibelleHttp();
}

TAffichageListeServeurPlanning::TAffichageListeServeurPlanning(TXiServeurDonnees* AServeursDonnees,
                                                               TXiServeurSecondaire* AServeursSecondaires)
    : FServeursDonnees(AServeursDonnees), FServeursSecondaires(AServeursSecondaires), FCollator(QLocale())
{
    // Names compare as the user reads them: letter case aside, punctuation as symbols.
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FCollator.setIgnorePunctuation(false);
    // Without numeric mode digits compare one by one, so "Planning 10" comes before "Planning 2".
    FCollator.setNumericMode(false);
    FIndexAffichage = CreerIndex(false, {QStringLiteral("FValeurTri")}, QStringLiteral("FVisible"));
    // The data server comes first in this index, which lets ChercherLignesServeurDonnees search on
    // that number alone.
    FIndexServeur =
        CreerIndex(false, {QStringLiteral("NumeroServeurDonnees"), QStringLiteral("NumeroServeurSecondaire")});
    FIndexSecondaire = CreerIndex(false, {QStringLiteral("NumeroServeurSecondaire")});
    CreerChampTriAvecParente(
        QStringLiteral("FValeurTri"), QStringLiteral("FNumeroArticlePere"), FChampTri,
        {[](void* AContexte, const void* A, const void* B) -> int32_t {
             return static_cast<const TAffichageListeServeurPlanning*>(AContexte)->ComparerLignesSoeurs(
                 *static_cast<const TLignePlanning*>(A), *static_cast<const TLignePlanning*>(B));
         },
         this});
    CreerCalculChampBoolAvecParente(
        QStringLiteral("FVisible"), QStringLiteral("FNumeroArticlePere"), FChampVisible,
        {[](void* AContexte, uint32_t ANumero) {
             return static_cast<TAffichageListeServeurPlanning*>(AContexte)->EstLigneVisible(ANumero);
         },
         this});
    FEnsembleServeursDonnees = std::make_unique<TEnsembleNumerosArticles>(this);
    FEnsembleServeursSecondaires = std::make_unique<TEnsembleNumerosArticles>(this);
    // Data servers are selected on a field of their own because publications carry
    // NumeroServeurDonnees too; on a publication's row NumeroServeurDonneesPourSelection stays 0.
    CreerGestionSelectionExterne(QStringLiteral("NumeroServeurDonneesPourSelection"), FEnsembleServeursDonnees.get(),
                                 FIndexAffichage, FSelectionServeursDonnees);
    CreerGestionSelectionExterne(QStringLiteral("NumeroServeurSecondaire"), FEnsembleServeursSecondaires.get(),
                                 FIndexAffichage, FSelectionServeursSecondaires);
}

TAffichageListeServeurPlanning::~TAffichageListeServeurPlanning()
{
    // The selections were given bare pointers to the two sets, so they are released before the
    // sets are destroyed.
    FSelectionServeursDonnees = nullptr;
    FSelectionServeursSecondaires = nullptr;
    FEnsembleServeursDonnees.reset();
    FEnsembleServeursSecondaires.reset();
}

int32_t TAffichageListeServeurPlanning::ComparerLignesSoeurs(const TLignePlanning& A, const TLignePlanning& B) const
{
    // Two publications of different kinds are ordered by the value of the kind before the name.
    // The kind is not looked at when either row is a data server, whose Genre is merely the
    // field's default.
    if (A.NumeroServeurSecondaire != 0 && B.NumeroServeurSecondaire != 0 && A.Genre != B.Genre)
        return A.Genre < B.Genre ? -1 : 1;
    return FCollator.compare(A.Nom, B.Nom);
}

bool TAffichageListeServeurPlanning::EstLigneVisible(uint32_t ANumero)
{
    TLignePlanning ligne;
    if (!TryGetArticle(ANumero, ligne))
        return false;
    if (ligne.FNumeroArticlePere == 0)
        return true;
    TLignePlanning pere;
    // The father's stored FVisible is read, not worked out again, so the father has to be
    // evaluated before its publications.
    return TryGetArticle(ligne.FNumeroArticlePere, pere) && pere.FVisible && pere.EstDeploye;
}

void TAffichageListeServeurPlanning::Recalculer()
{
    // Freshly written rows carry FValeurTri 0 and FVisible false, so a change to the rows reaches
    // the display properly once both fields have been brought up to date.
    FChampTri->MettreAJour();
    FChampVisible->MettreAJour();
}

uint32_t TAffichageListeServeurPlanning::EcrireLigneServeurDonnees(uint32_t AServeurDonnees, uint32_t ALigne)
{
    TypeServeurDonnees serveur;
    FServeursDonnees->GetArticle(AServeurDonnees, serveur);
    // The row starts from its defaults, so rewriting an existing one also resets its sort value
    // and visibility, and Recalculer must follow. Modifier is given the same article number, the
    // one that the publications' rows hold as their father.
    TLignePlanning ligne;
    ligne.NumeroServeurDonnees = AServeurDonnees;
    ligne.NumeroServeurDonneesPourSelection = AServeurDonnees;
    ligne.Nom = serveur.NomSysteme;
    ligne.EtatServeur = serveur.Etat;
    ligne.EstDeploye = true;
    if (ALigne == 0)
        return Creer(ligne);
    Modifier(ALigne, ligne);
    return ALigne;
}

uint32_t TAffichageListeServeurPlanning::EcrireLigneServeurSecondaire(uint32_t AServeurSecondaire,
                                                                      uint32_t AServeurDonnees, uint32_t ALigne,
                                                                      uint32_t ALignePere)
{
    TypeServeurSecondaire serveur;
    FServeursSecondaires->GetArticle(AServeurSecondaire, serveur);
    TLignePlanning ligne;
    ligne.FNumeroArticlePere = ALignePere;
    ligne.NumeroServeurDonnees = AServeurDonnees;
    ligne.Nom = serveur.NomPublie.isEmpty() ? LibelleGenrePublication(serveur.Genre) : serveur.NomPublie;
    ligne.NumeroServeurSecondaire = AServeurSecondaire;
    ligne.Genre = serveur.Genre;
    ligne.EtatServeur = serveur.Etat;
    if (ALigne == 0)
        return Creer(ligne);
    Modifier(ALigne, ligne);
    return ALigne;
}

void TAffichageListeServeurPlanning::Remplir()
{
    Vider();
    for (uint32_t d : FServeursDonnees->ListeNumeros()) {
        const uint32_t pere = EcrireLigneServeurDonnees(d, 0);
        TCardinalDynArray secondaires;
        FServeursSecondaires->ListeParServeur(d, secondaires);
        for (uint32_t s : secondaires.VersVector()) {
            TypeServeurSecondaire serveur;
            // A listed number whose article cannot be read, or is not a publication, is passed
            // over.
            if (FServeursSecondaires->TryGetArticle(s, serveur) && EstPublication(serveur.Genre))
                EcrireLigneServeurSecondaire(s, d, 0, pere);
        }
    }
    Recalculer();
}

void TAffichageListeServeurPlanning::MettreAJour(TOpenArray<uint32_t> AServeursDonnees,
                                                 TOpenArray<uint32_t> AServeursSecondaires)
{
    if (AServeursDonnees.empty() && AServeursSecondaires.empty())
        return;
    try {
        // Secondary servers go first: a publication whose planning has no row yet creates it here,
        // and the loop on data servers then finds that row and rewrites it instead of adding a
        // second one.
        for (uint32_t s : AServeursSecondaires) {
            // Looked up by the secondary number alone, since a server that has left the user base
            // can no longer tell which data server it belonged to.
            const uint32_t ligne = ChercherLigneServeurSecondaire(s);
            TypeServeurSecondaire serveur;
            if (s != 0 && FServeursSecondaires->TryGetArticle(s, serveur) && EstPublication(serveur.Genre)) {
                uint32_t pere = ChercherLigne(serveur.NumeroServeurDonnees, 0);
                if (pere == 0)
                    pere = EcrireLigneServeurDonnees(serveur.NumeroServeurDonnees, 0);
                EcrireLigneServeurSecondaire(s, serveur.NumeroServeurDonnees, ligne, pere);
            } else if (ligne != 0) {
                Supprimer(ligne);
            }
        }
        for (uint32_t d : AServeursDonnees) {
            const uint32_t ligne = ChercherLigne(d, 0);
            TypeServeurDonnees serveur;
            if (d != 0 && FServeursDonnees->TryGetArticle(d, serveur)) {
                EcrireLigneServeurDonnees(d, ligne);
            } else {
                for (uint32_t n : ChercherLignesServeurDonnees(d).VersVector())
                    Supprimer(n);
            }
        }
    } catch (...) {
        // A failure halfway may leave rows already rewritten with their derived fields at the
        // defaults, so these are refreshed before the exception goes on.
        Recalculer();
        throw;
    }
    Recalculer();
}

int32_t TAffichageListeServeurPlanning::NombreLignes()
{
    return FIndexAffichage->NombreArticles();
}

void TAffichageListeServeurPlanning::LireLigne(int32_t ARang, TLignePlanning& ALigne)
{
    if (ARang < 1 || ARang > NombreLignes())
        return;
    TryGetArticle(FIndexAffichage->NumeroParRang(ARang), ALigne);
}

void TAffichageListeServeurPlanning::BasculerDeploiement(int32_t ARang)
{
    if (ARang < 1 || ARang > NombreLignes())
        return;
    const uint32_t numero = FIndexAffichage->NumeroParRang(ARang);
    TLignePlanning ligne;
    if (!TryGetArticle(numero, ligne))
        return;
    ligne.EstDeploye = !ligne.EstDeploye;
    Modifier(numero, ligne);
    // Folding changes neither a name nor the order, so the sort value is left alone and visibility
    // is worked out again.
    FChampVisible->MettreAJour();
    if (ligne.EstDeploye) {
        FSelectionServeursDonnees->PurgerSelection();
        FSelectionServeursSecondaires->PurgerSelection();
    }
}

uint32_t TAffichageListeServeurPlanning::ChercherLigne(uint32_t AServeurDonnees, uint32_t AServeurSecondaire)
{
    TLignePlanning cle;
    cle.NumeroServeurDonnees = AServeurDonnees;
    cle.NumeroServeurSecondaire = AServeurSecondaire;
    return FIndexServeur->Chercher(cle);
}

TCardinalDynArray TAffichageListeServeurPlanning::ChercherLignesServeurDonnees(uint32_t AServeurDonnees)
{
    TLignePlanning cle;
    cle.NumeroServeurDonnees = AServeurDonnees;
    // The key is compared on the first field of the index, hence the 1: the result holds the data
    // server's own row and those of its publications.
    return FIndexServeur->ChercherNumeros(cle, 1);
}

uint32_t TAffichageListeServeurPlanning::ChercherLigneServeurSecondaire(uint32_t AServeurSecondaire)
{
    // Data-server rows carry 0 in this index, so a search for 0 would return one of them instead
    // of no row.
    if (AServeurSecondaire == 0)
        return 0;
    TLignePlanning cle;
    cle.NumeroServeurSecondaire = AServeurSecondaire;
    return FIndexSecondaire->Chercher(cle);
}

uint32_t AjouterServeurSecondaire(uint32_t AServeurDonnees, TypeGenreServeurSecondaire AGenre)
{
    const bool serviceWeb = AGenre == TypeGenreServeurSecondaire::GSS_ServeurServiceWeb;
    const QString libelle = LibelleGenrePublication(AGenre);
    const QString racine = serviceWeb ? QStringLiteral("ovsw") : QStringLiteral("ov");
    uint32_t numero = 0;
    try {
        const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
        TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
        if (!base)
            throw Exception(QStringLiteral("Base des utilisateurs absente"));
        QString nom = libelle;
        // The bare label is tried first, then k counts from 1: with the label and "label (1)" both
        // taken for this planning and kind, the new publication is named "label (2)".
        for (int k = 1; base->XiServeurSecondaire()->NumeroParServeurGenreNom(AServeurDonnees, AGenre, nom) != 0; ++k)
            nom = libelle + QStringLiteral(" (") + QString::number(k) + QLatin1Char(')');
        GetServiceServeurSecondaireDeBase(base)->Creer(AServeurDonnees, AGenre, nom, racine, numero);
    } catch (const std::exception&) {
        (void)AfficherMessageSimple(
            true, serviceWeb ? SupServeurs_RS_LaCreationServiceWebAEchoue() : SupServeurs_RS_LaCreationHTTPAEchoue(),
            SupServeurs_RS_CreationImpossible(), true, false, nullptr, {}, GMS_Notice);
        return 0;
    }
    return numero;
}

} // namespace orv
