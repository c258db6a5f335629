#include "endpoint/ClientServeur.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_GestionMessageSimple.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "network/OrdreInvocationService.h"
#include "network/Type_CommIp.h"
#include "platform/app/Application.h"
#include "platform/app/HooksGraphiques.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/EcrivainCommits.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tables/file/NetException.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace orv {

namespace {

bool ApplicationEnTerminaison()
{
    TApplication* application = TApplication::Instance();
    return application != nullptr && application->Terminated();
}

QString TexteException(const std::exception& AException, QString& AClasse)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&AException)) {
        AClasse = exception->ClassName();
        return exception->Message();
    }
    AClasse = QStringLiteral("std::exception");
    return QString::fromUtf8(AException.what());
}

// The windows a synchronous wait disables, enabled again however the wait ends. Without
// widgets (a service) there is nothing to disable.
class TFenetresDesactivees
{
public:
    TFenetresDesactivees()
    {
        // The windows are the graphical layer's, and reached through their properties.
        if (!HooksGraphiques().FenetresPrincipales)
            return;
        const QList<QObject*> fenetres = HooksGraphiques().FenetresPrincipales();
        QObject* gardee = nullptr;
        for (QObject* fenetre : fenetres) {
            auto* requete = dynamic_cast<IRequeteFenetreDesactivable*>(fenetre);
            if (fenetre->property("visible").toBool() && fenetre->property("enabled").toBool() && requete != nullptr &&
                requete->RestePendantAttente()) {
                gardee = fenetre;
                break;
            }
        }
        for (QObject* fenetre : fenetres)
            if (fenetre != gardee && fenetre->property("enabled").toBool()) {
                fenetre->setProperty("enabled", false);
                FFenetres.emplace_back(fenetre);
            }
    }
    ~TFenetresDesactivees()
    {
        for (const QPointer<QObject>& fenetre : FFenetres)
            if (fenetre)
                fenetre->setProperty("enabled", true);
    }
    TFenetresDesactivees(const TFenetresDesactivees&) = delete;
    TFenetresDesactivees& operator=(const TFenetresDesactivees&) = delete;

private:
    std::vector<QPointer<QObject>> FFenetres;
};

// Reads the class name an order's bytes start with, the stream rewound after.
QString NomMetaInfoEnTete(IFormatter* AFormateur)
{
    TStream* flux = AFormateur->GetFlux();
    const int64_t debut = flux->GetPosition();
    QString nom;
    {
        TTransfertStrict strict(AFormateur);
        AFormateur->LireDebutElement(QStringLiteral("Objet"));
        AFormateur->LireDebutElement(QStringLiteral("NomMetaInfo"));
        AFormateur->ReadString(nom);
    }
    flux->SetPosition(debut);
    return nom;
}

} // namespace

TKxClientServeur::TKxClientServeur()
    : TObjetInterfacable(false), FTimerAttente(std::make_unique<QTimer>()),
      FGestionnaireInvocateurs(std::make_unique<TGestionnaireInvocateursMultiples>())
{
    // Its ticks only wake the loop up.
    FTimerAttente->setInterval(DelaiIndicateurMs);
    QObject::connect(FTimerAttente.get(), &QTimer::timeout, [] {});
    EnregistrerNotifications(true);
}

TKxClientServeur::~TKxClientServeur()
{
    *FVivant = false;
    for (TCommunicationIp* communication : {static_cast<TCommunicationIp*>(FCommunicationUdp.get()),
                                            static_cast<TCommunicationIp*>(FCommunicationTcp.get())}) {
        if (communication == nullptr)
            continue;
        try {
            communication->Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, false);
        } catch (...) {
            // A destructor goes on: the communication closes its sockets when freed.
        }
    }
    FCommunicationUdp.reset();
    FCommunicationTcp.reset();
    EnregistrerNotifications(false);
    FOrdresEnAttente.clear();
}

void TKxClientServeur::EnregistrerNotifications(bool AEnregistrer)
{
    auto serveurs = TypeNotifierChangementServeursDonnees::De<&TKxClientServeur::SurChangementServeursDonnees>(this);
    auto secondaires =
        TypeNotifierChangementServeursSecondaires::De<&TKxClientServeur::SurChangementServeursSecondaires>(this);
    auto utilisateurs = TypeNotifierChangementUtilisateurs::De<&TKxClientServeur::SurChangementUtilisateurs>(this);
    auto groupes =
        TypeNotifierChangementGroupesUtilisateurs::De<&TKxClientServeur::SurChangementGroupesUtilisateurs>(this);
    auto affectations =
        TypeNotifierChangementAffectationsUtilisateurs::De<&TKxClientServeur::SurChangementAffectationsUtilisateurs>(
            this);
    if (AEnregistrer) {
        AjouterNotifierChangementUtilisateurs(utilisateurs);
        AjouterNotifierChangementGroupesUtilisateurs(groupes);
        AjouterNotifierChangementServeursDonnees(serveurs);
        AjouterNotifierChangementServeursSecondaires(secondaires);
        AjouterNotifierChangementAffectationsUtilisateurs(affectations);
    } else {
        SupprimerNotifierChangementUtilisateurs(utilisateurs);
        SupprimerNotifierChangementGroupesUtilisateurs(groupes);
        SupprimerNotifierChangementServeursDonnees(serveurs);
        SupprimerNotifierChangementServeursSecondaires(secondaires);
        SupprimerNotifierChangementAffectationsUtilisateurs(affectations);
    }
}

// --- sending ----------------------------------------------------------------------------------

Ref<IContexteSerialisation> TKxClientServeur::ContexteSerialisation(IInterlocuteur* AInterlocuteur)
{
    Ref<IContexteSerialisation> contexte;
    if (AInterlocuteur != nullptr)
        AInterlocuteur->GetContexteSerialisation(contexte);
    return contexte;
}

bool TKxClientServeur::OrdreSynchroneEnAttente() const
{
    for (const auto& infos : FOrdresEnAttente)
        if (infos->Mode() == TypeModeEnvoiOrdre::MEO_Synchrone)
            return true;
    return false;
}

