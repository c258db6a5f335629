/*
 * Creates, edits and deletes the data-server records of the user base, and sends a notification
 * for each change. A setter checks the write right and the bounds of its value, then hands a small
 * lambda to Modifier, which reads the record, lets the lambda change its copy, writes the copy
 * back and notifies. Creation builds a fresh record and reads it again once stored. Deletion works
 * through assignments and secondary servers before the record itself, inside one transaction. The
 * bounds tested in the bodies are declared with the proxies too, so a change to one must be made
 * to the other.
 */
#include "userbase/ImplServiceUTI_ServeurDonnees.h"

#include "foundation/KXFactoryGUID.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_AffectationUtilisateur.h"
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"

namespace orv {

// Methods and parameters are named here by plain strings, which the compiler cannot match to the
// real signatures: a rename has to be carried into these tables by hand.
void TServiceServeurDonnees::DeclarerProxies()
{
    // In Creer the tied number is the one handed back; in the other methods it is the one
    // received. Both kinds refer to the same table.
    DeclarerProxyService(TypeInfo<Ref<IServiceServeurDonnees>>(),
                         {
                             {"Creer", "ANumeroCree", XiServeurDonnees()},
                             {"ModifierNomSysteme", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierNomPublie", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierNomBaseAssociee", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierAdresseIpEcoute", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierPortTcpEcoute", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierAdresseIpEcouteAdmin", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierPortTcpEcouteAdmin", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierAdressesIpLocales", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierNomMachineLocale", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierAdressePublique", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"ModifierPortTcpPublic", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"SupprimerAssociationPosteHote", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"Supprimer", "ANumeroServeurDonnees", XiServeurDonnees()},
                         });
    // Each body refuses these texts past their bounds right after its rights: the reading
    // stands in for a longer one rather than decode it.
    DeclarerBornesTextes(InfoService().get(),
                         {
                             {"Creer", "ANomSysteme", champs_uti::NomSysteme.LongueurMax},
                             {"ModifierNomSysteme", "ANomSysteme", champs_uti::NomSysteme.LongueurMax},
                             {"ModifierNomPublie", "ANomPublie", champs_uti::NomPublie.LongueurMax},
                             {"ModifierNomBaseAssociee", "ANomBase", champs_uti::FichierBase.LongueurMax},
                             {"ModifierAdresseIpEcoute", "AAdresseIp", champs_uti::AdresseIp.LongueurMax},
                             {"ModifierPortTcpEcoute", "APort", champs_uti::Port.LongueurMax},
                             {"ModifierAdresseIpEcouteAdmin", "AAdresseIp", champs_uti::AdresseIp.LongueurMax},
                             {"ModifierPortTcpEcouteAdmin", "APort", champs_uti::Port.LongueurMax},
                             {"ModifierNomMachineLocale", "ANomMachine", champs_uti::NomMachine.LongueurMax},
                             {"ModifierAdressePublique", "AAdresse", champs_uti::AdressePublique.LongueurMax},
                             {"ModifierPortTcpPublic", "APort", champs_uti::Port.LongueurMax},
                         });
    // The list of local addresses is checked as it is read: one too long for the body is read no
    // further than the address that makes it so.
    DeclarerControlesTableauxTextes(InfoService().get(),
                                    {{"ModifierAdressesIpLocales", "AAdressesIp", &ControleAdressesIpLocales()}});
}

// The common path of the setters: the whole record is read, changed in a local copy and written
// back, so the fields that AChanger leaves alone keep the values just read. An exception from
// AChanger leaves before the write, with nothing stored or notified.
template <class F>
void TServiceServeurDonnees::Modifier(uint32_t ANumeroServeurDonnees, F AChanger)
{
    // Runs before the reading, so that a refusal raised here costs no write.
    ControlerModification(XiServeurDonnees(), ANumeroServeurDonnees);
    TypeServeurDonnees serveur;
    XiServeurDonnees()->GetArticle(ANumeroServeurDonnees, serveur);
    AChanger(serveur);
    XiServeurDonnees()->ModifierArticle(ANumeroServeurDonnees, &serveur);
    // Sent after the write, and carries the record's Ident rather than the number the caller gave.
    NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Modification, serveur.Ident, XiServeurDonnees());
}

// The caller gets a number only once the record is stored; a failure up to that point leaves it at
// 0.
void TServiceServeurDonnees::Creer(const QString& ANomSysteme, uint32_t& ANumeroCree)
{
    // Cleared before the first check that can raise, so the caller never keeps an old number after
    // a refusal.
    ANumeroCree = 0;
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomSysteme, champs_uti::NomSysteme);
    // Asked before a GUID is drawn or a record is filled in.
    if (!XiServeurDonnees()->CreationAutorisee())
        throw Exception(ImplServiceUTI_ServeurDonnees_RS_CreationMonoServeur());
    TypeServeurDonnees serveur;
    // Comes before the assignments below, which replace some of the starting values it lays down.
    XiServeurDonnees()->InitialiserEnregistrement(serveur);
    // NumeroParGUID gives 0 when no record holds the GUID. If a draw matched server 7, the result
    // 7 would differ from 0 and another GUID would be drawn.
    do
        serveur.GUID = TKXFactoryGUID::CreateGUID();
    while (XiServeurDonnees()->NumeroParGUID(serveur.GUID) != 0);
    serveur.NomSysteme = ANomSysteme;
    serveur.ParametresPublication.PortTcpEcoute = QStringLiteral("49500");
    const uint32_t numero = XiServeurDonnees()->CreerArticle(&serveur);
    ANumeroCree = numero;
    // The notification needs the Ident of the stored record, so it is read back by its number. If
    // that reading finds nothing, the creation stands and no notification is sent.
    TypeServeurDonnees cree;
    if (XiServeurDonnees()->TryGetArticle(numero, cree))
        NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Creation, cree.Ident, XiServeurDonnees());
}

