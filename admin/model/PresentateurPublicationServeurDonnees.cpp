/*
 * Decides which controls of a data server's publication settings can be used, and writes the
 * settings edited there. Rights, card mode, server state and addresses become a bit mask, which a
 * table of rules turns into an active and a read-only flag per control. Initialiser comes first,
 * with FUtilisateur already set, as it fixes the server, its state and the administrator flag.
 * Edits of a typed text answer what is stored afterwards, so the caller can put back the real
 * value after a refusal.
 */
#include "admin/model/PresentateurPublicationServeurDonnees.h"

#include "admin/model/SaisiePort.h"
#include "foundation/GestionMessageSimple.h"
#include "network/KXIPAddress.h"
#include "network/UtilitairesReseau.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"

namespace orv {

// Each row holds a control's name, the conditions that must all be met for it to be active, and
// those of which one is enough to make it read-only. cpuLance covers every state but stopped,
// cpuEnService only the one in service: between the two, Edit1CRPort can still be edited while
// Edit1CRNom is read-only.
const std::vector<TypeRegleControlePublication>& ReglesPublicationServeurDonnees()
{
    static const std::vector<TypeRegleControlePublication> regles = {
        {"RBUneCarteReseau", cpuAdministrateur, 0},
        {"RBPlusieursCartesReseau", cpuAdministrateur, 0},
        {"Edit1CRAdresseIP", cpuAdministrateur | cpuUneCarte, cpuLance},
        {"Edit1CRNom", cpuAdministrateur | cpuUneCarte, cpuLance},
        {"Edit1CRPort", cpuAdministrateur | cpuUneCarte, cpuEnService},
        {"EditPCRNom", cpuAdministrateur | cpuPlusieursCartes, cpuLance},
        {"EditPCRPortEcoute", cpuAdministrateur | cpuPlusieursCartes, cpuEnService},
        {"RBPCRToutesLesAdresses", cpuAdministrateur | cpuPlusieursCartes | cpuPasEnService, 0},
        {"RBPCRUniquementAdresse", cpuAdministrateur | cpuPlusieursCartes | cpuPasEnService | cpuPlusieursAdresses, 0},
        {"CBPCRUniquementAdresse", cpuAdministrateur | cpuPlusieursCartes | cpuUniquementAdresse | cpuPasEnService, 0},
        {"EditNomPublication", cpuAdministrateur, cpuEnService},
        {"EditURLServeurExterne", cpuAdministrateur, cpuEnService},
        {"EditTCPServeurExterne", cpuAdministrateur, cpuEnService},
        // The address list: its editing options also go with a stopped server only.
        {"ListeAdressesIP", cpuAdministrateur | cpuPlusieursCartes, cpuLance},
    };
    return regles;
}

// Reads the base at each call, so an answer given after a write shows what was really stored.
// Without a table the record is a default one with no addresses.
TypeServeurDonnees TPresentateurPublicationServeurDonnees::Lire() const
{
    TypeServeurDonnees serveur;
    if (TXiServeurDonnees* xi = GetXiServeurDonnees())
        xi->TryGetArticle(FServeurDonnees, serveur);
    return serveur;
}

void TPresentateurPublicationServeurDonnees::Refuser(const QString& ATexte) const
{
    (void)AfficherMessageSimple(true, ATexte, FrameOV_ParametresPublicationServeurDonnees_RS_ModificationImpossible(),
                                true, false, nullptr, {}, GMS_Notice);
}

void TPresentateurPublicationServeurDonnees::Initialiser(uint32_t AServeurDonnees, TypeEtatServeur AEtat)
{
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    FAdministrateur = affectations && affectations->EstAdministrateurServeur(FUtilisateur, AServeurDonnees);
    // Compared before FServeurDonnees is overwritten; Lire below needs the new number.
    const bool change = AServeurDonnees != FServeurDonnees;
    FEtat = AEtat;
    FServeurDonnees = AServeurDonnees;
    const TypeServeurDonnees serveur = Lire();
    // The card mode is deduced for a new server only: none or one address means one card, two or
    // more mean several. A refresh of the same server keeps the mode chosen on screen.
    if (change)
        FUneCarte = serveur.ParametresPublication.AdressesIPLocale.size() < 2;
    FToutesLesAdresses = serveur.ParametresPublication.AdresseIPEcoute.isEmpty();
    // With at most one address to choose from, the display says "every address"; the stored
    // value follows only where a change is allowed at all.
    if (!FUneCarte && serveur.ParametresPublication.AdressesIPLocale.size() <= 1 && !FToutesLesAdresses) {
        FToutesLesAdresses = true;
        if (FAdministrateur && FEtat == TypeEtatServeur::ES_Arrete)
            (void)ModifierAdresseIpEcouteServeurDonnees(FServeurDonnees, QString());
    }
}

// Rules can only require bits that are set, so a negative fact such as cpuPasEnService has its own
// bit. A stopped server gives cpuPasEnService, one in service cpuLance and cpuEnService, and a
// state between them cpuPasEnService and cpuLance.
uint32_t ConditionsPublication(const TypeSituationPublication& ASituation)
{
    uint32_t c = 0;
    if (ASituation.Administrateur)
        c |= cpuAdministrateur;
    c |= ASituation.UneCarte ? cpuUneCarte : cpuPlusieursCartes;
    if (ASituation.Etat != TypeEtatServeur::ES_EnService)
        c |= cpuPasEnService;
    if (ASituation.NombreAdressesLocales > 1)
        c |= cpuPlusieursAdresses;
    if (!ASituation.ToutesLesAdresses)
        c |= cpuUniquementAdresse;
    if (ASituation.Etat != TypeEtatServeur::ES_Arrete)
        c |= cpuLance;
    if (ASituation.Etat == TypeEtatServeur::ES_EnService)
        c |= cpuEnService;
    return c;
}

std::vector<TypeEtatControlePublication>
EtatsControlesPublication(uint32_t AConditions, const std::vector<TypeRegleControlePublication>& ARegles)
{
    std::vector<TypeEtatControlePublication> etats;
    for (const TypeRegleControlePublication& r : ARegles) {
        // An inactive control is not reported as read-only, and a LectureSeule of 0 leaves a
        // control writable whenever it is active.
        const bool active = (AConditions & r.Active) == r.Active;
        etats.push_back({QString::fromLatin1(r.Controle), active, active && (AConditions & r.LectureSeule) != 0});
    }
    return etats;
}

// A name with no rule comes back inactive, so a control added to the screen needs a row in the
// table before it can be used.
TypeEtatControlePublication EtatControlePublication(const std::vector<TypeEtatControlePublication>& AEtats,
                                                    const QString& AControle)
{
    for (const TypeEtatControlePublication& e : AEtats)
        if (e.Controle == AControle)
            return e;
    return {AControle, false, false};
}

QStringList AdressesEcoutePublication(const TypeParametresPublication& AParametres, bool AUneCarte, int32_t& ASelection)
{
    ASelection = -1;
    QStringList adresses;
    if (AUneCarte)
        return adresses;
    for (const QString& a : AParametres.AdressesIPLocale)
        adresses << a;
    // indexOf gives -1 when the listening address is empty or no longer in the list, and the
    // maximum turns that into the first row. With three addresses, listening on the second selects
    // 1.
    if (!adresses.isEmpty())
        ASelection = std::max<int32_t>(0, int32_t(adresses.indexOf(AParametres.AdresseIPEcoute)));
    return adresses;
}

// The number of addresses is read at the call, but the server state is the one given to
// Initialiser, which has to run again when the state changes.
uint32_t TPresentateurPublicationServeurDonnees::Conditions() const
{
    return ConditionsPublication(
        {FAdministrateur, FUneCarte, FToutesLesAdresses, Lire().ParametresPublication.AdressesIPLocale.size(), FEtat});
}

std::vector<TypeEtatControlePublication> TPresentateurPublicationServeurDonnees::EtatsControles() const
{
    return EtatsControlesPublication(Conditions(), ReglesPublicationServeurDonnees());
}

TypeEtatControlePublication TPresentateurPublicationServeurDonnees::EtatControle(const QString& AControle) const
{
    return EtatControlePublication(EtatsControles(), AControle);
}

QStringList TPresentateurPublicationServeurDonnees::AdressesEcoute(int32_t& ASelection) const
{
    return AdressesEcoutePublication(Lire().ParametresPublication, FUneCarte, ASelection);
}

// Blank text is refused with its own message and does not reach the base.
QString TPresentateurPublicationServeurDonnees::ModifierNomPublie(const QString& ATexte)
{
    const QString nom = ATexte.trimmed();
    if (nom.isEmpty())
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ErreurModificationNomPublieVide());
    else if (!ModifierNomPublieServeurDonnees(FServeurDonnees, nom))
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ErreurModificationNomPublie());
    return Lire().NomPublie;
}

