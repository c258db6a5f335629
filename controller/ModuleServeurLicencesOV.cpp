/*
 * Assembles the controller's licence server with its limits, security parameters and event
 * handlers, then runs two event paths on it. An announcement from another server enters by the UDP
 * callback, is filtered, and becomes a TCP check held in FConfirmations; the outcome comes back
 * through a callback that stops this server, shows a warning or only journals. A removed
 * connection enters by the invoker subscription and ends as a stopped state in the user base. The
 * server and the security parameters hold raw pointers to the black list and limiter owned here,
 * so construction and destruction follow a fixed order.
 */
#include "controller/ModuleServeurLicencesOV.h"

#include "controller/ActivationDesactivationServeur.h"
#include "controller/I_GestionPublicationControleur.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/ConfirmationServeurDistant.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/KXIPAddress.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "network/UtilitairesReseau.h"
#include "network/VclCommTcp.h"
#include "network/VclCommUdp.h"
#include "serialisation/InvocateurMultiple.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace orv {

namespace {

const QString NomTrace = QStringLiteral("Reseau");

// Selects the two states from which a lost connection leads to a stop; a row in another state is
// left as it is.
bool EstLanceOuEnService(TypeEtatServeur AEtat)
{
    return AEtat == TypeEtatServeur::ES_Lance || AEtat == TypeEtatServeur::ES_EnService;
}

QString TexteAdresseModule(const sockaddr_in& AAdresse)
{
    // The address goes in as the sockaddr holds it, in network byte order, with no ntohl here,
    // unlike the loopback test below.
    return TIPAddress::EnChaine(int32_t(AAdresse.sin_addr.s_addr));
}

// The loopback, or an address of one of this machine's interfaces.
bool AdresseDeCetteMachine(const sockaddr_in& AAdresse)
{
    return (ntohl(AAdresse.sin_addr.s_addr) >> 24) == 127 ||
           GetAdressesIpLocales().contains(TexteAdresseModule(AAdresse));
}

} // namespace

// Builds in dependency order: the black list and limiter come first because the server and the
// security parameters receive their raw pointers. The disconnection subscription comes last, since
// it takes its invoker manager from the finished server.
TModuleServeurLicencesOV::TModuleServeurLicencesOV(const Ref<IPersistanceParametresApplicatif>& APersistance,
                                                   TGestionnaireInvocateursMultiples* AInvocateurs)
    : TObjetInterfacable(false), FPersistance(APersistance), FInvocateurs(AInvocateurs),
      FDelaiConfirmationMs(TConfirmationServeurDistant::DelaiParDefautMs)
{
    // Default answer, replaceable from outside. Only ConclureConfirmation asks through this
    // member; EstCeControleur calls the function directly, so a replacement does not change how
    // this controller recognises itself.
    EstAdresseDeCetteMachine = AdresseDeCetteMachine;
    FBlackList.reset(Creer<TClassBlackListageClientServeur>());
    FLimitation.reset(Creer<TClassLimitationDemandeDePresence>());

    FServeur.reset(Creer<TKxServeurLicences>(FBlackList.get(), FLimitation.get()));
    FServeur->SetGenreApplication(uint8_t(TypeGenreProcess::GP_Serveur));
    FServeur->SetGenreProduit(uint8_t(TypeProduitTramontis::PTM_OV));
    FServeur->SetNomApplication(QString::fromUtf16(NomApplication));
    FServeur->SetKeepAlive(false);
    FServeur->FSurRemplirInfosHostServeur = &TModuleServeurLicencesOV::RemplirInfosHostServeur;

    // The callback captures this without owning it, so the destructor has to detach it before the
    // module's members go.
    if (TCommunicationUdpServeur* udp = FServeur->CommunicationUdp())
        udp->SurDetectionServeurPresent = [this](const sockaddr_in& AAdresse, const TypeClientPresent& AServeur) {
            SurDetectionServeurPresent(AAdresse, AServeur);
        };

    // Through the port operations, so that RestaurerPorts comes back to them.
    FServeur->EcrirePortUdp(QString::fromUtf16(PortParDefaut));
    FServeur->EcrirePortTcp(QString::fromUtf16(PortParDefaut));

    FParametresSecurite.reset(Creer<TParametreSecuriteClientServeur>(FPersistance, true));
    FParametresSecurite->SetBlackListageEtLimitation(FBlackList.get(), FLimitation.get());
    FParametresSecurite->Charger();
    FParametresSecurite->SetDossierJournaux(QStringLiteral("Journaux"));
    FParametresSecurite->SetSousDossierJournal(QStringLiteral("connexions_controleur"));
    FParametresSecurite->ActualiserTimerJournal();

    // One controller per process registers its parameters; another module (a test's second
    // controller) leaves the first one's in place rather than failing half built.
    if (!GetExtensionInterface<IAdminParametresSecuriteClientServeur>()) {
        TSingletonDictionnaireExtensions::AjouterExtension(
            IAdminParametresSecuriteClientServeur::IID,
            static_cast<IAdminParametresSecuriteClientServeur*>(FParametresSecurite.get()));
        // Remembers who registered. The destructor removes the extension only when this is set, so
        // a second module that ends first does not take away the first one's registration.
        FAdminEnregistre = true;
    }

    // Runs after the default ports are written, so that values the storage sets on the server are
    // not overwritten by those defaults.
    if (Ref<IStockageParametresConnexionServeur> stockage = GetStockageParametresConnexionServeur())
        stockage->Charger(FServeur.get());

    AbonnerDeconnexions(true);
}

