// The bytes of a ".profils" file holding one article of every table, every field set to a value
// of its own, ciphered values under fixed seeds: pinned as the program wrote them, so that the
// way records reach their stored forms may change without a byte of the file changing. The
// file read back gives the same records and the same bytes again; an enumeration outside its
// values leaves its article out, the field named.

#include "foundation/ChiffrementTramontis.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <QScopeGuard>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace orv {
namespace {

template <class T>
T ValeurChiffreeFixe(const QString& ATexte, uint32_t AGraine, uint32_t AMode)
{
    T valeur;
    valeur.FValeurChiffree = ChiffrerOctetsAvecGraine(ATexte.toUtf8(), AGraine);
    valeur.FModeComparaison = AMode;
    return valeur;
}

TypeParametresPublication PublicationComplete(const QString& APrefixe)
{
    TypeParametresPublication p;
    p.AdresseIPEcoute = APrefixe + QStringLiteral("-ecoute");
    p.PortTcpEcoute = QStringLiteral("49301");
    p.AdresseIPEcouteAdmin = APrefixe + QStringLiteral("-admin");
    p.PortTcpAdmin = QStringLiteral("49302");
    p.Chiffre = true;
    p.Racine = QStringLiteral("/racine");
    p.AdressesIPLocale = {QStringLiteral("192.168.1.4"), QStringLiteral("fe80::1")};
    p.NomMachineLocal = QStringLiteral("poste");
    p.AdressePublique = QStringLiteral("ov.exemple.fr");
    p.PortTcpPublic = QStringLiteral("443");
    p.DateDerniereUtilisation = TDateTime(45000.25);
    return p;
}

// A base without identifier (nothing drawn at random in its file) filled with one article of
// each table.
struct BaseRemplieFixe
{
    BaseRemplieFixe()
    {
        BaseXi.reset(Creer<TBaseXiUTI>(0));
        Base.reset(
            Creer<TNetBaseUTI>(0u, nullptr, Instanciateur.get(), 1u << OptionNetBase_SansIdentifiant, BaseXi.get()));
        Base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {});
        Ref<IErreur> erreur;
        Base->NouvelleBase(true, erreur);
        EXPECT_FALSE(erreur);
    }
    ~BaseRemplieFixe()
    {
        Base.reset();
        BaseXi.reset();
    }

    void Remplir()
    {
        TBaseXiUTI& b = *BaseXi;
        InitialiserArticle(Compte);
        Compte.Email = QStringLiteral("compte@exemple.fr");
        Compte.MotDePasse = ValeurChiffreeFixe<TypeMotDePasseChiffre>(QStringLiteral("secret"), 0x11121314, 0);
        Compte.Guid = QStringLiteral("{C0}");
        Compte.Etat = TypeEtatOrpheal::ELE_EchecModification;
        Compte.Details = QStringLiteral("détails");
        const uint32_t nCompte = b.XiOrpheal()->CreerArticle(Compte);
        b.XiOrpheal()->GetArticle(nCompte, Compte);

        InitialiserArticle(Serveur);
        Serveur.GUID = QStringLiteral("{0A}");
        Serveur.NomSysteme = QStringLiteral("Planning");
        Serveur.NomPublie = QStringLiteral("Lycée");
        Serveur.FichierBase = QStringLiteral("base.ov");
        Serveur.ParametresPublication = PublicationComplete(QStringLiteral("donnees"));
        const uint32_t nServeur = b.XiServeurDonnees()->CreerArticle(Serveur);
        b.XiServeurDonnees()->GetArticle(nServeur, Serveur);

        InitialiserArticle(Secondaire);
        Secondaire.GUID = QStringLiteral("{0B}");
        Secondaire.NomPublie = QStringLiteral("web");
        Secondaire.Genre = TypeGenreServeurSecondaire::GSS_Relais;
        Secondaire.NumeroServeurDonnees = nServeur;
        Secondaire.ParametresPublication = PublicationComplete(QStringLiteral("relais"));
        b.XiServeurSecondaire()->GetArticle(b.XiServeurSecondaire()->CreerArticle(Secondaire), Secondaire);

        InitialiserArticle(Groupe);
        Groupe.Nom = QStringLiteral("Secrétariat");
        Groupe.Autorisations = TypeGenreAutorisation::GA_ModifRestreinte;
        Groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE] = true;
        Groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {1, 2, 3};
        Groupe.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = {0xFF, 0x80};
        Groupe.DeconnexionAuto = true;
        Groupe.DelaiDeconnexion = 600;
        Groupe.NumeroOrpheal = nCompte;
        const uint32_t nGroupe = b.XiGroupeUtilisateurs()->CreerArticle(Groupe);
        b.XiGroupeUtilisateurs()->GetArticle(nGroupe, Groupe);

