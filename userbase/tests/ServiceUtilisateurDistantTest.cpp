#include "network/CommuniquantBoucleLocale.h"
#include "network/Interlocuteur.h"
#include "network/OrdreInvocationService.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <functional>
#include <map>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// The annex data the calling side sends with each call.
class TAnnexesAppelantEssai : public TObjetInterfacable, public IGestionDonneesAnnexes
{
    ORV_CLASSE(TAnnexesAppelantEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionDonneesAnnexes)
public:
    TAnnexesAppelantEssai() : TObjetInterfacable(true) {}
    void GetDonneesAnnexes(TByteDynArray& ADonnees) override { ADonnees = Donnees; }
    void OuvrirTransaction(TOpenArray<uint8_t>, Ref<ITransactionBase>& ATransaction) override
    {
        ATransaction = nullptr;
    }
    void FermerTransaction(const Ref<ITransactionBase>&, bool) override {}
    TByteDynArray Donnees;
};

QByteArray Entier(uint32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

QByteArray Chaine(const QString& ATexte)
{
    const QByteArray utf8 = ATexte.toUtf8();
    return Entier(uint32_t(utf8.size())) + utf8;
}

QByteArray Guid(const TGUID& AGuid)
{
    return QByteArray(reinterpret_cast<const char*>(&AGuid), 16);
}

// The user base serving its user service to a peer in the same program: the base's proxy list
// with the annex-data manager over the base, as the user base's own list has it, published on
// the interlocutor that orders from the network run on; the peer calls through a generic proxy
// over the service's own description, its orders carried as bytes by the loopback. The acting
// user is the one the manager's context holds, as the server sets it from the connection of
// each order.
class ServiceUtilisateurDistant : public TBaseServicesEssai
{
protected:
    void SetUp() override
    {
        TBaseServicesEssai::SetUp();
        // Idents given elsewhere before: from here on, a user's number is never its ident.
        U()->SetDernierIdent(100);
        Liste->SetGestionDonneesAnnexes(CreerRef<TGestionDonneesAnnexesBaseXi>(BaseXi.get()).get());
        CoteServeur = Ref<IInterlocuteur>(CreerRef<TInterlocuteur>(IdentifiantInterlocuteurDiffusion, nullptr));
        CoteServeur->AjouterListeProxies(Liste);
        Boucle = CreerRef<TCommuniquantBoucleLocale>(CoteServeur.get());
        Boucle->FabriqueDistante().Autoriser(TOrdreInvocationService::Classe());
        Client = CreerInterlocuteurClientUnique(IdentifiantInterlocuteurDiffusion, Boucle.get(), TransportTcp, 1);
        Proxy = Ref<IProxyServiceInvocable>(CreerRef<TProxyGeneriqueServiceInvocable>(
            Service->InfoService().get(), TypesClientBaseUtilisateurs, false));
        Proxy->SetInvocateur(
            CreerRef<TInvocateurServiceReseau>(Client.get(), Liste->GetIdentifiantReseau(), Annexes.get()).get());
        Distant = Supports<IServiceUtilisateur>(Proxy.get());
        ASSERT_TRUE(Distant);

        ServeurS1 = Serveur(u"S1"_s);
        ServeurS2 = Serveur(u"S2"_s);
        GroupeModif = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
        Porteur = NouvelUtilisateur(u"porteur", u"Porteur");
        Service->ModifierIdentifiantCAS(Porteur, u"cas-pris"_s);
    }

    void TearDown() override
    {
        Distant = nullptr;
        Proxy = nullptr;
        Client = nullptr;
        Boucle = nullptr;
        CoteServeur->SupprimerListeProxies(Liste);
        CoteServeur = nullptr;
        Liste->SetGestionDonneesAnnexes(nullptr);
        TBaseServicesEssai::TearDown();
    }

    // The service as local callers reach it.
    Ref<IServiceUtilisateur> Local() const { return Liste->GetService<IServiceUtilisateur>(); }

    // A user of the case, told apart by its mark: "Cible" with its login, its CAS identifier and
    // two assignments.
    struct Cible
    {
        uint32_t Numero = 0;
        QString Marque;
        std::map<uint32_t, QString> Roles;
    };
    Cible PreparerCible(const QString& AMarque)
    {
        Cible c;
        c.Marque = AMarque;
        uint32_t numero = 0;
        Service->Creer(u"Mme"_s, u"Cible"_s + AMarque, u"Claire"_s, Login(u"cible"_s + AMarque),
                       TypeGenreUtilisateur::GU_Standard, numero);
        Service->ModifierIdentifiantCAS(numero, u"cas"_s + AMarque);
        c.Numero = numero;
        c.Roles[Ident(numero)] = u"cible"_s;
        c.Roles[Ident(Porteur)] = u"porteur"_s;
        int rang = 0;
        for (const uint32_t serveur : {ServeurS1, ServeurS2})
            c.Roles[BaseXi->XiAffectationUtilisateur()->IdentParNumero(Affecter(serveur, numero, GroupeModif))] =
                u"affectation%1"_s.arg(++rang);
        return c;
    }

    // A user as the two roads can be compared: no ident, no number, the mark of the case left out.
    static QString Decrire(const TypeUtilisateur& AU, const QString& AMarque)
    {
        const QStringList champs = {QString::number(int(AU.GenreUtilisateur)),
                                    AU.Civilite,
                                    AU.Nom,
                                    AU.Prenom,
                                    AU.LoginUtilisateur.FValeurChiffree.isEmpty() ? QString()
                                                                                  : AU.LoginUtilisateur.GetEnClair(),
                                    QString::number(AU.MotDePasse.MemeValeurQue(u"secret"_s)),
                                    QString::number(AU.MDPModifiable),
                                    QString::number(AU.AdminPotentiel),
                                    AU.Email,
                                    AU.NumTelephoneFixe,
                                    AU.NumTelephonePortable,
                                    AU.IdentifiantLDAP,
                                    AU.IdentifiantCAS,
                                    QString::number(AU.NumeroOrpheal),
                                    QString::number(AU.Synchronise)};
        return champs.join(u'|').replace(AMarque, u"#"_s);
    }

    // What one call does to a user of its own, through AService: the error it raises, the
    // users it leaves and what the handlers hear, named by role.
    using Appel = std::function<void(IServiceUtilisateur&, uint32_t ACible, const QString& AMarque, uint32_t& ACree)>;
    QString Observer(IServiceUtilisateur& AService, const Appel& AAppel, const QString& AMarque)
    {
        Cible cible = PreparerCible(AMarque);
        const int32_t avant = U()->NombreArticles();
        Ecoute.Journal.clear();
        uint32_t cree = 0;
        QStringList vu;
        vu << u"erreur : "_s + MessageLeve([&] { AAppel(AService, cible.Numero, AMarque, cree); });
        vu << u"cible : "_s + (U()->Existe(cible.Numero) ? Decrire(Lire(cible.Numero), AMarque) : u"supprimée"_s);
        if (cree != 0) {
            vu << u"créé : "_s + Decrire(Lire(cree), AMarque);
            cible.Roles[Ident(cree)] = u"créé"_s;
        }
        vu << u"utilisateurs : %1"_s.arg(U()->NombreArticles() - avant);
        for (QString ligne : Ecoute.Journal) {
            const qsizetype blanc = ligne.lastIndexOf(u' ');
            const auto role = cible.Roles.find(ligne.mid(blanc + 1).toUInt());
            vu << ligne.left(blanc + 1) + (role == cible.Roles.end() ? u"?"_s : role->second);
        }
        EXPECT_FALSE(Base->GetTransactionCourante());
        return vu.join(u'\n');
    }

    static TByteDynArray Octets(const char* ATexte)
    {
        return TByteDynArray(reinterpret_cast<const uint8_t*>(ATexte), int32_t(qstrlen(ATexte)));
    }

    // The request a call of method AIndice makes, its parameters as given.
    QByteArray Requete(int32_t AIndice, const QByteArray& AParametres, const QByteArray& AAnnexes = {}) const
    {
        return Chaine(u"TORDREINVOCATIONSERVICE"_s) + QByteArray(1, 1) + Guid(Liste->GetIdentifiantReseau()) +
               Guid(IServiceUtilisateur::IID) + Entier(uint32_t(AIndice)) + Entier(uint32_t(AParametres.size())) +
               AParametres + Entier(uint32_t(AAnnexes.size())) + AAnnexes;
    }

    Ref<IInterlocuteur> CoteServeur;
    Ref<TCommuniquantBoucleLocale> Boucle;
    Ref<IInterlocuteur> Client;
    Ref<TAnnexesAppelantEssai> Annexes = CreerRef<TAnnexesAppelantEssai>();
    Ref<IProxyServiceInvocable> Proxy;
    Ref<IServiceUtilisateur> Distant;
    uint32_t ServeurS1 = 0;
    uint32_t ServeurS2 = 0;
    uint32_t GroupeModif = 0;
    uint32_t Porteur = 0;
};

} // namespace

