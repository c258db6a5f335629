// Older ".profils" files, made here by a base that writes the older stored forms: each is read
// with the forms of its version, brought up to date (profile servers become data servers and
// their assignments follow them; group rights go where the file's product puts them) and
// written again as 4.0.0.1.

#include "foundation/ChiffrementTramontis.h"
#include "foundation/Hexa.h"
#include "tables/file/CommandeModificationArticle.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/NetXi.h"
#include "userbase/NetTablesUTIAnciennes.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <type_traits>

namespace orv {
namespace {

// The hexadecimal text of an old fixed form holding ATexte, ciphered with a fixed seed.
template <class TV1>
QString HexaV1(const QString& ATexte)
{
    // The old form is a fixed array: four seed bytes, then the text as UTF-16 code units, low byte
    // first. For "pw" the bytes 4 to 7 are 70 00 77 00 before ciphering.
    TV1 ancien;
    const uint8_t graine[4] = {0x11, 0x22, 0x33, 0x44};
    std::copy(std::begin(graine), std::end(graine), ancien.Octets.begin());
    // The second half of the condition keeps both bytes of a character inside the array. A text
    // that is too long is therefore cut at a whole character instead of overrunning the buffer.
    for (qsizetype i = 0; i < ATexte.size() && 4 + 2 * i + 1 < qsizetype(ancien.Octets.size()); ++i) {
        const char16_t c = ATexte.at(i).unicode();
        ancien.Octets[size_t(4 + 2 * i)] = uint8_t(c & 0xFF);
        ancien.Octets[size_t(4 + 2 * i + 1)] = uint8_t(c >> 8);
    }
    // Ciphering starts after the seed and covers the rest of the array, padding included. The seed
    // stays in clear at the head of the hexadecimal text, and being fixed it makes the result
    // repeatable from one run to the next.
    ChiffrerTampon(ancien.Octets.data() + 4, int(ancien.Octets.size() - 4), graine, 4);
    return OctetsVersHexa(ancien.Octets.data(), int(ancien.Octets.size()));
}

// Fills the fields that the three older user forms have in common. The name, the first name and
// the link to the account are left to the callers, because those forms differ there.
template <class TNet>
void UtilisateurAncien(const TypeUtilisateur& A, TNet& N)
{
    N.Ident = A.Ident;
    // The reading test expects GU_Standard to come back unchanged, so a reader that kept the whole
    // word would fail on the added 0x100.
    N.GenreUtilisateur = uint32_t(A.GenreUtilisateur) | 0x100; // only the low byte counts
    N.LoginUtilisateurHexa = HexaV1<TypeLoginChiffreV1>(A.LoginUtilisateur.GetEnClair());
    N.MotDePasseHexa = HexaV1<TypeMotDePasseChiffreV1>(A.MotDePasse.GetEnClair());
    N.MDPModifiable = A.MDPModifiable;
    N.AdminPotentiel = A.AdminPotentiel;
    N.Email = A.Email;
    N.IdentifiantLDAP = A.IdentifiantLDAP;
}

// The writers of the older forms: what the older programs wrote, from today's records. A
// group's rights of the first kind of client are its stored rights, those of the second its
// rights for the other product.
class TEcritureUtilisateurAvant_3_0_1 : public TNetUtilisateurAvant_3_0_1
{
    ORV_CLASSE(TEcritureUtilisateurAvant_3_0_1, TNetUtilisateurAvant_3_0_1)
public:
    using TNetUtilisateurAvant_3_0_1::ConvertirVersNet;
    using TNetUtilisateurAvant_3_0_1::TNetUtilisateurAvant_3_0_1;
    // The using declaration above keeps the inherited ConvertirVersNet overloads visible; without
    // it this override would hide them by name.
    void ConvertirVersNet(const TypeUtilisateur& A, TypeNetUtilisateurAvant_3_0_1& N, uint32_t, Ref<IErreur>&) override
    {
        UtilisateurAncien(A, N);
        N.NomUtilisateur = A.Nom;
    }
};

class TEcritureUtilisateurAvant_3_0_2 : public TNetUtilisateurAvant_3_0_2
{
    ORV_CLASSE(TEcritureUtilisateurAvant_3_0_2, TNetUtilisateurAvant_3_0_2)
public:
    using TNetUtilisateurAvant_3_0_2::ConvertirVersNet;
    using TNetUtilisateurAvant_3_0_2::TNetUtilisateurAvant_3_0_2;
    void ConvertirVersNet(const TypeUtilisateur& A, TypeNetUtilisateurAvant_3_0_2& N, uint32_t,
                          Ref<IErreur>& E) override
    {
        UtilisateurAncien(A, N);
        N.NomUtilisateur = A.Nom;
        // Records refer to each other by article number in memory but by ident in the file, so the
        // number is looked up in the account table and its ident is what gets stored.
        ResoudreNumero(BaseUTI()->XiOrpheal(), A.NumeroOrpheal, false, N.IdentOrpheal, E);
    }
};

class TEcritureUtilisateurAvant_3_0_3 : public TNetUtilisateurAvant_3_0_3
{
    ORV_CLASSE(TEcritureUtilisateurAvant_3_0_3, TNetUtilisateurAvant_3_0_3)
public:
    using TNetUtilisateurAvant_3_0_3::ConvertirVersNet;
    using TNetUtilisateurAvant_3_0_3::TNetUtilisateurAvant_3_0_3;
    void ConvertirVersNet(const TypeUtilisateur& A, TypeNetUtilisateurAvant_3_0_3& N, uint32_t,
                          Ref<IErreur>& E) override
    {
        UtilisateurAncien(A, N);
        // From this form on, the name is split into separate fields and the CAS identifier is
        // carried. That is what AvecCiviliteEtPrenom stands for in the test table.
        N.Civilite = A.Civilite;
        N.Nom = A.Nom;
        N.Prenom = A.Prenom;
        N.NumTelephoneFixe = A.NumTelephoneFixe;
        N.NumTelephonePortable = A.NumTelephonePortable;
        N.IdentifiantCAS = A.IdentifiantCAS;
        ResoudreNumero(BaseUTI()->XiOrpheal(), A.NumeroOrpheal, false, N.IdentOrpheal, E);
    }
};

// Fills the fields common to the older group forms. Links to an account and a second set of rights
// are added by the callers whose form has them.
template <class TNet>
void GroupeAncien(const TypeGroupeUtilisateurs& A, TNet& N)
{
    N.Ident = A.Ident;
    N.Nom = A.Nom;
    N.Autorisations = uint32_t(A.Autorisations);
    // The older forms have one main set of rights, not one per client. The source's GCM_ZUB rights
    // go in it, and the reader decides from the file's product which client receives them: {0x0F}
    // ends under GCM_ZUB for ORVENTA and under GCM_VIESCOLAIRE for VS.
    N.Droits = A.Droits[TypeGenreClientMetier::GCM_ZUB];
    N.DeconnexionAuto = A.DeconnexionAuto;
    N.DelaiDeconnexion = A.DelaiDeconnexion;
}

class TEcritureGroupeAvant_3_0_1 : public TNetGroupeUtilisateursAvant_3_0_1
{
    ORV_CLASSE(TEcritureGroupeAvant_3_0_1, TNetGroupeUtilisateursAvant_3_0_1)
public:
    using TNetGroupeUtilisateursAvant_3_0_1::ConvertirVersNet;
    using TNetGroupeUtilisateursAvant_3_0_1::TNetGroupeUtilisateursAvant_3_0_1;
    void ConvertirVersNet(const TypeGroupeUtilisateurs& A, TypeNetGroupeUtilisateursAvant_3_0_1& N, uint32_t,
                          Ref<IErreur>&) override
    {
        GroupeAncien(A, N);
    }
};

class TEcritureGroupeAvant_3_0_2 : public TNetGroupeUtilisateursAvant_3_0_2
{
    ORV_CLASSE(TEcritureGroupeAvant_3_0_2, TNetGroupeUtilisateursAvant_3_0_2)
public:
    using TNetGroupeUtilisateursAvant_3_0_2::ConvertirVersNet;
    using TNetGroupeUtilisateursAvant_3_0_2::TNetGroupeUtilisateursAvant_3_0_2;
    void ConvertirVersNet(const TypeGroupeUtilisateurs& A, TypeNetGroupeUtilisateursAvant_3_0_2& N, uint32_t,
                          Ref<IErreur>& E) override
    {
        GroupeAncien(A, N);
        ResoudreNumero(BaseUTI()->XiOrpheal(), A.NumeroOrpheal, false, N.IdentOrpheal, E);
    }
};

class TEcritureGroupeAvant_4_0_0 : public TNetGroupeUtilisateursAvant_4_0_0
{
    ORV_CLASSE(TEcritureGroupeAvant_4_0_0, TNetGroupeUtilisateursAvant_4_0_0)
public:
    using TNetGroupeUtilisateursAvant_4_0_0::ConvertirVersNet;
    using TNetGroupeUtilisateursAvant_4_0_0::TNetGroupeUtilisateursAvant_4_0_0;
    void ConvertirVersNet(const TypeGroupeUtilisateurs& A, TypeNetGroupeUtilisateursAvant_4_0_0& N, uint32_t,
                          Ref<IErreur>& E) override
    {
        GroupeAncien(A, N);
        N.DroitsZUB = A.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE];
        ResoudreNumero(BaseUTI()->XiOrpheal(), A.NumeroOrpheal, false, N.IdentOrpheal, E);
    }
};

// The assignments name profile servers: the data server's ident plus 100 stands for its
// profile.
class TEcritureAffectationAvant_4_0_0 : public TNetAffectationUtilisateurAvant_4_0_0
{
    ORV_CLASSE(TEcritureAffectationAvant_4_0_0, TNetAffectationUtilisateurAvant_4_0_0)
public:
    using TNetAffectationUtilisateurAvant_4_0_0::ConvertirVersNet;
    using TNetAffectationUtilisateurAvant_4_0_0::TNetAffectationUtilisateurAvant_4_0_0;
    void ConvertirVersNet(const TypeAffectationUtilisateur& A, TypeNetAffectationUtilisateur& N, uint32_t,
                          Ref<IErreur>& E) override
    {
        N.Ident = A.Ident;
        ResoudreNumero(BaseUTI()->XiServeurDonnees(), A.NumeroServeurDonnees, true, N.IdentServeurDonnees, E);
        // The shift has to equal the one TEcritureProfilServeur applies to the profiles it writes.
        // With data server ident 1, both the profile and the assignment say 101; if one side
        // changed alone, the assignment would name a profile that is not in the file.
        N.IdentServeurDonnees += 100;
        ResoudreNumero(BaseUTI()->XiUtilisateur(), A.NumeroUtilisateur, true, N.IdentUtilisateur, E);
        ResoudreNumero(BaseUTI()->XiGroupeUtilisateurs(), A.NumeroGroupeUtilisateurs, true, N.IdentGroupeUtilisateurs,
                       E);
    }
};

// The profile servers, one per data server of the writing base (ident plus 100); the data
// servers themselves are not written.
class TEcritureProfilServeur : public TNetProfilServeurAvant_4_0_0
{
    // Writes the "ProfilServeur" table although the source base has no such table in memory: the
    // header and the records are overridden to draw directly on the data servers. EcrireEntete and
    // EcrireDonnee must agree on the number of records.
    ORV_CLASSE(TEcritureProfilServeur, TNetProfilServeurAvant_4_0_0)
public:
    using TNetProfilServeurAvant_4_0_0::TNetProfilServeurAvant_4_0_0;
    void EcrireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        AFormateur->WriteCardinal(0);
        // This count announces the records that EcrireDonnee writes, one for each number in
        // ListeNumeros, so both have to come from the same table in the same state.
        AFormateur->WriteInteger(BaseUTI()->XiServeurDonnees()->NombreArticles());
    }
    void EcrireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        for (uint32_t numero : BaseUTI()->XiServeurDonnees()->ListeNumeros()) {
            TypeServeurDonnees serveur;
            BaseUTI()->XiServeurDonnees()->GetArticle(numero, serveur);
            TypeNetProfilServeurAvant_4_0_0 profil;
            // The profile gets a new ident and takes over the name, the port and the host of the
            // server. The GUID is not copied, which is why the reading test expects a converted
            // server to have a GUID other than {AA}.
            profil.Ident = serveur.Ident + 100;
            profil.Nom = serveur.NomSysteme;
            profil.PortTcpEcoute = serveur.ParametresPublication.PortTcpEcoute;
            profil.PosteHote = serveur.ParametresPublication.NomMachineLocal;
            profil.BaseAssociee = QStringLiteral("perdue.base");
            *static_cast<TypeNetProfilServeurAvant_4_0_0*>(ConteneurNet()->FAdresseValeur) = profil;
            // Each record is preceded by its marker. The profile has been copied into the
            // container's value just above, because EcrireEnregistrement writes what the container
            // holds and not the local variable.
            AFormateur->WriteCardinal(MarqueurArticleEcrit);
            EcrireEnregistrement(AFormateur, ConteneurNet());
        }
    }
};