        InitialiserArticle(Utilisateur);
        Utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_SSO;
        Utilisateur.Civilite = QStringLiteral("Mme");
        Utilisateur.Nom = QStringLiteral("Durand");
        Utilisateur.Prenom = QStringLiteral("Élise");
        Utilisateur.LoginUtilisateur = ValeurChiffreeFixe<TypeLoginChiffre>(QStringLiteral("durand"), 0x01020304, 1);
        Utilisateur.MotDePasse = ValeurChiffreeFixe<TypeMotDePasseChiffre>(QStringLiteral("mdp"), 0x05060708, 0);
        Utilisateur.MDPModifiable = true;
        Utilisateur.AdminPotentiel = false;
        Utilisateur.Email = QStringLiteral("e@d.fr");
        Utilisateur.NumTelephoneFixe = QStringLiteral("01");
        Utilisateur.NumTelephonePortable = QStringLiteral("06");
        Utilisateur.IdentifiantLDAP = QStringLiteral("ldap");
        Utilisateur.IdentifiantCAS = QStringLiteral("cas");
        Utilisateur.NumeroOrpheal = nCompte;
        const uint32_t nUtilisateur = b.XiUtilisateur()->CreerArticle(Utilisateur);
        b.XiUtilisateur()->GetArticle(nUtilisateur, Utilisateur);

        InitialiserArticle(Affectation);
        Affectation.NumeroServeurDonnees = nServeur;
        Affectation.NumeroGroupeUtilisateurs = nGroupe;
        Affectation.NumeroUtilisateur = nUtilisateur;
        b.XiAffectationUtilisateur()->GetArticle(b.XiAffectationUtilisateur()->CreerArticle(Affectation), Affectation);
    }

    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();
    TObjetPossede<TBaseXiUTI> BaseXi;
    TObjetPossede<TNetBaseUTI> Base;
    TypeOrpheal Compte;
    TypeServeurDonnees Serveur;
    TypeServeurSecondaire Secondaire;
    TypeGroupeUtilisateurs Groupe;
    TypeUtilisateur Utilisateur;
    TypeAffectationUtilisateur Affectation;
};

// The file's tail from its first table's section: what the stored forms make.
QByteArray Sections(const QByteArray& AFichier)
{
    const qsizetype debut = AFichier.indexOf(QByteArray("Orpheal"));
    EXPECT_GT(debut, 0);
    return AFichier.mid(debut);
}

// As the program wrote it; the records above, table by table: the online account, the data
// server, the secondary server, the user, the group, the assignment, each behind its section.
const char* const SectionsAttendues =
    "4f72706865616c0e000000544e65744f72706865616c55544956000000010000000100000041725469010000001100000063"
    "6f6d707465406578656d706c652e66721400000014131211d2e6426f7bcf13a0b9be5e3d171ab88100000000040000007b43"
    "307d040800000064c3a97461696c73"
    "04000000444154410e00000053657276657572446f6e6e65657312000000544e657453657276657572446f6e6e656573c100"
    "000001000000010000004172546901000000040000007b30417d08000000506c616e6e696e67060000004c7963c3a9650700"
    "0000626173652e6f760e000000646f6e6e6565732d65636f7574650500000034393330310d000000646f6e6e6565732d6164"
    "6d696e05000000343933303201070000002f726163696e65020000000b0000003139322e3136382e312e3407000000666538"
    "303a3a3105000000706f7374650d0000006f762e6578656d706c652e6672030000003434330000000008f9e540"
    "040000004441544111000000536572766575725365636f6e646169726515000000544e6574536572766575725365636f6e64"
    "61697265aa00000001000000010000004172546901000000040000007b30427d0300000077656202010000000d0000007265"
    "6c6169732d65636f7574650500000034393330310c00000072656c6169732d61646d696e0500000034393330320107000000"
    "2f726163696e65020000000b0000003139322e3136382e312e3407000000666538303a3a3105000000706f7374650d000000"
    "6f762e6578656d706c652e6672030000003434330000000008f9e540"
    "04000000444154410b0000005574696c697361746575720f000000544e65745574696c697361746575728f00000001000000"
    "01000000417254690100000003030000004d6d6506000000447572616e6406000000c3896c69736514000000040302017327"
    "7e0f98ae6425258f1b79f85840810100000014000000080706054d05aa1eecf3ffd56a7a0ae370c96c600000000001000600"
    "00006540642e6672020000003031020000003036040000006c6461700300000063617301000000"
    "04000000444154411200000047726f7570655574696c697361746575727316000000544e657447726f7570655574696c6973"
    "6174657572733c000000010000000100000041725469010000000c00000053656372c3a97461726961740200000000010300"
    "000001020302000000ff80015802000001000000"
    "0400000044415441160000004166666563746174696f6e5574696c697361746575721a000000544e65744166666563746174"
    "696f6e5574696c697361746575721c00000001000000010000004172546901000000010000000100000001000000"
    "04000000444154410d0000004e4f54494649434154494f4e5316000000544e6574446f6e6e65654e6f74696669636174696f"
    "6e00000000";