TEST_F(ServiceUtilisateurDistant, LocalAndRemoteCallsGiveTheSameResults)
{
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"secret"_s);
    const struct
    {
        const char* Nom;
        Appel Faire;
    } cas[] = {
        {"Creer",
         [](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(u"M."_s, u"Nouveau"_s + M, u"Paul"_s, Login(u"nouveau"_s + M), TypeGenreUtilisateur::GU_Standard,
                     C);
         }},
        {"Creer, a second guest",
         [](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(QString(), u"Invité 2"_s + M, QString(), Login(u"i2"_s + M), TypeGenreUtilisateur::GU_Invite, C);
         }},
        {"Creer, no name",
         [](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(QString(), QString(), QString(), Login(u"x"_s + M), TypeGenreUtilisateur::GU_Standard, C);
         }},
        {"ModifierCivilite",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierCivilite(N, u"M."_s); }},
        {"ModifierNom",
         [](IServiceUtilisateur& S, uint32_t N, const QString& M, uint32_t&) { S.ModifierNom(N, u"Durand é"_s + M); }},
        {"ModifierNom, empty",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierNom(N, QString()); }},
        {"ModifierNom, number 0",
         [](IServiceUtilisateur& S, uint32_t, const QString&, uint32_t&) { S.ModifierNom(0, u"X"_s); }},
        {"ModifierNom, no such user",
         [](IServiceUtilisateur& S, uint32_t, const QString&, uint32_t&) { S.ModifierNom(9999, u"X"_s); }},
        {"ModifierPrenom",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierPrenom(N, u"Jean"_s); }},
        {"ModifierLogin", [](IServiceUtilisateur& S, uint32_t N, const QString& M,
                             uint32_t&) { S.ModifierLogin(N, Login(u"autre"_s + M)); }},
        {"ModifierLogin, empty",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierLogin(N, TypeLoginChiffre()); }},
        {"ModifierMotDePasse",
         [&](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierMotDePasse(N, mdp); }},
        {"ModifierAdminPotentiel",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierAdminPotentiel(N, false); }},
        {"ModifierMDPModifiable",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierMDPModifiable(N, true); }},
        {"ModifierEmail",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierEmail(N, u"c@d.fr"_s); }},
        {"ModifierTelephonePortable", [](IServiceUtilisateur& S, uint32_t N, const QString&,
                                         uint32_t&) { S.ModifierTelephonePortable(N, u"06"_s); }},
        {"ModifierTelephoneFixe",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierTelephoneFixe(N, u"01"_s); }},
        {"ModifierIdentifiantLDAP", [](IServiceUtilisateur& S, uint32_t N, const QString&,
                                       uint32_t&) { S.ModifierIdentifiantLDAP(N, u"cn=c"_s); }},
        {"ModifierIdentifiantCAS, emptied",
         [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.ModifierIdentifiantCAS(N, QString()); }},
        {"ModifierIdentifiantCAS, already set", [](IServiceUtilisateur& S, uint32_t N, const QString&,
                                                   uint32_t&) { S.ModifierIdentifiantCAS(N, u"autre"_s); }},
        {"ModifierIdentifiantCAS, another user's", [](IServiceUtilisateur& S, uint32_t N, const QString&,
                                                      uint32_t&) { S.ModifierIdentifiantCAS(N, u"cas-pris"_s); }},
        {"EffacerIdentifiantCASTableau",
         [this](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) {
             S.EffacerIdentifiantCASTableau({N, 0, Porteur});
             // Put back for the next case.
             Service->ModifierIdentifiantCAS(Porteur, u"cas-pris"_s);
         }},
        {"EffacerIdentifiantCASTableau, empty",
         [](IServiceUtilisateur& S, uint32_t, const QString&, uint32_t&) { S.EffacerIdentifiantCASTableau({}); }},
        {"CreerOrphealUtilisateur", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                        uint32_t&) { S.CreerOrphealUtilisateur(N, u"c@d.fr"_s, mdp); }},
        {"Supprimer", [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.Supprimer(N); }},
        {"Supprimer, the super user",
         [this](IServiceUtilisateur& S, uint32_t, const QString&, uint32_t&) { S.Supprimer(Spr); }},
        {"Supprimer, number 0", [](IServiceUtilisateur& S, uint32_t, const QString&, uint32_t&) { S.Supprimer(0); }},
    };
    int reussis = 0;
    int rang = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        ++rang;
        const QString local = Observer(*Local(), c.Faire, u"{local %1}"_s.arg(rang));
        const QString distant = Observer(*Distant, c.Faire, u"{distant %1}"_s.arg(rang));
        EXPECT_EQ(distant.toStdString(), local.toStdString());
        reussis += local.startsWith(u"erreur : \n"_s) ? 1 : 0;
    }
    // Calls that change something are compared, not only refusals.
    EXPECT_EQ(reussis, 16);
}