// A base that writes the forms of the version it is given.
class TNetBaseUTIAncienne : public TNetBaseUTI
{
    ORV_CLASSE(TNetBaseUTIAncienne, TNetBaseUTI)
public:
    using TNetBaseUTI::TNetBaseUTI;
    // CreerNetDonnees picks the stored forms from this value, so it must be set before the tables
    // are created. BaseAncienne does so just before calling NouvelleBase.
    TypeVersion Version;
    TypeVersion GetVersionApplication() override { return Version; }
    void CreerNetDonnees() override
    {
        auto avant = [&](std::initializer_list<uint32_t> ANumeros) { return Version < TypeVersion(ANumeros); };
        InstancierNetTable(TNetOrphealUTI::Classe(), typeid(TXiOrpheal), {}, QStringLiteral("Orpheal"));
        // Before version 4 the profiles take the place of the data servers in the file. They are
        // registered with typeid(void), as there is no table of the base in memory that matches
        // them.
        if (avant({4}))
            InstancierNetTable(TEcritureProfilServeur::Classe(), typeid(void), {}, QStringLiteral("ProfilServeur"));
        else
            InstancierNetTable(TNetServeurDonnees::Classe(), typeid(TXiServeurDonnees), {},
                               QStringLiteral("ServeurDonnees"));
        InstancierNetTable(avant({3, 0, 1})   ? TEcritureUtilisateurAvant_3_0_1::Classe()
                           : avant({3, 0, 2}) ? TEcritureUtilisateurAvant_3_0_2::Classe()
                           : avant({3, 0, 3}) ? TEcritureUtilisateurAvant_3_0_3::Classe()
                                              : TNetUtilisateur::Classe(),
                           typeid(TXiUtilisateur), {}, QStringLiteral("Utilisateur"));
        InstancierNetTable(avant({3, 0, 1})   ? TEcritureGroupeAvant_3_0_1::Classe()
                           : avant({3, 0, 2}) ? TEcritureGroupeAvant_3_0_2::Classe()
                           : avant({4, 0, 0}) ? TEcritureGroupeAvant_4_0_0::Classe()
                                              : TNetGroupeUtilisateurs::Classe(),
                           typeid(TXiGroupeUtilisateurs), {}, QStringLiteral("GroupeUtilisateurs"));
        // This switch must use the same threshold as the profile table above, since the shifted
        // idents make sense when the profiles are in the file too.
        InstancierNetTable(avant({4}) ? TEcritureAffectationAvant_4_0_0::Classe()
                                      : TNetAffectationUtilisateur::Classe(),
                           typeid(TXiAffectationUtilisateur), {}, QStringLiteral("AffectationUtilisateur"));
        // The call goes straight to TNetBaseTrans and passes over TNetBaseUTI's own version,
        // because the tables have already been chosen here.
        TNetBaseTrans::CreerNetDonnees();
    }
};

