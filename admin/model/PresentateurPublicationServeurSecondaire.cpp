/*
 * Carries each edit of a publication from the screen to the user base and answers with what is
 * stored afterwards. Initialiser must come first: it sets the server number, the state and the
 * display flags on which the other methods rely. Parameters are not cached, so each method rereads
 * the article through Lire, and a refused write makes the field fall back to its old value. The
 * flags for one card and for every address belong to the display; the rules read them together
 * with the stored address count to enable the controls.
 */
#include "admin/model/PresentateurPublicationServeurSecondaire.h"

#include "admin/model/SaisiePort.h"
#include "foundation/GestionMessageSimple.h"
#include "network/KXIPAddress.h"
#include "network/UtilitairesReseau.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"

namespace orv {

// Controls prefixed with 1CR need the single card choice and those with PCR the several cards
// choice, so the two groups are never enabled together. For an administrator with one card,
// Edit1CRPort stays editable on a launched server and turns read-only in service, while
// Edit1CRAdresseIP is already read-only once launched.
const std::vector<TypeRegleControlePublication>& ReglesPublicationServeurSecondaire()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A control is found by its name as text: renaming it on the frame without
    // changing it here leaves it disabled.
    static const std::vector<TypeRegleControlePublication> regles = {
        {"RBUneCarteReseau", cpuAdministrateur, 0},
        {"RBPlusieursCartesReseau", cpuAdministrateur, 0},
        {"Edit1CRAdresseIP", cpuAdministrateur | cpuUneCarte, cpuLance},
        {"Edit1CRNom", cpuAdministrateur | cpuUneCarte, cpuLance},
        {"Edit1CRPort", cpuAdministrateur | cpuUneCarte, cpuEnService},
        {"Edit1CRPrefixe", cpuAdministrateur | cpuUneCarte, cpuEnService},
        {"RB1CRHTTP", cpuAdministrateur | cpuUneCarte | cpuPasEnService, 0},
        {"RB1CRHTTPS", cpuAdministrateur | cpuUneCarte | cpuPasEnService, 0},
        {"EditPCRNom", cpuAdministrateur | cpuPlusieursCartes, cpuLance},
        {"EditPCRPortEcoute", cpuAdministrateur | cpuPlusieursCartes, cpuEnService},
        {"EditPCRPrefixe", cpuAdministrateur | cpuPlusieursCartes, cpuEnService},
        {"RBPCRToutesLesAdresses", cpuAdministrateur | cpuPlusieursCartes | cpuPasEnService, 0},
        {"RBPCRHTTP", cpuAdministrateur | cpuPlusieursCartes | cpuPasEnService, 0},
        {"RBPCRHTTPS", cpuAdministrateur | cpuPlusieursCartes | cpuPasEnService, 0},
        {"RBPCRUniquementAdresse", cpuAdministrateur | cpuPlusieursCartes | cpuPasEnService | cpuPlusieursAdresses, 0},
        {"CBPCRUniquementAdresse", cpuAdministrateur | cpuPlusieursCartes | cpuUniquementAdresse | cpuPasEnService, 0},
        {"EditURLServeurExterne", cpuAdministrateur, cpuEnService},
        {"ListeAdressesIP", cpuAdministrateur | cpuPlusieursCartes, cpuLance},
    };
    return regles;
}

// A missing table or article gives a default-constructed server instead of an error, so callers
// can read fields without a check but cannot tell a deleted publication from an empty one.
TypeServeurSecondaire TPresentateurPublicationServeurSecondaire::Lire() const
{
    TypeServeurSecondaire serveur;
    if (TXiServeurSecondaire* xi = GetXiServeurSecondaire())
        xi->TryGetArticle(FServeurSecondaire, serveur);
    return serveur;
}

// Only informs: the message box's answer is dropped and no state changes. The callers reread the
// stored value themselves.
void TPresentateurPublicationServeurSecondaire::Refuser(const QString& ATexte) const
{
    (void)AfficherMessageSimple(true, ATexte, FrameOV_ParametresPublicationServeurDonnees_RS_ModificationImpossible(),
                                true, false, nullptr, {}, GMS_Notice);
}