// Every text the service takes has its bound: one character more is refused, locally as through
// the network, with the same message naming the field and its bound, before anything is written
// or told; a text at its bound is taken. A ciphered value is bounded by its clear text, and one
// too large for any text within the bound is refused on its size.
TEST_F(ServiceUtilisateurDistant, TextsPastTheirBoundAreRefusedAlikeAndTextsAtItAreTaken)
{
    const auto refus = [](const char16_t* AChamp, int32_t ABorne) {
        return u"erreur : Modification de la base utilisateurs refusée : le champ « %1 » prend %2 caractères au plus"_s
            .arg(QString::fromUtf16(AChamp))
            .arg(ABorne);
    };
    constexpr int32_t Court = LongueurMaxTexteCourt;
    constexpr int32_t Long = LongueurMaxTexteLong;
    // A text of ALongueur characters that starts with the case's mark, for the fields that must
    // stay unique.
    const auto texte = [](const QString& AMarque, int32_t ALongueur, QChar ARemplissage = u'x') {
        return AMarque + QString(ALongueur - AMarque.size(), ARemplissage);
    };
    const auto motDePasse = [](int32_t ALongueur, QChar ARemplissage) {
        TypeMotDePasseChiffre m;
        m.SetEnClair(QString(ALongueur, ARemplissage));
        return m;
    };
    const struct
    {
        const char* Nom;
        Appel Faire;
        // Empty: taken.
        QString Erreur;
    } cas[] = {
        {"Creer, civility past its bound",
         [&](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(QString(Court + 1, u'c'), u"Nouveau"_s + M, QString(), Login(u"n"_s + M),
                     TypeGenreUtilisateur::GU_Standard, C);
         },
         refus(u"civilité", Court)},
        {"Creer, name past its bound",
         [&](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(QString(), texte(M, Court + 1), QString(), Login(u"n"_s + M), TypeGenreUtilisateur::GU_Standard, C);
         },
         refus(u"nom", Court)},
        {"Creer, login one character past its bound",
         [&](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(QString(), u"Nouveau"_s + M, QString(), Login(texte(M, Court + 1)),
                     TypeGenreUtilisateur::GU_Standard, C);
         },
         refus(u"login", Court)},
        {"Creer, every text at its bound",
         [&](IServiceUtilisateur& S, uint32_t, const QString& M, uint32_t& C) {
             S.Creer(QString(Court, u'c'), texte(M, Court), QString(Court, u'p'), Login(texte(M, Court, u'é')),
                     TypeGenreUtilisateur::GU_Standard, C);
         },
         {}},
        {"ModifierCivilite", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                 uint32_t&) { S.ModifierCivilite(N, QString(Court + 1, u'c')); },
         refus(u"civilité", Court)},
        {"ModifierNom", [&](IServiceUtilisateur& S, uint32_t N, const QString& M,
                            uint32_t&) { S.ModifierNom(N, texte(M, Court + 1)); },
         refus(u"nom", Court)},
        {"ModifierNom, a mebibyte", [&](IServiceUtilisateur& S, uint32_t N, const QString& M,
                                        uint32_t&) { S.ModifierNom(N, texte(M, 1 << 20)); },
         refus(u"nom", Court)},
        {"ModifierNom at its bound", [&](IServiceUtilisateur& S, uint32_t N, const QString& M,
                                         uint32_t&) { S.ModifierNom(N, texte(M, Court)); },
         {}},
        {"ModifierPrenom", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                               uint32_t&) { S.ModifierPrenom(N, QString(Court + 1, u'p')); },
         refus(u"prénom", Court)},
        {"ModifierLogin, one character past its bound",
         [&](IServiceUtilisateur& S, uint32_t N, const QString& M, uint32_t&) {
             S.ModifierLogin(N, Login(texte(M, Court + 1)));
         },
         refus(u"login", Court)},
        {"ModifierLogin, too large for any text within the bound",
         [&](IServiceUtilisateur& S, uint32_t N, const QString& M, uint32_t&) {
             S.ModifierLogin(N, Login(texte(M, Court * 3 + 8)));
         },
         refus(u"login", Court)},
        {"ModifierLogin at its bound in three-byte characters",
         [&](IServiceUtilisateur& S, uint32_t N, const QString& M, uint32_t&) {
             S.ModifierLogin(N, Login(texte(M, Court, u'€')));
         },
         {}},
        {"ModifierMotDePasse", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                   uint32_t&) { S.ModifierMotDePasse(N, motDePasse(Court + 1, u's')); },
         refus(u"mot de passe", Court)},
        {"ModifierMotDePasse at its bound, its ciphered form as large as the bound allows",
         [&](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) {
             S.ModifierMotDePasse(N, motDePasse(Court, u'€'));
         },
         {}},
        {"ModifierEmail", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                              uint32_t&) { S.ModifierEmail(N, QString(Court + 1, u'm')); },
         refus(u"adresse e-mail", Court)},
        {"ModifierTelephonePortable", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                          uint32_t&) { S.ModifierTelephonePortable(N, QString(Court + 1, u'6')); },
         refus(u"téléphone portable", Court)},
        {"ModifierTelephoneFixe", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                      uint32_t&) { S.ModifierTelephoneFixe(N, QString(Court + 1, u'1')); },
         refus(u"téléphone fixe", Court)},
        {"ModifierIdentifiantLDAP", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                        uint32_t&) { S.ModifierIdentifiantLDAP(N, QString(Long + 1, u'l')); },
         refus(u"identifiant LDAP", Long)},
        {"ModifierIdentifiantLDAP at its bound", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                                     uint32_t&) { S.ModifierIdentifiantLDAP(N, QString(Long, u'l')); },
         {}},
        {"ModifierIdentifiantCAS", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                       uint32_t&) { S.ModifierIdentifiantCAS(N, QString(Long + 1, u'k')); },
         refus(u"identifiant CAS", Long)},
        {"CreerOrphealUtilisateur", [&](IServiceUtilisateur& S, uint32_t N, const QString&,
                                        uint32_t&) { S.CreerOrphealUtilisateur(N, QString(Court + 1, u'm'), {}); },
         refus(u"adresse e-mail", Court)},
    };
    // What a call that changes nothing leaves.
    const QString intacte =
        Observer(*Local(), [](IServiceUtilisateur&, uint32_t, const QString&, uint32_t&) {}, u"{intacte}"_s);
    int rang = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        ++rang;
        // Marks of one length: the texts at their bound are padded alike on both roads.
        const QString local = Observer(*Local(), c.Faire, u"{L%1}"_s.arg(rang, 2));
        const QString distant = Observer(*Distant, c.Faire, u"{D%1}"_s.arg(rang, 2));
        EXPECT_EQ(distant.toStdString(), local.toStdString());
        const QStringList lignes = local.split(u'\n');
        if (c.Erreur.isEmpty()) {
            EXPECT_EQ(lignes.value(0), u"erreur : "_s);
            continue;
        }
        EXPECT_EQ(lignes.value(0).toStdString(), c.Erreur.toStdString());
        // The user as made, nobody created, nothing told.
        EXPECT_EQ(local.toStdString(), (c.Erreur + intacte.mid(intacte.indexOf(u'\n'))).toStdString());
    }
}

