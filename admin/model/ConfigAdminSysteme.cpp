/*
 * Presents and changes the machine's HTTP configuration: URL reservations, certificate bindings
 * and the proxy. Reading goes through FMagasin and FLireProxy into cached lists that Actualiser
 * replaces whole, so a row number is good only until the next refresh. Each change goes through
 * ExecuterVerbe, which hands one verb to the helper and turns a failure into an exception.
 * Initialiser, which may run before the form shows, queues its outcomes in FMessages, whereas the
 * page actions show theirs at once. FAdministrateur gates the changes, and once the helper cannot
 * be run it stays false for the life of the object.
 */
#include "admin/model/ConfigAdminSysteme.h"

#include "foundation/ClientHttp.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/OptionsCommunProduits.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QProcessEnvironment>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

constexpr int32_t ReponseOuiConfig = 6;

QString ValeurOuVide(const QString& ATexte)
{
    return ATexte.isEmpty() ? ConfigAdminSysteme_RS_Vide() : ATexte;
}

// Every question of the form loses something on Yes: a reservation or a binding deleted, the
// window closed with a prefix left without its binding.
bool QuestionConfig(const QString& ATexte)
{
    const TypeBoutonsMessage boutons{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non};
    // Any answer other than Yes counts as No, so the caller gives up the change.
    return AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, boutons, GMS_QuestionPerte) ==
           ReponseOuiConfig;
}

void NoticeConfig(const QString& ATexte, uint8_t AGenre)
{
    AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, {}, AGenre);
}

} // namespace

// Creates the file under a unique name, writes the whole text and returns the path. An empty log
// still gives an empty file and its path; the empty string is returned only on failure.
QString EcrireJournalTestConnexion(const QString& AJournal)
{
    // mkstemps overwrites the six X in this buffer with the name it chose, so the buffer must be
    // writable and is read again below for the path.
    QByteArray modele = QDir(QDir::tempPath()).filePath(u"TestParametresInternet-XXXXXX.log"_s).toLocal8Bit();
    // The 4 is the length of ".log", the part after the X that must stay as it is.
    const int fd = ::mkstemps(modele.data(), 4);
    if (fd < 0)
        return QString();
    (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray contenu = AJournal.toUtf8();
    qsizetype ecrit = 0;
    while (ecrit < contenu.size()) {
        // write may accept fewer bytes than asked: with 10000 bytes to write and 4096 accepted,
        // the next turn starts at offset 4096 and asks for 5904.
        const ssize_t n = ::write(fd, contenu.constData() + ecrit, size_t(contenu.size() - ecrit));
        if (n <= 0)
            break;
        ecrit += n;
    }
    // Some file systems report a write error only on close, so its result counts as much as the
    // byte count. A truncated log is removed rather than handed to the user as complete.
    const bool ferme = ::close(fd) == 0;
    if (ecrit != contenu.size() || !ferme) {
        ::unlink(modele.constData());
        return QString();
    }
    return QString::fromLocal8Bit(modele);
}

TypeProxyEnvironnement LireProxyEnvironnement()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The lower-case name wins and the upper-case one is the fallback. A variable that is set but
    // empty counts as unset, so an empty https_proxy still lets HTTPS_PROXY be read.
    const auto variable = [&env](const char* ANom) {
        const QString valeur = env.value(QString::fromLatin1(ANom));
        return valeur.isEmpty() ? env.value(QString::fromLatin1(ANom).toUpper()) : valeur;
    };
    TypeProxyEnvironnement p;
    // The environment has no automatic detection nor configuration script.
    p.DetectionAuto = ConfigAdminSysteme_RS_Non();
    p.UrlConfigAuto = ConfigAdminSysteme_RS_Vide();
    // Only one proxy is shown: the one for https in either case, or failing that the one for http.
    QString proxy = variable("https_proxy");
    if (proxy.isEmpty())
        proxy = variable("http_proxy");
    p.Proxy = ValeurOuVide(proxy);
    p.Exceptions = ValeurOuVide(variable("no_proxy"));
    return p;
}