void TKxClientServeur::EnvoyerOrdreSynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange,
                                             TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales,
                                             Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (AOrdre == nullptr || !AOrdre->ReponseAttendue() || ApplicationEnTerminaison())
        return;
    IInterlocuteur* interlocuteur = AOrdre->Interlocuteur().get();
    const int32_t identifiant = interlocuteur != nullptr ? interlocuteur->GetIdentifiant() : 0;

    if (auto evenement = Invocation<TEvenementDebugAvantEnvoiOrdreSynchrone>())
        evenement();

    // A send started from a handler during another's wait: refused before it touches the
    // working stream the first one still needs.
    for (const auto& infos : FOrdresEnAttente)
        if (infos->Mode() == TypeModeEnvoiOrdre::MEO_Synchrone) {
            AReponse = ResultatErreur(
                Format(ClientServeur_RS_ConflitOrdres_SS(), {infos->Ordre()->GetNomOrdre(), AOrdre->GetNomOrdre()}));
            return;
        }
    if (FOrdreSynchroneEnCours) {
        AReponse = ResultatErreur(
            Format(ClientServeur_RS_ConflitOrdres_SS(), {QStringLiteral("????"), AOrdre->GetNomOrdre()}));
        return;
    }

    FOrdreSynchroneEnCours = true;
    if (GererOrdresEnAttente())
        FOrdresEnAttente.push_back(std::make_unique<TInfosOrdreEnAttente>(TypeModeEnvoiOrdre::MEO_Synchrone, AOrdre));
    FReponseRecue.clear();
    FReponseArrivee = false;

    auto terminer = [this, AOrdre](bool AApres) {
        FReponseRecue.clear();
        FReponseArrivee = false;
        // The entry of this send goes with it, or every later send would conflict with it.
        for (auto it = FOrdresEnAttente.begin(); it != FOrdresEnAttente.end(); ++it)
            if ((*it)->Mode() == TypeModeEnvoiOrdre::MEO_Synchrone && (*it)->Ordre() == AOrdre) {
                FOrdresEnAttente.erase(it);
                break;
            }
        if (AApres)
            ApresEnvoiSynchrone();
        FOrdreSynchroneEnCours = false;
    };

    try {
        AvantEnvoiSynchrone();

        QByteArray octets;
        {
            const TFluxMemoirePrete flux;
            TFormateurBinairePrete formateur(*flux, ContexteSerialisation(interlocuteur).get());
            formateur->EcrireObjet(AOrdre, TFSModeRequete::Classe());
            octets = flux->Octets();
        }

        bool connecte = false;
        const TypeChaineCourte128 nom(AOrdre->ClassName());
        if (ATransport == TransportUdp && FCommunicationUdp) {
            FCommunicationUdp->EnvoyerOrdreReseau(AInfosEchange, nom, AAutorisationsSpeciales, identifiant, octets);
            connecte = GetActifUdp();
        } else if (ATransport == TransportTcp && FCommunicationTcp) {
            FCommunicationTcp->EnvoyerOrdreReseau(AInfosEchange, nom, AAutorisationsSpeciales, identifiant, octets);
            connecte = GetActif();
        }

        if (connecte)
            AttendreReponse();

        if (FReponseArrivee && !FReponseRecue.isEmpty()) {
            TMemoryStream flux(FReponseRecue);
            TFormateurBinairePrete formateur(flux, ContexteSerialisation(interlocuteur).get());
            const QString nomLu = NomMetaInfoEnTete(formateur.get());
            if (nomLu.compare(AOrdre->ClassName(), Qt::CaseInsensitive) == 0) {
                TTransfertStrict strict(formateur.get());
                formateur->LireDebutElement(QStringLiteral("Objet"));
                formateur->LireDebutElement(QStringLiteral("NomMetaInfo"));
                QString ignore;
                formateur->ReadString(ignore);
                formateur->LireFinElement();
                AOrdre->LireModeReponse(formateur.get(), TFSModeReponse::Classe());
                formateur->LireFinElement();
                AReponse = AOrdre->Reponse();
            } else {
                // Only the exception order may stand in for the expected answer: a peer does not
                // get to run an order of its choosing here.
                TObjetPossede<TObject> objet;
                try {
                    objet = formateur->LireObjetDeClasse(TFSModeReponse::Classe(), TOrdreDeclencherException::Classe());
                } catch (const std::exception&) {
                    objet.reset();
                }
                auto* ordre = dynamic_cast<TOrdreReseau*>(objet.get());
                if (ordre == nullptr)
                    throw Exception(Format(ClientServeur_RS_ReponseInattendue_SS(), {nomLu, AOrdre->ClassName()}));
                Ref<IResultat> ignoree;
                ordre->ExecuterLocalement(ignoree);
            }
        } else if (AOrdre->ReponseAttendue())
            throw Exception(ClientServeur_RS_PerteConnexion());
    } catch (...) {
        try {
            terminer(true);
        } catch (...) {
            FOrdreSynchroneEnCours = false;
        }
        throw;
    }
    terminer(true);
}

void TKxClientServeur::AttendreReponse()
{
    FFinAttente = false;
    if (QCoreApplication::instance() == nullptr)
        return; // no loop that an answer could come through

    TFenetresDesactivees fenetres;
    Ref<IIndicateurAttente> indicateur;
    const bool avecIndicateur = AttenteAvecIndicateur();
    QElapsedTimer ecoule;
    ecoule.start();
    if (avecIndicateur)
        FTimerAttente->start(DelaiIndicateurMs);

    // The time-out wakes the loop up by itself: a wait never outlives it.
    QDeadlineTimer echeance(FDelaiAttenteReponseMs);
    QTimer reveil;
    reveil.setSingleShot(true);
    QObject::connect(&reveil, &QTimer::timeout, [] {});
    reveil.start(FDelaiAttenteReponseMs);

    const std::shared_ptr<bool> vivant = FVivant;
    auto fin = [&] {
        if (!*vivant)
            return;
        FTimerAttente->stop();
        if (indicateur)
            indicateur->Cacher();
    };
    try {
        while (*vivant && !FFinAttente && !ApplicationEnTerminaison() && !echeance.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (*vivant && avecIndicateur && !indicateur && ecoule.elapsed() > DelaiIndicateurMs) {
                FTimerAttente->stop();
                indicateur = GetIndicateurAttente();
                if (indicateur)
                    indicateur->Afficher();
            }
        }
    } catch (...) {
        fin();
        throw;
    }
    fin();
}

void TKxClientServeur::RecevoirReponse(const void* AReponse, uint32_t ATaille)
{
    if (!FOrdreSynchroneEnCours || FReponseArrivee)
        return;
    FReponseRecue = QByteArray(static_cast<const char*>(AReponse), qsizetype(ATaille));
    FReponseArrivee = true;
    FFinAttente = true;
}

void TKxClientServeur::EnvoyerOrdreAsynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange,
                                              TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales,
                                              Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (AOrdre == nullptr)
        return;
    IInterlocuteur* interlocuteur = AOrdre->Interlocuteur().get();
    const int32_t identifiant = interlocuteur != nullptr ? interlocuteur->GetIdentifiant() : 0;
    if (GererOrdresEnAttente() && AOrdre->ReponseAttendue())
        FOrdresEnAttente.push_back(std::make_unique<TInfosOrdreEnAttente>(TypeModeEnvoiOrdre::MEO_Asynchrone, AOrdre));

    // Its own stream: an asynchronous send may start from a handler during a synchronous wait.
    TMemoryStream flux;
    QByteArray octets;
    {
        TFormateurBinairePrete formateur(flux, ContexteSerialisation(interlocuteur).get());
        formateur->EcrireObjet(AOrdre, TFSModeRequete::Classe());
        octets = flux.Octets();
    }
    const TypeChaineCourte128 nom(AOrdre->ClassName());
    if (ATransport == TransportUdp && FCommunicationUdp)
        FCommunicationUdp->EnvoyerOrdreReseau(AInfosEchange, nom, AAutorisationsSpeciales, identifiant, octets);
    else if (ATransport == TransportTcp && FCommunicationTcp)
        FCommunicationTcp->EnvoyerOrdreReseau(AInfosEchange, nom, AAutorisationsSpeciales, identifiant, octets);
}

bool TKxClientServeur::GetActifUdp()
{
    return FCommunicationUdp && FCommunicationUdp->Actif();
}

bool TKxClientServeur::GetActif()
{
    return FCommunicationTcp && FCommunicationTcp->Actif();
}

bool TKxClientServeur::Actif()
{
    return GetActif() || GetActifUdp();
}

// --- receiving --------------------------------------------------------------------------------

void TKxClientServeur::ExecuterOrdreReseauTcp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                              const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                              int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre)
{
    const QString nom = ANomOrdre;
    int etat = 0;
    int genre = 0;
    EtatConnexion(AInfosEchange.IdentConnexion, etat, genre);
    DeserialiserEtGererOrdreReseauTcp(FFabriqueOrdres.ClasseAutorisee(nom, etat, genre), AAdresse, AInfosEchange, nom,
                                      AAutorisationsSpeciales, AIdentifiantInterlocuteur, AOrdre, true);
}

void TKxClientServeur::ExecuterOrdreReseauUdp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                              const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                              int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre)
{
    const QString nom = ANomOrdre;
    int etat = 0;
    int genre = 0;
    EtatConnexion(AInfosEchange.IdentConnexion, etat, genre);
    DeserialiserEtGererOrdreReseauUdp(FFabriqueOrdres.ClasseAutorisee(nom, etat, genre), AAdresse, AInfosEchange, nom,
                                      AAutorisationsSpeciales, AIdentifiantInterlocuteur, AOrdre);
}

