#include "userbase/NetTablesUTI.h"

#include "platform/text/Format.h"
#include "tables/file/NetBase.h"
#include "userbase/I_InterventionsBaseUtilisateurs.h"

#include <algorithm>

namespace orv {

namespace {

// The (ident, state) pairs after the marker and the count; the count is already checked against
// the table's, so the pairs are read whole and checked before any state is stored.
template <class T>
void LireEtatsServeurs(IFormatter* AFormateur, TXiClientServeur<T>* ATable)
{
    const int32_t nombre = ATable ? int32_t(ATable->NombreArticles()) : 0;
    std::vector<std::pair<uint32_t, uint32_t>> etats(size_t(std::max(nombre, 0)));
    for (auto& [ident, etat] : etats) {
        AFormateur->ReadCardinal(ident);
        AFormateur->ReadCardinal(etat);
        if (!EnumerationValide<TypeEtatServeur>(etat))
            throw Exception(Format(NetXiBaseUtilisateurs_RS_EtatServeurInvalide(), {int32_t(etat)}));
    }
    for (const auto& [ident, etat] : etats) {
        const uint32_t numero = ATable->NumeroParIdent(ident);
        if (numero == 0)
            continue;
        T article;
        ATable->GetArticle(numero, article);
        article.Etat = TypeEtatServeur(etat);
        ATable->Modifier(numero, article);
    }
}

template <class T>
void EcrireEtatsServeurs(IFormatter* AFormateur, TXiClientServeur<T>* ATable)
{
    if (!ATable)
        return;
    const TCardinalDynArray liste = ATable->ListeNumeros();
    std::vector<uint32_t> numeros(liste.begin(), liste.end());
    std::sort(numeros.begin(), numeros.end());
    for (uint32_t numero : numeros) {
        T article;
        ATable->GetArticle(numero, article);
        AFormateur->WriteCardinal(article.Ident);
        AFormateur->WriteCardinal(uint32_t(article.Etat));
    }
}

} // namespace

void AdapterGroupeLu(TNetXiBaseUtilisateurs& AItem, TypeGroupeUtilisateurs& AGroupe)
{
    IEcritureBaseUtilisateurs* base = AItem.BaseEcriture();
    IInterventionsBaseUtilisateurs* interventions = base ? base->GetInterventions() : nullptr;
    const Ref<IInfosNetBase>& infos = AItem.GetInfosBase();
    if (!interventions || !infos)
        return;
    if (AGroupe.Autorisations == TypeGenreAutorisation::GA_Admin)
        interventions->AdapterGroupeAdministrateurs(*infos, AGroupe);
    else if (infos->GetVersionFichier() < infos->GetVersionApplication())
        interventions->AdapterDroitsGroupe(*infos, AGroupe);
}

// --- Online accounts

void TNetOrphealUTI::ConvertirDepuisNet(const TypeNetOrpheal& ANet, TypeOrpheal& AArticle, Ref<IErreur>& AErreur)
{
    QString champ;
    if (!TGestionNetTableOrpheal::DeserialiserArticle(ANet, AArticle, champ))
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurChiffreeInvalide(), {champ}), ANet.Ident, AErreur);
}

void TNetOrphealUTI::ConvertirVersNet(const TypeOrpheal& AArticle, TypeNetOrpheal& ANet, uint32_t, Ref<IErreur>&)
{
    TGestionNetTableOrpheal::SerialiserArticle(AArticle, ANet);
}

// --- Data servers

void TNetServeurDonnees::ConvertirDepuisNet(const TypeNetServeurDonnees& ANet, TypeServeurDonnees& AArticle, Ref<IErreur>&)
{
    AArticle.Ident = ANet.Ident;
    AArticle.GUID = ANet.GUID;
    AArticle.NomSysteme = ANet.NomSysteme;
    AArticle.NomPublie = ANet.NomPublie;
    AArticle.FichierBase = ANet.FichierBase;
    AArticle.ParametresPublication = ANet.ParametresPublication;
}

void TNetServeurDonnees::ConvertirVersNet(const TypeServeurDonnees& AArticle, TypeNetServeurDonnees& ANet, uint32_t,
                                          Ref<IErreur>&)
{
    ANet.Ident = AArticle.Ident;
    ANet.GUID = AArticle.GUID;
    ANet.NomSysteme = AArticle.NomSysteme;
    ANet.NomPublie = AArticle.NomPublie;
    ANet.FichierBase = AArticle.FichierBase;
    ANet.ParametresPublication = AArticle.ParametresPublication;
}

void TNetServeurDonnees::ApresLecture(Ref<IErreur>& AErreur)
{
    TNetXiBaseUtilisateurs::ApresLecture(AErreur);
    if (IEcritureBaseUtilisateurs* base = BaseEcriture())
        base->ConvertirProfilsServeurs();
}