// AMagasin must not be null, since it is called at once; AExecution may be, which leaves the tool
// in consultation. The exception for a machine with neither protocol comes before any list is
// read.
TPresentateurConfigAdminSysteme::TPresentateurConfigAdminSysteme(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                                 const Ref<IExecutionPrivilegiee>& AExecution,
                                                                 std::function<TypeProxySysteme()> ALireProxy)
    : FMagasin(AMagasin), FExecution(AExecution), FLireProxy(std::move(ALireProxy))
{
    // Must be set before Actualiser below, which calls it.
    if (!FLireProxy)
        FLireProxy = [] { return TSingletonSessionWinHttp::LireProxySysteme(); };
    FAdministrateur = FExecution && FExecution->Disponible();
    FIPv4 = FMagasin->ProtocoleDisponible(2);
    FIPv6 = FMagasin->ProtocoleDisponible(23);
    if (!FIPv4 && !FIPv6)
        throw Exception(ConfigAdminSysteme_RS_AucunProtocole());
    // Port 0 lets the test pick 80 or 443, which is why the same list can serve both schemes. Both
    // lists are public members read at each test, so a caller may replace them after construction.
    ServeursTestHttp = {{QStringLiteral("www.orventa.example"), 0, QStringLiteral("/fr/")},
                        {QStringLiteral("www.example.com"), 0, QString()}};
    ServeursTestHttps = ServeursTestHttp;
    Actualiser();
}

QString TPresentateurConfigAdminSysteme::ExplicationReservations() const
{
    QString texte = ConfigAdminSysteme_RS_ExplicationReservations();
    if (!FParam.FiltreReservations.isEmpty())
        texte += u' ' + Format(ConfigAdminSysteme_RS_FiltreVert_S(), {FParam.FiltreReservations});
    return texte + QStringLiteral("\r\n") + ConfigAdminSysteme_RS_Attention();
}

// The label announces what CreerLiaisons will make, one binding for each available protocol. The
// last case can assume IPv6 because the constructor refuses a machine with neither.
QString TPresentateurConfigAdminSysteme::TexteBoutonCreerLiaisons() const
{
    if (FIPv4 && FIPv6)
        return ConfigAdminSysteme_RS_DeuxProtocoles();
    return FIPv4 ? ConfigAdminSysteme_RS_IPv4Seul() : ConfigAdminSysteme_RS_IPv6Seul();
}

void TPresentateurConfigAdminSysteme::Mettre(const QString& ATexte, uint8_t AGenre)
{
    // A queue, not one slot: a second message left before the form shows must not hide the first.
    FMessages.push_back({ATexte, AGenre});
}

void TPresentateurConfigAdminSysteme::AfficherMessagesEnAttente()
{
    while (!FMessages.empty()) {
        // Copied and removed before it is shown: the reference from front() would dangle after
        // pop_front, and a message queued while this one is on screen is still reached by the
        // loop.
        const TypeMessageConfig message = FMessages.front();
        FMessages.pop_front();
        NoticeConfig(message.Texte, message.Genre);
    }
}

// Returns only when the helper ended with code 0, so the lines after a call may take the change as
// made. Every other outcome raises.
void TPresentateurConfigAdminSysteme::ExecuterVerbe(const QStringList& AArguments, const QByteArray& AEntree)
{
    if (!FAdministrateur)
        throw Exception(ConfigAdminSysteme_RS_ConsultationSeule());
    const TypeResultatAssistant resultat = FExecution->Executer(AArguments, AEntree);
    if (resultat.Code == 0)
        return;
    if (resultat.Code == CodeAssistantRefuse || resultat.Code == CodeAssistantIntrouvable) {
        // Nobody granted the rights: the tool goes on for consultation only.
        FAdministrateur = false;
        throw Exception(ConfigAdminSysteme_RS_ConsultationSeule());
    }
    // The helper ran but failed, so the rights are kept and another verb may be tried. Its own
    // words are preferred; the exit code is shown only when it said nothing.
    throw Exception(resultat.Message.isEmpty()
                        ? Format(ConfigAdminSysteme_RS_EchecAssistant_DS(), {resultat.Code, QString()})
                        : resultat.Message);
}

