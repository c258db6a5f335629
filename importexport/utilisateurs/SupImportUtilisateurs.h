#pragma once
// The user import: each row names a user by CAS identifier, by login, by the directory's stored
// identifier, or (only without a login) by name and first name; the user is found or created,
// then the row's other values are brought into the record through the user service, one call
// per changed value, as whoever runs the import (the service checks the rights). A row that
// would merge two people into one account is refused with its reason.
//
// Writes are grouped: every row runs in a transaction of its own, cancelled when the row
// fails, inside a batch transaction committed every FTailleLot rows and when the run ends, even
// on a failure, so that the rows before it stay written and the disk is synced once a batch
// rather than once a value.

#include "importexport/ImportAvecRapport.h"
#include "importexport/ImportExportChampsStd.h"
#include "importexport/utilisateurs/IndexIdentifiantsLDAP.h"
#include "platform/com/Interface.h"

#include <QHash>

#include <memory>

namespace orv {

class TBaseXiUTI;
struct ITransactionBase;
struct IServiceUtilisateur;

ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ImportCreationUnUtilisateur, u"Un utilisateur a été ajouté")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ImportCreationPlusieursUtilisateurs, u"%d utilisateurs ont été ajoutés")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ImportModificationUnUtilisateur, u"Un utilisateur a été modifié")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ImportModificationPlusieursUtilisateurs,
                   u"%d utilisateurs ont été modifiés")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ErreurCreationUnUtilisateur,
                   u"Une erreur pendant la création : Id CAS existe déjà")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ErreurCreationPlusieursUtilisateurs,
                   u"%d erreurs pendant la création : Id CAS existe déjà")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ErreurModificationUnUtilisateur,
                   u"Une erreur en modification : Id CAS existe déjà")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_ErreurModificationPlusieursUtilisateurs,
                   u"%d erreurs en modification : Id CAS existe déjà")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LignesHomonymes,
                   u"Lignes refusées, plusieurs utilisateurs portent ce nom : %s")

ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusHomonymes, u"plusieurs utilisateurs portent ce nom")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusDeuxComptes,
                   u"la ligne désigne deux comptes (l'un par son identifiant de connexion, l'autre par son "
                   u"identifiant LDAP)")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusCompteDejaImporte,
                   u"le compte a déjà été importé par une autre ligne (%s)")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusNomPris, u"un autre compte porte déjà ce nom et ce prénom")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusAucunUtilisateur,
                   u"aucun utilisateur ne correspond à la ligne, et il faut un nom et un identifiant de connexion "
                   u"pour en créer un")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusNonIdentifiee,
                   u"la ligne ne désigne aucun utilisateur (ni identifiant CAS, ni nom et identifiant de connexion)")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusEMail_S, u"Mail : %s")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_RefusCreation_S, u"le compte n'a pas pu être créé : %s")

ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibIdLDAP, u"Identifiant LDAP")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibCivUser, u"Civilité")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibNomUser, u"Nom d'utilisateur")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibPrenomUser, u"Prénom")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibIDCas, u"Identifiant CAS")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibNewCas, u"Nouvel Identifiant CAS")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibLogin, u"Identifiant de connexion")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibPwd, u"Mot de passe")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibMail, u"Adresse EMail")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibTel, u"Téléphone fixe")
ORV_RESOURCESTRING(SupImportUtilisateurs_RS_LibMobile, u"Téléphone mobile")

class TImportUtilisateurs : public TImportAvecRapport
{
public:
    // The declared widths of the imported values.
    static constexpr int32_t KLargeurTexte = 255;
    static constexpr int32_t KLargeurCAS = 80;
    static constexpr int32_t KLargeurTelephone = 20;

    TImportUtilisateurs();
    ~TImportUtilisateurs() override;

    TChampImportString* FNom = nullptr;
    TChampImportString* FLogin = nullptr;
    TChampImportString* FIdCAS = nullptr;
    TChampImportString* FIdentLDAP = nullptr;
    TChampImportString* FCiv = nullptr;
    TChampImportString* FPreNom = nullptr;
    TChampImportString* FNewCAS = nullptr;
    TChampImportString* FPwd = nullptr;
    TChampImportString* FEmail = nullptr;
    TChampImportTelephone* FFixe = nullptr;
    TChampImportTelephone* FPort = nullptr;

    // The base the rows go to; nil: the base of the registered user-base manager.
    TBaseXiUTI* FBase = nullptr;
    // Rows committed together.
    int32_t FTailleLot = 1000;
    // Rows refused because their name alone named several users, and where they stand in the
    // source.
    std::vector<int32_t> FLignesHomonymes;
    QStringList FLieuxHomonymes;

    void DeclarerChamps() override;
    void InitialiserImport(TCorrespondanceImport& ACorresp) override;
    bool ValiderTuple(int32_t ANumeroLigne, TCorrespondanceImport& ACorresp,
                      const TypeHandlerImportExport& AHandlerErreur) override;
    // Commits the last batch.
    void ValiderEtTransfererImport(const TypeHandlerImportExport& AHandlerErreur,
                                   TCorrespondanceImport& ACorresp) override;
    // Also runs when the run fails: the rows already accepted are committed.
    void FinaliserImport() override;
    // The batch so far is committed: the next row opens another.
    void LivrerEcritures() override;
    // A run whose rows carry directory identifiers indexes those of the base first.
    bool AvancerPreparation(const std::function<bool()>& ATourFini) override;
    QString RecupererRapportFinal() const override;
    // The index of the base's directory identifiers, nil until a run needs it.
    TIndexIdentifiantsLDAP* IndexIdentifiantsLDAP() const { return FParIdentLDAP.get(); }
    // Users the index reads in one step (its own default when 0).
    int32_t FIndexLDAPParPas = 0;

    // The user the current row names, found or created (ACree); 0 when none.
    uint32_t ChercherOuCreerUtilisateur(const QString& ANom, const QString& ALogin, bool& ACree);
    bool MettreAJourUtilisateur(uint32_t ANumeroUtilisateur, bool& AModifie, bool& AErreurCAS);

private:
    TBaseXiUTI* Base();
    // Nil when no base is loaded.
    TBaseXiUTI* BaseOuNil();
    TIndexIdentifiantsLDAP& IndexLDAP(TBaseXiUTI* ABase);
    IServiceUtilisateur* Service();
    void ValiderLot();
    // The user whose stored directory identifier is AIdentifiant; 0 when none or several.
    uint32_t ParIdentifiantLDAP(const QString& AIdentifiant);

    TBaseXiUTI* FBaseCourante = nullptr;
    Ref<IServiceUtilisateur> FService;
    Ref<ITransactionBase> FLot;
    int32_t FLignesDuLot = 0;
    int32_t FLigneCourante = 0;
    // The users this run's rows already reached, with the place of the row that did: a second
    // row reaching one of them names the same account twice (the same person twice in the
    // source, or two people the matching cannot tell apart), and is refused rather than merged.
    QHash<uint32_t, QString> FUtilisateursImportes;
    // Directory identifiers of the base, read once a run asks, then following the run's rows.
    std::unique_ptr<TIndexIdentifiantsLDAP> FParIdentLDAP;
    bool FIdentLDAPLie = false;
};

} // namespace orv