bool TKxClientServeur::DeserialiserEtGererOrdreReseauTcp(TClass AClasse, const sockaddr_in& AAdresse,
                                                         const TypeInfosEchange& AInfosEchange,
                                                         const QString& ANomOrdre, int32_t AAutorisationsSpeciales,
                                                         int32_t AIdentifiantInterlocuteur, const QByteArray& AOrdre,
                                                         bool APreTraiter)
{
    if (APreTraiter && PreTraiterOrdreRecu(AClasse, AAdresse, AInfosEchange, ANomOrdre, AAutorisationsSpeciales,
                                           AIdentifiantInterlocuteur, AOrdre))
        return true;
    return DeserialiserEtGererOrdreReseau(TransportTcp, AClasse, AInfosEchange, ANomOrdre, AIdentifiantInterlocuteur,
                                          AOrdre);
}

bool TKxClientServeur::DeserialiserEtGererOrdreReseauUdp(TClass AClasse, const sockaddr_in& /*AAdresse*/,
                                                         const TypeInfosEchange& AInfosEchange,
                                                         const QString& ANomOrdre, int32_t /*AAutorisationsSpeciales*/,
                                                         int32_t AIdentifiantInterlocuteur, const QByteArray& AOrdre)
{
    return DeserialiserEtGererOrdreReseau(TransportUdp, AClasse, AInfosEchange, ANomOrdre, AIdentifiantInterlocuteur,
                                          AOrdre);
}

bool TKxClientServeur::DeserialiserEtGererOrdreReseau(uint8_t ATransport, TClass /*AClasse*/,
                                                      const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                                      int32_t AIdentifiantInterlocuteur, const QByteArray& AOrdre)
{
    Ref<IInterlocuteur> interlocuteur = GetInterlocuteurRecense(AIdentifiantInterlocuteur);
    if (!interlocuteur)
        return true; // nobody here to run it for: dropped, unanswered

    // A large call read by the worker that decoded its frame, if this is its order.
    std::shared_ptr<TPreparationOrdreInvocation> preparation;
    if (ATransport == TransportTcp && FCommunicationTcp)
        if (std::shared_ptr<TPreparationOrdre> offerte =
                FCommunicationTcp->PrendrePreparation(AInfosEchange.IdentConnexion)) {
            if (auto* invocation = dynamic_cast<TPreparationOrdreInvocation*>(offerte.get());
                invocation != nullptr && invocation->Taille == AOrdre.size())
                preparation = std::shared_ptr<TPreparationOrdreInvocation>(offerte, invocation);
            else
                // Not this order's: it holds a large order all the same.
                FCommunicationTcp->RendreHorsBoucle(std::move(offerte),
                                                    FCommunicationTcp->PartTravaux(AInfosEchange.IdentConnexion));
        }
    bool reponseSurEchec = !GererOrdresEnAttente();
    TObjetPossede<TOrdreReseau> ordre;
    std::shared_ptr<TPreparationOrdre> cedee;
    try {
        int etat = 0;
        int genre = 0;
        EtatConnexion(AInfosEchange.IdentConnexion, etat, genre);
        // Whether this connection may send the order is decided here, as LireOrdre decides.
        if (preparation &&
            FFabriqueOrdres.ClasseAutorisee(preparation->NomLu, etat, genre) == TOrdreInvocationService::Classe()) {
            ++FOrdresLusHorsBoucle;
            if (preparation->Echec)
                std::rethrow_exception(preparation->Echec);
            ordre = std::move(preparation->Ordre);
        } else {
            // A stream lent for the order: one read while another's is in use gets its own. It
            // reads the order's bytes where they lie: a large one is not copied on the loop.
            const TFluxMemoirePrete travail;
            TMemoryStream& flux = *travail;
            flux.Adopter(AOrdre);
            TFormateurBinairePrete formateur(flux, ContexteSerialisation(interlocuteur.get()).get());
            ordre = FFabriqueOrdres.LireOrdre(formateur.get(), TFSModeRequete::Classe(), etat, genre);
            if (!ordre)
                throw Exception(Format(OrdreReseau_RS_PasUnOrdreReseau_S(), {QStringLiteral("NIL")}));
        }
        cedee = std::move(preparation);
        ordre->SetInterlocuteur(interlocuteur.get());
        ordre->SetEmetteur(AInfosEchange.IdentConnexion);
        reponseSurEchec = ordre->ReponseAttendue();
        if (ATransport == TransportTcp &&
            (CopierGrandAppel(AInfosEchange, ANomOrdre, interlocuteur, ordre, cedee, reponseSurEchec, AOrdre) ||
             DifererGrandAppel(AInfosEchange, ANomOrdre, interlocuteur, ordre, cedee, reponseSurEchec)))
            return true;
        bool execute = false;
        ExecuterOrdreRecu(ordre.get(), ATransport, execute);
        if (cedee)
            RendreGrandAppel(ordre.get(), std::move(cedee), AInfosEchange.IdentConnexion);
    } catch (const std::exception& e) {
        if (cedee || preparation)
            RendreGrandAppel(ordre.get(), cedee ? std::move(cedee) : std::move(preparation),
                             AInfosEchange.IdentConnexion);
        ordre.reset();
        RepondreEchecOrdre(ATransport, AInfosEchange.IdentConnexion, ANomOrdre, interlocuteur.get(), reponseSurEchec,
                           e);
    }
    return true;
}

void TKxClientServeur::RepondreEchecOrdre(uint8_t ATransport, int32_t AIdentConnexion, const QString& ANomOrdre,
                                          IInterlocuteur* AInterlocuteur, bool AReponseSurEchec,
                                          const std::exception& AException)
{
    JournaliserExceptionOrdre(ANomOrdre, AException);
    if (AReponseSurEchec) {
        try {
            const auto* exception = dynamic_cast<const Exception*>(&AException);
            const Exception copie(exception != nullptr ? exception->Message() : QString::fromUtf8(AException.what()));
            TOrdreDeclencherException reponse(exception != nullptr ? *exception : copie, AInterlocuteur);
            RepondreOrdreReseau(ATransport, &reponse, AIdentConnexion);
        } catch (const std::exception& echec) {
            JournaliserExceptionOrdre(ANomOrdre, echec);
        }
    }
    // The server must stop: the one exception that goes on, once its sender is told.
    if (dynamic_cast<const IArretServeurNecessaire*>(&AException) != nullptr)
        throw;
}

void TKxClientServeur::RendreGrandAppel(TOrdreReseau* AOrdre, std::shared_ptr<TPreparationOrdre> APreparation,
                                        int32_t AIdentConnexion)
{
    if (!FCommunicationTcp)
        return;
    // In its caller's part of the workers: freeing a large call's values is long, and is his.
    const std::shared_ptr<TPartTravaux> part = FCommunicationTcp->PartTravaux(AIdentConnexion);
    if (auto* appel = dynamic_cast<TOrdreInvocationService*>(AOrdre)) {
        // Their pages given back a slice at a time: freed at once, 190 MiB held a worker 14-46 ms.
        auto blocs = std::make_shared<std::vector<TByteDynArray>>(appel->CederBlocs());
        std::vector<TPagesARendre> pages = PagesARendre(*blocs);
        FCommunicationTcp->RendreHorsBoucle(std::move(blocs), std::move(pages), part);
    }
    FCommunicationTcp->RendreHorsBoucle(std::move(APreparation), part);
}

namespace {

// The steps the values of a call read ahead still wait for (their idents looked up by the loop a
// turn at a time, a worker between batches), then ASuite on the loop. Each step counts the call's
// bytes as a decoding, and the loop serves other frames between two of its turns.
void EtapesLectureAnticipee(TCommunicationTcpServeur* ATcp, const TCommunicationTcpServeur::TypeReponseDifferee& AAttente,
                            uint64_t AOctets, const std::shared_ptr<TLectureAnticipee>& ALecture,
                            const TTravauxHorsBoucle::TSuite& ASuite)
{
    using TEtape = TLectureAnticipee::TEtape;
    // A peer gone meanwhile: its answer is dropped, nothing more is looked up for it.
    if (ALecture->Etape() == TEtape::SurBoucle && ATcp->ReponseDiffereeAttendue(AAttente))
        ALecture->ResoudreTour();
    if (ALecture->Etape() == TEtape::Appel || !ATcp->ReponseDiffereeAttendue(AAttente)) {
        ASuite(nullptr);
        return;
    }
    TTravauxHorsBoucle::TTravail travail;
    if (ALecture->Etape() == TEtape::HorsBoucle)
        travail = [lecture = ALecture.get()] { lecture->AvancerHorsBoucle(); };
    ATcp->TravaillerPourReponse(AAttente, AOctets, std::move(travail),
                                [ATcp, AAttente, AOctets, ALecture, ASuite](std::exception_ptr) {
                                    EtapesLectureAnticipee(ATcp, AAttente, AOctets, ALecture, ASuite);
                                });
}

} // namespace