TEST(OctetsFichierUTI, EveryStoredFormKeepsItsBytes)
{
    BaseRemplieFixe base;
    base.Remplir();
    const QByteArray octets = OctetsEcritsUTI(base.Base.get());
    EXPECT_EQ(Sections(octets).toHex().toStdString(), std::string(SectionsAttendues));
}

// Each record read back as it was written (ident and references included), and the bytes of
// the file read written again unchanged.
TEST(OctetsFichierUTI, TheFileReadBackGivesTheSameRecordsAndBytes)
{
    BaseRemplieFixe ecrite;
    ecrite.Remplir();
    const QByteArray octets = OctetsEcritsUTI(ecrite.Base.get());

    BaseRemplieFixe relue;
    Ref<IErreur> erreur;
    LireOctetsUTI(relue.Base.get(), octets, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    TBaseXiUTI& b = *relue.BaseXi;
    auto premier = [](auto* ATable, auto& AArticle) {
        ASSERT_EQ(ATable->NombreArticles(), 1);
        ATable->GetArticle(ATable->ListeNumeros()[0], AArticle);
    };
    TypeOrpheal compte;
    premier(b.XiOrpheal(), compte);
    EXPECT_TRUE(compte == ecrite.Compte);
    TypeServeurDonnees serveur;
    premier(b.XiServeurDonnees(), serveur);
    EXPECT_TRUE(serveur == ecrite.Serveur);
    TypeServeurSecondaire secondaire;
    premier(b.XiServeurSecondaire(), secondaire);
    EXPECT_TRUE(secondaire == ecrite.Secondaire);
    TypeGroupeUtilisateurs groupe;
    premier(b.XiGroupeUtilisateurs(), groupe);
    // Read from the current form, a group keeps its rights as they were stored.
    EXPECT_TRUE(groupe == ecrite.Groupe);
    TypeUtilisateur utilisateur;
    premier(b.XiUtilisateur(), utilisateur);
    EXPECT_TRUE(utilisateur == ecrite.Utilisateur);
    TypeAffectationUtilisateur affectation;
    premier(b.XiAffectationUtilisateur(), affectation);
    EXPECT_TRUE(affectation == ecrite.Affectation);

    EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()).toHex().toStdString(), octets.toHex().toStdString());
}