// The write is tried only when AccepterPortSaisi accepts the entry; otherwise no message comes
// from here and the stored port is returned.
QString TPresentateurPublicationServeurDonnees::ModifierPortEcoute(const QString& APortSaisi)
{
    QString port;
    if (AccepterPortSaisi(port, APortSaisi, ProtocolePortTcp, nullptr, false) &&
        !ModifierPortTcpEcouteServeurDonnees(FServeurDonnees, port))
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerTCPServeur());
    return Lire().ParametresPublication.PortTcpEcoute;
}

QString TPresentateurPublicationServeurDonnees::ModifierPortPublic(const QString& APortSaisi)
{
    QString port;
    if (AccepterPortSaisi(port, APortSaisi, ProtocolePortTcp, nullptr, false) &&
        !ModifierPortTcpPublicServeurDonnees(FServeurDonnees, port))
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerTCPServeur());
    return Lire().ParametresPublication.PortTcpPublic;
}

// Unlike the published name, the text is passed on as typed, without trimming.
QString TPresentateurPublicationServeurDonnees::ModifierNomMachine(const QString& ATexte)
{
    if (!ModifierNomMachineLocaleServeurDonnees(FServeurDonnees, ATexte))
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerNomMachineLocaleServeur());
    return Lire().ParametresPublication.NomMachineLocal;
}