bool TKxClientServeur::DifererGrandAppel(const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                         const Ref<IInterlocuteur>& AInterlocuteur,
                                         TObjetPossede<TOrdreReseau>& AOrdre,
                                         std::shared_ptr<TPreparationOrdre>& APreparation, bool AReponseSurEchec)
{
    auto* appel = dynamic_cast<TOrdreInvocationService*>(AOrdre.get());
    if (appel == nullptr || !FCommunicationTcp)
        return false;
    std::shared_ptr<TLectureAnticipee> lecture = appel->PreparerLectureAnticipee();
    if (!lecture)
        return false;
    const TCommunicationTcpServeur::TypeReponseDifferee attente =
        FCommunicationTcp->DifererReponse(AInfosEchange.IdentConnexion);
    if (attente.Serie == 0)
        return false;
    // Everything the call needs stays on the loop with its sequel; the worker reads the values
    // into containers made for it, and nothing else.
    struct TAppelDiffere
    {
        TObjetPossede<TOrdreReseau> Ordre;
        std::shared_ptr<TPreparationOrdre> Preparation;
        Ref<IInterlocuteur> Interlocuteur;
        std::shared_ptr<TLectureAnticipee> Lecture;
    };
    auto differe = std::make_shared<TAppelDiffere>();
    differe->Ordre = std::move(AOrdre);
    differe->Preparation = std::move(APreparation);
    differe->Interlocuteur = AInterlocuteur;
    differe->Lecture = lecture;
    ++FValeursLuesHorsBoucle;
    // The call's parameters are held until it has run: counted as a frame being decoded.
    const uint64_t octets = uint64_t(appel->Parametres().Length());
    TTravauxHorsBoucle::TSuite appeler =
        [this, attente, differe, ident = AInfosEchange.IdentConnexion, nom = ANomOrdre,
         reponseSurEchec = AReponseSurEchec](std::exception_ptr) {
            TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
            // The order as it would have run had it been read now: the other frames handled
            // meanwhile came before it.
            const auto rendre = [&] {
                RendreGrandAppel(differe->Ordre.get(), std::move(differe->Preparation), ident);
                differe->Ordre.reset();
                // The reading itself goes on the loop, whenever it next turns for a worker's sequel.
                if (std::shared_ptr<TLectureAnticipee> valeurs = std::move(differe->Lecture))
                    tcp->TravaillerParTranchesSansReveil(
                        TranchesLiberationValeurs(valeurs, tcp->DureeTranchesLiberation),
                        [valeurs](std::exception_ptr) {}, tcp->PartTravaux(ident));
            };
            tcp->DonnerReponseDifferee(attente, [&] {
                ExecuterOrdreDiffere(ident, [&] {
                    // The values go back off the loop with the sequel's reference, once the order
                    // that took them is gone.
                    static_cast<TOrdreInvocationService*>(differe->Ordre.get())->SetLectureAnticipee(differe->Lecture);
                    try {
                        bool execute = false;
                        ExecuterOrdreRecu(differe->Ordre.get(), TransportTcp, execute);
                    } catch (const std::exception& e) {
                        rendre();
                        RepondreEchecOrdre(TransportTcp, ident, nom, differe->Interlocuteur.get(), reponseSurEchec,
                                           e);
                    }
                });
            });
            // Also when the answer is dropped: its connection went meanwhile.
            if (differe->Ordre)
                rendre();
        };
    FCommunicationTcp->TravaillerPourReponse(
        attente, octets, [valeurs = lecture.get()] { valeurs->Lire(); },
        [tcp = FCommunicationTcp.get(), attente, octets, lecture, appeler = std::move(appeler)](std::exception_ptr) {
            EtapesLectureAnticipee(tcp, attente, octets, lecture, appeler);
        });
    return true;
}

bool TKxClientServeur::CopierGrandAppel(const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                        const Ref<IInterlocuteur>& AInterlocuteur, TObjetPossede<TOrdreReseau>& AOrdre,
                                        std::shared_ptr<TPreparationOrdre>& APreparation, bool AReponseSurEchec,
                                        const QByteArray& AOctets)
{
    auto* preparation = dynamic_cast<TPreparationOrdreInvocation*>(APreparation.get());
    auto* appel = dynamic_cast<TOrdreInvocationService*>(AOrdre.get());
    if (preparation == nullptr || appel == nullptr || !preparation->CopiesEnAttente() || !FCommunicationTcp)
        return false;
    preparation->Deplacer(AOctets);
    // Its other blocks (annex data, read before the rights) copied here when they are small.
    static constexpr size_t AutresBlocsSurBoucle = 64 * 1024;
    // Annex data of a length refused by itself has the call refused before its rights are, any
    // method, any user: copied, its megabytes cost a worker as much as the values they came with.
    const bool annexesRefusees =
        !TListeProxiesServicesInvocables::LongueurDonneesAnnexesAdmise(appel->DonneesAnnexes().Length());
    if ((annexesRefusees || appel->RefuseAvantLecture()) &&
        preparation->RenoncerParametres(*appel, AutresBlocsSurBoucle))
        return false;
    const int32_t ident = AInfosEchange.IdentConnexion;
    const TCommunicationTcpServeur::TypeReponseDifferee attente = FCommunicationTcp->DifererReponse(ident);
    if (attente.Serie == 0) {
        while (!preparation->Copier(SIZE_MAX)) {
        }
        return false;
    }
    struct TAppelACopier
    {
        TObjetPossede<TOrdreReseau> Ordre;
        std::shared_ptr<TPreparationOrdre> Preparation;
        Ref<IInterlocuteur> Interlocuteur;
        // The frame's bytes the values are copied from: a block shared with the frame is left
        // to its last holder.
        QByteArray Octets;
    };
    auto acopier = std::make_shared<TAppelACopier>();
    acopier->Ordre = std::move(AOrdre);
    acopier->Preparation = std::move(APreparation);
    acopier->Interlocuteur = AInterlocuteur;
    acopier->Octets = AOctets;
    // The blocks filled are held until the call has run: counted as a frame being decoded.
    const uint64_t octets = uint64_t(appel->Parametres().Length()) + uint64_t(appel->DonneesAnnexes().Length());
    FCommunicationTcp->TravaillerParTranchesPourReponse(
        attente, octets, [preparation] { return preparation->CopierTranche(); },
        [this, attente, acopier, infos = AInfosEchange, nom = ANomOrdre,
         reponseSurEchec = AReponseSurEchec](std::exception_ptr) {
            TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
            tcp->RendreHorsBoucle(std::make_shared<QByteArray>(std::move(acopier->Octets)),
                                  tcp->PartTravaux(infos.IdentConnexion));
            // Whole now: it goes on as it would have at once, the frames handled meanwhile
            // having come after it.
            tcp->DonnerReponseDifferee(attente, [&] {
                ExecuterOrdreDiffere(infos.IdentConnexion, [&] {
                    try {
                        if (DifererGrandAppel(infos, nom, acopier->Interlocuteur, acopier->Ordre, acopier->Preparation,
                                              reponseSurEchec))
                            return;
                        bool execute = false;
                        ExecuterOrdreRecu(acopier->Ordre.get(), TransportTcp, execute);
                    } catch (const std::exception& e) {
                        RendreGrandAppel(acopier->Ordre.get(), std::move(acopier->Preparation), infos.IdentConnexion);
                        acopier->Ordre.reset();
                        RepondreEchecOrdre(TransportTcp, infos.IdentConnexion, nom, acopier->Interlocuteur.get(),
                                           reponseSurEchec, e);
                    }
                });
            });
            // Run, or its answer dropped (its connection went meanwhile).
            if (acopier->Ordre || acopier->Preparation) {
                RendreGrandAppel(acopier->Ordre.get(), std::move(acopier->Preparation), infos.IdentConnexion);
                acopier->Ordre.reset();
            }
        });
    return true;
}