void TPresentateurPublicationServeurSecondaire::Initialiser(uint32_t AServeurSecondaire, TypeEtatServeur AEtat)
{
    // Compared before the number is overwritten below; after that line the two would always be
    // equal and the card choice would never be taken from a newly shown server.
    const bool change = AServeurSecondaire != FServeurSecondaire;
    FServeurSecondaire = AServeurSecondaire;
    FEtat = AEtat;
    const TypeServeurSecondaire serveur = Lire();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    // Rights are held on the data server the publication belongs to, not on the publication
    // itself, hence the parent's number.
    FAdministrateur =
        affectations && affectations->EstAdministrateurServeur(FUtilisateur, serveur.NumeroServeurDonnees);
    // Zero or one stored local address counts as a single card, two or more as several. When the
    // same server is shown again the user's choice is kept, even if two addresses are stored.
    if (change)
        FUneCarte = serveur.ParametresPublication.AdressesIPLocale.size() < 2;
    FToutesLesAdresses = serveur.ParametresPublication.AdresseIPEcoute.isEmpty();
    // With at most one address offered the display says "every address"; the stored value
    // follows only where a change is allowed at all.
    if ((FUneCarte || serveur.ParametresPublication.AdressesIPLocale.size() <= 1) && !FToutesLesAdresses) {
        // The flag changes for every viewer, the stored address only under the test below. Someone
        // who may not write can thus see every address chosen while a specific one is still
        // stored.
        FToutesLesAdresses = true;
        if (FAdministrateur && FEtat == TypeEtatServeur::ES_Arrete)
            (void)ModifierAdresseIpEcouteDonneesServeurSecondaire(FServeurSecondaire, QString());
    }
}

// Any kind other than the web service, including the default of an article that could not be read,
// gets the HTTP title.
QString TPresentateurPublicationServeurSecondaire::TitreConfiguration() const
{
    return Lire().Genre == TypeGenreServeurSecondaire::GSS_ServeurServiceWeb
               ? FrameOV_ParametresPublicationServeurSecondaire_RS_ConfigurationServiceWeb()
               : FrameOV_ParametresPublicationServeurSecondaire_RS_ConfigurationServeurHTTP();
}

uint32_t TPresentateurPublicationServeurSecondaire::Conditions() const
{
    // The braces fill TypeSituationPublication by position. The first three values are all
    // booleans, so swapping two of them would still compile and would silently enable the wrong
    // controls.
    return ConditionsPublication(
        {FAdministrateur, FUneCarte, FToutesLesAdresses, Lire().ParametresPublication.AdressesIPLocale.size(), FEtat});
}

std::vector<TypeEtatControlePublication> TPresentateurPublicationServeurSecondaire::EtatsControles() const
{
    return EtatsControlesPublication(Conditions(), ReglesPublicationServeurSecondaire());
}

TypeEtatControlePublication TPresentateurPublicationServeurSecondaire::EtatControle(const QString& AControle) const
{
    // Works out the whole table, with a fresh read of the user base, for one control. To refresh a
    // full frame, call EtatsControles once.
    return EtatControlePublication(EtatsControles(), AControle);
}

QStringList TPresentateurPublicationServeurSecondaire::AdressesEcoute(int32_t& ASelection) const
{
    return AdressesEcoutePublication(Lire().ParametresPublication, FUneCarte, ASelection);
}

QString TPresentateurPublicationServeurSecondaire::ActualiserUrl() const
{
    // One read supplies all the fields, so the URL describes a single stored version of the
    // parameters and never text still being typed.
    const TypeParametresPublication p = Lire().ParametresPublication;
    TypeUrlsPublication urls;
    urls.AdresseIPEcoute = p.AdresseIPEcoute;
    urls.PortTcpEcoute = p.PortTcpEcoute;
    urls.Chiffre = p.Chiffre;
    urls.Racine = p.Racine;
    urls.NomMachineLocal = p.NomMachineLocal;
    urls.AdressePublique = p.AdressePublique;
    return GetUrlPublique(urls);
}

QString TPresentateurPublicationServeurSecondaire::ModifierPortEcoute(const QString& APortSaisi)
{
    QString port;
    // A port the check turns down ends the test there: nothing is written and Refuser is not
    // called. Only a failed write of an accepted port reaches the refusal, and either way the
    // stored port comes back.
    if (AccepterPortSaisi(port, APortSaisi, ProtocolePortTcp, nullptr, true) &&
        !ModifierPortTcpEcouteDonneesServeurSecondaire(FServeurSecondaire, port))
        Refuser(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerTCPServeur());
    return Lire().ParametresPublication.PortTcpEcoute;
}

QString TPresentateurPublicationServeurSecondaire::ModifierRacine(const QString& ATexte)
{
    if (!ModifierRacineServeurSecondaire(FServeurSecondaire, ATexte))
        Refuser(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerPrefixe());
    return Lire().ParametresPublication.Racine;
}

QString TPresentateurPublicationServeurSecondaire::ModifierNomMachine(const QString& ATexte)
{
    if (!ModifierNomMachineLocaleDonneesServeurSecondaire(FServeurSecondaire, ATexte))
        Refuser(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerNomMachineLocale());
    return Lire().ParametresPublication.NomMachineLocal;
}

