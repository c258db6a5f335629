/*
 * Manages the secondary servers attached to data servers, and holds the control of local address
 * lists that both server services share. Setters check the right and the value, then pass a lambda
 * to Modifier, which reads, changes, writes back and notifies. The address control serves twice:
 * it is declared for use while a call's list is read, and AdressesIpLocalesBornees applies it
 * again in the body. Deletion here covers one record and opens no transaction, which lets the
 * data-server service call it for each secondary server inside its own.
 */
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"

#include "foundation/KXFactoryGUID.h"
#include "network/UtilitairesReseau.h"
#include "platform/text/Format.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

namespace orv {

// Bounds a list in three ways: the number of addresses, the length of each one, and their length
// taken together. Keeping the rules in one object makes the reading of a call and the body of the
// method refuse the same lists.
const TypeControleTableauTextes& ControleAdressesIpLocales()
{
    // Static because its address is handed out in DeclarerProxies and must stay valid after this
    // function returns. It is built once, at the first call.
    static const TypeControleTableauTextes controle{
        [](int64_t ANombre) {
            // A list of exactly the maximum number passes; one more is refused. The count is cut
            // to 32 bits for the message only: 5000000000 would be shown as 2147483647.
            if (ANombre > NombreMaxAdressesIpLocales)
                throw Exception(Format(ImplServiceUTI_ServeurSecondaire_RS_TropDAdressesIp_D(),
                                       {int32_t(std::min<int64_t>(ANombre, INT32_MAX)), NombreMaxAdressesIpLocales}));
        },
        [](const QString& AAdresse, int64_t& ALongueurTotale) {
            // The single address is checked first, so one that is too long is refused before it
            // counts in the total.
            VerifierLongueurTexte(AAdresse, champs_uti::AdresseIp);
            // The running total belongs to the caller, which starts it at 0 and passes it for each
            // address. Texts of 9 and 11 characters bring it to 9, then 20. Testing after each
            // addition stops at the very address that crosses the bound.
            ALongueurTotale += AAdresse.size();
            VerifierLongueurTotale(ALongueurTotale, champs_uti::AdressesIpLocales);
        },
        champs_uti::AdresseIp.LongueurMax,
    };
    return controle;
}

// Gives back a copy of the list, made only once the whole of it has passed; a refusal leaves as an
// exception. An empty list skips the loop and gives an empty vector.
std::vector<QString> AdressesIpLocalesBornees(TOpenArray<QString> AAdressesIp)
{
    const TypeControleTableauTextes& controle = ControleAdressesIpLocales();
    // The count comes first, so an overlong list is refused without looking at its texts. The size
    // is capped before the conversion, since a larger unsigned value would turn negative and pass
    // the test.
    controle.ControleNombre(int64_t(std::min<size_t>(AAdressesIp.size(), size_t(INT64_MAX))));
    // Must start at 0 for each list, and be the same variable for all its addresses, or the total
    // bound would mean nothing.
    int64_t total = 0;
    for (const QString& adresse : AAdressesIp)
        controle.ControleElement(adresse, total);
    return std::vector<QString>(AAdressesIp.begin(), AAdressesIp.end());
}

// The strings must follow the method and parameter names by hand, as the compiler does not compare
// them.
void TServiceServeurSecondaire::DeclarerProxies()
{
    // Creer has two entries because its numbers belong to different tables: the one received is a
    // data server's, the one handed back is a secondary server's.
    DeclarerProxyService(TypeInfo<Ref<IServiceServeurSecondaire>>(),
                         {
                             {"Creer", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"Creer", "ANumeroCree", XiServeurSecondaire()},
                             {"ModifierNomPublie", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierAdresseIpEcouteDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierPortTcpEcouteDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierAdresseIpEcouteAdminDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierPortTcpEcouteAdminDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierChiffre", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierRacine", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierAdressesIpLocalesDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierNomMachineLocaleDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierUrlPubliqueDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"ModifierPortTcpPublicDonnees", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"SupprimerAssociationPosteHote", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                             {"Supprimer", "ANumeroServeurSecondaire", XiServeurSecondaire()},
                         });
    // Each body refuses these texts past their bounds right after its rights: the reading
    // stands in for a longer one rather than decode it.
    DeclarerBornesTextes(InfoService().get(),
                         {
                             {"Creer", "ANomPublie", champs_uti::NomPublie.LongueurMax},
                             {"Creer", "ARacine", champs_uti::Racine.LongueurMax},
                             {"ModifierNomPublie", "ANomPublie", champs_uti::NomPublie.LongueurMax},
                             {"ModifierAdresseIpEcouteDonnees", "AAdresseIp", champs_uti::AdresseIp.LongueurMax},
                             {"ModifierPortTcpEcouteDonnees", "APort", champs_uti::Port.LongueurMax},
                             {"ModifierAdresseIpEcouteAdminDonnees", "AAdresseIp", champs_uti::AdresseIp.LongueurMax},
                             {"ModifierPortTcpEcouteAdminDonnees", "APort", champs_uti::Port.LongueurMax},
                             {"ModifierRacine", "ARacine", champs_uti::Racine.LongueurMax},
                             {"ModifierNomMachineLocaleDonnees", "ANomMachine", champs_uti::NomMachine.LongueurMax},
                             {"ModifierUrlPubliqueDonnees", "AUrl", champs_uti::AdressePublique.LongueurMax},
                             {"ModifierPortTcpPublicDonnees", "APort", champs_uti::Port.LongueurMax},
                         });
    // The list of local addresses is checked as it is read (ControleAdressesIpLocales).
    DeclarerControlesTableauxTextes(InfoService().get(),
                                    {{"ModifierAdressesIpLocalesDonnees", "AAdressesIp", &ControleAdressesIpLocales()}});
}

// Writes back the full record, not just the changed field. AChanger works on a local copy, so if
// it raises, the stored record is untouched and no notification goes out.
template <class F>
void TServiceServeurSecondaire::Modifier(uint32_t ANumeroServeurSecondaire, F AChanger)
{
    // Comes ahead of the reading and the write, so a refusal raised here leaves the record as it
    // was.
    ControlerModification(XiServeurSecondaire(), ANumeroServeurSecondaire);
    TypeServeurSecondaire serveur;
    XiServeurSecondaire()->GetArticle(ANumeroServeurSecondaire, serveur);
    AChanger(serveur);
    XiServeurSecondaire()->ModifierArticle(ANumeroServeurSecondaire, &serveur);
    // Placed after the write, so a write that raises is never announced as a change.
    NotifierChangementServeursSecondaires(TypeGenreModifBU::GM_Modification, serveur.Ident, XiServeurSecondaire());
}

// Stores a new record under the given data server, then reads it back to notify its creation. The
// published name and the root are checked before anything is built.
void TServiceServeurSecondaire::Creer(uint32_t ANumeroServeurDonnees, TypeGenreServeurSecondaire AGenre,
                                      const QString& ANomPublie, const QString& ARacine, uint32_t& ANumeroCree)
{
    // Set before the checks, so that a call which raises leaves 0 and not the caller's earlier
    // value.
    ANumeroCree = 0;
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomPublie, champs_uti::NomPublie);
    VerifierLongueurTexte(ARacine, champs_uti::Racine);
    TypeServeurSecondaire serveur;
    XiServeurSecondaire()->InitialiserEnregistrement(serveur);
    // Draws again for as long as a secondary server already holds the GUID; a result of 0 means
    // that it is free in this table.
    do
        serveur.GUID = TKXFactoryGUID::CreateGUID();
    while (XiServeurSecondaire()->NumeroParGUID(serveur.GUID) != 0);
    // This link is what the deletion of a data server follows, through ListeParServeur, to find
    // the secondary servers to delete with it.
    serveur.NumeroServeurDonnees = ANumeroServeurDonnees;
    serveur.Genre = AGenre;
    serveur.NomPublie = ANomPublie;
    // Starting values that the caller does not choose. The flag and the port are independent
    // afterwards: ModifierChiffre(true) on a new record leaves the port at "80" until
    // ModifierPortTcpEcouteDonnees changes it.
    serveur.ParametresPublication.Chiffre = false;
    serveur.ParametresPublication.PortTcpEcoute = QStringLiteral("80");
    serveur.ParametresPublication.Racine = ARacine;
    // The number passes to the caller only after this returns; if it raises, ANumeroCree is still
    // 0.
    const uint32_t numero = XiServeurSecondaire()->CreerArticle(&serveur);
    ANumeroCree = numero;
    // A second record receives the stored form, whose Ident the notification needs. If it cannot
    // be read back, the number is still returned, without a notification.
    TypeServeurSecondaire cree;
    if (XiServeurSecondaire()->TryGetArticle(numero, cree))
        NotifierChangementServeursSecondaires(TypeGenreModifBU::GM_Creation, cree.Ident, XiServeurSecondaire());
}

void TServiceServeurSecondaire::ModifierNomPublie(uint32_t ANumeroServeurSecondaire, const QString& ANomPublie)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomPublie, champs_uti::NomPublie);
    Modifier(ANumeroServeurSecondaire, [&](TypeServeurSecondaire& S) { S.NomPublie = ANomPublie; });
}