void TKxClientServeur::ExecuterOrdreRecu(TOrdreReseau* AOrdre, uint8_t ATransport, bool& AExecute)
{
    AExecute = false;
    auto* appel =
        ATransport == TransportTcp && FCommunicationTcp ? dynamic_cast<TOrdreInvocationService*>(AOrdre) : nullptr;
    // Only a connection of this server's can have its frames wait for a rest; the body of any
    // other runs whole. Its first piece is bounded and paused after as a turn is.
    std::optional<TPieceEnTours> piece;
    if (TXiClientConnecte* table = appel != nullptr ? FCommunicationTcp->TableClientConnecte() : nullptr;
        table != nullptr && table->Racine(appel->Emetteur()) != nullptr) {
        TToursSuites& tours = PreparerToursSuites();
        piece = TPieceEnTours{tours.Maintenant(), tours.DureeEcrituresPiece()};
        appel->PermettreSuite(piece->Ecritures);
    }
    AvantExecutionOrdreRecu(AOrdre);
    Ref<IResultat> reponse;
    try {
        AOrdre->ExecuterLocalement(reponse);
    } catch (...) {
        ApresExecutionOrdreRecu(AOrdre);
        throw;
    }
    ApresExecutionOrdreRecu(AOrdre);
    if (appel != nullptr && piece && appel->SuiteEnAttente() && ContinuerEnTours(*appel, *piece)) {
        AExecute = true;
        return;
    }
    if (AOrdre->ReponseAttendue())
        RepondreOrdreReseau(ATransport, AOrdre, AOrdre->Emetteur());
    AExecute = true;
}

// A call's rest between its turns: what it needs once its order is gone (its owner frees it
// when the first piece has run).
struct TKxClientServeur::TSuiteEnTours
{
    TTourSuiteAppel Tour;
    QString NomOrdre;
    Ref<IInterlocuteur> Interlocuteur;
    bool ReponseAttendue = false;
    // The answer, written when the first piece ran, unless the rest writes the out-values: they
    // are then written after its last turn.
    QString NomReponse;
    QByteArray Reponse;
    TPorteeSortiesDifferees::TEcrire EcrireSorties;
};

bool TKxClientServeur::ContinuerEnTours(TOrdreInvocationService& AAppel, const TPieceEnTours& APiece)
{
    auto suite = std::make_shared<TSuiteEnTours>();
    TTravailSuiteAppel avant = AAppel.CederTravailSuite();
    suite->Tour = AAppel.CederSuite();
    // Its service gone already: nothing more is written for it.
    if (!suite->Tour)
        return false;
    const int32_t ident = AAppel.Emetteur();
    const TCommunicationTcpServeur::TypeReponseDifferee attente = FCommunicationTcp->DifererReponse(ident);
    // The connection there when the call began went during its first piece (the server closed
    // it: a notice to it failed, say): the rest ends as it would between two turns, nobody left
    // to answer, rather than hold the loop while every user left is written.
    if (attente.Serie == 0)
        return true;
    suite->NomOrdre = AAppel.GetNomOrdre();
    suite->Interlocuteur = AAppel.Interlocuteur();
    suite->ReponseAttendue = AAppel.ReponseAttendue();
    suite->EcrireSorties = AAppel.CederEcritureSorties();
    if (suite->ReponseAttendue && !suite->EcrireSorties) {
        const TFluxMemoirePrete flux;
        suite->NomReponse = EcrireReponse(*flux, &AAppel);
        suite->Reponse = QByteArray(reinterpret_cast<const char*>(flux->Memory()), qsizetype(flux->GetSize()));
    }
    // The first piece's notices, held until its commit is on the disk, are the turns' too.
    if (const TPorteeCommitsDifferes* commits = TPorteeCommitsDifferes::Courante(); commits != nullptr)
        FToursSuites->SuivreTicket(commits->Ticket(), FCommunicationTcp->TicketsLiberes());
    if (!avant) {
        TourSuite(attente, suite, &APiece);
        return true;
    }
    // What the rest needs before its first turn (a received base read whole) done by a worker of
    // the caller's part, the turns following it on the loop: read there, a base as large as a
    // frame held every other connection's frames and logins seconds.
    // The call's parameters it holds meanwhile count as a frame being decoded.
    FCommunicationTcp->TravaillerPourReponse(
        attente, uint64_t(AAppel.Parametres().Length()), std::move(avant),
        [this, vivant = std::weak_ptr<bool>(FVivant), attente, suite](std::exception_ptr) {
            if (const std::shared_ptr<bool> v = vivant.lock(); !v || !*v)
                return;
            TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
            // Its connection closed meanwhile by the server: the rest ends unanswered, as between
            // two turns.
            if (tcp == nullptr || !tcp->ReponseDiffereeAttendue(attente))
                return;
            TourSuite(attente, suite);
        });
    return true;
}

TToursSuites& TKxClientServeur::PreparerToursSuites()
{
    if (!FToursSuites)
        FToursSuites = std::make_unique<TToursSuites>();
    FToursSuites->Borne = DureeToursSuites;
    TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
    if (tcp != nullptr && !tcp->CompterLiberationTrames) {
        tcp->TicketSuivi = [this](uint64_t ATicket) { return FToursSuites && FToursSuites->TicketSuivi(ATicket); };
        tcp->CompterLiberationTrames = [this](std::chrono::nanoseconds ADuree, uint64_t AFaits) {
            if (FToursSuites)
                FToursSuites->Compter(ADuree, AFaits);
        };
    }
    return *FToursSuites;
}