// Each case sets one stored enumeration to 9, past its values: that article alone is refused
// at its reading (the articles that refer to it with it), the field named in the error.
TEST(OctetsFichierUTI, AnEnumerationPastItsValuesLeavesItsArticleOut)
{
    BaseRemplieFixe ecrite;
    ecrite.Remplir();
    const QByteArray octets = OctetsEcritsUTI(ecrite.Base.get());
    const struct
    {
        const char* Champ;
        // The byte of the field: after a text of the article, or an offset into the table's article.
        qsizetype Position;
        std::function<int(TBaseXiUTI&)> Nombre;
    } cas[] = {
        {"Etat", octets.indexOf(QByteArray("{C0}")) + 4, [](TBaseXiUTI& b) { return b.XiOrpheal()->NombreArticles(); }},
        {"Genre", octets.indexOf(QByteArray("{0B}")) + 4 + 4 + 3,
         [](TBaseXiUTI& b) { return b.XiServeurSecondaire()->NombreArticles(); }},
        {"GenreUtilisateur", octets.indexOf(QByteArray("ArTi"), octets.indexOf(QByteArray("TNetUtilisateur"))) + 8,
         [](TBaseXiUTI& b) { return b.XiUtilisateur()->NombreArticles(); }},
        {"Autorisations", octets.indexOf(QStringLiteral("Secrétariat").toUtf8()) + 12,
         [](TBaseXiUTI& b) { return b.XiGroupeUtilisateurs()->NombreArticles(); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Champ);
        ASSERT_GT(c.Position, 8);
        QByteArray faux = octets;
        faux[c.Position] = 9;
        BaseRemplieFixe relue;
        Ref<IErreur> erreur;
        LireOctetsUTI(relue.Base.get(), faux, erreur);
        ASSERT_TRUE(erreur);
        const QString messages = MessagesErreurUTI(erreur);
        const QString attendu = QStringLiteral("Valeur invalide du champ %1 : 9").arg(QString::fromUtf8(c.Champ));
        EXPECT_TRUE(messages.contains(attendu)) << messages.toStdString();
        EXPECT_EQ(c.Nombre(*relue.BaseXi), 0);
        EXPECT_EQ(relue.BaseXi->XiServeurDonnees()->NombreArticles(), 1);
    }
}

// What a read leaves: its messages, every user and assignment held afterwards, and the users in
// the login index's order.
struct TIssueLecture
{
    QString Messages;
    std::vector<TypeUtilisateur> Utilisateurs;
    std::vector<TypeAffectationUtilisateur> Affectations;
    std::vector<uint32_t> OrdreLogins;
};

// A read ahead on another thread from ASeuil articles, ALot at a time (the defaults: as the
// program reads).
TIssueLecture LireUTI(const QByteArray& AOctets, bool ADirecte, int32_t ASeuil = TNetXi::SeuilLectureEnAvance(),
                      int32_t ALot = TNetXi::ArticlesParLotEnAvance())
{
    TNetXi::SetLectureDirecte(ADirecte);
    const int32_t seuil = TNetXi::SeuilLectureEnAvance();
    const int32_t lot = TNetXi::ArticlesParLotEnAvance();
    TNetXi::SetLectureEnAvance(ASeuil, ALot);
    auto remettre = qScopeGuard([&] {
        TNetXi::SetLectureDirecte(true);
        TNetXi::SetLectureEnAvance(seuil, lot);
    });
    BaseRemplieFixe relue;
    Ref<IErreur> erreur;
    TIssueLecture issue;
    // A damage the base's read itself refuses raises; its message is then the outcome.
    try {
        LireOctetsUTI(relue.Base.get(), AOctets, erreur);
        issue.Messages = MessagesErreurUTI(erreur);
    } catch (const Exception& E) {
        issue.Messages = QStringLiteral("raised: ") + E.Message();
    }
    TBaseXiUTI& b = *relue.BaseXi;
    for (const uint32_t numero : b.XiUtilisateur()->ListeNumeros()) {
        b.XiUtilisateur()->GetArticle(numero, issue.Utilisateurs.emplace_back());
    }
    for (const uint32_t numero : b.XiAffectationUtilisateur()->ListeNumeros()) {
        b.XiAffectationUtilisateur()->GetArticle(numero, issue.Affectations.emplace_back());
    }
    const TCardinalDynArray ordre = b.XiUtilisateur()->IndexLogin()->ListeNumeros();
    issue.OrdreLogins.assign(ordre.begin(), ordre.end());
    return issue;
}

void ComparerIssues(const TIssueLecture& AObtenue, const TIssueLecture& AAttendue)
{
    EXPECT_EQ(AObtenue.Messages.toStdString(), AAttendue.Messages.toStdString());
    ASSERT_EQ(AObtenue.Utilisateurs.size(), AAttendue.Utilisateurs.size());
    for (size_t i = 0; i < AObtenue.Utilisateurs.size(); ++i) {
        EXPECT_TRUE(AObtenue.Utilisateurs[i] == AAttendue.Utilisateurs[i]) << "user " << i;
    }
    EXPECT_EQ(AObtenue.Affectations, AAttendue.Affectations);
    EXPECT_EQ(AObtenue.OrdreLogins, AAttendue.OrdreLogins);
}

// The users and the assignments are read by their own readers rather than the generic
// serialiser: every damage of their articles (the file cut at each of their bytes, a ciphered
// value's byte count forged, any byte changed) ends as the generic serialiser ends it: the same
// messages, the same records kept, never a half record.
TEST(OctetsFichierUTI, TheUsersOwnReaderEndsEveryDamageAsTheGenericOne)
{
    BaseRemplieFixe ecrite;
    ecrite.Remplir();
    const QByteArray octets = OctetsEcritsUTI(ecrite.Base.get());
    const qsizetype utilisateur = octets.indexOf(QByteArray("ArTi"), octets.indexOf(QByteArray("TNetUtilisateur")));
    const qsizetype affectation =
        octets.indexOf(QByteArray("ArTi"), octets.indexOf(QByteArray("TNetAffectationUtilisateur")));
    ASSERT_GT(utilisateur, 0);
    ASSERT_GT(affectation, 0);
    // After the marker: the ident (4), the kind (1), three texts, then the login's byte count.
    const qsizetype login = utilisateur + 4 + 4 + 1 + (4 + 3) + (4 + 6) + (4 + 6);

    // Each article ends where the next section starts.
    const auto fin = [&](qsizetype ADebut) { return octets.indexOf(QByteArray("DATA"), ADebut) - 4; };
    ASSERT_EQ(octets.mid(login, 4), QByteArray("\x14\0\0\0", 4));

    std::vector<std::pair<std::string, QByteArray>> cas;
    cas.emplace_back("intact", octets);
    // Every cut of the assignment; every third of the user, which reaches into each of its
    // fields (a read takes a few milliseconds here).
    for (const auto& [debut, pas] : {std::pair{utilisateur, 3}, std::pair{affectation, 1}})
        for (qsizetype i = debut; i <= fin(debut); i += pas)
            cas.emplace_back("cut at " + std::to_string(i), octets.left(i));
    for (const int32_t compte : {-1, 0, 1, 21, 1000, 0x7FFFFFFF, int32_t(0x80000000)}) {
        QByteArray faux = octets;
        std::memcpy(faux.data() + login, &compte, sizeof(compte));
        cas.emplace_back("login count " + std::to_string(compte), faux);
    }
    // The three texts' byte counts forged, and their bytes made what UTF-8 refuses or keeps:
    // the texts are placed as read, and must still come out as the decoder makes them.
    const qsizetype textes[] = {utilisateur + 4 + 4 + 1, utilisateur + 4 + 4 + 1 + (4 + 3),
                                utilisateur + 4 + 4 + 1 + (4 + 3) + (4 + 6)};
    for (const qsizetype texte : textes) {
        for (const int32_t compte : {-1, 0, 2, 513, 600, 0x7FFFFFFF, int32_t(0x80000000)}) {
            QByteArray faux = octets;
            std::memcpy(faux.data() + texte, &compte, sizeof(compte));
            cas.emplace_back("text at " + std::to_string(texte) + " count " + std::to_string(compte), faux);
        }
        for (const QByteArray& debut : {QByteArray("\xC3"), QByteArray("\xFF"), QByteArray("\xC0\xAF"),
                                        QByteArray("\xC3\xA9"), QByteArray("\xED\xA0")}) {
            QByteArray faux = octets;
            faux.replace(texte + 4, debut.size(), debut);
            cas.emplace_back("text at " + std::to_string(texte) + " starting " + debut.toHex().toStdString(), faux);
        }
    }
    for (const qsizetype debut : {utilisateur, affectation})
        for (qsizetype i = debut + 4; i < fin(debut); i += 5) {
            QByteArray faux = octets;
            faux[i] = char(uint8_t(faux[i]) ^ 0xA5);
            cas.emplace_back("byte " + std::to_string(i) + " changed", faux);
        }
    for (const auto& [nom, fichier] : cas) {
        SCOPED_TRACE(nom);
        const TIssueLecture generique = LireUTI(fichier, false);
        ComparerIssues(LireUTI(fichier, true), generique);
    }
    // The intact file gives its user and its assignment, without an error.
    const TIssueLecture intacte = LireUTI(octets, true);
    EXPECT_TRUE(intacte.Messages.isEmpty()) << intacte.Messages.toStdString();
    ASSERT_EQ(intacte.Utilisateurs.size(), 1u);
    EXPECT_TRUE(intacte.Utilisateurs[0] == ecrite.Utilisateur);
    ASSERT_EQ(intacte.Affectations.size(), 1u);
}

// ANombre more users with an assignment each, of fixed values: texts and logins of one length
// each, so that every user's article has the same layout, and logins whose order is not the
// users' (the login index's order is checked too).
void AjouterUtilisateurs(BaseRemplieFixe& ABase, int ANombre)
{
    TBaseXiUTI& b = *ABase.BaseXi;
    for (int i = 0; i < ANombre; ++i) {
        const QString rang = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString login = QStringLiteral("l%1").arg((i * 7) % ANombre, 2, 10, QLatin1Char('0'));
        TypeUtilisateur utilisateur;
        InitialiserArticle(utilisateur);
        utilisateur.Civilite = QStringLiteral("M.");
        utilisateur.Nom = QStringLiteral("Nom") + rang;
        utilisateur.Prenom = QStringLiteral("P") + rang;
        utilisateur.LoginUtilisateur = ValeurChiffreeFixe<TypeLoginChiffre>(login, 0x10000 + uint32_t(i), 1);
        utilisateur.MotDePasse =
            ValeurChiffreeFixe<TypeMotDePasseChiffre>(QStringLiteral("m") + rang, 0x20000 + uint32_t(i), 0);
        utilisateur.Email = rang + QStringLiteral("@e.fr");
        const uint32_t numero = b.XiUtilisateur()->CreerArticle(utilisateur);
        TypeAffectationUtilisateur affectation;
        InitialiserArticle(affectation);
        affectation.NumeroServeurDonnees = b.XiServeurDonnees()->ListeNumeros()[0];
        affectation.NumeroGroupeUtilisateurs = b.XiGroupeUtilisateurs()->ListeNumeros()[0];
        affectation.NumeroUtilisateur = numero;
        b.XiAffectationUtilisateur()->CreerArticle(affectation);
    }
}

// How a large table is read ahead: from how many articles, and how many at a time.
struct TReglageEnAvance
{
    const char* Nom;
    int32_t Seuil;
    int32_t Lot;
};
constexpr TReglageEnAvance ReglagesEnAvance[] = {
    {"one article at a time", 2, 1},
    {"three at a time", 2, 3},
    {"all in one lot", 2, 1000},
};
constexpr int32_t JamaisEnAvance = 0x7FFFFFFF;

// The users and the assignments of a large table are read ahead on another thread while this
// one files them: whatever the base's size and the lots' size, the read gives what one thread
// reading article after article gives (the records, their numbers, the login index's order) and
// the same bytes written again.
TEST(OctetsFichierUTI, ReadingALargeTableAheadGivesWhatOneThreadReadingItGives)
{
    const struct
    {
        const char* Nom;
        // -1: the base without any article; else the fixed base with as many more users.
        int Utilisateurs;
    } bases[] = {{"empty base", -1}, {"one user, below the threshold", 0}, {"21 users", 20}, {"41 users", 40}};
    for (const auto& base : bases) {
        SCOPED_TRACE(base.Nom);
        BaseRemplieFixe ecrite;
        if (base.Utilisateurs >= 0) {
            ecrite.Remplir();
            AjouterUtilisateurs(ecrite, base.Utilisateurs);
        }
        const QByteArray octets = OctetsEcritsUTI(ecrite.Base.get());
        const TIssueLecture sequentielle = LireUTI(octets, true, JamaisEnAvance);
        EXPECT_TRUE(sequentielle.Messages.isEmpty()) << sequentielle.Messages.toStdString();
        EXPECT_EQ(int(sequentielle.Utilisateurs.size()), base.Utilisateurs + 1);
        for (const TReglageEnAvance& reglage : ReglagesEnAvance) {
            SCOPED_TRACE(reglage.Nom);
            ComparerIssues(LireUTI(octets, true, reglage.Seuil, reglage.Lot), sequentielle);
            const int32_t seuil = TNetXi::SeuilLectureEnAvance();
            const int32_t lot = TNetXi::ArticlesParLotEnAvance();
            TNetXi::SetLectureEnAvance(reglage.Seuil, reglage.Lot);
            auto remettre = qScopeGuard([&] { TNetXi::SetLectureEnAvance(seuil, lot); });
            BaseRemplieFixe relue;
            Ref<IErreur> erreur;
            LireOctetsUTI(relue.Base.get(), octets, erreur);
            EXPECT_FALSE(erreur);
            EXPECT_EQ(OctetsEcritsUTI(relue.Base.get()).toHex().toStdString(), octets.toHex().toStdString());
        }
    }
}

// A damaged article read on the other thread (the file cut inside it, its marker not written
// or unknown, a count or a byte changed, two users with one login) ends the read as one thread
// reading article after article ends it: the same messages, the same records kept, whether the
// damage is in the first lot, in one of the next or in the last article.
TEST(OctetsFichierUTI, ADamagedArticleReadAheadEndsTheReadAsOneThreadEndsIt)
{
    BaseRemplieFixe ecrite;
    ecrite.Remplir();
    AjouterUtilisateurs(ecrite, 20);
    const QByteArray octets = OctetsEcritsUTI(ecrite.Base.get());
    std::vector<qsizetype> articles;
    for (qsizetype i = octets.indexOf(QByteArray("ArTi"), octets.indexOf(QByteArray("TNetUtilisateur")));
         i > 0 && i < octets.indexOf(QByteArray("TNetGroupeUtilisateurs"));
         i = octets.indexOf(QByteArray("ArTi"), i + 4))
        articles.push_back(i);
    ASSERT_EQ(articles.size(), 21u);
    // After the marker: the ident (4), the kind (1), three texts of 2, 5 and 3 bytes, then the
    // login with its byte count.
    const auto login = [&](size_t AArticle) { return articles[AArticle] + 4 + 4 + 1 + (4 + 2) + (4 + 5) + (4 + 3); };
    const qsizetype tailleLogin = 4 + qFromLittleEndian<int32_t>(octets.constData() + login(2));
    ASSERT_EQ(octets.mid(articles[2] + 4 + 4 + 1 + 4, 2), QByteArray("M."));

    std::vector<std::pair<std::string, QByteArray>> cas;
    // An article of the first lot of three, one of a later lot, the last one.
    for (const size_t article : {size_t(2), size_t(10), size_t(20)}) {
        const std::string ou = "article " + std::to_string(article);
        const qsizetype debut = articles[article];
        const qsizetype fin = article + 1 < articles.size() ? articles[article + 1] : login(article) + tailleLogin + 8;
        for (qsizetype i = debut; i < fin; i += 11)
            cas.emplace_back(ou + " cut at " + std::to_string(i - debut), octets.left(i));
        for (const QByteArray& marqueur : {QByteArray("AnEc"), QByteArray("ArTx")}) {
            QByteArray faux = octets;
            faux.replace(debut, 4, marqueur);
            cas.emplace_back(ou + " marker " + marqueur.toStdString(), faux);
        }
        for (const int32_t compte : {-1, 1, 0x7FFFFFFF}) {
            QByteArray faux = octets;
            std::memcpy(faux.data() + login(article), &compte, sizeof(compte));
            cas.emplace_back(ou + " login count " + std::to_string(compte), faux);
        }
        for (qsizetype i = debut + 4; i < fin; i += 9) {
            QByteArray faux = octets;
            faux[i] = char(uint8_t(faux[i]) ^ 0xA5);
            cas.emplace_back(ou + " byte " + std::to_string(i - debut) + " changed", faux);
        }
        if (article != 2) {
            QByteArray faux = octets;
            faux.replace(login(article), tailleLogin, octets.mid(login(2), tailleLogin));
            cas.emplace_back(ou + " with the login of article 2", faux);
        }
    }
    for (const auto& [nom, fichier] : cas) {
        SCOPED_TRACE(nom);
        const TIssueLecture sequentielle = LireUTI(fichier, true, JamaisEnAvance);
        for (const TReglageEnAvance& reglage : {ReglagesEnAvance[0], ReglagesEnAvance[1]}) {
            SCOPED_TRACE(reglage.Nom);
            ComparerIssues(LireUTI(fichier, true, reglage.Seuil, reglage.Lot), sequentielle);
        }
    }
}

} // namespace
} // namespace orv
