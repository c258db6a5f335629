#include "remoteadmin/AdministrationADistanceHttp.h"

#include "controller/ParametresServiceWebAdmin.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/LigneCommande.h"
#include "foundation/TraceSimple.h"
#include "http/CompresseurHttp.h"
#include "platform/app/Application.h"
#include "platform/text/Format.h"
#include "soap/TraitementRequeteSoap.h"
#include "soap/WsdlSoap.h"

#include <QTimer>

namespace orv {

namespace {

constexpr int32_t TailleMaxJournalConsoleMo = 5;
// The stop asked over SOAP waits this long, so that its answer leaves before the server goes.
constexpr int DelaiArretDemandeMs = 500;

} // namespace

TAdministrationADistanceHttp::TAdministrationADistanceHttp(
    const TypeCreationAdministrationADistance& ACreation,
    std::unique_ptr<TDeclarationFichiersHttp> ADeclarationFichiers,
    std::unique_ptr<TGestionnaireTraductionHttp> AGestionnaireTraductions)
    : FCreation(ACreation), FDeclarationFichiers(std::move(ADeclarationFichiers)),
      FGestionnaireTraductions(std::move(AGestionnaireTraductions)),
      FListeJournaux(std::make_unique<TListeJournauxHttp>(GetPersistanceParametresApplicatif()))
{
    // The derived class's handlers are made by its constructor, once its SOAP service exists.
}

TAdministrationADistanceHttp::~TAdministrationADistanceHttp()
{
    *FVivant = false;
    Stop();
    // The journal manager holds references to journals this object frees.
    FGestionnaireJournaux.Vider();
}

void TAdministrationADistanceHttp::CreerJournaux()
{
    FJournalHttpEvenements.reset(Creer<TJournalHttpEvenementsStats>(QString::fromUtf16(NomJournalConsoleEvenements),
                                                                    FCreation.CheminLogConsoleEvenements, true,
                                                                    TailleMaxJournalConsoleMo, true, QString()));
    FJournalHttpEvenements->SetNomStatistiques(QStringLiteral("EvenementsConsole"));
    FTracer.reset(Creer<TTraceHttpCommun>(QString::fromUtf16(NomJournalConsoleTraces), FCreation.CheminLogConsoleTraces,
                                          true, TailleMaxJournalConsoleMo, true, QString()));
    FTracerLogICS.reset(Creer<TTraceHttpICS>(QString::fromUtf16(NomJournalConsoleTracesICS),
                                             FCreation.CheminLogConsoleTracesICS, true, TailleMaxJournalConsoleMo, true,
                                             QString()));
    FGestionnaireJournaux.AjouterJournal(FJournalHttpEvenements.get());
    FGestionnaireJournaux.AjouterJournal(FTracer.get());
    FGestionnaireJournaux.AjouterJournal(FTracerLogICS.get());

    FListeJournaux->AjouterJournal(Ref<IAdministrationJournal>(FJournalHttpEvenements.get()), QString());
    FListeJournaux->AjouterJournal(Ref<IAdministrationJournal>(FTracer.get()), QString());
    FListeJournaux->AjouterJournal(Ref<IAdministrationJournal>(FTracerLogICS.get()),
                                   QString::fromUtf16(NomNoeudSauvegardeTracesICS));
}

void TAdministrationADistanceHttp::CreerTraitements()
{
    FTraitementRequeteSoap = CreerTraitementSoap();
    FAiguilleur.AjouterLienUrl(TypeGenreRequeteHttp::GRH_Get, QString::fromUtf16(NomPageJournaux),
                               std::make_unique<TTraitementRequeteConsultationJournalHttp>(FListeJournaux.get()));
    // Relative to the page: the events journal's files name it as "Journaux/<name>.xsl".
    FAiguilleur.AjouterLienUrl(
        TypeGenreRequeteHttp::GRH_Get,
        QStringLiteral("Journaux/") + QString::fromUtf16(NomJournalConsoleEvenements) + QStringLiteral(".xsl"),
        std::make_unique<TTraitementRequeteFeuilleStyleJournalHttp>(TJournalHttpEvenements::FeuilleStyle()));
    FAiguilleur.AjouterFiltre(TypeGenreRequeteHttp::GRH_Get, std::make_unique<TFiltreRequeteFichierTraduction>(),
                              std::make_unique<TTraitementRequeteFichierTraduction>(FGestionnaireTraductions.get()));
    FAiguilleur.SetTraitementParDefaut(
        TypeGenreRequeteHttp::GRH_Get,
        std::make_unique<TTraitementRequeteFichierHttpPublie>(FDeclarationFichiers.get()));
}

void TAdministrationADistanceHttp::CreerCompresseurs()
{
    FGestionnaireCompresseurs.AjouterCompresseur(CreerRef<TZCompresseurHttp>());
    FGestionnaireCompresseurs.SetActif(true);
}

QString TAdministrationADistanceHttp::PortChoisi(const QString& APortDefaut, bool& ADemarrer)
{
    QString port = APortDefaut;
    QString valeur;
    if (TCmdLine::ValeurParam(QStringLiteral("Port"), valeur) && !valeur.isEmpty())
        port = valeur;
    ADemarrer = false;
    if (Ref<IGestionParametresServiceWebAdmin> parametres = GetParametresServiceWebAdmin()) {
        ADemarrer = parametres->GetAdministrable();
        if (!parametres->GetPortTcp().isEmpty())
            port = parametres->GetPortTcp();
    }
    return ADemarrer ? port : QString();
}

void TAdministrationADistanceHttp::Start(bool ARpcLitteral, const QString& APortDefaut)
{
    // Our SOAP layer speaks RPC with SOAP encoding, as the WSDL says; the literal form has no
    // client here.
    (void)ARpcLitteral;
    if (FServeur)
        return;
    const QString port = PortChoisi(APortDefaut, FDemarrer);
    if (!FDemarrer)
        return;
    const std::optional<uint16_t> numero = LirePortTcpServiceWebAdmin(port);
    if (!numero) {
        SignalerArret(Format(ParametresServiceWebAdmin_RS_PortInvalide_S(), {port}));
        return;
    }
    if (!FWsdlPublie) {
        FWsdlPublie = true;
        FAiguilleur.AjouterLienUrl(TypeGenreRequeteHttp::GRH_Get, FCreation.NomWsdl,
                                   std::make_unique<TTraitementRequeteWsdl>(GenererWsdl(Registre(), FCreation.Racine)));
    }

    TypeParametresEcouteurHttp parametres;
    QString adresse;
    if (Ref<IGestionParametresServiceWebAdmin> web = GetParametresServiceWebAdmin()) {
        adresse = web->GetAdresseEcoute();
        if (web->GetMaxConnexionsParAdresse() != 0)
            parametres.MaxConnexionsParAdresse = web->GetMaxConnexionsParAdresse();
        if (web->GetBudgetCorpsMo() != 0)
            parametres.BudgetCorps = std::size_t(web->GetBudgetCorpsMo()) * 1024 * 1024;
    }
    if (adresse.isEmpty() || adresse.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        adresse = QString::fromUtf16(AdresseEcouteServiceWebAdminParDefaut);
    parametres.AdresseEcoute = adresse.toStdString();

    // Made here rather than at construction: the program makes this object at every launch,
    // and an administration left off must leave no journal behind, in memory or on disk.
    if (!FJournalHttpEvenements)
        CreerJournaux();

    FServeur = std::make_unique<TServeurConnexionHttp>(
        Format(QStringLiteral("http://+:%0:s%1:s/"), {QString::number(*numero), FCreation.Racine}),
        &FGestionnaireJournaux, &FGestionnaireCompresseurs, &FAiguilleur, false, parametres);
    FServeur->SetRacineServeur(FCreation.Racine);
    // Every request of another machine meets the SOAP handler's credential check or the journal
    // page's loopback filter; the published files and the WSDL hold nothing secret.
    FServeur->SetClientsDistantsAutorises(true);
    std::shared_ptr<bool> vivant = FVivant;
    FServeur->AjouterSurException([this, vivant](const QString& AMessage) {
        if (*vivant)
            SignalerArret(AMessage);
    });
    FAiguilleur.SetTraitementParDefaut(TypeGenreRequeteHttp::GRH_Post, std::move(FTraitementRequeteSoap));
    // Activated once it can tell its failure.
    FServeur->SetServiceActif(true);
}

void TAdministrationADistanceHttp::Stop()
{
    FServeur.reset();
    if (std::unique_ptr<TTraitementRequeteHttp> repris =
            FAiguilleur.ReprendreTraitementParDefaut(TypeGenreRequeteHttp::GRH_Post)) {
        FTraitementRequeteSoap.reset(static_cast<TTraitementRequeteSoap*>(repris.release()));
    }
}

void TAdministrationADistanceHttp::SignalerArret(const QString& AMessage)
{
    const QString texte =
        AMessage + QStringLiteral("\r\n") + AdministrationADistanceHttp_RS_ArretConsoleAdministrationHttp();
    TTraceSimple::Tracer(QStringLiteral("Http"), texte);
    AfficherMessageSimpleAvecDelai(texte, QString(), DelaiMessageArretConsoleMs, false, {}, GMS_NoticeErreur);
}

// ---- the controller's variant

namespace {

// The stop asked over SOAP is only posted, so that its answer leaves before the loop ends.
void ArreterApresReponse()
{
    QTimer::singleShot(DelaiArretDemandeMs, [] {
        if (TApplication* application = Application())
            application->Terminate();
    });
}

} // namespace

TAdministrationHttpControleurOV::TAdministrationHttpControleurOV(const TypeCreationAdministrationADistance& ACreation)
    : TAdministrationADistanceHttp(ACreation, nullptr, nullptr),
      FSoap(ACreation.BlackList, ACreation.DossierImport, &ArreterApresReponse)
{
    CreerTraitements();
    CreerCompresseurs();
}

TAdministrationHttpControleurOV::~TAdministrationHttpControleurOV()
{
    // The router lends the SOAP handler, which uses FSoap's invoker: both go before FSoap.
    Stop();
}

std::unique_ptr<TTraitementRequeteSoap> TAdministrationHttpControleurOV::CreerTraitementSoap()
{
    return FSoap.CreerTraitement();
}

void InstallerAdministrationHttpControleur()
{
    DefinirFabriqueAdministrationADistance([](const TypeCreationAdministrationADistance& ACreation) {
        return std::unique_ptr<TAdministrationADistance>(std::make_unique<TAdministrationHttpControleurOV>(ACreation));
    });
}

} // namespace orv
