#include "soapadmin/ServicesSoapAdmin.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_AdminJournalEvenement.h"
#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "network/I_Serveur.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "platform/app/Application.h"
#include "platform/text/Format.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "serialisation/Resultat.h"
#include "serialisation/XMLUtils.h"
#include "soapadmin/DossierImportSoapAdmin.h"
#include "tables/file/NetException.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/RegleMotDePasse.h"

#include <QFileInfo>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

void JournaliserAdmin(const QString& ACategorie, int32_t AStatut, const QString& ATexte)
{
    if (const auto journal = GetExtensionInterface<IAdminJournalEvenement>())
        journal->EcrireEvenement(ACategorie, AStatut, ATexte);
}

Ref<IAdminParametresSecuriteClientServeur> Securite()
{
    const auto securite = GetExtensionInterface<IAdminParametresSecuriteClientServeur>();
    if (!securite)
        throw Exception(ImplSWParametresSecurite_RS_ParametresAbsents());
    return securite;
}

// Empty: the application's own end.
TypeArretProgrammeSoap& ArretProgramme()
{
    static TypeArretProgrammeSoap arret;
    return arret;
}

} // namespace

QString TSWParametresSecurite::GetParametres()
{
    return Securite()->GetTousParametres();
}

QString TSWParametresSecurite::GetInfosSurveillance()
{
    return Securite()->GetInfosSurveillance();
}

void TSWParametresSecurite::Initialiser(const QString& ADonnees)
{
    VerifierDroitAdministration();
    // The network layer's filter keeps the blank and "_" that the grammar needs ("version 1.0")
    // besides letters, digits, ".", ";" and ":"; a text that needed anything else is refused by
    // the grammar, with the settings in force kept.
    Securite()->SetTousParametres(TParametreSecuriteClientServeur::FiltrerContreInjection(ADonnees));
}

void TSWParametresSecurite::EffacerBlackList()
{
    VerifierDroitAdministration();
    try {
        if (const auto serveur = GetExtensionInterface<IServeur>())
            serveur->EffacerBlackList();
    } catch (const Exception& e) {
        throw Exception(Format(ImplSWParametresSecurite_RS_EchecEffacerBlackList_S(), {e.Message()}));
    }
    JournaliserAdmin(u"HIST"_s, 0, ImplSWParametresSecurite_RS_SuccesEffacerBlackList());
}

bool TSWParametresSecurite::GetModePasDeBlacklistage()
{
    return Securite()->GetModePasDeBlacklistage();
}

void TSWParametresSecurite::SetModePasDeBlacklistage(bool AValeur)
{
    VerifierDroitAdministration();
    Securite()->SetModePasDeBlacklistage(AValeur);
}

bool TSWParametresSecurite::GetModeBlacklistageMachine()
{
    return Securite()->GetModeBlacklistageMachine();
}

void TSWParametresSecurite::SetModeBlacklistageMachine(bool AValeur)
{
    VerifierDroitAdministration();
    Securite()->SetModeBlacklistageMachine(AValeur);
}

void TSWGestionUtilisateurs::SetMotDePasseSPR(const QString& AMotDePasse)
{
    VerifierDroitAdministration();
    // The screens' rule and text: measured as it will be stored, so that eight blanks do not give
    // the super user an empty password.
    if (!MotDePasseAssezLong(AMotDePasse))
        throw REMotDePasseNonValide(MessageMotDePasseTropCourt());
    const QString motDePasse = AMotDePasse.trimmed();
    // The user base's own refusal is the cause the administrator must read, under the failure.
    Ref<IResultat> cause;
    try {
        TypeMotDePasseChiffre chiffre;
        chiffre.SetEnClair(motDePasse);
        chiffre.FModeComparaison = ModeComparaisonExact;
        const auto gestion = GetExtensionInterface<IGestionBaseUtilisateurs>();
        TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
        if (!base)
            throw Exception(EnveloppesServicesUTI_RS_BaseNonChargee());
        const uint32_t spr = base->XiUtilisateur()->NumeroSuperUtilisateur();
        if (spr == 0)
            throw Exception(ImplSWGestionUtilisateurs_RS_EchecModificationMdpSPR());
        GetServiceUtilisateurDeBase(base)->ModifierMotDePasse(spr, chiffre);
    } catch (const Exception& e) {
        cause = ResultatDeException(e);
    }
    if (cause) {
        JournaliserAdmin(u"HIST"_s, 2, ImplSWGestionUtilisateurs_RS_EchecModificationMdpSPR());
        const Ref<IResultat> echec =
            ResultatErreur(ImplSWGestionUtilisateurs_RS_EchecModificationMdpSPR() + u" : "_s + cause->GetMessage());
        echec->AjouterSousResultat(cause.get());
        throw EResultat(echec);
    }
    JournaliserAdmin(u"HIST"_s, 0, ImplSWGestionUtilisateurs_RS_SuccesModificationMdpSPR());
}

