/*
 * Gives the controller's programs their common start and stop: a way to show messages, the event
 * journals, the check that the data folder can be written, and the process exit code. Set-up picks
 * the graphical screens when their factory is there, otherwise messages on the standard error, and
 * two flags remember the choice so that the stop undoes just that. The journals are registered
 * before the folder check, which writes its refusal in them. The write test and the rights
 * correction are replaceable functions held for the whole process.
 */
#include "controller/ApplicationOV.h"

#include "application/GestionMessageSimpleService.h"
#include "application/ServiceNTTramontis.h"
#include "controller/I_EcransControleur.h"
#include "controller/InformationApplicationOV.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/Registre.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/text/Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace orv {

namespace {
// One value for the whole process, where the latest call wins. 0 means that no failure has set a
// code yet.
int32_t GCodeSortie = 0;

bool EcritureReelle(const QString& ADossier)
{
    // What the rights allow, not what the mode bits say: a file really made and removed.
    QTemporaryFile essai(QDir(ADossier).filePath(QStringLiteral(".ecriture-XXXXXX")));
    // Opening replaces the X's with a unique part, so processes testing the same folder at once do
    // not meet. The file goes when the object is destroyed on return.
    return essai.open();
}

// Made at the first call, so it is ready however early it is used. The reference lets
// DefinirTestEcritureDossier replace the function, and that one puts the real test in place of an
// empty one, so the result can be called without a check.
TypeTestEcritureDossier& TestEcritureDossier()
{
    static TypeTestEcritureDossier test = &EcritureReelle;
    return test;
}

// Starts empty, and may be set back to empty, which means that no correction is on offer: test it
// before calling.
TypeCorrectionDroitsDossier& CorrectionDroitsDossier()
{
    static TypeCorrectionDroitsDossier correction;
    return correction;
}

constexpr int32_t ReponseOuiDossier = 6;
} // namespace

TypeTestEcritureDossier DefinirTestEcritureDossier(TypeTestEcritureDossier ATest)
{
    // The previous function is copied before the replacement, so the caller can put it back later.
    TypeTestEcritureDossier avant = TestEcritureDossier();
    TestEcritureDossier() = ATest ? std::move(ATest) : TypeTestEcritureDossier(&EcritureReelle);
    return avant;
}

TypeCorrectionDroitsDossier DefinirCorrectionDroitsDossier(TypeCorrectionDroitsDossier ACorrection)
{
    TypeCorrectionDroitsDossier avant = CorrectionDroitsDossier();
    // Unlike the write test, an empty function is stored as it is and switches the correction off.
    CorrectionDroitsDossier() = std::move(ACorrection);
    return avant;
}

int32_t CodeSortieProcessus()
{
    return GCodeSortie;
}

void DefinirCodeSortieProcessus(int32_t ACode)
{
    GCodeSortie = ACode;
}

// ---- TGestionMessageSimpleConsole

void TGestionMessageSimpleConsole::Ecrire(const QString& ATitre, const QString& ATexte)
{
    // The title "Base" with the text "ouverte" gives "Base : ouverte"; without a title the text
    // stands alone.
    QString ligne = ATitre.isEmpty() ? ATexte : ATitre + QStringLiteral(" : ") + ATexte;
    ligne.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray octets = (ligne + QLatin1Char('\n')).toUtf8();
    // One write, so that the lines of several processes sharing the stream do not mix.
    std::fwrite(octets.constData(), 1, size_t(octets.size()), stderr);
    std::fflush(stderr);
}

// Nobody is waited for: the text is written and the answer is the default one for the kind of
// message. That answer comes back even when AAfficher is false or the text is empty, so callers
// can rely on it.
int32_t TGestionMessageSimpleConsole::Afficher(bool AAfficher, const QString& ATexte, bool, bool, QWidget*,
                                               TypeBoutonsMessage, uint8_t AGenre, const QString& ATitre)
{
    if (AAfficher && !ATexte.isEmpty())
        Ecrire(ATitre, ATexte);
    return TGestionMessageSimpleService::ReponseParDefaut(AGenre);
}

// The delay plays no part, as the default answer is given at once.
int32_t TGestionMessageSimpleConsole::AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool,
                                                        TypeBoutonsMessage, uint8_t AGenre, int32_t)
{
    if (!ATexte.isEmpty())
        Ecrire(ATitre, ATexte);
    return TGestionMessageSimpleService::ReponseParDefaut(AGenre);
}