// Undoes the construction in an order that matters: outcomes are silenced, the subscription and
// the registration are removed, the parameters go, the server is stopped, and the two lists it
// points to are freed last.
TModuleServeurLicencesOV::~TModuleServeurLicencesOV()
{
    // A check that ends now tells nobody: the module is going.
    for (const auto& confirmation : FConfirmations)
        confirmation->SurResultat = nullptr;
    FConfirmations.clear();
    // Unsubscribed before the stop below, so the disconnections which that stop causes no longer
    // reach SurChangementsClientsConnectes while the module is being destroyed.
    AbonnerDeconnexions(false);
    // Nobody may reach the parameters through the registry once they are gone.
    if (FAdminEnregistre)
        TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID, false);
    if (FParametresSecurite)
        FParametresSecurite->SetBlackListageEtLimitation(nullptr, nullptr);
    FParametresSecurite.reset();
    if (FServeur) {
        if (TCommunicationUdpServeur* udp = FServeur->CommunicationUdp())
            udp->SurDetectionServeurPresent = nullptr;
        // Stopped while whole: the notices a deactivation raises must not reach a server
        // half destroyed.
        try {
            TContexteDesactivation contexte({}, TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, false);
            FServeur->Desactiver(&contexte, true);
        } catch (const std::exception&) {
            // An exception leaving a destructor would end the process, so a failed stop is traced
            // and the destruction goes on.
            TTraceSimple::TracerExceptionIgnoree(NomTrace, QStringLiteral("TModuleServeurLicencesOV.Destroy"));
        }
    }
    // These resets are explicit because members are destroyed in reverse order of declaration:
    // left to that, FLimitation and FBlackList would go before FServeur, which still holds
    // pointers to them.
    FServeur.reset();
    FBlackList.reset();
    FLimitation.reset();
}

void TModuleServeurLicencesOV::RemplirInfosHostServeur(TKxServeur* /*AServeur*/, TypeEnvoiHostServeur& AInfos)
{
    AInfos.NomFichier = QString();
    Ref<IInformationApplication> information = GetInformationApplication();
    AInfos.VersionBase.NomApplication = information ? information->GetNomLogiciel() : QString();
    AInfos.VersionBase.NoVersion = 11;
    AInfos.VersionBase.NoSousVersion = 0;
    AInfos.VersionBase.NoRelease = 5;
    AInfos.VersionBase.NoSousRelease = 6;
}

// Adds or removes one subscription with the same code, so both directions look up the same
// invoker. Does nothing when the server, its manager or the invoker for this event is absent.
void TModuleServeurLicencesOV::AbonnerDeconnexions(bool AAbonner)
{
    TGestionnaireInvocateursMultiples* gestionnaire = FServeur ? FServeur->GetGestionnaireInvocateurs() : nullptr;
    if (gestionnaire == nullptr)
        return;
    Ref<IInvocateurMultiple> invocateur =
        gestionnaire->GetInvocateur(TypeInfo<TEvenementChangementsClientsConnectes>());
    if (!invocateur)
        return;
    // Built anew on each call from the same method and object, so that Enlever is given the
    // counterpart of what Ajouter received.
    const auto abonne =
        TEvenementChangementsClientsConnectes::De<&TModuleServeurLicencesOV::SurChangementsClientsConnectes>(this);
    if (AAbonner)
        invocateur->Ajouter(abonne);
    else
        invocateur->Enlever(abonne);
}

