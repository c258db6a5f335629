#pragma once
// The client/server security screen without its frame: the rules it edits in a small table of
// its own, the security parameter text written from the screen's state (EcrireParametres) and
// the screen's state read from one (LireParametres), the enabling rules, the levels' texts, and
// the range entry. Every change applies the whole text at once through the security
// administration; there is no validate button.
//
// The text goes out only when it differs from the one in force: applying a text may release the
// suspended peers, and a click that changes nothing must not do that.
//
// Reading is tolerant (an unknown category reads as 0, a bad level is ignored) where the
// service refuses a text whole: the screen sends only the texts it built.
//
// Main thread only.

#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_Titre, u" Paramètres de sécurité")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ControleAdresses,
                   u"Contrôle des adresses IP non privilégiées")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_Desactive, u"Désactivé")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_Faible, u"Faible")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_Moyen, u"Moyen")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_Eleve, u"Élevé")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ControleurActif,
                   u"Pour toute modification, le contrôleur doit être désactivé.")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_AdressesPrivilegiees, u"Adresses privilégiées")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_AdressesControlees, u"Adresses contrôlées")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ParInterdiction, u"Gérer les adresses par interdiction")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ParAutorisation, u"Gérer les adresses par autorisation")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_FiltrageApplications, u"Filtrage des applications")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ConnecterServeur, u"Connecter OV Serveur uniquement depuis :")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_InterdireAdresses, u"Interdire ces adresses pour")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ConnecterNet, u"Connecter OV.net uniquement depuis :")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_ConnecterServiceWeb, u"Connecter OVServiceWeb uniquement :")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_NouvelleAdresse, u"Nouvelle adresse")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_De, u"De")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_A, u"A")
ORV_RESOURCESTRING(FicheParametreSecuriteClientServeur_RS_AdresseInvalide, u"Adresse invalide")

// One rule of the screen's table; both categories are TypeParametreSecuriteClientServeur values,
// kept as read (a value out of the enumeration writes as "Erreur").
struct TypeEnregistrementParametreSecuriteClientServeur
{
    QString IP1;
    QString IP2;
    uint32_t TypeAdresse = 0;
    uint32_t Interdiction = 0;
};

// The five lists of ranges, each showing one category.
enum class TypeListeSecurite : uint8_t { Privilegiees, Controlees, Serveur, Net, ServiceWeb };
inline constexpr size_t NombreListesSecurite = 5;

// The check boxes that stand for rules without addresses, in the order the text writes them.
enum class TypeCaseSecurite : uint8_t {
    PourServeurServeurHttp,
    PourServeurClient,
    PourServeurServiceWeb,
    NetInterdireClient,
    ServiceWebInterdireClient
};
inline constexpr size_t NombreCasesSecurite = 5;

// The two group boxes with a check box of the application filtering: the shown one and the one
// hidden at creation.
enum class TypeGroupeFiltrage : uint8_t { Serveur, Net };

struct TypeCaseRegleSecurite
{
    const char16_t* Nom;
    const char16_t* Texte;
    uint32_t TypeAdresse;
    uint32_t Interdiction;
};
const std::array<TypeCaseRegleSecurite, NombreCasesSecurite>& CasesReglesSecurite();

// A level as the screen describes it: its title and three lines, each shown after "- ".
struct TypeTextesNiveauSecurite
{
    QString Titre;
    QString Identifiants;
    QString Journal;
    QString Saturation;
};
// Levels 1 to 4; another level gives empty texts.
TypeTextesNiveauSecurite TextesNiveauSecurite(int32_t ANiveau);

// The text of a category in a security parameter text, and back (an unknown text reads as 0).
QString TexteCategorieSecurite(uint32_t ACategorie);
uint32_t CategorieSecuriteDeTexte(const QString& ATexte);

enum class TypeCouleurPlageSecurite : uint8_t { Vert, Bleu, Rouge, Gris };

enum class TypeResultatSaisieAdresse : uint8_t { Refusee, PremiereAdresse, Ajoutee };

class TPresentateurParametresSecurite
{
public:
    static constexpr int32_t NiveauMinimum = 1;
    static constexpr int32_t NiveauMaximum = 4;