// The older base: one online account, one data server, a group with rights for both kinds of
// client, a user with every field the older forms may carry, one assignment. It stays alive so
// that the changes its program appended after the image can be made from it.
struct BaseAncienne
{
    explicit BaseAncienne(const TypeVersion& AVersion)
    {
        // The version comes first: NouvelleBase works with the tables of that version, and a later
        // change of this field would not alter forms already instantiated.
        Base->Version = AVersion;
        Ref<IErreur> erreur;
        Base->NouvelleBase(true, erreur);
        EXPECT_FALSE(erreur);
        TypeOrpheal compte;
        InitialiserArticle(compte);
        compte.Email = QStringLiteral("c@exemple.fr");
        // The records are created in the order of their links: the account, the server, the group,
        // the user, then the assignment. Each CreerArticle returns the number that later records
        // need.
        Compte = BaseXi->XiOrpheal()->CreerArticle(compte);
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = QStringLiteral("{AA}");
        serveur.NomSysteme = QStringLiteral("Campus");
        serveur.ParametresPublication.PortTcpEcoute = QStringLiteral("49310");
        serveur.ParametresPublication.NomMachineLocal = QStringLiteral("hote1");
        Serveur = BaseXi->XiServeurDonnees()->CreerArticle(serveur);
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Nom = QStringLiteral("Scolarité");
        groupe.Autorisations = TypeGenreAutorisation::GA_Consult;
        // The two sets of rights are different on purpose, {0x0F} and {0xF0}, so that a reader
        // that swaps or merges them gives a visibly wrong result.
        groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {0x0F};
        groupe.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = {0xF0};
        groupe.NumeroOrpheal = Compte;
        Groupe = BaseXi->XiGroupeUtilisateurs()->CreerArticle(groupe);
        TypeUtilisateur utilisateur;
        InitialiserArticle(utilisateur);
        utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        utilisateur.LoginUtilisateur = essai_uti::Login(QStringLiteral("martin"));
        utilisateur.MotDePasse.SetEnClair(QStringLiteral("pw"));
        utilisateur.Civilite = QStringLiteral("M.");
        utilisateur.Nom = QStringLiteral("Martin");
        utilisateur.Prenom = QStringLiteral("Jules");
        utilisateur.NumTelephoneFixe = QStringLiteral("0102");
        utilisateur.IdentifiantCAS = QStringLiteral("cas1");
        utilisateur.IdentifiantLDAP = QStringLiteral("uid=martin");
        utilisateur.NumeroOrpheal = Compte;
        Utilisateur = BaseXi->XiUtilisateur()->CreerArticle(utilisateur);
        Affecter(Utilisateur);
    }
    // The structure owns its two bases, and Base keeps working on the object held by BaseXi, so a
    // copy is ruled out.
    BaseAncienne(const BaseAncienne&) = delete;
    BaseAncienne& operator=(const BaseAncienne&) = delete;
    ~BaseAncienne()
    {
        // Base was built on the pointer held by BaseXi and is released first, so that it does not
        // outlive the tables it refers to.
        Base.reset();
        BaseXi.reset();
    }

