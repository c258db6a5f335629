/*
 * Runs the activation and deactivation of the controller's server, trying again when an error
 * handler asks for it. Both entry points build one context and pass it to a shared loop; a raised
 * activation error handles itself on that context, and its answer decides whether the operation
 * runs again. The error for connected clients composes a question from the counts, and a Yes
 * removes the check before the next turn. Separately, a timed retry repeats an attempt for as long
 * as its port is taken. Messages take their timed form in service mode.
 */
#include "controller/ActivationDesactivationServeur.h"

#include "application/ServiceNTTramontis.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/InformationApplicationOV.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "network/Type_CommIp.h"
#include "platform/text/Format.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <numeric>

namespace orv {

namespace {

constexpr int32_t ReponseOui = 6;
const QString FinDeLigne = QStringLiteral("\r\n");

// The edition name of another kind of program of the product.
QString NomEdition(uint8_t AGenre)
{
    // Without application information the name is empty, which NomRelais takes as the sign to use
    // its own wording.
    Ref<IInformationApplication> information = GetInformationApplication();
    if (!information)
        return QString();
    return information->FormaterVersionGenre(information->GetVersion(), 0, AGenre, OptionVersionNomEdition);
}

QString NomRelais()
{
    constexpr uint8_t GenreRelais = 3;
    const QString nom = NomEdition(GenreRelais);
    if (!nom.isEmpty())
        return nom;
    // The product name completes the fallback; without application information the result is just
    // "Relais" and a space.
    Ref<IInformationApplication> information = GetInformationApplication();
    return Format(ActivationServeur_RS_Relais_S(), {information ? information->GetNomLogiciel() : QString()});
}

QString LigneConnectes(int32_t ANombre, const QString& ANom)
{
    // A count of 1 gives "Un X est connecté." and 3 gives "3 X sont connectés."; callers leave out
    // a count of 0, which has no wording here.
    if (ANombre == 1)
        return Format(ActivationServeur_RS_UnConnecte_S(), {ANom});
    return Format(ActivationServeur_RS_NConnectes_DS(), {ANombre, ANom});
}

// As an error; in service mode the message closes by itself.
void AfficherErreur(const QString& AMessage, const QString& ATitre)
{
    if (EstEnModeService())
        (void)AfficherMessageSimpleAvecDelai(AMessage, ATitre, DelaiMessageServiceMs, true, {}, GMS_NoticeErreur);
    else
        (void)AfficherMessageSimple(true, AMessage, ATitre, true, false, nullptr, {}, GMS_NoticeErreur);
}

} // namespace

bool EstEnModeService()
{
    return TSingletonServiceNTTramontis::EstLance();
}

EErreurActivationDesactivationServeur::EErreurActivationDesactivationServeur(const QString& ATitre,
                                                                             const QString& AMessage, bool ARecuperable)
    : Exception(AMessage), FTitre(ATitre), FRecuperable(ARecuperable)
{}

void EErreurActivationDesactivationServeur::AfficherMessageDErreur() const
{
    AfficherErreur(Message(), FTitre);
}

bool EErreurRecuperableActivationDesactivationServeur::GererErreur(TContexteActivationDesactivation* /*AContexte*/)
{
    return false;
}

bool EErreurNonRecuperableActivationDesactivationServeur::GererErreur(TContexteActivationDesactivation* /*AContexte*/)
{
    AfficherMessageDErreur();
    return false;
}

EErreurArretMiseEnServiceClientsConnectes::EErreurArretMiseEnServiceClientsConnectes(
    const QString& ANomServeurDonnees, const TypeNbConnectesParGenre& ANbConnectes)
    : EErreurActivationDesactivationServeur(QString(), QString(), true), FNomServeurDonnees(ANomServeurDonnees),
      FNbConnectesParGenre(ANbConnectes)
{
    Composer();
}

void EErreurArretMiseEnServiceClientsConnectes::Composer()
{
    // Replaces the empty title and message that the constructor handed to the base class, because
    // both come from virtual methods that can run only once the name and counts are stored.
    FTitre = TitreErreur(FNomServeurDonnees);
    SetMessage(MessageErreur(FNbConnectesParGenre));
}

QString EErreurArretMiseEnServiceClientsConnectes::TitreErreur(const QString& ANomServeurDonnees)
{
    return ANomServeurDonnees;
}

QString EErreurArretMiseEnServiceClientsConnectes::MessageErreur(const TypeNbConnectesParGenre& /*ANbConnectes*/)
{
    return ActivationServeur_RS_ConfirmerArret() + FinDeLigne;
}

bool EErreurArretMiseEnServiceClientsConnectes::GererErreur(TContexteActivationDesactivation* AContexte)
{
    // Only a deactivation can drop its check: a retry that changed nothing would ask for ever.
    auto* desactivation = dynamic_cast<TContexteDesactivation*>(AContexte);
    if (desactivation == nullptr)
        return false;
    const TypeBoutonsMessage boutons{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non};
    const int32_t reponse =
        EstEnModeService()
            ? AfficherMessageSimpleAvecDelai(Message(), FTitre, DelaiMessageServiceMs, true, boutons,
                                             GMS_QuestionPerte)
            : AfficherMessageSimple(true, Message(), FTitre, true, false, nullptr, boutons, GMS_QuestionPerte);
    // Anything but Yes counts as a refusal, including whatever a timed message returns when it is
    // not answered with Yes.
    if (reponse != ReponseOui)
        return false;
    // The loop passes this same context to the next attempt, so the change made here is what lets
    // the retry differ from the attempt that failed.
    desactivation->SetVerifierClients(false);
    return true;
}

EErreurArretMiseEnServiceClientsConnectesOVControleur::EErreurArretMiseEnServiceClientsConnectesOVControleur(
    const QString& ANomServeurDonnees, const TypeNbConnectesParGenre& ANbConnectes)
    : EErreurArretMiseEnServiceClientsConnectes(ANomServeurDonnees, ANbConnectes)
{
    Composer();
}

QString EErreurArretMiseEnServiceClientsConnectesOVControleur::TitreErreur(const QString& /*ANomServeurDonnees*/)
{
    return QString();
}

QString
EErreurArretMiseEnServiceClientsConnectesOVControleur::MessageErreur(const TypeNbConnectesParGenre& ANbConnectes)
{
    QString message;
    // A kind with a count of 0 gets no line. The lines follow their own order, data servers,
    // users, web publication, then relays, not that of the enumeration.
    if (const int32_t n = ANbConnectes[GC_ServeurDonnees]; n != 0)
        message += LigneConnectes(n, NomEdition(GenreApplicationServeur)) + FinDeLigne;
    // Adds up every kind from GC_UtilisateurModification to the end of the array: 2 users in
    // modification and 1 guest give "3 utilisateurs sont connectés." A kind that is not a user
    // must therefore be placed before that value in the enumeration, or it is counted here.
    const int32_t utilisateurs =
        std::accumulate(ANbConnectes.begin() + GC_UtilisateurModification, ANbConnectes.end(), int32_t(0));
    if (utilisateurs != 0) {
        message += (utilisateurs == 1 ? ActivationServeur_RS_UnUtilisateur()
                                      : Format(ActivationServeur_RS_NUtilisateurs_D(), {utilisateurs})) +
                   FinDeLigne;
    }
    if (const int32_t n = ANbConnectes[GC_ServeurHttp]; n != 0) {
        const QString nom = NomEdition(GenreApplicationReseau);
        message += (n == 1 ? Format(ActivationServeur_RS_BasePubliee_S(), {nom})
                           : Format(ActivationServeur_RS_NConnectes_DS(), {n, nom})) +
                   FinDeLigne;
    }
    if (const int32_t n = ANbConnectes[GC_Relais]; n != 0)
        message += LigneConnectes(n, NomRelais()) + FinDeLigne;
    // The question follows only when at least one line was written; otherwise the text stays
    // empty.
    if (!message.isEmpty())
        message += ActivationServeur_RS_ConfirmerArret() + FinDeLigne;
    return message;
}

namespace {

// One loop for both directions: AOperation runs the operation once with the context and says
// whether the server did it; a server that answers no is not reported as done.
template <class TContexte, class TOperation>
bool AvecReprise(TContexte& AContexte, TOperation AOperation, bool* APortOccupe = nullptr)
{
    // There is no limit on the number of turns: a GererErreur that answers True must have changed
    // something in the context, or the same error comes back endlessly.
    for (;;) {
        try {
            return AOperation(&AContexte);
        } catch (EErreurActivationDesactivationServeur& e) {
            // This handler has to stand before the one for Exception, its base class, which would
            // otherwise catch these errors and end the loop without calling GererErreur.
            if (!e.GererErreur(&AContexte))
                return false;
        } catch (const Exception& e) {
            // The type of the exception alone tells a taken port from other failures. The message
            // is shown in both cases, so a timed retry shows it again at each failed attempt.
            if (APortOccupe != nullptr)
                *APortOccupe = dynamic_cast<const EActivationImpossible*>(&e) != nullptr;
            AfficherErreur(e.Message(), QString());
            return false;
        }
    }
}

} // namespace

bool ActiverServeurAvecReprise(IGestionPublicationControleur* APublication, bool* APortOccupe)
{
    // Cleared before anything can return, because the loop writes it only on a plain Exception; a
    // success, a refusal or a null publication thus reads as no port taken.
    if (APortOccupe != nullptr)
        *APortOccupe = false;
    if (APublication == nullptr)
        return false;
    TContexteActivation contexte({}, false, false);
    return AvecReprise(
        contexte, [APublication](TContexteActivation* AContexte) { return APublication->Activer(AContexte); },
        APortOccupe);
}

// A count of 0 or less is raised to 1, so the first attempt can still end in giving up.
TRepriseActivationService::TRepriseActivationService(TTentative ATentative, std::function<void()> AAbandon,
                                                     int AIntervalleMs, int ATentatives)
    : FTentative(std::move(ATentative)), FAbandon(std::move(AAbandon)), FIntervalleMs(AIntervalleMs),
      FTentatives(std::max(1, ATentatives))
{}

TRepriseActivationService::~TRepriseActivationService() = default;

void TRepriseActivationService::Demarrer()
{
    // The timer needs a Qt application object; without one, only the first attempt is made here
    // and further ones are up to the caller through Tenter.
    if (Tenter() || QCoreApplication::instance() == nullptr)
        return;
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(FIntervalleMs);
    // Capturing this is sound because the timer belongs to the object and goes with it, so no
    // timeout can arrive afterwards.
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        if (Tenter())
            FTimer->stop();
    });
    FTimer->start();
}

