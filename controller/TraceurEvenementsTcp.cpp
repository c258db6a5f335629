/*
 * Turns the server's connection and login notifications into coded journal lines. Each handler
 * returns early when the journal is off, picks a cached format, and passes its arguments through
 * Ecrire to Tracer, which formats the line and hands it to the journal. The journal holds lines in
 * memory until a single-shot timer, or the destructor, calls Vider. Subscription comes last in
 * construction and is undone first in destruction, so the journal and the timer exist while
 * notifications can arrive.
 */
#include "controller/TraceurEvenementsTcp.h"

#include "controller/KxServeur.h"
#include "foundation/ChangementDeLangue.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/TraceSimple.h"
#include "network/Tables_CommIP.h"
#include "platform/rtl/Chemins.h"
#include "serialisation/InvocateurMultiple.h"

#include <QTimer>

namespace orv {

namespace {

// The event's type selects the invoker, and without one the call does nothing. Abonner builds the
// subscriber value afresh each time, so removal relies on it matching the one added: same method,
// same object.
template <class TEvenement>
void AbonnerEvenement(TGestionnaireInvocateursMultiples* AInvocateurs, const TEvenement& AAbonne, bool AAbonner)
{
    Ref<IInvocateurMultiple> invocateur = AInvocateurs->GetInvocateur(TypeInfo<TEvenement>());
    if (!invocateur)
        return;
    if (AAbonner)
        invocateur->Ajouter(AAbonne);
    else
        invocateur->Enlever(AAbonne);
}

// A result that is neither LoginOk nor within 1 to 9 gets no line from the handlers.
bool EstEchec(TypeResultatReponseLogin AResultat)
{
    return uint8_t(AResultat) >= 1 && uint8_t(AResultat) <= 9;
}

QString Cause(TypeResultatReponseLogin AResultat)
{
    QString texte;
    LibelleResultatReponseLogin(AResultat, texte);
    return texte;
}

} // namespace

// A null server is accepted: FInvocateurs stays null, nothing is subscribed, and direct calls to
// Tracer still reach the journal. FInvocateurs is borrowed from the server, which FServeur keeps
// referenced.
TTraceurEvenementsTcp::TTraceurEvenementsTcp(const Ref<IServeur>& AServeur, const QString& ACheminFichier)
    : FServeur(AServeur), FInvocateurs(AServeur ? AServeur->GetGestionnaireInvocateurs() : nullptr),
      FJournal(Creer<TJournalHttpPeriodiqueSimpleStats>(QString::fromUtf16(NomJournal), ACheminFichier, true, true,
                                                        true, TailleMaxDossierMo, true))
{
    FJournal->SetNomStatistiques(QString::fromUtf16(NomJournal));
    FJournal->SetTailleMaxFichierOctets(TailleMaxFichierOctets);
    // One write per second at most rather than one per event: a login makes five.
    FJournal->SetEcritureDifferee(true);
    FMinuterie = std::make_unique<QTimer>();
    // Tracer arms it again when a line is waiting, so an idle journal causes no wake-ups.
    FMinuterie->setSingleShot(true);
    FMinuterie->setInterval(DelaiEcritureMs);
    // The timer is also the context object, so destroying it removes the connection and the lambda
    // that captured this.
    QObject::connect(FMinuterie.get(), &QTimer::timeout, FMinuterie.get(), [this] { Vider(); });
    FJournal->SetActif(true);
    // Last, because a notification may follow at once and needs both the journal and the timer.
    Abonner(true);
}

TTraceurEvenementsTcp::~TTraceurEvenementsTcp()
{
    // The order matters: with the handlers gone no notification can arm the timer, with the timer
    // gone no timeout can come, and Vider then writes what is left.
    Abonner(false);
    FMinuterie.reset();
    Vider();
}

void TTraceurEvenementsTcp::Vider()
{
    // A flush asked for before the timeout cancels it, so the next line gets a full delay. The
    // pointer is null when the destructor calls.
    if (FMinuterie)
        FMinuterie->stop();
    FJournal->Vider();
}

const TTraceurEvenementsTcp::TypeFormats& TTraceurEvenementsTcp::Formats()
{
    // Texts of the language in use: taken again when another module is installed.
    const void* module = ModuleDeRessourcesCourant().get();
    // Pris is needed beside the address: with no module the current pointer may be null, which
    // equals the initial Module, and the empty formats would pass for loaded ones.
    if (FFormats.Pris && FFormats.Module == module)
        return FFormats;
    FFormats.Module = module;
    FFormats.Pris = true;
    FFormats.Initialisation = TraceurEvenementsTcp_RS_Initialisation();
    FFormats.Finalisation = TraceurEvenementsTcp_RS_Finalisation();
    FFormats.ConnexionEtablie = TraceurEvenementsTcp_RS_ConnexionEtablie_DD();
    FFormats.ConnexionFermee = TraceurEvenementsTcp_RS_ConnexionFermee_DD();
    FFormats.Identification = TraceurEvenementsTcp_RS_Identification_SD();
    FFormats.EchecIdentification = TraceurEvenementsTcp_RS_EchecIdentification_DS();
    FFormats.Authentification = TraceurEvenementsTcp_RS_Authentification_SD();
    FFormats.EchecAuthentification = TraceurEvenementsTcp_RS_EchecAuthentification_D();
    FFormats.Login = TraceurEvenementsTcp_RS_Login_SDS();
    FFormats.EchecLogin = TraceurEvenementsTcp_RS_EchecLogin_DS();
    FFormats.Delogin = TraceurEvenementsTcp_RS_Delogin_SD();
    return FFormats;
}

QString TTraceurEvenementsTcp::CheminJournal(IInformationApplication& AInformation)
{
    // The data folder is joined as it stands, so it must already end with a delimiter. The added
    // delimiter leaves the file name empty before its extension: "D:/Donnees/" gives
    // "D:/Donnees/Journaux/Communication/.log" apart from the separator style.
    return IncludeTrailingPathDelimiter(AInformation.GetRepertoireDonnees() +
                                        QStringLiteral("Journaux/Communication")) +
           QStringLiteral(".log");
}

// Adding and removing share this one list, so a handler added here is also released by the
// destructor.
void TTraceurEvenementsTcp::Abonner(bool AAbonner)
{
    if (FInvocateurs == nullptr)
        return;
    AbonnerEvenement(
        FInvocateurs,
        TEvenementChangementsClientsConnectes::De<&TTraceurEvenementsTcp::SurChangementsClientsConnectes>(this),
        AAbonner);
    AbonnerEvenement(FInvocateurs,
                     TEvenementReponseIdentification::De<&TTraceurEvenementsTcp::SurReponseIdentification>(this),
                     AAbonner);
    AbonnerEvenement(FInvocateurs,
                     TEvenementReponseAuthentification::De<&TTraceurEvenementsTcp::SurReponseAuthentification>(this),
                     AAbonner);
    AbonnerEvenement(FInvocateurs, TEvenementReponseLogin::De<&TTraceurEvenementsTcp::SurReponseLogin>(this), AAbonner);
    AbonnerEvenement(FInvocateurs, TEvenementAnnulationLogin::De<&TTraceurEvenementsTcp::SurAnnulationLogin>(this),
                     AAbonner);
}

bool TTraceurEvenementsTcp::EstActif()
{
    // The journal holds the only flag; the tracer keeps no copy that could disagree with it.
    return FJournal->GetActif();
}

void TTraceurEvenementsTcp::Activer()
{
    FJournal->SetActif(true);
}

void TTraceurEvenementsTcp::Desactiver()
{
    FJournal->SetActif(false);
}

void TTraceurEvenementsTcp::Tracer(const QString& AFormat, std::span<const TVarRec> AArguments)
{
    try {
        FJournal->Ecrire(Format(AFormat, AArguments));
        // Armed by the first waiting line only. Lines at 0, 400 and 900 ms are due together at
        // about 1000 ms; restarting at each line would let a steady flow postpone the write
        // without end.
        if (FJournal->LignesEnAttente() > 0 && FMinuterie && !FMinuterie->isActive())
            FMinuterie->start();
    } catch (const std::exception&) {
        // A format that does not fit its arguments loses its line; a journal never raises.
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Journaux"),
                                             QStringLiteral("TTraceurEvenementsTcp.Tracer"));
    }
}

