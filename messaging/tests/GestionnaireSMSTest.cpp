// The SMS gateway's client without a gateway: the scrambler, the contract dates found in the
// gateway's messages, and the requests as the traces keep them when nothing is sent.

#include "messaging/GestionnaireSMS.h"
#include "foundation/OptionsCommunProduits.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orv;
using namespace Qt::StringLiterals;

TEST(BrouillageSMS, RoundTripKeepsEveryByteAndRefusesForeignBodies)
{
    const TypeBrouillageSMS b;
    QByteArray tout;
    // Twice through the 256 byte values, since the conversion to char keeps the low eight bits; a
    // position-dependent scramble thus meets each value at two places.
    for (int i = 0; i < 512; ++i)
        tout.append(char(i));
    for (const QByteArray& clair : {QByteArray(), QByteArray("<ISMS/>"), tout}) {
        const QByteArray brouille = CrypterFluxSMS(clair, b);
        // The scrambled form is the text preceded by a four-byte marker, so even an empty text
        // gives four bytes.
        ASSERT_EQ(brouille.size(), clair.size() + 4);
        EXPECT_TRUE(brouille.startsWith("OVSM"));
        EXPECT_EQ(DecrypterFluxSMS(brouille, b), clair);
    }
    // Another seed gives other bytes: the settings must match the gateway's.
    TypeBrouillageSMS autre = b;
    autre.Graine = 1;
    // The marker is the same for both settings, so the wrong seed raises nothing: it just yields
    // other bytes.
    EXPECT_NE(DecrypterFluxSMS(CrypterFluxSMS("<ISMS/>", b), autre), QByteArray("<ISMS/>"));
    // Shorter than the marker, long enough but beginning otherwise, and empty: each is refused for
    // want of the marker.
    for (const QByteArray& mauvais : {QByteArray("OVS"), QByteArray("<?xml version=\"1.0\"?>"), QByteArray()}) {
        EXPECT_THROW(DecrypterFluxSMS(mauvais, b), EMauvaisFormat) << mauvais.constData();
    }
}

TEST(GestionnaireSMS, ContractDateIsTheFirstWellFormedOne)
{
    // A candidate that is not well formed does not end the search: in the third text 2013-06-3
    // lacks a digit, so 2014-01-02 is taken. With no valid date, as with month 13, the result is a
    // null QDate.
    const struct
    {
        QString texte;
        QDate date;
    } cas[] = {
        {u"Contrat expiré le 2013-06-30"_s, QDate(2013, 6, 30)},
        {u"2013-06-30"_s, QDate(2013, 6, 30)},
        {u"12-2013-06-3 puis 2014-01-02."_s, QDate(2014, 1, 2)},
        {u"expiré le 2013-06-3"_s, QDate()},
        {u"expiré"_s, QDate()},
        {u"2013/06/30"_s, QDate()},
        {u"2013-13-30"_s, QDate()},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TGestionnaireSMS::ExtraireDateContrat(c.texte), c.date) << c.texte.toStdString();
    }
}

// Runs the client with sending off and tracing on, so that a request can be read back from a
// temporary folder. The settings changed are global, hence the copies taken before and restored
// after each test.
class GestionnaireSMSSansEnvoi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOptions = OptionsCommunProduits.SMS;
        FParametres = ParametresPasserelleSMS();
        OptionsCommunProduits.SMS.Envoyer = false;
        OptionsCommunProduits.SMS.TracerEnvoi = true;
        ParametresPasserelleSMS().DossierTraces = FDossier.path();
    }
    void TearDown() override
    {
        OptionsCommunProduits.SMS = FOptions;
        ParametresPasserelleSMS() = FParametres;
    }
    std::unique_ptr<TDocumentXml> Requete(const QString& ANom)
    {
        auto d = std::make_unique<TDocumentXml>();
        d->ChargerFichier(FDossier.filePath(ANom));
        return d;
    }

    QTemporaryDir FDossier;
    TypeOptionsCommunProduits::TypeSMS FOptions;
    TypeParametresPasserelleSMS FParametres;
};

