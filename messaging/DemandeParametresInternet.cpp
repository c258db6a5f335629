/*
 * Checks typed mail settings, passes a settings record through an installable editor, and tries
 * out the mail server and the SMS gateway. Validation stops at the first faulty field and returns
 * it with its message. The editor is a callback held in a single slot: while that slot is empty,
 * asking for an edit counts as a cancel. The functions that load the stored settings write them
 * back only once the editor has accepted them. Both tests answer with a result record holding the
 * text to show.
 */
#include "messaging/DemandeParametresInternet.h"

#include "foundation/AdresseEMail.h"
#include "foundation/KXPath.h"
#include "foundation/Trace.h"
#include "messaging/ClientSmtp.h"
#include "messaging/GestionnaireSMS.h"
#include "messaging/StockageParametresSmtp.h"
#include "platform/text/Format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/rtl/Exceptions.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace orv {

namespace {

// The slot is built on first use, so code that installs an editor during static initialisation
// finds it ready.
TDemandeParametresInternet::TypeEditeur& Editeur()
{
    static TDemandeParametresInternet::TypeEditeur editeur;
    return editeur;
}

} // namespace

QString SansBlancsSaisieSmtp(const QString& ATexte)
{
    // The two indexes close in on the text kept. For a space, "25" and a tab, debut stops at 1 and
    // fin at 3, so mid(1, 2) gives "25". In a text of blanks only debut reaches fin, and the
    // result is empty.
    qsizetype debut = 0;
    qsizetype fin = ATexte.size();
    while (debut < fin && ATexte.at(debut).unicode() <= 0x20)
        ++debut;
    while (fin > debut && ATexte.at(fin - 1).unicode() <= 0x20)
        --fin;
    return ATexte.mid(debut, fin - debut);
}

bool LirePortSaisieSmtp(const QString& ATexte, uint16_t& APort)
{
    bool ok = false;
    // Reading into a wider type keeps an excessive number visible to the range check: 65561 cast
    // straight to 16 bits would pass as port 25. Empty text fails through ok, and APort keeps its
    // former value on every refusal.
    const uint port = SansBlancsSaisieSmtp(ATexte).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return false;
    APort = uint16_t(port);
    return true;
}

TypeValidationParametresInternet ValiderServeurSaisieSmtp(QString& APort, const QString& ANomServeur,
                                                          bool AAvecAuthentification, const QString& ANomCompte)
{
    using C = TypeChampParametresInternet;
    // APort is also an output: the default stays in the caller's field even if a later check
    // refuses the server or the account. It has to be filled before the parsing, which refuses an
    // empty text.
    if (SansBlancsSaisieSmtp(APort).isEmpty())
        APort = QString::number(ParametresSmtpParDefaut.PortTcpServeur);
    uint16_t port = 0;
    if (!LirePortSaisieSmtp(APort, port))
        return {C::cpiPort, FrameParametresMessagerie_RS_PortInvalide()};
    if (SansBlancsSaisieSmtp(ANomServeur).isEmpty())
        return {C::cpiNomServeur, FrameParametresMessagerie_RS_ServeurVide()};
    if (AAvecAuthentification && ANomCompte.isEmpty())
        return {C::cpiNomCompte, FrameParametresMessagerie_RS_IdentifiantVide()};
    return {};
}

TypeValidationParametresInternet ValiderParametresInternet(TypeSaisieParametresInternet& ASaisie)
{
    using C = TypeChampParametresInternet;
    if (ASaisie.NomExpediteur.isEmpty())
        return {C::cpiNomExpediteur, FicheParametresInternet_RS_NomExpediteurVide()};
    // A field of separators and blanks only holds no address: the mail would go without one.
    if (DecouperListeAdressesEMail(ASaisie.AdresseExpediteur).isEmpty())
        return {C::cpiAdresseExpediteur, FicheParametresInternet_RS_AdresseExpediteurVide()};
    if (const QString erreur = ErreurChampAdressesEMail(ASaisie.AdresseExpediteur, true); !erreur.isEmpty())
        return {C::cpiAdresseExpediteur, erreur};
    if (const QString erreur = ErreurChampAdressesEMail(ASaisie.AdresseReponse, false); !erreur.isEmpty())
        return {C::cpiAdresseReponse, erreur};
    // An empty copy address is a fault only when a copy is to be kept.
    if (ASaisie.ConserverUneCopie && DecouperListeAdressesEMail(ASaisie.AdresseDesCopies).isEmpty())
        return {C::cpiAdresseDesCopies, FicheParametresInternet_RS_AdresseCopiesVide()};
    // The address list is examined in either case, but its error counts only with the copy option
    // on, so a bad address left in an unused field does not block the user.
    if (const QString erreur = ErreurChampAdressesEMail(ASaisie.AdresseDesCopies, false);
        ASaisie.ConserverUneCopie && !erreur.isEmpty())
        return {C::cpiAdresseDesCopies, erreur};
    // The server part comes last, so an empty port receives its default only once the sender,
    // reply and copy fields have passed.
    return ValiderServeurSaisieSmtp(ASaisie.Port, ASaisie.NomServeur, ASaisie.AvecAuthentification, ASaisie.NomCompte);
}

bool TDemandeParametresInternet::EditerParametres(TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur,
                                                  bool AAvecUtilisateurComplet)
{
    // Calling a copy keeps the running callback alive even if it installs another editor
    // meanwhile.
    const TypeEditeur editeur = Editeur();
    if (!editeur)
        return false;
    // The editor works on a copy: after a cancel the caller's record is exactly as it was,
    // whatever had been typed.
    TypeParametresSmtp edite = AParametres;
    if (!editeur(edite, ATraceur, AAvecUtilisateurComplet))
        return false;
    edite.Confirmes = true;
    AParametres = edite;
    return true;
}