void TTraceurEvenementsTcp::TracerSiActif(const QString& AFormat, std::span<const TVarRec> AArguments)
{
    // Testing first spares the formatting of a line the journal would not take.
    if (EstActif())
        Tracer(AFormat, AArguments);
}

void TTraceurEvenementsTcp::Ecrire(const QString& AFormat, std::initializer_list<TVarRec> AArguments)
{
    // The span only points at the caller's list, which lives until the end of the calling
    // expression; Tracer must use it before returning.
    Tracer(AFormat, std::span<const TVarRec>(AArguments.begin(), AArguments.size()));
}

QString TTraceurEvenementsTcp::Identite(int32_t AIdentConnexion)
{
    // Read where the record lies: a copy of it, ciphered credentials and all, for one text
    // was most of what a line cost.
    const TXiClientConnecte* table = FServeur ? FServeur->GetTableClientConnecte() : nullptr;
    // No server, no table and an unknown connection all end in the same placeholder. The record
    // pointer is not kept beyond this call.
    if (const TypeClientIP* client = table != nullptr ? table->ParIdent(AIdentConnexion) : nullptr)
        return client->StrIdentiteClient;
    return TraceurEvenementsTcp_RS_ConnexionInconnue();
}

void TTraceurEvenementsTcp::SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                                           const TypeTableauInfosConnexions& AInfosConnexions)
{
    if (!EstActif())
        return;
    switch (AChangement) {
    case TypeGenreChangementClientsConnectes::GCCC_Initialisation: Ecrire(Formats().Initialisation, {}); break;
    case TypeGenreChangementClientsConnectes::GCCC_Finalisation: Ecrire(Formats().Finalisation, {}); break;
    case TypeGenreChangementClientsConnectes::GCCC_Creation:
    case TypeGenreChangementClientsConnectes::GCCC_Suppression: {
        // Opening and closing differ only by their format; both take the connection number, then
        // the count.
        const QString format = AChangement == TypeGenreChangementClientsConnectes::GCCC_Creation
                                   ? Formats().ConnexionEtablie
                                   : Formats().ConnexionFermee;
        // Read once for the whole batch: three connections reported while the table holds 12 give
        // three lines that all say 12.
        TXiClientConnecte* table = FServeur ? FServeur->GetTableClientConnecte() : nullptr;
        const int32_t nombre = table != nullptr ? table->Count() : 0;
        for (const TypeInfosConnexion& infos : AInfosConnexions)
            Ecrire(format, {infos.IdentConnexion, nombre});
        break;
    }
    // A modified record leaves no line here; login outcomes arrive through their own handlers.
    case TypeGenreChangementClientsConnectes::GCCC_Modification: break;
    }
}