// ---- TJournalEvenementsSystemeOuConsole

void TJournalEvenementsSystemeOuConsole::EcrireEvenement(const QString& ACategorie, const QString& APriorite,
                                                         const QString& AInfos, const QString& ADetail, int32_t ANiveau)
{
    // An inactive category or level ends here, so it reaches neither the system journal nor the
    // standard error.
    if (!EstActive(ACategorie, ANiveau))
        return;
    // The category may be unknown, and the event then goes out with message number 1.
    const TCategorie* categorie = GetCategorie(ACategorie);
    TEvenementSysteme evenement;
    // Only the last extension is dropped from the program's file name: "a.b.exe" gives "a.b".
    evenement.Identifiant = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    evenement.Message = ACategorie + QStringLiteral("\r\n") + AInfos + QStringLiteral("\r\n") + ADetail;
    evenement.Categorie = ACategorie;
    evenement.Priorite = APriorite;
    evenement.IDMessage = categorie ? categorie->IDMessages : 1;
    evenement.Type = TJournalEvenementsSysteme::TypePour(APriorite);
    // The journal's library drops an entry in silence when no daemon listens: ask first.
    if (!JournalSystemeDisponible() || !EcrireJournalSysteme(evenement))
        TGestionMessageSimpleConsole::Ecrire(ACategorie + QStringLiteral(" : ") + AInfos, ADetail);
}

// ---- TApplicationOV

const TApplicationOV::TypeCategorieJournal TApplicationOV::CategoriesJournal[7] = {
    {u"Application", &ApplicationOV_RS_CategorieApplication, 10},
    {u"Base", &ApplicationOV_RS_CategorieBase, 2},
    {u"Archivage", &ApplicationOV_RS_CategorieArchivage, 3},
    {u"Sauvegarde", &ApplicationOV_RS_CategorieSauvegarde, 4},
    {u"Import", &ApplicationOV_RS_CategorieImport, 7},
    {u"Export", &ApplicationOV_RS_CategorieExport, 8},
    {u"Sécurité", &ApplicationOV_RS_CategorieSecurite, 9},
};

// The way to show messages is settled before the base set-up runs, and the folder check comes
// after it because it needs the application's information. A refusal there leaves by exception and
// ends the set-up.
void TApplicationCommuneGraphique::Initialiser()
{
    if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur()) {
        ecrans->InitialiserGraphique();
        FGraphique = true;
    } else if (!TSingletonDictionnaireExtensions::GetExtension(IPileGestionMessageSimple::IID)) {
        Ref<IGestionMessageSimple> console = CreerRef<TGestionMessageSimpleConsole>();
        Ref<IPileGestionMessageSimple> pile = CreerRef<TPileGestionMessageSimple>(console.get());
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, pile);
        // Set only when the stack was registered here, so that the stop does not remove one that
        // somebody else put in place.
        FPileEnregistree = true;
    }
    TApplicationCommuneTramontis::Initialiser();
    VerifierDossierPartage(LigneCommandeAvecSwitchService(QCoreApplication::arguments()));
}

void TApplicationCommuneGraphique::Finaliser()
{
    if (FGraphique) {
        // Cleared before the call, so a second stop does nothing here and AfficherMessage already
        // turns to the standard error.
        FGraphique = false;
        if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur())
            ecrans->FinaliserGraphique();
    }
    if (FPileEnregistree) {
        FPileEnregistree = false;
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    }
    TApplicationCommuneTramontis::Finaliser();
}

void TApplicationOV::Initialiser()
{
    // The journals must be registered before the common set-up, whose folder check may have a
    // refusal to write. The system journal's place goes to the class that falls back to the
    // standard error when no daemon answers.
    Ref<TJournaux> journaux = CreerRef<TJournaux>();
    journaux->CreerJournaux();
    journaux->SetJournal(TJournaux::JournalSysteme, Ref<IJournalEvenements>(static_cast<IJournalEvenements*>(
                                                        Creer<TJournalEvenementsSystemeOuConsole>())));
    TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                       Ref<IJournauxEvenements>(journaux.get()));
    TApplicationCommuneGraphique::Initialiser();
    // The registry root depends on the version, which is asked for only once the common set-up is
    // done. Without the information the registry is left alone.
    if (Ref<IInformationApplication> information = GetExtensionInterface<IInformationApplication>())
        InitialiserRegistre(information->GetVersion());
}