void TServiceServeurDonnees::ModifierNomSysteme(uint32_t ANumeroServeurDonnees, const QString& ANomSysteme)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomSysteme, champs_uti::NomSysteme);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.NomSysteme = ANomSysteme; });
}

void TServiceServeurDonnees::ModifierNomPublie(uint32_t ANumeroServeurDonnees, const QString& ANomPublie)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomPublie, champs_uti::NomPublie);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.NomPublie = ANomPublie; });
}

// The base name goes into FichierBase, and takes its length bound from that field.
void TServiceServeurDonnees::ModifierNomBaseAssociee(uint32_t ANumeroServeurDonnees, const QString& ANomBase)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomBase, champs_uti::FichierBase);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.FichierBase = ANomBase; });
}

void TServiceServeurDonnees::ModifierAdresseIpEcoute(uint32_t ANumeroServeurDonnees, const QString& AAdresseIp)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AAdresseIp, champs_uti::AdresseIp);
    Modifier(ANumeroServeurDonnees,
             [&](TypeServeurDonnees& S) { S.ParametresPublication.AdresseIPEcoute = AAdresseIp; });
}

// The port stays a text all the way to the record; no conversion to a number takes place here.
void TServiceServeurDonnees::ModifierPortTcpEcoute(uint32_t ANumeroServeurDonnees, const QString& APort)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APort, champs_uti::Port);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.ParametresPublication.PortTcpEcoute = APort; });
}

void TServiceServeurDonnees::ModifierAdresseIpEcouteAdmin(uint32_t ANumeroServeurDonnees, const QString& AAdresseIp)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AAdresseIp, champs_uti::AdresseIp);
    Modifier(ANumeroServeurDonnees,
             [&](TypeServeurDonnees& S) { S.ParametresPublication.AdresseIPEcouteAdmin = AAdresseIp; });
}

void TServiceServeurDonnees::ModifierPortTcpEcouteAdmin(uint32_t ANumeroServeurDonnees, const QString& APort)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APort, champs_uti::Port);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.ParametresPublication.PortTcpAdmin = APort; });
}

// Takes the place of the whole former list: addresses are not added to those already there.
void TServiceServeurDonnees::ModifierAdressesIpLocales(uint32_t ANumeroServeurDonnees, TOpenArray<QString> AAdressesIp)
{
    VerifierDroitEcriture();
    // The list is checked and copied before Modifier is called, so one that is refused never
    // reaches the record.
    std::vector<QString> adresses = AdressesIpLocalesBornees(AAdressesIp);
    // Moving out of the captured vector is right only because Modifier calls the lambda once; a
    // second call would store an empty list.
    Modifier(ANumeroServeurDonnees,
             [&](TypeServeurDonnees& S) { S.ParametresPublication.AdressesIPLocale = std::move(adresses); });
}