void TTraceurEvenementsTcp::SurReponseIdentification(int32_t AIdentConnexion, uint8_t,
                                                     TypeResultatReponseLogin AResultat, TypeStatutConnection, uint32_t,
                                                     uint32_t)
{
    if (!EstActif())
        return;
    // Arguments follow the letters that end the format's name: SD is text then number, DS number
    // then text. In the wrong order they no longer fit the format, and Tracer drops such a line.
    if (AResultat == TypeResultatReponseLogin::LoginOk)
        Ecrire(Formats().Identification, {Identite(AIdentConnexion), AIdentConnexion});
    else if (EstEchec(AResultat))
        Ecrire(Formats().EchecIdentification, {AIdentConnexion, Cause(AResultat)});
}

void TTraceurEvenementsTcp::SurReponseAuthentification(int32_t AIdentConnexion, uint8_t,
                                                       TypeResultatReponseLogin AResultat, TypeStatutConnection,
                                                       uint32_t, uint32_t)
{
    if (!EstActif())
        return;
    // The failure format has a single %d, so the cause is not given here as it is for
    // identification and login.
    if (AResultat == TypeResultatReponseLogin::LoginOk)
        Ecrire(Formats().Authentification, {Identite(AIdentConnexion), AIdentConnexion});
    else if (EstEchec(AResultat))
        Ecrire(Formats().EchecAuthentification, {AIdentConnexion});
}

void TTraceurEvenementsTcp::SurReponseLogin(int32_t AIdentConnexion, uint8_t, TypeResultatReponseLogin AResultat,
                                            TypeStatutConnection AStatut, uint32_t, uint32_t)
{
    if (!EstActif())
        return;
    // Only a successful login names the connection mode, the third argument of the SDS format.
    if (AResultat == TypeResultatReponseLogin::LoginOk)
        Ecrire(Formats().Login, {Identite(AIdentConnexion), AIdentConnexion, LibelleStatutConnexion(AStatut)});
    else if (EstEchec(AResultat))
        Ecrire(Formats().EchecLogin, {AIdentConnexion, Cause(AResultat)});
}

void TTraceurEvenementsTcp::SurAnnulationLogin(int32_t AIdentConnexion)
{
    if (!EstActif())
        return;
    // The name is looked up now, so it appears only if the server still knows the connection when
    // it notifies.
    Ecrire(Formats().Delogin, {Identite(AIdentConnexion), AIdentConnexion});
}

} // namespace orv