QString TPresentateurPublicationServeurSecondaire::ModifierAdresseUnique(const QString& ATexte)
{
    QString adresse = ATexte.trimmed();
    adresse.remove(QLatin1Char(' '));
    if (adresse.isEmpty() || TIPAddress::TryParse(adresse)) {
        (void)AfficherMessageSimple(
            true, FrameOV_ParametresPublicationServeurDonnees_RS_AdresseIPInvalide() + QStringLiteral(" !"), QString(),
            true, false, nullptr, {}, GMS_Notice);
    } else if (!ModifierAdressesIpLocalesDonneesServeurSecondaire(FServeurSecondaire, {adresse})) {
        // A local address is no URL: its own message, not the public URL's.
        Refuser(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerAdresseLocale());
    }
    const TypeServeurSecondaire serveur = Lire();
    // The list may be empty, and front() on an empty list is undefined, hence the test.
    return serveur.ParametresPublication.AdressesIPLocale.empty()
               ? QString()
               : serveur.ParametresPublication.AdressesIPLocale.front();
}

QString TPresentateurPublicationServeurSecondaire::ModifierUrlPublique(const QString& ATexte)
{
    QString sansEspaces = ATexte;
    sansEspaces.remove(QLatin1Char(' '));
    const bool ip = !TIPAddress::TryParse(sansEspaces);
    const QString url = ip ? sansEspaces : ATexte.trimmed();
    // The message promises a scheme: a text without one (and that is no address) is refused
    // rather than stored as a URL nobody can reach. Empty clears the public address.
    const bool schema = url.isEmpty() || ip || url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                        url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!schema || !ModifierUrlPubliqueDonneesServeurSecondaire(FServeurSecondaire, url))
        Refuser(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerAdresse());
    // The field shows the URL rebuilt from all the stored parameters, which may differ from the
    // text just accepted.
    return ActualiserUrl();
}

void TPresentateurPublicationServeurSecondaire::ChoisirChiffre(bool AChiffre)
{
    // The port moves only from the usual one of the protocol being left. Turning encryption on
    // changes 80 to 443 but leaves 8080 alone; turning it off changes 443 to 80.
    const QString de = AChiffre ? QStringLiteral("80") : QStringLiteral("443");
    const QString vers = AChiffre ? QStringLiteral("443") : QStringLiteral("80");
    TypeServeurSecondaire serveur;
    if (!GetXiServeurSecondaire() || !GetXiServeurSecondaire()->TryGetArticle(FServeurSecondaire, serveur))
        return;
    if (serveur.ParametresPublication.PortTcpEcoute == de)
        (void)ModifierPortTcpEcouteDonneesServeurSecondaire(FServeurSecondaire, vers);
    (void)ModifierChiffreServeurSecondaire(FServeurSecondaire, AChiffre);
}

void TPresentateurPublicationServeurSecondaire::ChoisirEcoute(bool AToutes, int32_t AIndex)
{
    const auto locales = Lire().ParametresPublication.AdressesIPLocale;
    // An empty address stands for listening on every address. An index outside the list, such as
    // -1 for no selection, gives the same result as AToutes and never reaches the element access.
    const QString adresse =
        AToutes || AIndex < 0 || AIndex >= int32_t(locales.size()) ? QString() : locales[size_t(AIndex)];
    if (!ModifierAdresseIpEcouteDonneesServeurSecondaire(FServeurSecondaire, adresse))
        Refuser(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerAdresse());
    // Reread rather than copied from AToutes, so that after a refused write the display follows
    // what is still stored.
    FToutesLesAdresses = Lire().ParametresPublication.AdresseIPEcoute.isEmpty();
}

void TPresentateurPublicationServeurSecondaire::ChoisirUneCarte()
{
    FUneCarte = true;
    // Must be a copy, since Lire returns a temporary; it also keeps the first address at hand
    // while the writes below replace the stored list.
    const auto locales = Lire().ParametresPublication.AdressesIPLocale;
    // The display has already switched to one card at this point. Without administration rights,
    // or with no address to keep, nothing is written.
    if (!FAdministrateur || locales.empty())
        return;
    (void)ModifierAdresseIpEcouteDonneesServeurSecondaire(FServeurSecondaire, QString());
    (void)ModifierAdressesIpLocalesDonneesServeurSecondaire(FServeurSecondaire, {locales.front()});
    FToutesLesAdresses = Lire().ParametresPublication.AdresseIPEcoute.isEmpty();
}

// Writes nothing. Addresses dropped by an earlier ChoisirUneCarte do not come back; the list stays
// as stored.
void TPresentateurPublicationServeurSecondaire::ChoisirPlusieursCartes()
{
    FUneCarte = false;
    FToutesLesAdresses = Lire().ParametresPublication.AdresseIPEcoute.isEmpty();
}

} // namespace orv