    // Ties a user to the one server and the one group of this base. It reads Serveur and Groupe,
    // so it can be called once both have been created; the tail test calls it again for a second
    // user.
    uint32_t Affecter(uint32_t AUtilisateur)
    {
        TypeAffectationUtilisateur affectation;
        InitialiserArticle(affectation);
        affectation.NumeroServeurDonnees = Serveur;
        affectation.NumeroGroupeUtilisateurs = Groupe;
        affectation.NumeroUtilisateur = AUtilisateur;
        return BaseXi->XiAffectationUtilisateur()->CreerArticle(affectation);
    }
    // Gives the image of the base as it stands at the call. A test that wants changes to appear in
    // the tail and not in the image has to take the image before making them.
    QByteArray Octets() { return OctetsEcritsUTI(Base.get()); }
    // The "CMD" section the older program appended for that change of the article, in the
    // stored form of its version (for a deletion, made before the article goes).
    QByteArray Commande(const char* AItem, TypeNetCommande AGenre, uint32_t ANumero)
    {
        // AItem must be a name that CreerNetDonnees gave to InstancierNetTable, such as
        // "Utilisateur"; the item found under it brings the stored form that the command will use.
        auto* item = dynamic_cast<TNetXi*>(Base->GetNetDonneeParNom(QString::fromLatin1(AItem)));
        EXPECT_NE(item, nullptr) << AItem;
        // The command is built from the item, the kind of change and the article's number, not
        // from a copy of the article. A creation or a modification must therefore already have
        // been made in the base when this is called.
        TObjetPossede<TCommandeModificationArticle> commande(
            Creer<TCommandeModificationArticle>(item, AGenre, ANumero));
        TypeCommandeSerialisee serialisee;
        Base->GetLectureEcritureCommandes()->SerialiserCommande(commande.get(), serialisee);
        // This constructor of QByteArray copies the bytes, so the result stays valid after the
        // local stream is gone.
        return QByteArray(reinterpret_cast<const char*>(serialisee.Flux.data()), serialisee.Flux.Length());
    }

    // Members are initialised in the order of their declaration, and Base takes pointers to the
    // two before it. Moving Base above them would hand it pointers that are not yet set.
    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();
    TObjetPossede<TBaseXiUTI> BaseXi{Creer<TBaseXiUTI>(0)};
    TObjetPossede<TNetBaseUTIAncienne> Base{
        Creer<TNetBaseUTIAncienne>(0u, nullptr, Instanciateur.get(), 0u, BaseXi.get())};
    uint32_t Compte = 0;
    uint32_t Serveur = 0;
    uint32_t Groupe = 0;
    uint32_t Utilisateur = 0;
};

// The base lives just long enough to be written. Tests that also need commands from it keep a
// BaseAncienne of their own.
QByteArray FichierAncien(const TypeVersion& AVersion)
{
    return BaseAncienne(AVersion).Octets();
}

// What a read of the older file must give.
struct CasFichierAncien
{
    TypeVersion Version;
    bool AvecCiviliteEtPrenom;
    bool AvecCompte;
    std::vector<uint8_t> DroitsZUB;
    std::vector<uint8_t> DroitsVS;
    bool ConnexionZUB;
};