// Tests the folder, asks the user once whether to correct its rights, then tests again. Returning
// means the folder passed or there was nothing to test; a refusal is an exception.
void TApplicationCommuneGraphique::VerifierDossierPartage(bool AModeService)
{
    const Ref<IInformationApplication> information = GetExtensionInterface<IInformationApplication>();
    QString dossier;
    if (!information)
        return;
    // A folder that could not be made fails the write test below like one that cannot be written.
    (void)information->GetRepertoire(0, 0, dossier, QString(), 1);
    // No folder name means nothing to check, and a folder that passes costs no question.
    if (dossier.isEmpty() || TestEcritureDossier()(dossier))
        return;
    // Does not return. The refusal is journalled with the folder's path when the journals are
    // there, and raised in any case.
    const auto refuser = [&dossier] {
        if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
            journaux->EcrireEvenement(ApplicationOV_RS_CategorieSecurite(), I_JournalEvenements_RS_PrioriteErreur(),
                                      ApplicationCommuneGraphique_RS_DroitsInsuffisants(), dossier, 1);
        throw Exception(ApplicationCommuneGraphique_RS_DroitsInsuffisants());
    };
    // A service has nobody to answer the question: it would wait for ever.
    if (AModeService)
        refuser();
    // Set-up has not reached the screens' skin manager yet: a plain one stands in while the
    // question is asked, and goes with this scope, also when the refusal follows.
    Ref<IInterface> skinTemporaire;
    if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur())
        skinTemporaire = ecrans->GestionSkinTemporaire();
    const TypeBoutonsMessage boutons{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non};
    const int32_t reponse =
        AfficherMessageSimple(true, Format(ApplicationCommuneGraphique_RS_ElevationNecessaire_S(), {dossier}),
                              QString(), true, false, nullptr, boutons, GMS_Question);
    // Any answer but yes, or no correction plugged in, changes nothing and leaves the decision to
    // the test below.
    if (reponse == ReponseOuiDossier && CorrectionDroitsDossier())
        CorrectionDroitsDossier()(ApplicationCommuneGraphique_RS_AttributionDesDroits(), dossier);
    // The folder is tried again rather than trusting the correction, which gives no result here.
    // After a "no" the folder normally fails again and the start is refused.
    if (!TestEcritureDossier()(dossier))
        refuser();
}

void TApplicationCommuneGraphique::AfficherMessage(const QString& ATitre, const QString& ATexte)
{
    // Both conditions count: the factory may exist while the graphical part is not yet set up or
    // already stopped, and the message then goes to the standard error.
    if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur(); ecrans && FGraphique)
        ecrans->AfficherMessage(ATitre, ATexte);
    else
        TGestionMessageSimpleConsole::Ecrire(ATitre, ATexte);
}

void TApplicationOV::Demarrer()
{
    TApplicationCommuneTramontis::Demarrer();
    // The labels are functions called here, so their text is fetched at launch and not when the
    // table is built. The categories are in place before the screens start.
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        for (const TypeCategorieJournal& c : CategoriesJournal)
            journaux->AjouterCategorie(QString::fromUtf16(c.Cle), c.Libelle(), QString(), c.Identifiant, true, 1, 1);
    if (EstGraphique())
        if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur())
            ecrans->DemarrerGraphique();
}

QString TitreApplicationOV()
{
    const Ref<IInformationApplication> information = GetExtensionInterface<IInformationApplication>();
    // Without the application's information the title is empty, not an error.
    return information ? information->GetTexteVersion(4, OptionVersionNomEdition) : QString();
}

QString TApplicationOV::GetTitreApplication()
{
    return TitreApplicationOV();
}

void TApplicationOV::Finaliser()
{
    // Each interface is looked up first, so a stop after an incomplete set-up passes. The message
    // stack is still there at this point, as the common stop below is what removes it.
    for (const TGUID& iid : {IGestionUtilisateurConnecte::IID, IJournauxEvenements::IID})
        if (TSingletonDictionnaireExtensions::GetExtension(iid))
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
    TApplicationCommuneGraphique::Finaliser();
}

} // namespace orv