// Article numbers are local to each copy of the base: a call carries the user's ident, and
// the number created comes back as its ident too.
TEST_F(ServiceUtilisateurDistant, NumbersTravelAsIdents)
{
    const Cible cible = PreparerCible(u"-a"_s);
    const uint32_t ident = Ident(cible.Numero);
    ASSERT_NE(ident, cible.Numero);
    Distant->ModifierNom(cible.Numero, u"Durand"_s);
    EXPECT_EQ(Lire(cible.Numero).Nom, u"Durand"_s);
    // ModifierNom is the third of the service's own methods.
    EXPECT_EQ(Boucle->DerniereRequete().toHex().toStdString(),
              Requete(5, Entier(ident) + Chaine(u"Durand"_s)).toHex().toStdString());

    uint32_t cree = 0;
    Distant->Creer(QString(), u"Nouveau"_s, QString(), Login(u"nouveau"_s), TypeGenreUtilisateur::GU_Standard, cree);
    ASSERT_TRUE(U()->Existe(cree));
    EXPECT_EQ(Lire(cree).Nom, u"Nouveau"_s);
    ASSERT_NE(Ident(cree), cree);
    EXPECT_EQ(Boucle->DerniereReponse(),
              Chaine(u"TORDREINVOCATIONSERVICE"_s) + Chaine(u"NIL"_s) + Entier(4) + Entier(Ident(cree)));

    // An open array travels as its high index, then its elements.
    Distant->EffacerIdentifiantCASTableau({cible.Numero, 0});
    EXPECT_EQ(Boucle->DerniereRequete().toHex().toStdString(),
              Requete(16, Entier(1) + Entier(ident) + Entier(0)).toHex().toStdString());
    EXPECT_TRUE(Lire(cible.Numero).IdentifiantCAS.isEmpty());

    // A number with no user has no ident to travel as: the call is refused before anything is
    // sent, where a local call would pass over that element.
    Service->ModifierIdentifiantCAS(cible.Numero, u"cas-a"_s);
    const QByteArray precedente = Boucle->DerniereRequete();
    Ecoute.Journal.clear();
    EXPECT_THROW(Distant->EffacerIdentifiantCASTableau({cible.Numero, 9999}), EExceptionArticleInexistant);
    EXPECT_EQ(Boucle->DerniereRequete(), precedente);
    EXPECT_EQ(Lire(cible.Numero).IdentifiantCAS, u"cas-a"_s);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
}