void TSWGestionUtilisateurs::RemplacerFichierProfils(const QString& AFichierProfil)
{
    VerifierDroitAdministration();
    const QString fichier = FichierDuDossierImport(AFichierProfil);
    const auto gestion = GetExtensionInterface<IGestionNetBaseUtilisateurs>();
    // The manager reads the other file whole before it touches its own, and keeps its own on
    // any failure.
    bool remplace = false;
    try {
        remplace = gestion && gestion->RemplacerFichier(fichier);
    } catch (const Exception& e) {
        throw Exception(ImplSWGestionUtilisateurs_RS_EchecRemplacement() + u" : "_s + e.Message());
    }
    if (!remplace)
        throw Exception(ImplSWGestionUtilisateurs_RS_EchecRemplacement());
    // A base without its super user is left as it is. The controller registers no local-access
    // component to hand the super user's password to.
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (!utilisateurs || utilisateurs->NumeroSuperUtilisateur() == 0 ||
        !utilisateurs->Existe(utilisateurs->NumeroSuperUtilisateur()))
        return;
    // The protocol server takes as its own the identifier of the data server the new base holds
    // as protected: none (0) outside single-server mode.
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    const Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
    if (serveurs && serveur) {
        const uint32_t protege = serveurs->GetNumeroServeurProtege();
        serveur->SetIdentifiant(protege != 0 ? serveurs->IdentParNumero(protege) : 0);
    }
}

void TSWInfosHebergement::SetNumeroHeberge(const QString& ANumeroHeberge)
{
    VerifierDroitAdministration();
    if (ANumeroHeberge.size() > LongueurMaxNumeroHeberge)
        throw Exception(Format(ImplSWInfosHebergement_RS_TexteTropLong_SD(),
                               {u"numéro hébergé"_s, LongueurMaxNumeroHeberge}));
    const auto parametres = GetExtensionInterface<IPersistanceParametresApplicatif>();
    if (!parametres)
        return;
    TNoeudXml racine;
    parametres->GetRacine(racine);
    if (!racine)
        return;
    TypeListeNoeudsXml anciens;
    SelectionnerNoeuds(racine, u"NUMEROHEBERGE"_s, anciens);
    for (TNoeudXml& ancien : anciens)
        ancien.Detruire();
    TNoeudXml noeud;
    AjouterNoeudValeur(racine, u"NUMEROHEBERGE"_s, ANumeroHeberge, noeud);
    parametres->Sauver();
}

// The controller keeps no hosting information: these are accepted from an administrator and
// change nothing.
void TSWInfosHebergement::SetDateEcheanceHebergement(TDateTime)
{
    VerifierDroitAdministration();
}

void TSWInfosHebergement::SetDateEcheanceCertificat(TDateTime)
{
    VerifierDroitAdministration();
}

void TSWInfosHebergement::NotifierMessage(const QString&, TDateTime)
{
    VerifierDroitAdministration();
}

void SetArretProgrammeSoap(TypeArretProgrammeSoap AArret)
{
    ArretProgramme() = std::move(AArret);
}

void TSWDebogage::ArreterServeur()
{
    VerifierDroitAdministration();
    if (ArretProgramme())
        ArretProgramme()();
    else if (TApplication* application = Application())
        // Only a quit message is posted: the call still answers, and the loop ends when it reads it.
        application->Terminate();
}

} // namespace orv