    // AAdministration may be nil (nothing is read nor sent). Reads the text in force without
    // sending anything.
    explicit TPresentateurParametresSecurite(const Ref<IAdminParametresSecuriteClientServeur>& AAdministration);

    // The security parameter text of the current state.
    QString EcrireParametres() const;
    // Fills the state from a text; sends nothing.
    void LireParametres(const QString& ATexte);

    // Whether a filtering group box shows: a box not shown is not checked by a reading. The frame
    // gives `!isHidden()`, since its boxes are not visible before the frame itself is shown.
    void SetGroupeVisible(TypeGroupeFiltrage AGroupe, bool AVisible) { FGroupesVisibles[size_t(AGroupe)] = AVisible; }

    int32_t Niveau() const { return FNiveau; }
    bool ParInterdiction() const { return FParInterdiction; }
    bool GroupeCoche(TypeGroupeFiltrage AGroupe) const { return FGroupesCoches[size_t(AGroupe)]; }
    bool CaseCochee(TypeCaseSecurite ACase) const { return FCases[size_t(ACase)]; }
    const std::vector<TypeEnregistrementParametreSecuriteClientServeur>& Regles() const { return FRegles; }

    // The enabling rule: the filtering lists and the five boxes follow the filtering group boxes.
    bool FiltrageActif() const;
    // Read-only while the controller's server is active.
    void SetLectureSeule(bool AValeur) { FLectureSeule = AValeur; }
    bool LectureSeule() const { return FLectureSeule; }
    bool CasesActives() const { return FiltrageActif() && !FLectureSeule; }
    bool ListeActive(TypeListeSecurite AListe) const;
    // Creation and deletion in the lists.
    bool ListesModifiables() const { return !FLectureSeule; }

    // The category a list shows and creates: the controlled list follows the radio buttons.
    uint32_t CategorieListe(TypeListeSecurite AListe) const;
    // The rules a list shows, as indexes into Regles(), one row each.
    std::vector<size_t> LignesListe(TypeListeSecurite AListe) const;
    TypeCouleurPlageSecurite CouleurListe(TypeListeSecurite AListe) const;
    // "< Nouvelle adresse >", or the first address of the range being entered in that list.
    QString TexteCreation(TypeListeSecurite AListe) const;
    QString PremiereAdresseEnAttente(TypeListeSecurite AListe) const;

    // Each change is refused in read-only mode (False); otherwise it is applied and sent.
    bool ChoisirNiveau(int32_t ANiveau);
    bool ChoisirParInterdiction(bool AValeur);
    bool CocherCase(TypeCaseSecurite ACase, bool AValeur);
    bool CocherGroupe(TypeGroupeFiltrage AGroupe, bool AValeur);
    // An entry on the creation row, in column "De" (AColonneA false) or "A". An entry that is no
    // IPv4 address shows "Adresse invalide" and forgets the pending first address.
    TypeResultatSaisieAdresse SaisirAdresse(TypeListeSecurite AListe, bool AColonneA, const QString& ATexte);
    // The rule shown on that row of the list (0-based among LignesListe).
    bool Supprimer(TypeListeSecurite AListe, size_t ALigne);

    // The last text sent, or read at creation.
    const QString& TexteEnVigueur() const { return FTexteEnVigueur; }
    // What a refused text said; empty after a text was applied.
    const QString& DerniereErreur() const { return FDerniereErreur; }

private:
    // The change event: the text goes to the service when it differs from the one in force.
    void Modifier();

    Ref<IAdminParametresSecuriteClientServeur> FAdministration;
    std::vector<TypeEnregistrementParametreSecuriteClientServeur> FRegles;
    int32_t FNiveau = 3;
    bool FParInterdiction = true;
    std::array<bool, 2> FGroupesCoches{};
    std::array<bool, 2> FGroupesVisibles{true, false};
    std::array<bool, NombreCasesSecurite> FCases{};
    bool FLectureSeule = false;
    QString FEnAttente;
    TypeListeSecurite FListeEnAttente = TypeListeSecurite::Privilegiees;
    QString FTexteEnVigueur;
    QString FDerniereErreur;
};

} // namespace orv