// Who acts is the connection's user as the server sets it, never something the call carries:
// the guest's calls are refused as they are locally, and the very same bytes go through for
// the super user.
TEST_F(ServiceUtilisateurDistant, TheGuestsWritesAreRefusedAsLocally)
{
    const Cible cible = PreparerCible(u"-a"_s);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"secret"_s);
    const QString refus = ServiceBaseUtilisateurs_RS_DroitEcritureRefuse();
    // One ciphered login, so that the two calls of a case send the same bytes.
    const TypeLoginChiffre intrus = Login(u"intrus"_s);
    const struct
    {
        const char* Nom;
        std::function<void(IServiceUtilisateur&)> Faire;
        QString Message;
    } cas[] = {
        {"Creer",
         [&](IServiceUtilisateur& S) {
             uint32_t n = 0;
             S.Creer(QString(), u"Intrus"_s, QString(), intrus, TypeGenreUtilisateur::GU_Standard, n);
         },
         refus},
        {"ModifierNom", [&](IServiceUtilisateur& S) { S.ModifierNom(cible.Numero, u"Intrus"_s); }, refus},
        {"EffacerIdentifiantCASTableau",
         [&](IServiceUtilisateur& S) { S.EffacerIdentifiantCASTableau({cible.Numero}); }, refus},
        {"ModifierMotDePasse", [&](IServiceUtilisateur& S) { S.ModifierMotDePasse(cible.Numero, mdp); },
         u"Autorisation de modification du mot de passe refusée"_s},
        {"Supprimer", [&](IServiceUtilisateur& S) { S.Supprimer(cible.Numero); }, refus},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TypeUtilisateur avant = Lire(cible.Numero);
        const int32_t nombre = U()->NombreArticles();
        Gestion->Agir(Inv, 1);
        Ecoute.Journal.clear();
        EXPECT_EQ(MessageLeve([&] { c.Faire(*Local()); }), c.Message);
        EXPECT_EQ(MessageLeve([&] { c.Faire(*Distant); }), c.Message);
        const QByteArray requete = Boucle->DerniereRequete();
        EXPECT_TRUE(Boucle->DerniereReponse().startsWith(Chaine(u"TORDREDECLENCHEREXCEPTION"_s)));
        EXPECT_EQ(Lire(cible.Numero), avant);
        EXPECT_EQ(U()->NombreArticles(), nombre);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        EXPECT_FALSE(Base->GetTransactionCourante());
        // The acting user's rights went with the context, not with the bytes.
        Gestion->Agir(Spr, 1);
        EXPECT_EQ(MessageLeve([&] { c.Faire(*Distant); }), QString());
        EXPECT_EQ(Boucle->DerniereRequete(), requete);
    }
}