void TServiceServeurSecondaire::ModifierAdresseIpEcouteDonnees(uint32_t ANumeroServeurSecondaire,
                                                               const QString& AAdresseIp)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AAdresseIp, champs_uti::AdresseIp);
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { S.ParametresPublication.AdresseIPEcoute = AAdresseIp; });
}

void TServiceServeurSecondaire::ModifierPortTcpEcouteDonnees(uint32_t ANumeroServeurSecondaire, const QString& APort)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APort, champs_uti::Port);
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { S.ParametresPublication.PortTcpEcoute = APort; });
}

void TServiceServeurSecondaire::ModifierAdresseIpEcouteAdminDonnees(uint32_t ANumeroServeurSecondaire,
                                                                    const QString& AAdresseIp)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AAdresseIp, champs_uti::AdresseIp);
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { S.ParametresPublication.AdresseIPEcouteAdmin = AAdresseIp; });
}

// The admin port is held in PortTcpAdmin, apart from the PortTcpEcoute that Creer fills in;
// changing one leaves the other as it was.
void TServiceServeurSecondaire::ModifierPortTcpEcouteAdminDonnees(uint32_t ANumeroServeurSecondaire,
                                                                  const QString& APort)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APort, champs_uti::Port);
    Modifier(ANumeroServeurSecondaire, [&](TypeServeurSecondaire& S) { S.ParametresPublication.PortTcpAdmin = APort; });
}