void TNetServeurDonnees::EcrireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::EcrireEtats(AFormateur);
    EcrireEtatsServeurs(AFormateur, TableType());
}

void TNetServeurDonnees::LireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::LireEtats(AFormateur);
    LireEtatsServeurs(AFormateur, TableType());
}

// --- Secondary servers

void TNetServeurSecondaire::ConvertirDepuisNet(const TypeNetServeurSecondaire& ANet, TypeServeurSecondaire& AArticle,
                                               Ref<IErreur>& AErreur)
{
    AArticle.Ident = ANet.Ident;
    AArticle.GUID = ANet.GUID;
    AArticle.NomPublie = ANet.NomPublie;
    if (!EnumerationValide<TypeGenreServeurSecondaire>(uint32_t(ANet.Genre))) {
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(), {QStringLiteral("Genre"), int32_t(ANet.Genre)}),
                              ANet.Ident, AErreur);
        return;
    }
    AArticle.Genre = ANet.Genre;
    TBaseXiUTI* base = BaseUTI();
    if (!ResoudreIdent(base ? base->XiServeurDonnees() : nullptr, ANet.IdentServeurDonnees, true,
                       AArticle.NumeroServeurDonnees, AErreur))
        return;
    AArticle.ParametresPublication = ANet.ParametresPublication;
}

void TNetServeurSecondaire::ConvertirVersNet(const TypeServeurSecondaire& AArticle, TypeNetServeurSecondaire& ANet,
                                             uint32_t, Ref<IErreur>& AErreur)
{
    ANet.Ident = AArticle.Ident;
    ANet.GUID = AArticle.GUID;
    ANet.NomPublie = AArticle.NomPublie;
    ANet.Genre = AArticle.Genre;
    TBaseXiUTI* base = BaseUTI();
    ResoudreNumero(base ? base->XiServeurDonnees() : nullptr, AArticle.NumeroServeurDonnees, true,
                   ANet.IdentServeurDonnees, AErreur);
    ANet.ParametresPublication = AArticle.ParametresPublication;
}

void TNetServeurSecondaire::EcrireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::EcrireEtats(AFormateur);
    EcrireEtatsServeurs(AFormateur, TableType());
}

void TNetServeurSecondaire::LireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::LireEtats(AFormateur);
    LireEtatsServeurs(AFormateur, TableType());
}

// --- Users

void TNetUtilisateur::ConvertirDepuisNet(const TypeNetUtilisateur& ANet, TypeUtilisateur& AArticle, Ref<IErreur>& AErreur)
{
    AArticle.Ident = ANet.Ident;
    if (!EnumerationValide<TypeGenreUtilisateur>(uint32_t(ANet.GenreUtilisateur))) {
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(),
                                     {QStringLiteral("GenreUtilisateur"), int32_t(ANet.GenreUtilisateur)}),
                              ANet.Ident, AErreur);
        return;
    }
    AArticle.GenreUtilisateur = ANet.GenreUtilisateur;
    AArticle.Civilite = ANet.Civilite;
    AArticle.Nom = ANet.Nom;
    AArticle.Prenom = ANet.Prenom;
    if (!ValeurChiffreeDepuisNet(ANet.LoginUtilisateur, AArticle.LoginUtilisateur)) {
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurChiffreeInvalide(), {QStringLiteral("LoginUtilisateur")}),
                              ANet.Ident, AErreur);
        return;
    }
    if (!ValeurChiffreeDepuisNet(ANet.MotDePasse, AArticle.MotDePasse)) {
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurChiffreeInvalide(), {QStringLiteral("MotDePasse")}),
                              ANet.Ident, AErreur);
        return;
    }
    AArticle.MDPModifiable = ANet.MDPModifiable;
    AArticle.AdminPotentiel = ANet.AdminPotentiel;
    AArticle.Email = ANet.Email;
    AArticle.NumTelephoneFixe = ANet.NumTelephoneFixe;
    AArticle.NumTelephonePortable = ANet.NumTelephonePortable;
    AArticle.IdentifiantLDAP = ANet.IdentifiantLDAP;
    AArticle.IdentifiantCAS = ANet.IdentifiantCAS;
    TBaseXiUTI* base = BaseUTI();
    ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur);
}