TEST_F(GestionnaireSMSSansEnvoi, SendingWritesValidMessagesAndMarksTheOthers)
{
    TGestionnaireSMSV30 g(false);
    TypeEnteteSMS entete;
    entete.NoClient = u"12345"_s;
    entete.LibelleSMSType = u"Absence"_s;
    // Two valid messages surround two that lack a telephone or an ID. The first is too long and
    // uses the header's template; the last uses another one.
    std::vector<TypeSMS> tab(4);
    tab[0] = {.ID = u"1"_s, .Telephone = u"0601"_s, .MessageSMS = QString(200, u'a'), .LibelleSMSType = u"Absence"_s};
    tab[1] = {.ID = u"2"_s, .Telephone = QString(), .MessageSMS = u"b"_s};
    tab[2] = {.ID = QString(), .Telephone = u"0603"_s, .MessageSMS = u"c"_s};
    tab[3] = {.ID = u"4"_s, .Telephone = u"0604"_s, .MessageSMS = u"d"_s, .LibelleSMSType = u"Retard"_s};
    CodeRetourServeurSMS code{};
    QString texte, titre;
    QDateTime fin;
    // Nothing is sent with Envoyer off, yet every batch holding a valid message succeeds.
    ASSERT_TRUE(g.EnvoyerSMS(entete, 4, tab, code, texte, titre, fin));
    // Each message gets its own outcome: the valid one ends at -1, the one without a telephone at
    // 100 with the reason in Erreur.
    EXPECT_EQ(tab[0].CodeStatut, -1);
    EXPECT_EQ(tab[1].CodeStatut, 100);
    EXPECT_EQ(tab[1].Erreur, u"Numéro de téléphone manquant"_s);
    EXPECT_EQ(tab[2].Erreur, u"ID manquant"_s);
    const auto doc = Requete(u"RequeteSms.xml"_s);
    const TDocumentXml& d = *doc;
    const TNoeudXml racine = d.Racine();
    EXPECT_EQ(racine.Attribut(u"VERSION"_s), u"3.0"_s);
    EXPECT_EQ(racine.Attribut(u"CLIENT"_s), u"12345"_s);
    const std::vector<TNoeudXml> sms = d.Selectionner({}, u"/ISMS/SMS"_s);
    // The invalid messages are left out of the request, so sms[1] is tab[3], not tab[1].
    ASSERT_EQ(sms.size(), 2u);
    // The text of 200 characters was cut to 160.
    EXPECT_EQ(sms[0].Contenu().size(), 160);
    EXPECT_FALSE(sms[0].AAttribut(u"NOMMODELESMS"_s)) << "same template as the header";
    EXPECT_TRUE(sms[0].AAttribut(u"NOMCIBLE"_s));
    EXPECT_EQ(sms[1].Attribut(u"NOMMODELESMS"_s), u"Retard"_s);
    struct stat s
    {};
    ASSERT_EQ(::stat(QFile::encodeName(FDossier.filePath(u"RequeteSms.xml"_s)).constData(), &s), 0);
    // The mask keeps the bits of the group and of others, which must all be clear.
    EXPECT_EQ(s.st_mode & 077, 0u) << "phone numbers stay with their owner";
}

TEST_F(GestionnaireSMSSansEnvoi, Version20LeavesOutTheUserAndTemplateFields)
{
    TGestionnaireSMSV20 g(false);
    // No template or user is given; the fields are checked for absence, not for an empty value.
    std::vector<TypeSMS> tab(1, TypeSMS{.ID = u"1"_s, .Telephone = u"06"_s, .MessageSMS = u"m"_s});
    CodeRetourServeurSMS code{};
    QString texte, titre;
    QDateTime fin;
    ASSERT_TRUE(g.EnvoyerSMS({}, 1, tab, code, texte, titre, fin));
    const auto doc = Requete(u"RequeteSms.xml"_s);
    const TDocumentXml& d = *doc;
    EXPECT_EQ(d.Racine().Attribut(u"VERSION"_s), u"2.0"_s);
    EXPECT_FALSE(d.Racine().AAttribut(u"IDENTUTILISATEUR"_s));
    // at(0) raises if the request holds no message, so an empty selection cannot pass for a
    // missing attribute.
    EXPECT_FALSE(d.Selectionner({}, u"/ISMS/SMS"_s).at(0).AAttribut(u"CODEGENREDESTINATAIRE"_s));
}

TEST_F(GestionnaireSMSSansEnvoi, ContractDateWithoutSendingIsThirtyDaysAhead)
{
    TGestionnaireSMSV30 g(false);
    QDateTime fin;
    // Starts as an error, so the OK below can only have been set by the call.
    CodeRetourServeurSMS code = CodeRetourServeurSMS::CRSS_Erreur;
    QString texte, titre;
    ASSERT_TRUE(g.GetDateEcheance({}, fin, code, texte, titre));
    EXPECT_EQ(code, CodeRetourServeurSMS::CRSS_OK);
    EXPECT_EQ(fin.date(), QDate::currentDate().addDays(30));
}