// A call its caller may not make is refused before its values are read: a user without any
// right who sends a large array of numbers costs no lookup of them, whatever they hold, and hears
// the refusal the body would give. Granted, the same bytes are read as before.
TEST_F(ServiceUtilisateurDistant, ARefusedCallIsAnsweredBeforeItsValuesAreRead)
{
    const Cible cible = PreparerCible(u"-a"_s);
    const QByteArray ident = Entier(Ident(cible.Numero));
    // 10 MiB of numbers, all the same user's.
    constexpr int32_t Nombre = 10 * 1024 * 1024 / 4;
    const QByteArray grand = Entier(uint32_t(Nombre - 1)) + ident.repeated(Nombre);
    const struct
    {
        const char* Nom;
        QByteArray Parametres;
        // What the super user hears for the same bytes (empty: the call succeeds); the large
        // array is left out for him, its body being the table's work.
        const char* Accorde;
    } cas[] = {
        {"a large array", grand, nullptr},
        {"a number of no user", Entier(1) + Entier(0x7FFFFF00u) + ident, "Article inexistant"},
        {"an array cut short", Entier(1000) + ident, "Erreur de lecture du flux"},
        {"bytes left over", Entier(0) + ident + ident, "ne sont pas ceux"},
        {"a small array", Entier(0) + ident, ""},
    };
    const QByteArray refus = QString(ServiceBaseUtilisateurs_RS_DroitEcritureRefuse()).toUtf8();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Gestion->Agir(Spr, 1);
        Service->ModifierIdentifiantCAS(cible.Numero, QString());
        Service->ModifierIdentifiantCAS(cible.Numero, u"cas-a"_s);
        const TypeUtilisateur avant = Lire(cible.Numero);
        Gestion->Agir(Inv, 1);
        Ecoute.Journal.clear();
        const uint64_t resolus = TSerialisateurNumeroArticle::NombreResolutions();
        const QByteArray reponse = Boucle->Recevoir(Requete(16, c.Parametres));
        EXPECT_TRUE(reponse.startsWith(Chaine(u"TORDREDECLENCHEREXCEPTION"_s)));
        EXPECT_TRUE(reponse.contains(refus)) << reponse.left(200).toStdString();
        EXPECT_EQ(TSerialisateurNumeroArticle::NombreResolutions(), resolus);
        EXPECT_EQ(Lire(cible.Numero), avant);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        EXPECT_FALSE(Base->GetTransactionCourante());
        if (c.Accorde == nullptr)
            continue;
        Gestion->Agir(Spr, 1);
        const QByteArray accorde = Boucle->Recevoir(Requete(16, c.Parametres));
        if (*c.Accorde == 0) {
            EXPECT_FALSE(accorde.startsWith(Chaine(u"TORDREDECLENCHEREXCEPTION"_s)));
            EXPECT_TRUE(Lire(cible.Numero).IdentifiantCAS.isEmpty());
        } else {
            EXPECT_TRUE(accorde.contains(c.Accorde)) << accorde.left(200).toStdString();
            EXPECT_EQ(Lire(cible.Numero), avant);
        }
    }
}