void TKxClientServeur::TourSuite(const TCommunicationTcpServeur::TypeReponseDifferee& AAttente,
                                 const std::shared_ptr<TSuiteEnTours>& ASuite, const TPieceEnTours* APiece)
{
    TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
    TToursSuites& tours = PreparerToursSuites();
    // The caller's user's share of the turns: his connections' calls take turns among
    // themselves. A peer that left keeps its connection until the turn has run.
    const std::shared_ptr<TPartTravaux> part = tcp->PartTravaux(AAttente.IdentConnexion);
    tcp->TenirPourReponse(AAttente);
    TToursSuites::TTour tour = [this, vivant = std::weak_ptr<bool>(FVivant), AAttente,
                                ASuite](std::chrono::nanoseconds AEcritures) {
        if (const std::shared_ptr<bool> v = vivant.lock(); !v || !*v)
            return;
        TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
        if (tcp == nullptr)
            return;
        // What the rest frees of its call's size (a large base's users met) goes to a worker, on
        // its caller's part; the rest itself is let go here once the call ends, however it ends.
        const TPorteeLiberationSuite liberation(
            [tcp, part = tcp->PartTravaux(AAttente.IdentConnexion)](std::shared_ptr<void> AObjet) {
                tcp->RendreHorsBoucle(std::move(AObjet), part);
            });
        bool suivante = false;
        const auto rendre = qScopeGuard([&] {
            if (!suivante)
                ASuite->Tour = nullptr;
        });
        // Each turn as a frame of the caller's: its changes told and answered once on the
        // disk, as its user. A connection the server closes meanwhile, or a server stopping,
        // has the rest stop between two users, each turn's written whole; a peer that left
        // by itself keeps its connection, and its call runs to its end, as any frame it sent
        // before it went.
        tcp->ReprendrePourReponse(AAttente, [&] {
            tcp->DonnerReponseDifferee(AAttente, [&] {
                ExecuterOrdreDiffere(AAttente.IdentConnexion, [&] {
                    bool fini = true;
                    try {
                        fini = ASuite->Tour(AEcritures);
                    } catch (const std::exception& e) {
                        RepondreEchecOrdre(TransportTcp, AAttente.IdentConnexion, ASuite->NomOrdre,
                                           ASuite->Interlocuteur.get(), ASuite->ReponseAttendue, e);
                        return;
                    }
                    // Its notices, held until its commit is on the disk, are sent in a later pass.
                    if (const TPorteeCommitsDifferes* commits = TPorteeCommitsDifferes::Courante();
                        commits != nullptr && FToursSuites)
                        FToursSuites->SuivreTicket(commits->Ticket(), tcp->TicketsLiberes());
                    if (!fini) {
                        // Gone during this turn, the connection has the rest end here, unanswered.
                        const TCommunicationTcpServeur::TypeReponseDifferee attente =
                            tcp->DifererReponse(AAttente.IdentConnexion);
                        if (attente.Serie != 0) {
                            suivante = true;
                            TourSuite(attente, ASuite);
                        }
                        return;
                    }
                    if (!ASuite->ReponseAttendue)
                        return;
                    if (ASuite->EcrireSorties) {
                        // The call's answer as its order would write it, with the out-values
                        // the turns left.
                        TObjetPossede<TOrdreInvocationService> reponse(Creer<TOrdreInvocationService>());
                        reponse->SetInterlocuteur(ASuite->Interlocuteur.get());
                        try {
                            reponse->SetResultat(ASuite->EcrireSorties());
                        } catch (const std::exception& e) {
                            RepondreEchecOrdre(TransportTcp, AAttente.IdentConnexion, ASuite->NomOrdre,
                                               ASuite->Interlocuteur.get(), true, e);
                            return;
                        }
                        RepondreOrdreReseau(TransportTcp, reponse.get(), AAttente.IdentConnexion);
                        return;
                    }
                    EnvoyerReponse(TransportTcp, AAttente.IdentConnexion, ASuite->NomReponse,
                                   reinterpret_cast<const uint8_t*>(ASuite->Reponse.constData()),
                                   uint32_t(ASuite->Reponse.size()));
                });
            });
        });
    };
    const uint64_t cle = part ? part->Cle : 0;
    if (APiece != nullptr)
        tours.AjouterApresPiece(cle, std::move(tour), APiece->Debut, APiece->Ecritures);
    else
        tours.Ajouter(cle, std::move(tour));
}

void TKxClientServeur::RepondreOrdreReseau(uint8_t ATransport, TOrdreReseau* AOrdre, int32_t AIdentConnexion)
{
    // A stream lent for the answer: one made from inside another's execution gets its own.
    const TFluxMemoirePrete reponse;
    TMemoryStream* flux = &*reponse;
    const QString nom = EcrireReponse(*flux, AOrdre);
    // Sent from where it was written: an answer made meanwhile (a handler run by a failed send)
    // finds this stream in use and writes into one of its own.
    EnvoyerReponse(ATransport, AIdentConnexion, nom, flux->Memory(), uint32_t(flux->GetSize()));
}

QString TKxClientServeur::EcrireReponse(TMemoryStream& AFlux, TOrdreReseau* AOrdre)
{
    IInterlocuteur* interlocuteur = AOrdre->Interlocuteur().get();
    TFormateurBinairePrete formateur(AFlux, ContexteSerialisation(interlocuteur).get());
    try {
        formateur->EcrireObjet(AOrdre, TFSModeReponse::Classe());
        return AOrdre->ClassName();
    } catch (const Exception& e) {
        // Emptied first: what the failed writing left would follow the exception order.
        AFlux.Clear();
        TOrdreDeclencherException exception(e, interlocuteur);
        formateur->EcrireObjet(&exception, TFSModeReponse::Classe());
        return exception.ClassName();
    }
}

void TKxClientServeur::EnvoyerReponse(uint8_t ATransport, int32_t AIdentConnexion, const QString& ANom,
                                      const uint8_t* AOctets, uint32_t ATaille)
{
    const TypeChaineCourte128 nomCourt(ANom);
    if (ATransport == TransportUdp && FCommunicationUdp)
        FCommunicationUdp->RepondreOrdreReseau(FCommunicationUdp->AuDestinataire(AIdentConnexion), nomCourt, AOctets,
                                               ATaille);
    else if (ATransport == TransportTcp && FCommunicationTcp)
        FCommunicationTcp->RepondreOrdreReseau(FCommunicationTcp->DuClientOuAuClient(AIdentConnexion), nomCourt,
                                               AOctets, ATaille);
}

void TKxClientServeur::JournaliserExceptionOrdre(const QString& ANomOrdre, const std::exception& AException)
{
    QString classe;
    const QString message = TexteException(AException, classe);
    if (const Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Base"), I_JournalEvenements_RS_PrioriteErreur(),
                                  QStringLiteral("ExecuterOrdreRecu"),
                                  Format(ClientServeur_RS_ExceptionOrdreRecu_SSS(), {ANomOrdre, classe, message}), 1);
}

// --- communications and activation --------------------------------------------------------------

void TKxClientServeur::SetCommunicationUdp(TCommunicationUdpServeur* ACommunication)
{
    FCommunicationUdp.reset(ACommunication);
    if (FCommunicationUdp)
        CablerCommunicationUdp();
}

void TKxClientServeur::SetCommunicationTcp(TCommunicationTcpServeur* ACommunication)
{
    FCommunicationTcp.reset(ACommunication);
    if (FCommunicationTcp)
        CablerCommunicationTcp();
}

void TKxClientServeur::CablerCommunicationUdp()
{
    TCommunicationUdpServeur* udp = FCommunicationUdp.get();
    udp->SurActivation = [this](TObject* s) { SurActivationUdp(s); };
    udp->SurDesactivation = [this](TObject* s) { SurDesactivationUdp(s); };
    udp->ExecuterOrdreReseau = [this](TObject*, const sockaddr_in& a, const TypeInfosEchange& i,
                                      const TypeChaineCourte128& n, int32_t s, int32_t l,
                                      QByteArray& o) { ExecuterOrdreReseauUdp(a, i, n, s, l, o); };
    udp->OnReceptionReponseOrdre = [this](const TypeInfosEchange& i, const TypeChaineCourte128& n, const void* r,
                                          uint32_t t) { ReceptionReponseOrdreUdp(i, n, r, t); };
}