TDemandeParametresInternet::TypeEditeur TDemandeParametresInternet::InstallerEditeur(TypeEditeur AEditeur)
{
    // A moved-from std::function has an unspecified content, so the slot is assigned again at
    // once. The caller can hand the returned editor back later to restore it.
    TypeEditeur ancien = std::move(Editeur());
    Editeur() = std::move(AEditeur);
    return ancien;
}

TypeResultatTestSmtp TesterParametresSmtp(const TypeParametresSmtp& AParametres, TCustomTraceur* ATraceur,
                                          bool AAvecFichierTrace, const TypeOptionsTLS& AOptionsTLS)
{
    TypeResultatTestSmtp resultat;
    std::unique_ptr<TCustomTraceur> traceFichier;
    TCustomTraceur* traceur = ATraceur;
    if (AAvecFichierTrace) {
        // mkstemps replaces the six X in place, hence a writable byte array in the file system's
        // encoding rather than a QString.
        QByteArray modele = QFile::encodeName(
            QDir(TPath::GetRepertoireTemporaire()).filePath(QStringLiteral("TestParametresSmtp-XXXXXX.log")));
        // The 4 is the length of ".log", the suffix that must stay behind the X.
        const int fd = ::mkstemps(modele.data(), 4);
        if (fd < 0) {
            resultat.Titre = FicheParametresInternet_RS_ConnexionEchouee();
            resultat.Message = Format(FicheParametresInternet_RS_FichierTraceImpossible_S(),
                                      {QString::fromLocal8Bit(std::strerror(errno))});
            return resultat;
        }
        ::close(fd);
        resultat.FichierTrace = QFile::decodeName(modele);
        // The file's tracer takes the place of ATraceur for this test. Its owner is declared
        // outside the try block, so it outlives the client that writes to it.
        traceFichier = std::make_unique<TCustomTraceur>(resultat.FichierTrace);
        traceur = traceFichier.get();
    }
    TypeParametresSmtp essai = AParametres;
    essai.Confirmes = true;
    try {
        TClientSmtp client(essai, nullptr, traceur, AOptionsTLS);
        client.Tester();
        // Reached only when Tester returns without throwing. FichierTrace is already set by then,
        // so the trace can be opened after a failure too.
        resultat.Reussi = true;
        resultat.Message = FicheParametresInternet_RS_ConnexionEtablie();
    } catch (const Exception& e) {
        resultat.Titre = FicheParametresInternet_RS_ConnexionEchouee();
        resultat.Message = e.Message();
    }
    return resultat;
}

void ChargerParametresSmtpComplets(TypeParametresSmtp& AParametres)
{
    LireParametresSmtp(AParametres);
    if (!AParametres.SontIncomplets())
        return;
    if (!TDemandeParametresInternet::EditerParametres(AParametres, nullptr, true))
        throw EAbort(ParametresInternet_RS_ParametresSmtpIncomplets());
    // A cancel has thrown before this point, so the stored settings change only after a validated
    // edit.
    EcrireParametresSmtp(AParametres);
}

bool EditerParametresMessagerie()
{
    TypeParametresSmtp parametres;
    LireParametresSmtp(parametres);
    // The editor opens even when the stored settings are complete, unlike in
    // ChargerParametresSmtpComplets.
    if (!TDemandeParametresInternet::EditerParametres(parametres, nullptr, true))
        return false;
    EcrireParametresSmtp(parametres);
    return true;
}

TypeResultatTestSmtp TesterEnvoiSMS()
{
    TypeResultatTestSmtp resultat;
    TypeEnteteSMS entete;
    entete.NoClient = QStringLiteral("12345");
    entete.NoEtablissement = QStringLiteral("1234567A");
    entete.Produit = QStringLiteral("ZUB");
    try {
        const std::unique_ptr<TGestionnaireSMS> gestionnaire = CreerGestionnaireSMS();
        QDateTime fin;
        CodeRetourServeurSMS code = CodeRetourServeurSMS::CRSS_OK;
        QString texte, titre;
        gestionnaire->GetDateEcheance(entete, fin, code, texte, titre);
        resultat.Reussi = true;
        resultat.Titre = FicheParametresInternet_RS_SmsPossible();
        resultat.Message = FicheParametresInternet_RS_SmsPossibleDetail();
        return resultat;
    } catch (const std::exception&) {
    }
    TypeParametresProxy ancien;
    LireParametresProxy(ancien);
    const QString programme = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A variable that is set but empty counts as no proxy.
    const bool proxySysteme = !qEnvironmentVariableIsEmpty("http_proxy") || !qEnvironmentVariableIsEmpty("HTTP_PROXY");
    resultat.Titre = FicheParametresInternet_RS_SmsImpossible();
    // The older proxy is named only if one is stored and the environment gives none. A stored
    // proxy on port 8080 with neither variable set selects the second text, with its name and 8080
    // filled in.
    resultat.Message = ancien.NomProxy.isEmpty() || proxySysteme
                           ? Format(FicheParametresInternet_RS_EchecSmsGenerique_S(), {programme})
                           : Format(FicheParametresInternet_RS_EchecSmsProxy_SSD(),
                                    {programme, ancien.NomProxy, int(ancien.PortTcpProxy)});
    return resultat;
}

} // namespace orv