// Filters in turn this controller's own end point, an end point already being checked and an
// excess of checks, then starts a check and returns. The decision comes later, in
// ConclureConfirmation.
void TModuleServeurLicencesOV::SurDetectionServeurPresent(const sockaddr_in& AAdresse,
                                                          const TypeClientPresent& AServeur)
{
    // Purged before the count below, so finished checks do not use up the limit: with four ended
    // checks in the list, a new announcement still starts its own.
    std::erase_if(FConfirmations, [](const auto& AConfirmation) { return AConfirmation->Termine(); });
    const QString adresse = TexteAdresseModule(AAdresse);
    const QString port = QString::number(AServeur.PortTcp);
    if (EstCeControleur(AAdresse, AServeur.PortTcp)) {
        JournaliserAnnonceIgnoree(Format(Module_ServeurLicencesOV_RS_AutreControleurNonConfirme_SSS(),
                                         {adresse, port, Module_ServeurLicencesOV_RS_ConfirmationCeControleur()}));
        return;
    }
    sockaddr_in cible{};
    cible.sin_family = AF_INET;
    cible.sin_addr = AAdresse.sin_addr;
    // Stored in network byte order, as in the checks already held, so the comparison below can be
    // made on the raw fields.
    cible.sin_port = htons(AServeur.PortTcp);
    // Finished checks are gone by now, so a match is one still running. Two announcements of the
    // same address and port start a single check, and the second is dropped without a journal
    // entry; the same address with another port counts as a different server.
    for (const auto& confirmation : FConfirmations)
        if (confirmation->Serveur().sin_addr.s_addr == cible.sin_addr.s_addr &&
            confirmation->Serveur().sin_port == cible.sin_port)
            return;
    // Bounds the connections that announcements can open at one time: with four checks running, a
    // fifth end point is journaled and not contacted.
    if (int(FConfirmations.size()) >= NombreMaximumConfirmations) {
        JournaliserAnnonceIgnoree(Format(Module_ServeurLicencesOV_RS_ConfirmationsEnCours_S(), {adresse}));
        return;
    }

    // This program presents itself as a client of the product: the kind every server answers.
    TypeEnvoiHostClient host;
    host.GenreProcess = TypeGenreProcess::GP_Client;
    host.GenreProduit = TypeProduitTramontis::PTM_OV;
    host.Host = GetNomMachineComplet().left(31);
    host.Version.NomApplication = QString::fromUtf16(NomApplication);
    const Ref<IInformationApplication> information = GetInformationApplication();
    auto confirmation = std::make_unique<TConfirmationServeurDistant>(
        cible, host, information ? information->GetNomLogiciel() : QString());
    const uint16_t portTcp = AServeur.PortTcp;
    // The address and port are captured by value because the outcome can arrive after this method
    // has returned, when its parameters and locals no longer exist.
    confirmation->SurResultat = [this, cible, portTcp](TypeResultatConfirmation AResultat) {
        ConclureConfirmation(cible, portTcp, AResultat);
    };
    // Taken before the move empties the unique_ptr. The check is in the list before it starts, so
    // it already has its owner if its outcome comes early; the pointer stays valid when the vector
    // grows, since only the unique_ptrs are moved.
    TConfirmationServeurDistant* enCours = confirmation.get();
    FConfirmations.push_back(std::move(confirmation));
    enCours->Demarrer(FDelaiConfirmationMs);
}

// Each Verifier may lead to ConclureConfirmation through SurResultat. The copied pointers hold
// during the walk because an outcome does not erase its check; the purge happens only in
// SurDetectionServeurPresent, which must not run inside this loop.
void TModuleServeurLicencesOV::VerifierConfirmations()
{
    // A check that ends may start nothing, but it may stop the server: walk a copy.
    std::vector<TConfirmationServeurDistant*> confirmations;
    for (const auto& confirmation : FConfirmations)
        confirmations.push_back(confirmation.get());
    for (TConfirmationServeurDistant* confirmation : confirmations)
        confirmation->Verifier();
}

int TModuleServeurLicencesOV::NombreConfirmationsEnCours() const
{
    // The vector's size would overstate the number, since a finished check stays in it until the
    // next announcement: after one check ends, the size is still 1 while this returns 0.
    return int(std::count_if(FConfirmations.begin(), FConfirmations.end(),
                             [](const auto& AConfirmation) { return !AConfirmation->Termine(); }));
}