int TPresentateurConfigAdminSysteme::ChercherReservation(const QString& APrefixe) const
{
    for (size_t i = 0; i < FReservations.size(); ++i)
        if (FReservations[i].PrefixeUrl.compare(APrefixe, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Call it after Actualiser, since the number kept is a row of the current list. A prefix that is
// not found clears the selection with -1.
void TPresentateurConfigAdminSysteme::SelectionnerReservation(const QString& APrefixe)
{
    FReservationSelectionnee = ChercherReservation(APrefixe);
}

// Applies folder rights, then the reservation, then the service action. One try surrounds them
// all, so the first exception skips the remaining steps: if the folder rights fail, the
// reservation is not attempted. Messages already queued by earlier steps stay in front of the
// error.
bool TPresentateurConfigAdminSysteme::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    FParam = AParam;
    try {
        if (FAdministrateur && !FParam.DossierConfig.isEmpty()) {
            try {
                ExecuterVerbe({QStringLiteral("droits-dossier-donnees"), FParam.DossierConfig});
            } catch (const Exception& e) {
                // Adds the folder to the error; the outer catch then queues it.
                throw Exception(Format(ConfigAdminSysteme_RS_EchecDroits_SS(), {FParam.DossierConfig, e.Message()}));
            }
            Mettre(Format(ConfigAdminSysteme_RS_DroitsModifies_S(), {FParam.DossierConfig}), GMS_Notice);
        }
        if (!FParam.UrlAReserver.isEmpty()) {
            const int ligne = ChercherReservation(FParam.UrlAReserver);
            if (ligne >= 0) {
                FReservationSelectionnee = ligne;
                // The bindings page then proposes the port that needs a certificate: a reservation
                // on https port 8443 puts 8443 in the field instead of the default 443.
                if (FReservations[ligne].Https)
                    FPortTcp = QString::number(FReservations[ligne].Port);
                if (FAdministrateur)
                    Mettre(Format(ConfigAdminSysteme_RS_DejaReserve_S(), {FParam.UrlAReserver}), GMS_Notice);
            } else {
                // ExecuterVerbe would raise the same message, but inside the try below, which adds
                // the reservations page to the request. Raising here leaves the pages as they were
                // asked.
                if (!FAdministrateur)
                    throw Exception(ConfigAdminSysteme_RS_ConsultationSeule());
                try {
                    ExecuterVerbe({QStringLiteral("reserver-url"), FParam.UrlAReserver,
                                   QString::fromUtf16(SddlReservationParDefaut)});
                } catch (...) {
                    // The user must see where the reservation failed.
                    FParam.Affichages |= cawServeurHttp;
                    throw;
                }
                // The new reservation has a row only once the list has been read again, so the
                // refresh must precede the selection.
                Actualiser();
                SelectionnerReservation(FParam.UrlAReserver);
                Mettre(Format(ConfigAdminSysteme_RS_MaintenantReserve_S(), {FParam.UrlAReserver}), GMS_Notice);
            }
        }
        // A failed action does not raise here. If the helper could not be run, though,
        // FAdministrateur is now false and the next test adds the consultation message, even in
        // silent mode.
        if (FAdministrateur && FParam.ServiceWindows.Action != TypeGenreActionServiceWindows::GASW_Aucune)
            ActionServiceWindows();
        // A service action asked alone (a command of the main window) would otherwise end in
        // silence when nothing can run the helper.
        if (!FAdministrateur &&
            (FParam.Affichages != 0 || FParam.ServiceWindows.Action != TypeGenreActionServiceWindows::GASW_Aucune))
            throw Exception(ConfigAdminSysteme_RS_ConsultationSeule());
    } catch (const Exception& e) {
        Mettre(e.Message(), GMS_NoticeErreur);
    }
    // Read from FParam and not from AParam, because a failed reservation may have added its page
    // above.
    return FParam.Affichages != 0;
}

// Translates the action into a "service" verb with a sub-verb and an identifier. It catches the
// failure itself and queues a general "try later" text in place of the helper's message; silent
// mode drops both that text and the success notice.
void TPresentateurConfigAdminSysteme::ActionServiceWindows()
{
    using G = TypeGenreActionServiceWindows;
    const TypeParamGestionServiceWindows& s = FParam.ServiceWindows;
    QStringList arguments{QStringLiteral("service")};
    // Left empty by the removal of the controller's own unit, which therefore ends without a
    // success notice.
    QString succes;
    switch (s.Action) {
    case G::GASW_Creation:
        arguments << QStringLiteral("creer") << s.Identifiant;
        succes = Format(ConfigAdminSysteme_RS_ServiceCree_S(), {s.NomApplication});
        break;
    case G::GASW_Suppression:
        arguments << QStringLiteral("supprimer") << s.Identifiant;
        succes = Format(ConfigAdminSysteme_RS_ServiceSupprime_S(), {s.NomApplication});
        break;
    // Only the controller's own unit may be removed: the helper knows no other.
    case G::GASW_SuppressionServicesWindowsTramontis: arguments << QStringLiteral("supprimer") << QString(); break;
    case G::GASW_Demarrage:
        arguments << QStringLiteral("demarrer") << s.Identifiant;
        succes = Format(ConfigAdminSysteme_RS_ServiceDemarre_S(), {s.NomApplication});
        break;
    case G::GASW_Arret:
        arguments << QStringLiteral("arreter") << s.Identifiant;
        succes = Format(ConfigAdminSysteme_RS_ServiceArrete_S(), {s.NomApplication});
        break;
    case G::GASW_Aucune: return;
    }
    try {
        ExecuterVerbe(arguments);
    } catch (const Exception&) {
        if (!FParam.ModeSilencieux)
            Mettre(ConfigAdminSysteme_RS_Renouveler(), GMS_NoticeErreur);
        return;
    }
    if (!FParam.ModeSilencieux && !succes.isEmpty())
        Mettre(succes, GMS_Notice);
}

// Replaces all the cached data. Row numbers held from before, and references into the lists, must
// not be used afterwards.
void TPresentateurConfigAdminSysteme::Actualiser()
{
    FLectureEchouee = false;
    try {
        FReservations = FMagasin->ListerReservations(OptionsCommunProduits.serveurhttp.SddlListeReservationsUrl);
        FLiaisons = FMagasin->ListerLiaisons();
    } catch (const Exception&) {
        // Both lists are emptied together: the bindings may fail after the reservations were read,
        // and the pages must not show half a reading.
        FReservations.clear();
        FLiaisons.clear();
        FLectureEchouee = true;
    }
    // The store gives them in the HTTP service's order (HTTPS first, then host, port and path);
    // the list keeps it.
    FProxy = FLireProxy();
    FProxyEnvironnement = LireProxyEnvironnement();
}

// Plain text prefix, not whole path segments: the filter "/orv" marks "/orv/x" and "/orvx" but not
// "/ORV". With no filter or a row out of range, nothing is marked.
bool TPresentateurConfigAdminSysteme::ReservationEnVert(int ALigne) const
{
    return !FParam.FiltreReservations.isEmpty() && ALigne >= 0 && ALigne < int(FReservations.size()) &&
           FReservations[ALigne].Chemin.startsWith(FParam.FiltreReservations, Qt::CaseSensitive);
}

// Runs a page action and shows its failure. On success the action refreshes by itself, before its
// own notice.
template <class F>
void TPresentateurConfigAdminSysteme::ActionAvecActualisation(F AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        // An action may fail halfway, for instance with the IPv4 binding made and the IPv6 one
        // refused, so the lists are read again before the error is shown.
        Actualiser();
        NoticeConfig(e.Message(), GMS_NoticeErreur);
        return;
    }
}

void TPresentateurConfigAdminSysteme::CreerReservation(const QString& APrefixe)
{
    ActionAvecActualisation([&] {
        ExecuterVerbe({QStringLiteral("reserver-url"), APrefixe, QString::fromUtf16(SddlReservationParDefaut)});
        Actualiser();
        SelectionnerReservation(APrefixe);
        NoticeConfig(Format(ConfigAdminSysteme_RS_MaintenantReserve_S(), {APrefixe}), GMS_Notice);
    });
}

void TPresentateurConfigAdminSysteme::SupprimerReservation(int ALigne)
{
    if (ALigne < 0 || ALigne >= int(FReservations.size()))
        return;
    // A copy, because Actualiser replaces the list while the prefix is still needed for the
    // notice.
    const QString prefixe = FReservations[ALigne].PrefixeUrl;
    if (!QuestionConfig(Format(ConfigAdminSysteme_RS_ConfirmerSuppressionReservation_S(), {prefixe})))
        return;
    ActionAvecActualisation([&] {
        ExecuterVerbe({QStringLiteral("supprimer-reservation"), prefixe});
        Actualiser();
        NoticeConfig(Format(ConfigAdminSysteme_RS_ReservationSupprimee_S(), {prefixe}), GMS_Notice);
    });
}

// Changes the rights by deleting the reservation and making it again with the new text, so the
// prefix is unreserved between the two verbs.
void TPresentateurConfigAdminSysteme::ModifierDroitsReservation(int ALigne, const QString& ASddl)
{
    if (ALigne < 0 || ALigne >= int(FReservations.size()))
        return;
    const QString prefixe = FReservations[ALigne].PrefixeUrl;
    // For example "D:AR(A;;GXGW;;;BU)" becomes "D:AR(A;;GA;;;BU)", then "D:(A;;GA;;;BU)" once the
    // four characters "D:AR" are cut to "D:".
    QString sddl = ASddl;
    // The dialog writes the two parts in either order.
    sddl.replace(QLatin1String("GXGW"), QLatin1String("GA"));
    sddl.replace(QLatin1String("GWGX"), QLatin1String("GA"));
    if (sddl.startsWith(QLatin1String("D:AR")))
        sddl.replace(0, 4, QStringLiteral("D:"));
    // Kept from the last reading, before the deletion, as the text to put back.
    const QString ancien = FReservations[ALigne].Sddl;
    ActionAvecActualisation([&] {
        ExecuterVerbe({QStringLiteral("supprimer-reservation"), prefixe});
        try {
            ExecuterVerbe({QStringLiteral("reserver-url"), prefixe, sddl});
        } catch (const Exception&) {
            // A refused text must not cost the reservation itself.
            try {
                ExecuterVerbe({QStringLiteral("reserver-url"), prefixe, ancien});
            } catch (const Exception&) {
            }
            // Raises the refusal of the new rights again, not a failure of the restoration: the
            // inner handler has ended, so the outer exception is the current one.
            throw;
        }
        Actualiser();
    });
}

// The reverse of the rewriting in ModifierDroitsReservation: "D:(A;;GA;;;BU)" is offered as
// "D:(A;;GXGW;;;BU)". The cached reservation is left unchanged.
QString TPresentateurConfigAdminSysteme::SddlAEditer(int ALigne) const
{
    if (ALigne < 0 || ALigne >= int(FReservations.size()))
        return QString();
    QString sddl = FReservations[ALigne].Sddl;
    sddl.replace(QLatin1String("GA"), QLatin1String("GXGW"));
    return sddl;
}

// A store that cannot be read gives an empty list after the error has been shown, so callers need
// no handler of their own.
std::vector<TypeCertificatConfig> TPresentateurConfigAdminSysteme::Certificats()
{
    try {
        return FMagasin->ListerCertificats();
    } catch (const Exception& e) {
        NoticeConfig(e.Message(), GMS_NoticeErreur);
        return {};
    }
}

// Reads the store again at each call and matches the fingerprint without regard to case, so "AB12"
// finds "ab12".
std::optional<TypeCertificatConfig> TPresentateurConfigAdminSysteme::CertificatLiaison(int ALigne)
{
    if (ALigne < 0 || ALigne >= int(FLiaisons.size()))
        return std::nullopt;
    const QString sha1 = FLiaisons[ALigne].Sha1Hexa;
    for (const TypeCertificatConfig& c : Certificats())
        if (c.Sha1Hexa.compare(sha1, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

void TPresentateurConfigAdminSysteme::SupprimerLiaison(int ALigne)
{
    if (ALigne < 0 || ALigne >= int(FLiaisons.size()))
        return;
    // The whole binding is copied: the question and the notice name its certificate, the verb
    // names its network mask, and Actualiser replaces the list in between.
    const TypeLiaisonConfig liaison = FLiaisons[ALigne];
    if (!QuestionConfig(Format(ConfigAdminSysteme_RS_ConfirmerSuppressionLiaison_S(), {liaison.ObjetCertificat})))
        return;
    ActionAvecActualisation([&] {
        ExecuterVerbe({QStringLiteral("supprimer-liaison"), liaison.MasqueReseau});
        Actualiser();
        NoticeConfig(Format(ConfigAdminSysteme_RS_LiaisonSupprimee_S(), {liaison.ObjetCertificat}), GMS_Notice);
    });
}

// Makes one binding for each available protocol, on the port typed in the field. An empty
// fingerprint, as when no certificate was chosen, does nothing.
void TPresentateurConfigAdminSysteme::CreerLiaisons(const QString& ASha1Hexa)
{
    if (ASha1Hexa.isEmpty())
        return;
    ActionAvecActualisation([&] {
        bool nombre = false;
        // " 8443 " is accepted as 8443, while "abc", "0" and "65536" are refused. The check sits
        // inside the action so that its message is shown like any other failure, and before the
        // verbs so that a bad port changes nothing.
        const uint port = FPortTcp.trimmed().toUInt(&nombre);
        if (!nombre || port < 1 || port > 65535)
            throw Exception(Format(ConfigAdminSysteme_RS_PortInvalide_S(), {FPortTcp}));
        if (FIPv4)
            ExecuterVerbe({QStringLiteral("lier-certificat"), ASha1Hexa, u"0.0.0.0:"_s + QString::number(port)});
        // If this second verb fails, the IPv4 binding stays and appears in the refreshed list.
        if (FIPv6)
            ExecuterVerbe({QStringLiteral("lier-certificat"), ASha1Hexa, u"[::]:"_s + QString::number(port)});
        Actualiser();
        NoticeConfig(FIPv4 && FIPv6 ? ConfigAdminSysteme_RS_LiaisonsCreees() : ConfigAdminSysteme_RS_LiaisonCreee(),
                     GMS_Notice);
    });
}

void TPresentateurConfigAdminSysteme::ImporterCertificats(const QString& AFichier, const QString& AMotDePasse)
{
    ActionAvecActualisation([&] {
        // The password goes in the second parameter, the helper's standard input, and must not be
        // moved into the argument list.
        ExecuterVerbe({QStringLiteral("importer-certificats"), AFichier}, AMotDePasse.trimmed().toUtf8());
        Actualiser();
        NoticeConfig(ConfigAdminSysteme_RS_CertificatsImportes(), GMS_Notice);
    });
}

void TPresentateurConfigAdminSysteme::EnregistrerProxy(bool AAccesDirect, const QString& AServeur,
                                                       const QString& AExceptions)
{
    ActionAvecActualisation([&] {
        if (AAccesDirect) {
            ExecuterVerbe({QStringLiteral("proxy"), QStringLiteral("direct")});
        } else {
            // Raised outside the inner try because its text already begins with the words that
            // EchecProxy_S would put in front.
            if (AServeur.trimmed().isEmpty())
                throw Exception(ConfigAdminSysteme_RS_ProxyNonSpecifie());
            try {
                ExecuterVerbe({QStringLiteral("proxy"), QStringLiteral("nomme"), AServeur.trimmed(), AExceptions});
            } catch (const Exception& e) {
                throw Exception(Format(ConfigAdminSysteme_RS_EchecProxy_S(), {e.Message()}));
            }
        }
        // Reached only when the verb succeeded. The shared session is reset before Actualiser
        // reads the proxy setting again.
        TSingletonSessionWinHttp::Reinitialiser();
        Actualiser();
    });
}

// Asks only when the tool was opened to reserve an https prefix, that prefix is in the list and
// changes are possible; otherwise closing is allowed at once.
bool TPresentateurConfigAdminSysteme::FermetureAutorisee()
{
    if (!FAdministrateur || FParam.UrlAReserver.isEmpty())
        return true;
    const int ligne = ChercherReservation(FParam.UrlAReserver);
    if (ligne < 0 || !FReservations[ligne].Https)
        return true;
    const uint16_t port = FReservations[ligne].Port;
    try {
        FMagasin->VerifierLiaisonsPort(port);
        return true;
    } catch (const Exception& e) {
        // The user may still close with Yes. With No, a prefix on port 8443 leaves the form on the
        // bindings page with 8443 in the field, ready for CreerLiaisons.
        if (QuestionConfig(e.Message() + QStringLiteral("\r\n") + ConfigAdminSysteme_RS_FermerMalgreTout()))
            return true;
        FPortTcp = QString::number(port);
        FPageCourante = 1;
        return false;
    }
}

QString TPresentateurConfigAdminSysteme::TesterConnexionInternet(IAttenteRetourAsynchrone* AAttente, QString* AJournal)
{
    // Tries the servers in order and stops at the first that answers with a 2xx code. Each attempt
    // adds to the log, so the failures before a success can be read there too.
    const auto tester = [AAttente](const std::vector<TypeServeurTest>& AServeurs, bool AHttps, QString& AJournalTest) {
        for (const TypeServeurTest& s : AServeurs) {
            AJournalTest += Format(ConfigAdminSysteme_RS_TestServeur_S(), {s.Serveur + s.Chemin}) + u"\r\n"_s;
            try {
                TClientHttp client(AAttente, s.Serveur, s.Port ? s.Port : (AHttps ? 443 : 80));
                TRequeteHttp requete(client, QStringLiteral("GET"), s.Chemin, AHttps);
                requete.Executer();
                const QString statut = requete.StatutReponse();
                AJournalTest += Format(ConfigAdminSysteme_RS_CodeRetour_S(), {statut}) + u"\r\n"_s;
                // A status that is not a plain number gives 0 and counts as a failure. So does a
                // redirection such as 301: the next server is then tried.
                const int code = statut.toInt();
                if (code >= 200 && code <= 299)
                    return true;
            } catch (const EAbort&) {
                // An abort ends the whole test instead of passing to the next server: no summary
                // is shown and AJournal is left untouched.
                throw;
            } catch (const Exception& e) {
                // A server that cannot be reached is only noted, and the loop goes on to the next.
                AJournalTest += e.Message() + u"\r\n"_s;
            }
        }
        return false;
    };
    QString journaux[2];
    QString resume;
    for (bool https : {false, true}) {
        // The bool serves as index: false is 0 for the http log, true is 1 for the https log. Both
        // schemes are tested even when the first fails.
        const bool reussi = tester(https ? ServeursTestHttps : ServeursTestHttp, https, journaux[https]);
        const QString schema = https ? QStringLiteral("https") : QStringLiteral("http");
        if (https)
            resume += u"\r\n"_s;
        resume += Format(
            reussi ? ConfigAdminSysteme_RS_ConnexionEtablie_S() : ConfigAdminSysteme_RS_ConnexionEchouee_S(), {schema});
    }
    // Written before the summary is shown, replacing whatever the string held.
    if (AJournal) {
        const QString etoiles(32, u'*');
        *AJournal = etoiles + u"\r\nAnalyse requête http\r\n"_s + etoiles + u"\r\n"_s + journaux[0] + etoiles +
                    u"\r\nAnalyse requête https\r\n"_s + etoiles + u"\r\n"_s + journaux[1];
    }
    NoticeConfig(resume, GMS_Notice);
    return resume;
}

} // namespace orv