TEST(FichiersAnciens, AreReadWithTheFormsOfTheirVersionAndWrittenAsCurrent)
{
    const QString orventa = QStringLiteral("ORVENTA");
    const QString autre = QStringLiteral("VS");
    const CasFichierAncien cas[] = {
        {TypeVersion({1, 0, 0, 1}, orventa), false, false, {0x0F}, {}, true},
        {TypeVersion({3, 0, 1, 0}, orventa), false, true, {0x0F}, {}, true},
        {TypeVersion({3, 0, 1, 0}, autre), false, true, {}, {0x0F}, false},
        {TypeVersion({3, 0, 2, 0}, orventa), true, true, {0x0F}, {}, true},
        {TypeVersion({3, 0, 2, 0}, autre), true, true, {0xF0}, {0x0F}, false},
        {TypeVersion({3, 9}, orventa), true, true, {0x0F}, {}, true},
        {TypeVersion({4, 0, 0, 0}, orventa), true, true, {0x0F}, {0xF0}, false},
    };
    for (const CasFichierAncien& c : cas) {
        const std::string nom = (c.Version.NomApplication + QLatin1Char(' ') +
                                 QString::number(c.Version.Numeros.size() > 1 ? c.Version.Numeros[1] : 0))
                                    .toStdString() +
                                " " + std::to_string(c.Version.Numeros[0]) + "." +
                                std::to_string(c.Version.Numeros.size() > 2 ? c.Version.Numeros[2] : 0);
        const QByteArray octets = FichierAncien(c.Version);
        // The table's name appears in the bytes, so this confirms that the writer really produced
        // an older file before the reader is judged on it.
        EXPECT_EQ(octets.contains("ProfilServeur"), c.Version < TypeVersion({4})) << nom;

        PaireUTI relue;
        // The reader's own product is ORVENTA, and VS is named beside it because the table
        // contains files of both products.
        relue.Base->DefinirVersionApplication(orventa, 1, {autre});
        Ref<IErreur> erreur;
        LireOctetsUTI(relue.Base.get(), octets, erreur);
        EXPECT_FALSE(erreur) << nom << " " << MessagesErreurUTI(erreur).toStdString();
        relue.Base->SetVersion(relue.Base->GetVersionApplication(), false);
        TBaseXiUTI& base = *relue.BaseXi;

        // Read with every table large enough to be read ahead on another thread, the file gives
        // the same base (an older form is read by this thread still).
        {
            // These settings are static and so shared by every base in the process. The guard puts
            // the former values back when the block ends, so neither the rest of this loop nor
            // another test reads with a threshold of 1.
            const int32_t seuil = TNetXi::SeuilLectureEnAvance();
            const int32_t lot = TNetXi::ArticlesParLotEnAvance();
            TNetXi::SetLectureEnAvance(1, 1);
            auto remettre = qScopeGuard([&] { TNetXi::SetLectureEnAvance(seuil, lot); });
            PaireUTI enAvance;
            enAvance.Base->DefinirVersionApplication(orventa, 1, {autre});
            Ref<IErreur> erreurEnAvance;
            LireOctetsUTI(enAvance.Base.get(), octets, erreurEnAvance);
            // The messages are compared rather than the error objects, since each reading produces
            // its own.
            EXPECT_EQ(MessagesErreurUTI(erreurEnAvance), MessagesErreurUTI(erreur)) << nom;
            TBaseXiUTI& autreBase = *enAvance.BaseXi;
            // Compares one table of both bases, article by article. The third argument is an empty
            // article that gives the type and serves as a reading buffer. The lists of numbers are
            // compared first, because the loop then reads the second table with the numbers of the
            // first.
            const auto memes = [&](auto* AUne, auto* AAutre, auto AArticle) {
                const TCardinalDynArray une = AUne->ListeNumeros();
                const TCardinalDynArray autres = AAutre->ListeNumeros();
                ASSERT_EQ(std::vector<uint32_t>(une.begin(), une.end()),
                          std::vector<uint32_t>(autres.begin(), autres.end()))
                    << nom;
                for (const uint32_t numero : une) {
                    auto autre = AArticle;
                    AUne->GetArticle(numero, AArticle);
                    AAutre->GetArticle(numero, autre);
                    // An older form's ciphered values are ciphered again under a seed drawn at the
                    // conversion: they are compared in clear.
                    if constexpr (std::is_same_v<decltype(autre), TypeUtilisateur>) {
                        EXPECT_EQ(AArticle.LoginUtilisateur.GetEnClair(), autre.LoginUtilisateur.GetEnClair()) << nom;
                        EXPECT_EQ(AArticle.MotDePasse.GetEnClair(), autre.MotDePasse.GetEnClair()) << nom;
                        // Once their clear texts are known to match, the ciphered values are made
                        // identical, so that the general comparison below judges the remaining
                        // fields and does not fail on different seeds.
                        autre.LoginUtilisateur = AArticle.LoginUtilisateur;
                        autre.MotDePasse = AArticle.MotDePasse;
                    }
                    EXPECT_TRUE(AArticle == autre) << nom;
                }
            };
            memes(base.XiUtilisateur(), autreBase.XiUtilisateur(), TypeUtilisateur());
            memes(base.XiAffectationUtilisateur(), autreBase.XiAffectationUtilisateur(), TypeAffectationUtilisateur());
            memes(base.XiGroupeUtilisateurs(), autreBase.XiGroupeUtilisateurs(), TypeGroupeUtilisateurs());
        }

        // The count is asserted and not merely expected, because the next step takes the first
        // number of the list. The same precaution precedes the users, the groups and the
        // assignments.
        ASSERT_EQ(base.XiServeurDonnees()->NombreArticles(), 1) << nom;
        TypeServeurDonnees serveur;
        base.XiServeurDonnees()->GetArticle(base.XiServeurDonnees()->ListeNumeros()[0], serveur);
        EXPECT_EQ(serveur.NomSysteme, QStringLiteral("Campus")) << nom;
        EXPECT_EQ(serveur.ParametresPublication.PortTcpEcoute, QStringLiteral("49310")) << nom;
        EXPECT_EQ(serveur.ParametresPublication.NomMachineLocal, QStringLiteral("hote1")) << nom;
        EXPECT_EQ(serveur.Etat, TypeEtatServeur::ES_Arrete) << nom;
        // A server made from a profile takes its published name from the profile's name, "Campus",
        // and has to receive a new GUID. From version 4 on, the data server is in the file itself
        // and neither point applies.
        if (c.Version < TypeVersion({4})) {
            EXPECT_EQ(serveur.NomPublie, QStringLiteral("Campus")) << nom;
            EXPECT_NE(serveur.GUID, QStringLiteral("{AA}")) << nom;
        }

        ASSERT_EQ(base.XiUtilisateur()->NombreArticles(), 1) << nom;
        TypeUtilisateur utilisateur;
        base.XiUtilisateur()->GetArticle(base.XiUtilisateur()->ListeNumeros()[0], utilisateur);
        EXPECT_EQ(utilisateur.GenreUtilisateur, TypeGenreUtilisateur::GU_Standard) << nom;
        EXPECT_EQ(utilisateur.LoginUtilisateur.GetEnClair(), QStringLiteral("martin")) << nom;
        EXPECT_EQ(utilisateur.MotDePasse.GetEnClair(), QStringLiteral("pw")) << nom;
        EXPECT_EQ(utilisateur.Nom, QStringLiteral("Martin")) << nom;
        // A form without the field has to give an empty text, not a leftover or a piece of the
        // name.
        EXPECT_EQ(utilisateur.Prenom, c.AvecCiviliteEtPrenom ? QStringLiteral("Jules") : QString()) << nom;
        EXPECT_EQ(utilisateur.IdentifiantCAS, c.AvecCiviliteEtPrenom ? QStringLiteral("cas1") : QString()) << nom;
        EXPECT_EQ(utilisateur.IdentifiantLDAP, QStringLiteral("uid=martin")) << nom;
        // The account's number may change from one base to another, so the test asks whether there
        // is a link and not which number it bears. The group is checked in the same way further
        // down.
        EXPECT_EQ(utilisateur.NumeroOrpheal != 0, c.AvecCompte) << nom;

        ASSERT_EQ(base.XiGroupeUtilisateurs()->NombreArticles(), 1) << nom;
        TypeGroupeUtilisateurs groupe;
        base.XiGroupeUtilisateurs()->GetArticle(base.XiGroupeUtilisateurs()->ListeNumeros()[0], groupe);
        EXPECT_EQ(groupe.Droits[TypeGenreClientMetier::GCM_ZUB], c.DroitsZUB) << nom;
        EXPECT_EQ(groupe.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE], c.DroitsVS) << nom;
        // The right to connect is deduced at the conversion: the client favoured by the file's
        // product is let in and the other is not. The two expectations are exact opposites.
        if (c.Version < TypeVersion({4})) {
            EXPECT_EQ(groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB], c.ConnexionZUB) << nom;
            EXPECT_EQ(groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE], !c.ConnexionZUB) << nom;
        }
        EXPECT_EQ(groupe.NumeroOrpheal != 0, c.AvecCompte) << nom;

        ASSERT_EQ(base.XiAffectationUtilisateur()->NombreArticles(), 1) << nom;
        TypeAffectationUtilisateur affectation;
        base.XiAffectationUtilisateur()->GetArticle(base.XiAffectationUtilisateur()->ListeNumeros()[0], affectation);
        // The file's assignment named a profile by its shifted ident. Finding the number of the
        // one data server here proves that the link was carried over when the profile was
        // converted.
        EXPECT_EQ(affectation.NumeroServeurDonnees, base.XiServeurDonnees()->ListeNumeros()[0]) << nom;

        // Written again, the file is of today's forms and version.
        const QByteArray recrits = OctetsEcritsUTI(relue.Base.get());
        EXPECT_FALSE(recrits.contains("ProfilServeur")) << nom;
        PaireUTI actuelle;
        LireOctetsUTI(actuelle.Base.get(), recrits, erreur);
        EXPECT_FALSE(erreur) << nom;
        EXPECT_EQ(actuelle.Base->GetVersionFichier(), TypeVersion({4, 0, 0, 1}, orventa)) << nom;
        // Reading today's file and writing it again must give the same bytes. This shows that the
        // conversion is finished after one pass and that nothing in the writing varies from run to
        // run.
        EXPECT_EQ(OctetsEcritsUTI(actuelle.Base.get()), recrits) << nom;
    }
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// Notes what the reading hands it.
class TInterventionsEssai : public TObjetInterfacable, public IInterventionsBaseUtilisateurs
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    TInterventionsEssai() : TObjetInterfacable(true) {}
    QStringList Journal;
    // Each callback adds one line to Journal, so the tests check in a single comparison which ones
    // were called, with which group and in what order.
    void AdapterGroupeAdministrateurs(IInfosNetBase&, TypeGroupeUtilisateurs& AGroupe) override
    {
        Journal << QStringLiteral("Admin ") + AGroupe.Nom;
    }
    void AdapterDroitsGroupe(IInfosNetBase&, TypeGroupeUtilisateurs& AGroupe) override
    {
        Journal << QStringLiteral("Droits ") + AGroupe.Nom;
        // The added byte leaves a trace in the group itself. The test can then tell that the
        // reader stored the group after the intervention and did not work on a discarded copy.
        AGroupe.Droits[TypeGenreClientMetier::GCM_ZUB].push_back(0xAA);
    }
    void ApresLectureBase(const TypeVersion& AVersion) override
    {
        // A version without numbers is noted as 0 instead of reading past the end of an empty
        // list.
        Journal << QStringLiteral("Base %1").arg(AVersion.Numeros.empty() ? 0 : AVersion.Numeros[0]);
    }
};