bool TModuleServeurLicencesOV::EstCeControleur(const sockaddr_in& AAdresse, uint16_t APortTcp) const
{
    const TCommunicationTcpServeur* tcp = FServeur ? FServeur->CommunicationTcp() : nullptr;
    // Without an active TCP listener, no end point can be this controller's own.
    if (tcp == nullptr || !tcp->Actif() || tcp->GetPortNum() != APortTcp)
        return false;
    const QString adresse = TexteAdresseModule(AAdresse);
    const QString locale = tcp->AdresseLocal().trimmed();
    if (locale == adresse)
        return true;
    // Listening on every address: any address of this machine on that port is this controller.
    if (!locale.isEmpty() && locale != QLatin1String("0.0.0.0"))
        return false;
    return AdresseDeCetteMachine(AAdresse);
}

// Called from the check's own SurResultat, so it must not erase from FConfirmations: that would
// destroy the object whose code is still running. Only a confirmed answer can stop the server; the
// two other outcomes are journaled with their reason.
void TModuleServeurLicencesOV::ConclureConfirmation(const sockaddr_in& AAdresse, uint16_t APortTcp,
                                                    TypeResultatConfirmation AResultat)
{
    const QString adresse = TexteAdresseModule(AAdresse);
    switch (AResultat) {
    case TypeResultatConfirmation::RC_Confirme:
        // Stopped meanwhile (an administrator, another check): nothing more to stop or say.
        if (!FServeur || !static_cast<IServeur*>(FServeur.get())->GetActif())
            return;
        // What answered proves only that something speaks the protocol there: a controller
        // elsewhere on the network cannot be told from a host imitating one, and a site must
        // not lose its server on such a claim.
        if (EstAdresseDeCetteMachine && EstAdresseDeCetteMachine(AAdresse))
            ArreterPourAutreControleur(AAdresse);
        else
            SignalerAutreControleurDistant(AAdresse);
        return;
    case TypeResultatConfirmation::RC_SansReponse:
        JournaliserAnnonceIgnoree(
            Format(Module_ServeurLicencesOV_RS_AutreControleurNonConfirme_SSS(),
                   {adresse, QString::number(APortTcp), Module_ServeurLicencesOV_RS_ConfirmationSansReponse()}));
        return;
    case TypeResultatConfirmation::RC_ReponseNonConforme:
        JournaliserAnnonceIgnoree(
            Format(Module_ServeurLicencesOV_RS_AutreControleurNonConfirme_SSS(),
                   {adresse, QString::number(APortTcp), Module_ServeurLicencesOV_RS_ConfirmationNonConforme()}));
        return;
    }
}

// The journal is written only when the service exists, but the trace is made in both cases, so the
// message is not lost without a journal.
void TModuleServeurLicencesOV::JournaliserAnnonceIgnoree(const QString& AMessage)
{
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Application"), I_JournalEvenements_RS_PrioriteWarning(), AMessage,
                                  QString(), 1);
    TTraceSimple::Tracer(NomTrace, AMessage, 1);
}

// Prefers the number the UDP layer holds over the configured text, and falls back on that text
// when the layer is absent or gives 0. Empty only when there is no server or its configured port
// is itself empty.
QString TModuleServeurLicencesOV::PortEcouteCommun() const
{
    const TCommunicationUdpServeur* udp = FServeur ? FServeur->CommunicationUdp() : nullptr;
    // Stopped already: the port it was given.
    if (udp == nullptr || udp->GetPortNum() == 0)
        return FServeur ? static_cast<IServeur*>(FServeur.get())->GetPortUdp() : QString();
    return QString::number(udp->GetPortNum());
}

void TModuleServeurLicencesOV::SignalerAutreControleurDistant(const sockaddr_in& AAdresse)
{
    // The port can be read at this point without precaution, because nothing on this path closes
    // the server.
    const QString message = Format(Module_ServeurLicencesOV_RS_AutreControleurDistant_SS(),
                                   {TexteAdresseModule(AAdresse), PortEcouteCommun()});
    JournaliserAnnonceIgnoree(message);
    // The result of the display is discarded in both modes: no decision depends on it, and the
    // server goes on whatever is answered.
    if (EstEnModeService())
        (void)AfficherMessageSimpleAvecDelai(message, QString(), DelaiMessageServiceMs, true, {}, GMS_Notice);
    else
        (void)AfficherMessageSimple(true, message, QString(), true, false, nullptr, {}, GMS_Notice);
}