void TKxClientServeur::CablerCommunicationTcp()
{
    TCommunicationTcpServeur* tcp = FCommunicationTcp.get();
    tcp->SurActivation = [this](TObject* s) { SurActivationTcp(s); };
    tcp->SurDesactivation = [this](TObject* s) { SurDesactivationTcp(s); };
    tcp->SurConnexion = [this](TObject* s, int32_t c, int32_t cs) { SurConnexion(s, c, cs); };
    tcp->SurDeconnexion = [this](TObject* s, int32_t c, int32_t cs) { SurDeconnexion(s, c, cs); };
    tcp->SurCommunicationPrete = [this](int32_t l, int32_t d, int32_t sd, int32_t sl) {
        SurCommunicationPrete(l, d, sd, sl);
    };
    tcp->OnDeconnexionApplicatif = [this](TObject* s, int32_t c, TypeModeDeconnexionApplicatif m, TDateTime d) {
        SurDeconnexionApplicatif(s, c, m, d);
    };
    tcp->SurSuppressionInfosDistant = [this](int32_t c, int32_t cs) { SurSuppressionInfosDistant(c, cs); };
    tcp->SurErreurSocket = [this](TObject* s, ISocketClient& k, TErrorEvent e, int& c) { SurErreurSocket(s, k, e, c); };
    tcp->SurTraitementOrdreReseauAutorise = [this](int32_t c, const QString& n, int32_t, int32_t) {
        return OrdreReseauAutorise(c, n);
    };
    tcp->ExecuterOrdreReseau = [this](TObject*, const sockaddr_in& a, const TypeInfosEchange& i,
                                      const TypeChaineCourte128& n, int32_t s, int32_t l,
                                      QByteArray& o) { ExecuterOrdreReseauTcp(a, i, n, s, l, o); };
    // A large service call is read by the worker that decoded its frame: nothing of this object.
    tcp->PreparationOrdre = PreparerOrdreInvocationService;
    tcp->OnReceptionReponseOrdre = [this](const TypeInfosEchange& i, const TypeChaineCourte128& n, const void* r,
                                          uint32_t t) { ReceptionReponseOrdreTcp(i, n, r, t); };
    // A refused order that awaits an answer gets the exception order.
    tcp->FabriqueReponseException = [](const QString& AMessage, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        try {
            TOrdreDeclencherException ordre(Exception(AMessage), nullptr);
            TMemoryStream flux;
            {
                TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
                formateur->EcrireObjet(&ordre, TFSModeReponse::Classe());
            }
            ANom = ordre.ClassName();
            AReponse = flux.Octets();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    tcp->LectureReponseAttendue = [](const uint8_t* AOrdre, uint32_t ATaille) {
        // The name and the flag lie at the order's head: only the head is read, whatever the
        // order's size (a name cut short reads as an order that waits, as any unreadable one).
        constexpr uint32_t TailleTete = 1024;
        try {
            TMemoryStream flux(QByteArray::fromRawData(reinterpret_cast<const char*>(AOrdre),
                                                       qsizetype(std::min(ATaille, TailleTete))));
            TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
            TTransfertStrict strict(formateur.get());
            formateur->LireDebutElement(QStringLiteral("Objet"));
            formateur->LireDebutElement(QStringLiteral("NomMetaInfo"));
            QString nom;
            formateur->ReadString(nom);
            formateur->LireFinElement();
            uint8_t attendue = 1;
            formateur->ReadByte(attendue);
            return attendue != 0;
        } catch (const std::exception&) {
            return true;
        }
    };
}

void TKxClientServeur::Activer(TContexteActivation* AContexte, bool AForcer)
{
    TypeEnsembleProtocoles protocoles = AContexte != nullptr ? AContexte->Protocoles() : TypeEnsembleProtocoles{};
    if (protocoles.Vide())
        protocoles = {TypeDefinitionProtocole::UDP, TypeDefinitionProtocole::TCP};
    const bool udp = protocoles.Contient(TypeDefinitionProtocole::UDP) && FCommunicationUdp;
    const bool tcp = protocoles.Contient(TypeDefinitionProtocole::TCP) && FCommunicationTcp;
    if (!(udp && !FCommunicationUdp->Actif()) && !(tcp && !FCommunicationTcp->Actif()))
        return;

    if (!AForcer)
        if (auto evenement = Invocation<TEvenementQueryActivation>())
            evenement(AContexte);

    try {
        if (auto evenement = Invocation<TEvenementChangementActivation>())
            evenement(TypeEtapeChangementActivation::ECA_Pre, true);
        if (udp && !FCommunicationUdp->Actif() && !FCommunicationUdp->Activer(true))
            return;
        if (tcp && !FCommunicationTcp->Actif() && !FCommunicationTcp->Activer(true) && FCommunicationUdp)
            FCommunicationUdp->Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
        if (auto evenement = Invocation<TEvenementChangementActivation>())
            evenement(TypeEtapeChangementActivation::ECA_Post, true);
    } catch (...) {
        try {
            TContexteDesactivation contexte({}, TypeModeDeconnexionApplicatif::MDA_Aucun, false);
            Desactiver(&contexte, true);
        } catch (...) {
            // The activation's failure is the one reported.
        }
        throw;
    }
}

void TKxClientServeur::Desactiver(TContexteDesactivation* AContexte, bool AForcer)
{
    TypeEnsembleProtocoles protocoles = AContexte != nullptr ? AContexte->Protocoles() : TypeEnsembleProtocoles{};
    if (protocoles.Vide())
        protocoles = {TypeDefinitionProtocole::UDP, TypeDefinitionProtocole::TCP};
    const bool udp = protocoles.Contient(TypeDefinitionProtocole::UDP) && FCommunicationUdp;
    const bool tcp = protocoles.Contient(TypeDefinitionProtocole::TCP) && FCommunicationTcp;
    if (!(udp && FCommunicationUdp->Actif()) && !(tcp && FCommunicationTcp->Actif()))
        return;

    if (!AForcer)
        if (auto evenement = Invocation<TEvenementQueryDesactivation>())
            evenement(AContexte);

    const TypeModeDeconnexionApplicatif motif =
        AContexte != nullptr ? AContexte->Motif() : TypeModeDeconnexionApplicatif::MDA_Aucun;
    if (auto evenement = Invocation<TEvenementChangementActivation>())
        evenement(TypeEtapeChangementActivation::ECA_Pre, false);
    if (udp)
        FCommunicationUdp->Desactiver(motif, true);
    if (tcp)
        FCommunicationTcp->Desactiver(motif, true);
    if (auto evenement = Invocation<TEvenementChangementActivation>())
        evenement(TypeEtapeChangementActivation::ECA_Post, false);
}

void TKxClientServeur::ReinitialiserPorts()
{
    const QString zero = QStringLiteral("0");
    if (FCommunicationUdp) {
        FCommunicationUdp->SetPortLocal(zero);
        FCommunicationUdp->SetPortDistant(zero);
    }
    if (FCommunicationTcp) {
        FCommunicationTcp->SetPortLocal(zero);
        FCommunicationTcp->SetPortDistant(zero);
    }
}

QString TKxClientServeur::GetPortUdp()
{
    return FCommunicationUdp ? FCommunicationUdp->PortLocal() : QString();
}

void TKxClientServeur::SetPortUdp(const QString& APort)
{
    if (FCommunicationUdp)
        FCommunicationUdp->SetPortLocal(APort);
}

QString TKxClientServeur::GetPortTcp()
{
    return FCommunicationTcp ? FCommunicationTcp->PortLocal() : QString();
}

void TKxClientServeur::SetPortTcp(const QString& APort)
{
    if (FCommunicationTcp)
        FCommunicationTcp->SetPortLocal(APort);
}

void TKxClientServeur::SetPortUdpDistant(const QString& APort)
{
    if (FCommunicationUdp)
        FCommunicationUdp->SetPortDistant(APort);
}

void TKxClientServeur::SetPortTcpDistant(const QString& APort)
{
    if (FCommunicationTcp)
        FCommunicationTcp->SetPortDistant(APort);
}

void TKxClientServeur::SetKeepAlive(bool AKeepAlive)
{
    if (FCommunicationTcp)
        FCommunicationTcp->SetKeepAlive(AKeepAlive);
}

void TKxClientServeur::SetGenreApplication(uint8_t AGenre)
{
    FGenreApplication = AGenre;
    for (TCommunicationIp* c : {static_cast<TCommunicationIp*>(FCommunicationUdp.get()),
                                static_cast<TCommunicationIp*>(FCommunicationTcp.get())})
        if (c != nullptr)
            c->SetGenreApplication(TypeGenreProcess(AGenre));
}

void TKxClientServeur::SetGenreProduit(uint8_t AGenre)
{
    FGenreProduit = AGenre;
    for (TCommunicationIp* c : {static_cast<TCommunicationIp*>(FCommunicationUdp.get()),
                                static_cast<TCommunicationIp*>(FCommunicationTcp.get())})
        if (c != nullptr)
            c->SetGenreProduit(TypeProduitTramontis(AGenre));
}

void TKxClientServeur::SetNomApplication(const QString& ANom)
{
    FNomApplication = ANom;
    for (TCommunicationIp* c : {static_cast<TCommunicationIp*>(FCommunicationUdp.get()),
                                static_cast<TCommunicationIp*>(FCommunicationTcp.get())})
        if (c != nullptr)
            c->SetNomApplication(ANom);
}

// --- events -----------------------------------------------------------------------------------

void TKxClientServeur::SurActivationUdp(TObject* ACommunication)
{
    if (FSurActivationUdp)
        FSurActivationUdp(ACommunication);
    if (auto evenement = Invocation<TEvenementChangementActivationUdp>())
        evenement(true);
}

void TKxClientServeur::SurDesactivationUdp(TObject* ACommunication)
{
    if (FSurDesactivationUdp)
        FSurDesactivationUdp(ACommunication);
    if (auto evenement = Invocation<TEvenementChangementActivationUdp>())
        evenement(false);
}

void TKxClientServeur::SurActivationTcp(TObject* ACommunication)
{
    if (FSurActivationTcp)
        FSurActivationTcp(ACommunication);
    if (auto evenement = Invocation<TEvenementChangementActivationTcp>())
        evenement(true);
}

void TKxClientServeur::SurDesactivationTcp(TObject* ACommunication)
{
    FFinAttente = true;
    if (FSurDesactivationTcp)
        FSurDesactivationTcp(ACommunication);
    if (auto evenement = Invocation<TEvenementChangementActivationTcp>())
        evenement(false);
}

void TKxClientServeur::SurConnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur)
{
    if (FSurConnexion)
        FSurConnexion(ACommunication, AIdentConnexion, AIdentConnexionServeur);
    if (auto evenement = Invocation<TEvenementConnexionServeur>())
        evenement(true, AIdentConnexion, AIdentConnexionServeur);
}

void TKxClientServeur::ViderOrdresEnAttente()
{
    FOrdresEnAttente.clear();
}

void TKxClientServeur::SurDeconnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur)
{
    // Whoever was waited for may be gone: every pending wait ends. The send in progress stays
    // marked until it has returned, so that no other synchronous send starts on the working
    // stream while the wait unwinds.
    ViderOrdresEnAttente();
    FFinAttente = true;
    if (FSurDeconnexion)
        FSurDeconnexion(ACommunication, AIdentConnexion, AIdentConnexionServeur);
    if (auto evenement = Invocation<TEvenementDeconnexionServeur>())
        evenement(false, AIdentConnexion, AIdentConnexionServeur);
}