// The calling side's base works in simulation: the far side runs the call inside a simulated
// transaction, which keeps nothing and tells no one, however many writes the call makes.
TEST_F(ServiceUtilisateurDistant, ACallUnderSimulationKeepsNothingAndTellsNoOne)
{
    const struct
    {
        const char* Nom;
        Appel Faire;
    } cas[] = {
        {"ModifierNom",
         [](IServiceUtilisateur& S, uint32_t N, const QString& M, uint32_t&) { S.ModifierNom(N, u"Durand"_s + M); }},
        {"EffacerIdentifiantCASTableau",
         [this](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) {
             S.EffacerIdentifiantCASTableau({N, Porteur});
         }},
        {"Supprimer", [](IServiceUtilisateur& S, uint32_t N, const QString&, uint32_t&) { S.Supprimer(N); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const Cible cible = PreparerCible(QString::fromLatin1(c.Nom));
        const TypeUtilisateur avant = Lire(cible.Numero);
        const TypeUtilisateur porteur = Lire(Porteur);
        const int32_t utilisateurs = U()->NombreArticles();
        const int32_t affectations = BaseXi->XiAffectationUtilisateur()->NombreArticles();
        Annexes->Donnees = Octets(DonneesAnnexesSimulation);
        Ecoute.Journal.clear();
        uint32_t cree = 0;
        const QString marque = QString::fromLatin1(c.Nom);
        EXPECT_EQ(MessageLeve([&] { c.Faire(*Distant, cible.Numero, marque, cree); }), QString());
        EXPECT_TRUE(Boucle->DerniereRequete().endsWith(Entier(10) + QByteArray(DonneesAnnexesSimulation)));
        EXPECT_EQ(Lire(cible.Numero), avant);
        EXPECT_EQ(Lire(Porteur), porteur);
        EXPECT_EQ(U()->NombreArticles(), utilisateurs);
        EXPECT_EQ(BaseXi->XiAffectationUtilisateur()->NombreArticles(), affectations);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
        EXPECT_FALSE(Base->GetTransactionCourante());

        // The same call, real, is kept and told.
        Annexes->Donnees = TByteDynArray();
        c.Faire(*Distant, cible.Numero, marque, cree);
        EXPECT_FALSE(Ecoute.Journal.isEmpty());
        Service->ModifierIdentifiantCAS(Porteur, u"cas-pris"_s);
    }
}

// A user the simulation made is not kept, so its number cannot come back: the calling side
// is told that no such user exists, and nothing is left behind.
TEST_F(ServiceUtilisateurDistant, ACreationUnderSimulationGivesBackNoUser)
{
    const int32_t utilisateurs = U()->NombreArticles();
    Annexes->Donnees = Octets(DonneesAnnexesSimulation);
    Ecoute.Journal.clear();
    uint32_t cree = 0;
    EXPECT_THROW(Distant->Creer(QString(), u"Nouveau"_s, QString(), Login(u"nouveau"_s),
                                TypeGenreUtilisateur::GU_Standard, cree),
                 EExceptionArticleInexistant);
    EXPECT_EQ(cree, 0u);
    EXPECT_EQ(U()->NombreArticles(), utilisateurs);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    EXPECT_FALSE(Base->GetTransactionCourante());
}

} // namespace orv