QString TPresentateurPublicationServeurDonnees::ModifierAdressePublique(const QString& ATexte)
{
    // A text with a space cannot parse as an address: the spaces go first, and the stripped
    // text is kept only when it is one.
    QString sansEspaces = ATexte;
    sansEspaces.remove(QLatin1Char(' '));
    const QString adresse = TIPAddress::TryParse(sansEspaces) ? ATexte : sansEspaces;
    if (!ModifierAdressePubliqueServeurDonnees(FServeurDonnees, adresse))
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerAdresseServeur());
    return Lire().ParametresPublication.AdressePublique;
}

QString TPresentateurPublicationServeurDonnees::ModifierAdresseUnique(const QString& ATexte)
{
    QString adresse = ATexte.trimmed();
    adresse.remove(QLatin1Char(' '));
    if (adresse.isEmpty() || TIPAddress::TryParse(adresse)) {
        (void)AfficherMessageSimple(
            true, FrameOV_ParametresPublicationServeurDonnees_RS_AdresseIPInvalide() + QStringLiteral(" !"), QString(),
            true, false, nullptr, {}, GMS_Notice);
    } else if (!ModifierAdressesIpLocalesServeurDonnees(FServeurDonnees, {adresse})) {
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerAdresseServeur());
    }
    // Read back whether the write was made or not. Calling front on an empty list is undefined,
    // hence the test.
    const TypeServeurDonnees serveur = Lire();
    return serveur.ParametresPublication.AdressesIPLocale.empty()
               ? QString()
               : serveur.ParametresPublication.AdressesIPLocale.front();
}

void TPresentateurPublicationServeurDonnees::ChoisirEcoute(bool AToutes, int32_t AIndex)
{
    const TypeServeurDonnees serveur = Lire();
    const auto& locales = serveur.ParametresPublication.AdressesIPLocale;
    // An empty address stands for listening on all of them, and an index outside the list falls
    // back to it. With two local addresses, 1 picks the second, while -1 and 2 give the empty one.
    const QString adresse =
        AToutes || AIndex < 0 || AIndex >= int32_t(locales.size()) ? QString() : locales[size_t(AIndex)];
    // The flag follows the base: after a failure it is read back, so the choice returns to what is
    // stored.
    if (ModifierAdresseIpEcouteServeurDonnees(FServeurDonnees, adresse)) {
        FToutesLesAdresses = adresse.isEmpty();
    } else {
        Refuser(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerAdresseServeur());
        FToutesLesAdresses = Lire().ParametresPublication.AdresseIPEcoute.isEmpty();
    }
}

void TPresentateurPublicationServeurDonnees::ChoisirUneCarte()
{
    // The mode changes even when the test below stops the writes.
    FUneCarte = true;
    // This copy from before the writes supplies the address to keep. The listening address is
    // cleared before the list is shortened, so it does not name an address the list has lost.
    const TypeServeurDonnees serveur = Lire();
    if (!FAdministrateur || serveur.ParametresPublication.AdressesIPLocale.empty())
        return;
    // One card listens on every address and keeps its first one; failures leave what is stored.
    (void)ModifierAdresseIpEcouteServeurDonnees(FServeurDonnees, QString());
    (void)ModifierAdressesIpLocalesServeurDonnees(FServeurDonnees,
                                                  {serveur.ParametresPublication.AdressesIPLocale.front()});
    // The results of both writes are dropped, so the flag is taken from the base.
    FToutesLesAdresses = Lire().ParametresPublication.AdresseIPEcoute.isEmpty();
}

// Nothing is written: the mode lives in FUneCarte alone, and addresses removed by ChoisirUneCarte
// do not come back.
void TPresentateurPublicationServeurDonnees::ChoisirPlusieursCartes()
{
    FUneCarte = false;
    FToutesLesAdresses = Lire().ParametresPublication.AdresseIPEcoute.isEmpty();
}

} // namespace orv