void TNetUtilisateur::ConvertirVersNet(const TypeUtilisateur& AArticle, TypeNetUtilisateur& ANet, uint32_t,
                                       Ref<IErreur>& AErreur)
{
    ANet.Ident = AArticle.Ident;
    ANet.GenreUtilisateur = AArticle.GenreUtilisateur;
    ANet.Civilite = AArticle.Civilite;
    ANet.Nom = AArticle.Nom;
    ANet.Prenom = AArticle.Prenom;
    ValeurChiffreeVersNet(AArticle.LoginUtilisateur, ANet.LoginUtilisateur);
    ValeurChiffreeVersNet(AArticle.MotDePasse, ANet.MotDePasse);
    ANet.MDPModifiable = AArticle.MDPModifiable;
    ANet.AdminPotentiel = AArticle.AdminPotentiel;
    ANet.Email = AArticle.Email;
    ANet.NumTelephoneFixe = AArticle.NumTelephoneFixe;
    ANet.NumTelephonePortable = AArticle.NumTelephonePortable;
    ANet.IdentifiantLDAP = AArticle.IdentifiantLDAP;
    ANet.IdentifiantCAS = AArticle.IdentifiantCAS;
    TBaseXiUTI* base = BaseUTI();
    ResoudreNumero(base ? base->XiOrpheal() : nullptr, AArticle.NumeroOrpheal, false, ANet.IdentOrpheal, AErreur);
}

// --- Groups

void TNetGroupeUtilisateurs::ConvertirDepuisNet(const TypeNetGroupeUtilisateurs& ANet, TypeGroupeUtilisateurs& AArticle,
                                                Ref<IErreur>& AErreur)
{
    AArticle.Ident = ANet.Ident;
    AArticle.Nom = ANet.Nom;
    const uint32_t autorisations = ANet.Autorisations & 0xFF;
    if (!EnumerationValide<TypeGenreAutorisation>(autorisations)) {
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(),
                                     {QStringLiteral("Autorisations"), int32_t(ANet.Autorisations)}),
                              ANet.Ident, AErreur);
        return;
    }
    AArticle.Autorisations = TypeGenreAutorisation(autorisations);
    AArticle.ConnexionAutorisee = ANet.ConnexionAutorisee;
    AArticle.Droits = ANet.Droits;
    AArticle.DeconnexionAuto = ANet.DeconnexionAuto;
    AArticle.DelaiDeconnexion = ANet.DelaiDeconnexion;
    TBaseXiUTI* base = BaseUTI();
    if (!ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur))
        return;
    AdapterGroupeLu(*this, AArticle);
}

void TNetGroupeUtilisateurs::ConvertirVersNet(const TypeGroupeUtilisateurs& AArticle, TypeNetGroupeUtilisateurs& ANet,
                                              uint32_t, Ref<IErreur>& AErreur)
{
    ANet.Ident = AArticle.Ident;
    ANet.Nom = AArticle.Nom;
    ANet.Autorisations = uint32_t(AArticle.Autorisations);
    ANet.ConnexionAutorisee = AArticle.ConnexionAutorisee;
    ANet.Droits = AArticle.Droits;
    ANet.DeconnexionAuto = AArticle.DeconnexionAuto;
    ANet.DelaiDeconnexion = AArticle.DelaiDeconnexion;
    TBaseXiUTI* base = BaseUTI();
    ResoudreNumero(base ? base->XiOrpheal() : nullptr, AArticle.NumeroOrpheal, false, ANet.IdentOrpheal, AErreur);
}

// --- Assignments

void TNetAffectationUtilisateur::ConvertirDepuisNet(const TypeNetAffectationUtilisateur& ANet,
                                                    TypeAffectationUtilisateur& AArticle, Ref<IErreur>& AErreur)
{
    AArticle.Ident = ANet.Ident;
    TBaseXiUTI* base = BaseUTI();
    if (!base) {
        ErreurDeserialisation(NetXiBaseUtilisateurs_RS_TableObsolete(), ANet.Ident, AErreur);
        return;
    }
    ResoudreIdent(base->XiServeurDonnees(), ANet.IdentServeurDonnees, true, AArticle.NumeroServeurDonnees, AErreur) &&
        ResoudreIdent(base->XiUtilisateur(), ANet.IdentUtilisateur, true, AArticle.NumeroUtilisateur, AErreur) &&
        ResoudreIdent(base->XiGroupeUtilisateurs(), ANet.IdentGroupeUtilisateurs, true, AArticle.NumeroGroupeUtilisateurs,
                      AErreur);
}

void TNetAffectationUtilisateur::ConvertirVersNet(const TypeAffectationUtilisateur& AArticle,
                                                  TypeNetAffectationUtilisateur& ANet, uint32_t, Ref<IErreur>& AErreur)
{
    ANet.Ident = AArticle.Ident;
    TBaseXiUTI* base = BaseUTI();
    if (!base)
        return;
    ResoudreNumero(base->XiServeurDonnees(), AArticle.NumeroServeurDonnees, true, ANet.IdentServeurDonnees, AErreur) &&
        ResoudreNumero(base->XiUtilisateur(), AArticle.NumeroUtilisateur, true, ANet.IdentUtilisateur, AErreur) &&
        ResoudreNumero(base->XiGroupeUtilisateurs(), AArticle.NumeroGroupeUtilisateurs, true, ANet.IdentGroupeUtilisateurs,
                       AErreur);
}

} // namespace orv