void TServiceServeurDonnees::ModifierNomMachineLocale(uint32_t ANumeroServeurDonnees, const QString& ANomMachine)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomMachine, champs_uti::NomMachine);
    Modifier(ANumeroServeurDonnees,
             [&](TypeServeurDonnees& S) { S.ParametresPublication.NomMachineLocal = ANomMachine; });
}

void TServiceServeurDonnees::ModifierAdressePublique(uint32_t ANumeroServeurDonnees, const QString& AAdresse)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AAdresse, champs_uti::AdressePublique);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.ParametresPublication.AdressePublique = AAdresse; });
}

void TServiceServeurDonnees::ModifierPortTcpPublic(uint32_t ANumeroServeurDonnees, const QString& APort)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APort, champs_uti::Port);
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) { S.ParametresPublication.PortTcpPublic = APort; });
}

// Undoes what ModifierAdressesIpLocales and ModifierNomMachineLocale set, in a single write.
void TServiceServeurDonnees::SupprimerAssociationPosteHote(uint32_t ANumeroServeurDonnees)
{
    VerifierDroitEcriture();
    // The state is tested inside the lambda, on the record just read. The exception then crosses
    // Modifier before its write, so a server that is not stopped keeps both its addresses and its
    // machine name.
    Modifier(ANumeroServeurDonnees, [&](TypeServeurDonnees& S) {
        if (S.Etat != TypeEtatServeur::ES_Arrete)
            throw Exception(ImplServiceUTI_ServeurDonnees_RS_AssociationServeurNonArrete());
        S.ParametresPublication.AdressesIPLocale.clear();
        S.ParametresPublication.NomMachineLocal.clear();
    });
}

// Works from the dependents up to the server. Each list of numbers is gathered before its
// deletions start, so the loop does not walk a table that is changing.
void TServiceServeurDonnees::Supprimer(uint32_t ANumeroServeurDonnees)
{
    VerifierDroitEcriture();
    if (XiServeurDonnees()->EstServeurProtege(ANumeroServeurDonnees))
        throw Exception(ImplServiceUTI_ServeurDonnees_RS_SuppressionServeurProtege());
    // The refusals come before the transaction is opened, and so leave nothing to cancel.
    ControlerSuppression(XiServeurDonnees(), ANumeroServeurDonnees);
    // One transaction, where the record's first form had none: a failure half-way would leave
    // a server without some of its assignments, and each deletion would be written alone.
    const Ref<ITransactionBase> transaction = CreerTransaction(false);
    try {
        TCardinalDynArray affectations;
        XiAffectationUtilisateur()->ListeParServeur(ANumeroServeurDonnees, affectations);
        SupprimerAffectationsEnCascade(ListeProxies(), affectations);
        TCardinalDynArray secondaires;
        XiServeurSecondaire()->ListeParServeur(ANumeroServeurDonnees, secondaires);
        // With no secondary server, the service is not even looked up.
        if (secondaires.Length() > 0) {
            // Deleting through the service rather than the table gives each secondary server its
            // own checks and its own notification.
            const Ref<IServiceServeurSecondaire> service = ListeProxies()->GetService<IServiceServeurSecondaire>();
            // Lives until the end of this block, so it covers the nested deletions and not the
            // deletion of the data server below.
            TPorteeTravailSysteme systeme;
            for (const uint32_t secondaire : secondaires)
                service->Supprimer(secondaire);
        }
        // Read while the record still exists: after SupprimerArticle the number no longer leads to
        // an Ident to notify.
        const uint32_t ident = XiServeurDonnees()->IdentParNumero(ANumeroServeurDonnees);
        XiServeurDonnees()->SupprimerArticle(ANumeroServeurDonnees);
        NotifierChangementServeursDonnees(TypeGenreModifBU::GM_Suppression, ident, XiServeurDonnees());
    } catch (...) {
        // Whatever was raised, the deletions already made are cancelled together, then the same
        // exception goes on to the caller.
        transaction->Annuler();
        throw;
    }
    // Reached only when every step above has succeeded.
    transaction->Valider();
}

} // namespace orv