// A flag has no length to bound, so the right is the only check before Modifier.
void TServiceServeurSecondaire::ModifierChiffre(uint32_t ANumeroServeurSecondaire, bool AChiffre)
{
    VerifierDroitEcriture();
    Modifier(ANumeroServeurSecondaire, [&](TypeServeurSecondaire& S) { S.ParametresPublication.Chiffre = AChiffre; });
}

void TServiceServeurSecondaire::ModifierRacine(uint32_t ANumeroServeurSecondaire, const QString& ARacine)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ARacine, champs_uti::Racine);
    Modifier(ANumeroServeurSecondaire, [&](TypeServeurSecondaire& S) { S.ParametresPublication.Racine = ARacine; });
}

// Replaces the stored list as a whole, so an empty list removes the addresses already there.
void TServiceServeurSecondaire::ModifierAdressesIpLocalesDonnees(uint32_t ANumeroServeurSecondaire,
                                                                 TOpenArray<QString> AAdressesIp)
{
    VerifierDroitEcriture();
    // Done ahead of Modifier: a refused list raises before the record is even read.
    std::vector<QString> adresses = AdressesIpLocalesBornees(AAdressesIp);
    // The vector is local to this call and the lambda runs once, so its content can be moved
    // rather than copied.
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { S.ParametresPublication.AdressesIPLocale = std::move(adresses); });
}

void TServiceServeurSecondaire::ModifierNomMachineLocaleDonnees(uint32_t ANumeroServeurSecondaire,
                                                                const QString& ANomMachine)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANomMachine, champs_uti::NomMachine);
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { S.ParametresPublication.NomMachineLocal = ANomMachine; });
}

// The URL goes through SetAdressePublique rather than straight into a field, unlike the other
// texts of this service. Its bound is that of a public address.
void TServiceServeurSecondaire::ModifierUrlPubliqueDonnees(uint32_t ANumeroServeurSecondaire, const QString& AUrl)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AUrl, champs_uti::AdressePublique);
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { SetAdressePublique(S.ParametresPublication, AUrl); });
}

void TServiceServeurSecondaire::ModifierPortTcpPublicDonnees(uint32_t ANumeroServeurSecondaire, const QString& APort)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APort, champs_uti::Port);
    Modifier(ANumeroServeurSecondaire,
             [&](TypeServeurSecondaire& S) { S.ParametresPublication.PortTcpPublic = APort; });
}

// Clears the local addresses and the machine name in one write and one notification. No state is
// tested here, whereas the data-server method of the same name requires a stopped server.
void TServiceServeurSecondaire::SupprimerAssociationPosteHote(uint32_t ANumeroServeurSecondaire)
{
    VerifierDroitEcriture();
    Modifier(ANumeroServeurSecondaire, [&](TypeServeurSecondaire& S) {
        S.ParametresPublication.AdressesIPLocale.clear();
        S.ParametresPublication.NomMachineLocal.clear();
    });
}

// Also called in a loop by the deletion of a data server. An exception raised here then reaches
// that method's handler, which cancels the deletions already made.
void TServiceServeurSecondaire::Supprimer(uint32_t ANumeroServeurSecondaire)
{
    VerifierDroitEcriture();
    ControlerSuppression(XiServeurSecondaire(), ANumeroServeurSecondaire);
    // Must be read before the deletion, since the Ident is found through a record that the next
    // line removes.
    const uint32_t ident = XiServeurSecondaire()->IdentParNumero(ANumeroServeurSecondaire);
    XiServeurSecondaire()->SupprimerArticle(ANumeroServeurSecondaire);
    // Uses the Ident kept above, and is sent only if the deletion did not raise.
    NotifierChangementServeursSecondaires(TypeGenreModifBU::GM_Suppression, ident, XiServeurSecondaire());
}

} // namespace orv