TEST(FichiersAnciens, GroupsReadAreHandedToTheInterventionsByLevelAndVersion)
{
    // The same ordinary group is read from an older file and from one of today. The rights are
    // handed over for adaptation in the first case alone, while the end of the reading is
    // announced in both.
    const struct
    {
        TypeVersion Version;
        QStringList Attendu;
    } cas[] = {
        {TypeVersion({3, 0, 2, 0}, QStringLiteral("ORVENTA")),
         {QStringLiteral("Droits Scolarité"), QStringLiteral("Base 3")}},
        {TypeVersion({4, 0, 0, 1}, QStringLiteral("ORVENTA")), {QStringLiteral("Base 4")}},
    };
    for (const auto& c : cas) {
        PaireUTI relue;
        Ref<TInterventionsEssai> interventions = CreerRef<TInterventionsEssai>();
        // The interventions must be in place before the reading, since they are called in the
        // course of it.
        relue.Base->SetInterventions(interventions.get());
        Ref<IErreur> erreur;
        LireOctetsUTI(relue.Base.get(), FichierAncien(c.Version), erreur);
        EXPECT_FALSE(erreur) << MessagesErreurUTI(erreur).toStdString();
        EXPECT_EQ(interventions->Journal, c.Attendu);
        TypeGroupeUtilisateurs groupe;
        relue.BaseXi->XiGroupeUtilisateurs()->GetArticle(relue.BaseXi->XiGroupeUtilisateurs()->ListeNumeros()[0],
                                                         groupe);
        // Two lines in the journal mean that the rights were adapted: {0x0F} has become {0x0F,
        // 0xAA}, hence a size of 2. Otherwise the rights are as written and the size is 1.
        EXPECT_EQ(groupe.Droits[TypeGenreClientMetier::GCM_ZUB].size(), c.Attendu.size() == 2 ? 2u : 1u);
    }
}

} // namespace
} // namespace orv