void TKxClientServeur::SurDeconnexionApplicatif(TObject* ACommunication, int32_t AIdentConnexion,
                                                TypeModeDeconnexionApplicatif ACause, TDateTime ADate)
{
    if (FSurDeconnexionApplicatif)
        FSurDeconnexionApplicatif(ACommunication, AIdentConnexion, ACause, ADate);
    if (auto evenement = Invocation<TEvenementDeconnexionApplicatif>())
        evenement(AIdentConnexion, ACause, ADate);
}

void TKxClientServeur::SurCommunicationPrete(int32_t AIdentLocal, int32_t AIdentDirect, int32_t AIdentServeurDonnees,
                                             int32_t AIdentServeurLicences)
{
    if (auto evenement = Invocation<TEvenementIdentConnexionAttribue>())
        evenement(AIdentLocal);
    if (FSurCommunicationPrete)
        FSurCommunicationPrete(AIdentDirect);
    if (auto evenement = Invocation<TEvenementCommunicationTcpPrete>())
        evenement(AIdentLocal, AIdentDirect, AIdentServeurDonnees, AIdentServeurLicences);
}

void TKxClientServeur::SurSuppressionInfosDistant(int32_t AIdentConnexion, int32_t /*AIdentConnexionServeur*/)
{
    if ((FGenreServeur != 0 && FGenreServeur != 2) || FServeurLie == nullptr || !FServeurLie->GetActif())
        return;
    TCommunicationTcpServeur* tcp = FServeurLie->CommunicationTcp();
    tcp->SignalerArretImminent(tcp->AuClient(AIdentConnexion), TypeModeDeconnexionApplicatif::MDA_Silencieux,
                               TDateTime());
}

void TKxClientServeur::GetInfosSocket(ISocketClient& /*ASocket*/, int32_t& AIdentConnexion, QString& ATexte)
{
    AIdentConnexion = 0;
    ATexte.clear();
}

void TKxClientServeur::SurErreurSocket(TObject* /*ACommunication*/, ISocketClient& ASocket, TErrorEvent AErreur,
                                       int& ACode)
{
    const QString hote = InetNtoa(ASocket.AdresseDistante().sin_addr.s_addr);
    const int code = ACode;
    int32_t identConnexion = 0;
    QString texteClient;
    GetInfosSocket(ASocket, identConnexion, texteClient);

    if (FSurErreurSocket)
        FSurErreurSocket(this, ASocket, AErreur, ACode);
    else {
        if (AErreur != TErrorEvent::eeSend && ASocket.Connecte())
            ASocket.Fermer();
        ACode = 0;
        QString raison;
        switch (AErreur) {
        case TErrorEvent::eeGeneral: raison = ClientServeur_RS_ErreurGenerale(); break;
        case TErrorEvent::eeSend: raison = ClientServeur_RS_ErreurEnvoi(); break;
        case TErrorEvent::eeReceive: raison = ClientServeur_RS_ErreurLecture(); break;
        case TErrorEvent::eeDisconnect: raison = ClientServeur_RS_ErreurFermeture(); break;
        case TErrorEvent::eeAccept: raison = ClientServeur_RS_ErreurAcceptation(); break;
        case TErrorEvent::eeConnect:
        case TErrorEvent::eeLookup: raison = ClientServeur_RS_ConnexionImpossible(); break;
        default: raison = ClientServeur_RS_ErreurInconnue(); break;
        }
        if (AErreur != TErrorEvent::eeDisconnect)
            if (const Ref<IPileGestionMessageSimple> messages = GetExtensionInterface<IPileGestionMessageSimple>()) {
                const QString texte = Format(Type_CommIp_RS_ErreurReseauFormat(), {raison, hote}) +
                                      QStringLiteral("\r\n") + ClientServeur_RS_VerifierParametres();
                try {
                    messages->AfficherAvecDelai(texte, QString(), false, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK},
                                                GMS_NoticeErreur, DelaiMessageErreurSocketMs);
                } catch (const std::exception& e) {
                    JournaliserExceptionOrdre(QStringLiteral("SurErreurSocket"), e);
                }
            }
    }
    if (auto evenement = Invocation<TEvenementErreurSocketTCP>())
        evenement(AErreur, code, identConnexion, hote, texteClient);
}

// --- user-base changes ------------------------------------------------------------------------

void TKxClientServeur::EvenementChangement(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent)
{
    if (auto evenement = Invocation<TEvenementChangementBaseUtilisateurs>())
        evenement(ATable, AGenre, AIdent);
}

void TKxClientServeur::SurChangementServeursDonnees(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                    TXiServeurDonnees* /*ATable*/)
{
    EvenementChangement(TypeGenreTableBU::GT_ServeurDonnees, AGenre, AIdent);
}

void TKxClientServeur::SurChangementServeursSecondaires(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                        TXiServeurSecondaire* /*ATable*/)
{
    EvenementChangement(TypeGenreTableBU::GT_ServeurSecondaire, AGenre, AIdent);
}

void TKxClientServeur::SurChangementUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent, TXiUtilisateur* /*ATable*/)
{
    if (FSurChangementUtilisateurs)
        FSurChangementUtilisateurs(AGenre, AIdent);
    EvenementChangement(TypeGenreTableBU::GT_Utilisateur, AGenre, AIdent);
}

void TKxClientServeur::SurChangementGroupesUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                        TXiGroupeUtilisateurs* /*ATable*/)
{
    if (FSurChangementGroupesUtilisateurs)
        FSurChangementGroupesUtilisateurs(AGenre, AIdent);
    EvenementChangement(TypeGenreTableBU::GT_GroupeUtilisateurs, AGenre, AIdent);
}

void TKxClientServeur::SurChangementAffectationsUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                             TXiAffectationUtilisateur* /*ATable*/)
{
    if (FSurChangementAffectationsUtilisateurs)
        FSurChangementAffectationsUtilisateurs(AGenre, AIdent);
    EvenementChangement(TypeGenreTableBU::GT_AffectationUtilisateur, AGenre, AIdent);
}

} // namespace orv