TEST(GestionnaireSMS, EmptyBatchesAndUnknownVersion)
{
    TGestionnaireSMSV30 g(false);
    // Three elements but a count of 0: the count passed decides, not the size of the vector.
    std::vector<TypeSMS> tab(3);
    CodeRetourServeurSMS code{};
    QString texte, titre;
    QDateTime fin;
    EXPECT_FALSE(g.EnvoyerSMS({}, 0, tab, code, texte, titre, fin));
    EXPECT_EQ(texte, u"Aucun SMS envoyé"_s);
    int n = 0;
    EXPECT_FALSE(g.RecupererListeDeSMS({}, n, tab, code, texte, titre, fin));
    EXPECT_EQ(texte, u"Aucun SMS à mettre à jour"_s);

    // This test has no fixture to restore the global option, so it keeps the value and puts it
    // back itself.
    const int32_t avant = OptionsCommunProduits.SMS.VersionGestionnaireSMS;
    OptionsCommunProduits.SMS.VersionGestionnaireSMS = 25;
    try {
        CreerGestionnaireSMS();
        // Reached only if nothing was raised, which would otherwise go unnoticed.
        ADD_FAILURE() << "version 25 accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Version 25 du serveur de SMS inexistante"_s);
    }
    OptionsCommunProduits.SMS.VersionGestionnaireSMS = avant;
}

TEST(GestionnaireSMS, UrlsEncodeWhatTheCallerGives)
{
    TGestionnaireSMSV30 g(false);
    // Holds characters that would end or split a parameter. Encoded as %26, %3D and %20, they stay
    // inside the single value rne.
    const QString facture = g.URLPourFacture(u"0123&x=1 A"_s);
    EXPECT_TRUE(facture.endsWith(u"/requetes_entrantes/req_factures.php?rne=0123%26x%3D1%20A"_s))
        << facture.toStdString();
    TypeCouleursEtatsSMS c;
    // The address writes the bytes in reverse order, so 0x00112233 becomes 0x33221100; a colour
    // left unset comes out as zero.
    c.CouleurLight = 0x00112233;
    const QString etats = g.URLPourEtats(u"OV"_s, u"R&1"_s, QDate(2024, 9, 1), QDate(2025, 6, 30), 2, 300, c);
    EXPECT_TRUE(etats.contains(u"/index?produit=OV&noref=R%261&datedebut=2024-09-01&datefin=2025-06-30&genre=2&"
                               u"hauteur=300&cLight=0x33221100&cLegere=0x00000000"_s))
        << etats.toStdString();
    // The 2.0 client gives an address without the index page.
    EXPECT_FALSE(TGestionnaireSMSV20(false).URLPourEtats(u"OV"_s, {}, {}, {}, 0, 0, c).contains(u"index"_s));
}

TEST(ParametresPasserelleSMS, ConstantsOnlyFromAFileRootAloneMayWrite)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"sms.conf"_s);
    const uid_t moi = ::getuid();
    // The first row is accepted. The next two hold the same text but fail on a group-writable mode
    // and on another owner; the rest are well protected but carry a bad value, such as a marker of
    // three characters or a port above 65535.
    const struct
    {
        QByteArray contenu;
        mode_t mode;
        uid_t proprietaire;
        bool lu;
    } cas[] = {
        {"marqueur=ABCD\ngraine=0x1234\nmultiplicateur=77\nincrement=0xFFFF\nport=8080\n", 0644, moi, true},
        {"marqueur=ABCD\ngraine=0x1234\nmultiplicateur=77\nincrement=0xFFFF\nport=8080\n", 0664, moi, false},
        {"marqueur=ABCD\ngraine=0x1234\nmultiplicateur=77\nincrement=0xFFFF\nport=8080\n", 0644, moi + 1, false},
        {"marqueur=ABC\n", 0644, moi, false},
        {"graine=0x10000\n", 0644, moi, false},
        {"port=70000\n", 0644, moi, false},
        {"taillemaxreponse=-1\n", 0644, moi, false},
    };
    for (const auto& c : cas) {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contenu);
        f.close();
        // Set explicitly for each row, since rewriting an existing file keeps the mode left by the
        // row before. The file is closed by then, so its content is on disk for the reader.
        ASSERT_EQ(::chmod(QFile::encodeName(fichier).constData(), c.mode), 0);
        TypeParametresPasserelleSMS p;
        EXPECT_EQ(ChargerParametresPasserelleSMS(fichier, p, c.proprietaire), c.lu) << c.contenu.constData();
        const TypeParametresPasserelleSMS defaut;
        // A refused file must leave the defaults in place, here for the seed and the port.
        EXPECT_EQ(p.Brouillage.Graine, c.lu ? 0x1234 : defaut.Brouillage.Graine);
        EXPECT_EQ(p.Port, c.lu ? 8080 : defaut.Port);
        if (c.lu) {
            EXPECT_EQ(p.Brouillage.Multiplicateur, 77);
            EXPECT_EQ(p.Brouillage.Increment, 0xFFFF);
            // Scrambling an empty text gives the marker alone, which shows that the file's marker
            // is in use.
            EXPECT_EQ(CrypterFluxSMS({}, p.Brouillage), QByteArray("ABCD"));
        }
    }
}