bool TRepriseActivationService::Tenter()
{
    // Once finished, further calls answer True without a new attempt and without calling FAbandon
    // again.
    if (FTermine)
        return true;
    ++FFaites;
    bool portOccupe = false;
    // Only a failure with the port taken goes on; success and any other failure both finish here,
    // so True does not mean that the server serves.
    if (FTentative(portOccupe) || !portOccupe) {
        FTermine = true;
        return true;
    }
    // With the defaults, attempt 1 is immediate and attempts 2 to 12 follow every 5 s: the twelfth
    // failure, about 55 s after the start, falls through to giving up.
    if (FFaites < FTentatives)
        return false;
    // Set before the callback, so that a call to Tenter made from within FAbandon returns at once.
    FTermine = true;
    if (FAbandon)
        FAbandon();
    return true;
}

bool DesactiverServeurAvecReprise(IGestionPublicationControleur* APublication, bool ASansVerification)
{
    if (APublication == nullptr)
        return false;
    // The context outlives each attempt, so a check removed after the administrator's Yes stays
    // removed for the rest of this call; the next call starts again from ASansVerification.
    TContexteDesactivation contexte({}, TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, !ASansVerification);
    return AvecReprise(
        contexte, [APublication](TContexteDesactivation* AContexte) { return APublication->Desactiver(AContexte); });
}

} // namespace orv