// Needs a non-null FServeur, which ConclureConfirmation has tested along with its active state.
// The server is deactivated but not destroyed, so Serveur() still returns it, and the subscription
// to disconnections stays in place, unlike in the destructor.
void TModuleServeurLicencesOV::ArreterPourAutreControleur(const sockaddr_in& AAdresse)
{
    // Taken before the stop closes it.
    const QString port = PortEcouteCommun();
    TContexteDesactivation contexte({TypeDefinitionProtocole::UDP, TypeDefinitionProtocole::TCP},
                                    TypeModeDeconnexionApplicatif::MDA_Silencieux, false);
    FServeur->Desactiver(&contexte, true);

    // The listening port both share: the one this controller's discovery went out on and the
    // other answered on (its TCP port may be any other).
    const QString message =
        Format(Module_ServeurLicencesOV_RS_FormatErreurAutreControleur(), {TexteAdresseModule(AAdresse), port});
    // The journal keeps who it was.
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Application"), I_JournalEvenements_RS_PrioriteErreur(), message,
                                  QString(), 1);
    TTraceSimple::Tracer(NomTrace, message, 1);
    if (EstEnModeService())
        (void)AfficherMessageSimpleAvecDelai(message, QString(), DelaiMessageServiceMs, true, {}, GMS_NoticeErreur);
    else
        (void)AfficherMessageSimple(true, message, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}

// Turns each removed connection into a stop in the user base, in three steps: the connection's
// identifier gives a row number, the row gives the current state, and the state service is called
// only if that state is running.
void TModuleServeurLicencesOV::SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                                              const TypeTableauInfosConnexions& AInfosConnexions)
{
    // Other kinds of change leave the user base untouched.
    if (AChangement != TypeGenreChangementClientsConnectes::GCCC_Suppression)
        return;
    Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
    if (base == nullptr || base->ListeProxies() == nullptr)
        return;
    // The change is the controller's own, whatever connection's order ran last: the state
    // services accept the controller's identifier only from a call without a connection.
    Ref<IGestionUtilisateurConnecte> gestionUtilisateur = GetGestionUtilisateurConnecte();
    // Optional because the scope can only be opened when the user service exists. It is declared
    // outside the loop to cover all the connections, and after gestionUtilisateur, so it ends
    // first, while the object it refers to is still held.
    std::optional<TPorteeContexteUtilisateurConnecte> portee;
    if (gestionUtilisateur) {
        // Opened before the identity is changed, so that DefinirSuperUtilisateur acts inside the
        // scope.
        portee.emplace(*gestionUtilisateur);
        gestionUtilisateur->DefinirSuperUtilisateur();
    }
    for (const TypeInfosConnexion& infos : AInfosConnexions) {
        // One server's failure must not keep the others in their running state.
        try {
            // The kind of client chooses the table: data servers here, HTTP servers and web
            // services together in the secondary table below. A connection of another kind, such
            // as an ordinary client, changes nothing.
            if (infos.GenreClient == TypeGenreProcess::GP_Serveur) {
                TXiServeurDonnees* table = base->XiServeurDonnees();
                // 0 stands for no row. It is also the value when the table is null, so the test on
                // numero below protects the use of table as well.
                const uint32_t numero = table ? table->NumeroParIdent(infos.IdentServeurDonnees) : 0;
                TypeServeurDonnees serveur;
                if (numero != 0 && table->TryGetArticle(numero, serveur) && EstLanceOuEnService(serveur.Etat))
                    if (auto service = base->ListeProxies()->GetService<IServiceEtatServeurDonnees>())
                        service->ServeurDonneesArrete(numero, IdentConnexionControleur);
            } else if (infos.GenreClient == TypeGenreProcess::GP_ServeurHttp ||
                       infos.GenreClient == TypeGenreProcess::GP_ServiceWeb) {
                TXiServeurSecondaire* table = base->XiServeurSecondaire();
                const uint32_t numero = table ? table->NumeroParIdent(infos.IdentServeurSecondaire) : 0;
                TypeServeurSecondaire serveur;
                // The state is read from the table for each connection, so a server already
                // stopped by other means is not reported a second time.
                if (numero != 0 && table->TryGetArticle(numero, serveur) && EstLanceOuEnService(serveur.Etat))
                    if (auto service = base->ListeProxies()->GetService<IServiceEtatServeurSecondaire>())
                        service->ServeurSecondaireArrete(numero, IdentConnexionControleur);
            }
        } catch (const std::exception&) {
            // The try is inside the loop: if the second of three connections throws, it is traced
            // and the third is still handled.
            TTraceSimple::TracerExceptionIgnoree(
                NomTrace, QStringLiteral("TModuleServeurLicencesOV.SurChangementsClientsConnectes"));
        }
    }
}

} // namespace orv