namespace orv {
namespace {

TEST(FichiersAnciens, TheAdministratorsGroupGoesToItsOwnInterventionWhateverTheVersion)
{
    // The file is written in today's forms, for which an ordinary group gets no callback, as the
    // test above shows. A callback here can then be due only to the group's GA_Admin level.
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Administration");
    groupe.Autorisations = TypeGenreAutorisation::GA_Admin;
    source.BaseXi->XiGroupeUtilisateurs()->CreerArticle(groupe);
    const QByteArray octets = OctetsEcritsUTI(source.Base.get());

    PaireUTI relue;
    Ref<TInterventionsEssai> interventions = CreerRef<TInterventionsEssai>();
    relue.Base->SetInterventions(interventions.get());
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    EXPECT_FALSE(erreur) << MessagesErreurUTI(erreur).toStdString();
    // The group's line comes first because the base is announced once its contents have been read.
    // There is no "Droits" line: this group goes to its own callback and not to both.
    EXPECT_EQ(interventions->Journal, QStringList({QStringLiteral("Admin Administration"), QStringLiteral("Base 4")}));
}

} // namespace
} // namespace orv

namespace orv {
namespace {

QByteArray Contenu(const QString& ANom)
{
    QFile fichier(ANom);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << ANom.toStdString();
    return fichier.readAll();
}

// This returns nothing because ASSERT leaves the function with a bare return. The file is
// truncated so that no bytes of earlier contents can follow the new ones.
void Ecrire(const QString& ANom, const QByteArray& AOctets)
{
    QFile fichier(ANom);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ANom.toStdString();
    ASSERT_EQ(fichier.write(AOctets), AOctets.size());
}

// The inode tells a file replaced by another from one that was extended: it changes when a new
// file takes over the name and stays the same when bytes are appended.
ino_t InodeFichiersAnciens(const QString& ANom)
{
    struct stat etat
    {};
    EXPECT_EQ(::stat(QFile::encodeName(ANom).constData(), &etat), 0);
    return etat.st_ino;
}

// The four numbers of the version in a file's header.
std::vector<uint32_t> VersionEntete(const QByteArray& AOctets)
{
    std::vector<uint32_t> numeros(4);
    // The four numbers take up bytes 260 to 275, hence the minimum size of 276. A shorter content
    // gives four zeros, which do not match the version that the test expects.
    if (AOctets.size() >= 276)
        std::memcpy(numeros.data(), AOctets.constData() + 260, 16);
    return numeros;
}

TypeUtilisateur UtilisateurParLogin(TBaseXiUTI& ABase, const char* ALogin)
{
    TypeUtilisateur utilisateur;
    // Number 0 means that no user has this login. The article is then returned as constructed, and
    // the test recognises it by an Ident of 0.
    const uint32_t numero = ABase.XiUtilisateur()->NumeroParLogin(essai_uti::Login(QString::fromLatin1(ALogin)));
    if (numero != 0)
        ABase.XiUtilisateur()->GetArticle(numero, utilisateur);
    return utilisateur;
}

// A file of an older version followed by the changes its program appended (in the stored forms
// of that version): today's reader replays them with those forms, then converts. The file keeps
// its older image until the first change, which rewrites it whole as today's version; only then
// are changes appended, so that no appended record of today's form follows an older image.
TEST(FichiersAnciens, ATailOfCommandsIsReplayedBeforeTheConversionAndNothingIsAppendedToTheOlderImage)
{
    const struct
    {
        TypeVersion Version;
    } cas[] = {
        {TypeVersion({3, 0, 2, 0}, QStringLiteral("ORVENTA"))},
        {TypeVersion({3, 9}, QStringLiteral("ORVENTA"))},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Version.Numeros[1]);
        // The source base stays alive for the whole turn of the loop, as each command is
        // serialised from its current contents.
        BaseAncienne ancienne(c.Version);
        // The image is taken before any of the changes below, so the file has them in its tail
        // alone. If the replay were skipped, the old e-mail and a single user would show.
        QByteArray octets = ancienne.Octets();
        TBaseXiUTI& source = *ancienne.BaseXi;
        // A user's e-mail changed, a user created with an assignment, a group's rights changed,
        // a user created then deleted.
        TypeUtilisateur martin;
        source.XiUtilisateur()->GetArticle(ancienne.Utilisateur, martin);
        martin.Email = QStringLiteral("neuf@exemple.fr");
        // The change is made in the source first and its command is taken next, because the
        // command stores the article as it then is. The same order holds for the creations that
        // follow.
        source.XiUtilisateur()->ModifierArticle(ancienne.Utilisateur, martin);
        octets += ancienne.Commande("Utilisateur", TypeNetCommande::M, ancienne.Utilisateur);
        TypeUtilisateur durand;
        InitialiserArticle(durand);
        durand.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        durand.LoginUtilisateur = essai_uti::Login(QStringLiteral("durand"));
        durand.MotDePasse.SetEnClair(QStringLiteral("pw2"));
        durand.Nom = QStringLiteral("Durand");
        const uint32_t numeroDurand = source.XiUtilisateur()->CreerArticle(durand);
        octets += ancienne.Commande("Utilisateur", TypeNetCommande::C, numeroDurand);
        // The assignment is created while the argument is evaluated, so it exists by the time its
        // command is made. It comes after the command that creates durand, whom it refers to when
        // the tail is replayed.
        octets += ancienne.Commande("AffectationUtilisateur", TypeNetCommande::C, ancienne.Affecter(numeroDurand));
        TypeGroupeUtilisateurs groupe;
        source.XiGroupeUtilisateurs()->GetArticle(ancienne.Groupe, groupe);
        // The value {0x33} is neither of the sets written in the image, so finding it after the
        // conversion shows that the command was applied and that its rights went through the same
        // choice of client.
        groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {0x33};
        source.XiGroupeUtilisateurs()->ModifierArticle(ancienne.Groupe, groupe);
        octets += ancienne.Commande("GroupeUtilisateurs", TypeNetCommande::M, ancienne.Groupe);
        TypeUtilisateur passager;
        InitialiserArticle(passager);
        passager.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        passager.LoginUtilisateur = essai_uti::Login(QStringLiteral("passager"));
        passager.Nom = QStringLiteral("Passager");
        const uint32_t numeroPassager = source.XiUtilisateur()->CreerArticle(passager);
        octets += ancienne.Commande("Utilisateur", TypeNetCommande::C, numeroPassager);
        // The deletion command is taken while the article is still there, since its number has to
        // be resolved; the source loses the article just after.
        octets += ancienne.Commande("Utilisateur", TypeNetCommande::S, numeroPassager);
        source.XiUtilisateur()->SupprimerArticle(numeroPassager);

        QTemporaryDir dossier;
        const QString nom = dossier.filePath(QStringLiteral("base.profils"));
        Ecrire(nom, octets);
        // These checks are run on the base just opened and again on the one read back from the
        // rewritten file. They leave out durand's e-mail, which changes between the two.
        auto verifier = [&](TBaseXiUTI& ABase) {
            EXPECT_EQ(UtilisateurParLogin(ABase, "martin").Email, QStringLiteral("neuf@exemple.fr"));
            const TypeUtilisateur lu = UtilisateurParLogin(ABase, "durand");
            EXPECT_EQ(lu.Nom, QStringLiteral("Durand"));
            EXPECT_EQ(lu.MotDePasse.GetEnClair(), QStringLiteral("pw2"));
            EXPECT_EQ(UtilisateurParLogin(ABase, "passager").Ident, 0u);
            // The image's martin and the tail's durand make two; passager, created and then
            // deleted within the tail, must not count.
            EXPECT_EQ(ABase.XiUtilisateur()->NombreArticles(), 2);
            // The new user's assignment follows the old profile to its new data server.
            ASSERT_EQ(ABase.XiServeurDonnees()->NombreArticles(), 1);
            ASSERT_EQ(ABase.XiAffectationUtilisateur()->NombreArticles(), 2);
            for (uint32_t numero : ABase.XiAffectationUtilisateur()->ListeNumeros()) {
                TypeAffectationUtilisateur affectation;
                ABase.XiAffectationUtilisateur()->GetArticle(numero, affectation);
                EXPECT_EQ(affectation.NumeroServeurDonnees, ABase.XiServeurDonnees()->ListeNumeros()[0]);
            }
            TypeGroupeUtilisateurs lu2;
            ABase.XiGroupeUtilisateurs()->GetArticle(ABase.XiGroupeUtilisateurs()->ListeNumeros()[0], lu2);
            EXPECT_EQ(lu2.Droits[TypeGenreClientMetier::GCM_ZUB], std::vector<uint8_t>({0x33}));
        };

        PaireUTI relue;
        Ref<IErreur> erreur;
        // The file is opened by name here, not read from bytes in memory, because what follows
        // concerns what the base does to the file on disk.
        relue.Base->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        ASSERT_TRUE(relue.Base->EstChargee());
        EXPECT_FALSE(erreur) << MessagesErreurUTI(erreur).toStdString();
        verifier(*relue.BaseXi);
        // The base in memory is already converted, but the file is not: it must still be marked
        // for conversion and its bytes must be exactly those written above, since opening alone
        // may not alter it.
        EXPECT_TRUE(relue.Base->ImageAConvertir());
        EXPECT_EQ(Contenu(nom), octets);

        // The first change rewrites the file whole, in today's version; the next is appended.
        const ino_t avant = InodeFichiersAnciens(nom);
        TypeUtilisateur changement = UtilisateurParLogin(*relue.BaseXi, "durand");
        changement.Email = QStringLiteral("d@exemple.fr");
        relue.BaseXi->XiUtilisateur()->ModifierArticle(
            relue.BaseXi->XiUtilisateur()->NumeroParLogin(essai_uti::Login(QStringLiteral("durand"))), changement);
        EXPECT_FALSE(relue.Base->ImageAConvertir());
        EXPECT_NE(InodeFichiersAnciens(nom), avant);
        EXPECT_EQ(VersionEntete(Contenu(nom)), std::vector<uint32_t>({4, 0, 0, 1}));
        // An empty tail shows that this first change went into the new image and was not also
        // appended, which would replay it at the next opening.
        EXPECT_EQ(relue.Base->TailleQueue(), 0);
        const ino_t image = InodeFichiersAnciens(nom);
        changement.Email = QStringLiteral("d2@exemple.fr");
        relue.BaseXi->XiUtilisateur()->ModifierArticle(
            relue.BaseXi->XiUtilisateur()->NumeroParLogin(essai_uti::Login(QStringLiteral("durand"))), changement);
        // The second change leaves the same file in place and lengthens its tail. Both checks are
        // needed: the inode rules out another rewriting, and the tail's size proves that the
        // change was recorded.
        EXPECT_EQ(InodeFichiersAnciens(nom), image);
        EXPECT_GT(relue.Base->TailleQueue(), 0);
        // The file is closed before another base opens it under the same name.
        relue.Base->GetFichier()->Fermer();

        PaireUTI finale;
        finale.Base->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        ASSERT_TRUE(finale.Base->EstChargee());
        EXPECT_FALSE(erreur) << MessagesErreurUTI(erreur).toStdString();
        // The file now holds an image of today's version followed by one appended change. No
        // conversion is pending, the replayed contents are still there, and "d2" rather than "d"
        // shows that the tail was read over the image.
        EXPECT_FALSE(finale.Base->ImageAConvertir());
        verifier(*finale.BaseXi);
        EXPECT_EQ(UtilisateurParLogin(*finale.BaseXi, "durand").Email, QStringLiteral("d2@exemple.fr"));
    }
}

} // namespace
} // namespace orv
