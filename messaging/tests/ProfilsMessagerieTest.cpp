// The messaging profiles in the parameter file and through their service: names unique without
// regard to case, the older file form migrated, damaged entries set aside without costing the
// others, and passwords handed to administrators only.

#include "foundation/ChiffrementTramontis.h"
#include "messaging/GestionProfilsMessagerie.h"
#include "messaging/ServiceProfilsMessagerie.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/DomXml.h"
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

using namespace orv;

namespace {

class ProfilsMessagerie : public ::testing::Test
{
protected:
    QString Fichier() const { return FDossier.filePath(QStringLiteral("essai.xcfg")); }
    Ref<IPersistanceParametresApplicatif> Persistance() const
    {
        return Ref<IPersistanceParametresApplicatif>(
            CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>()));
    }
    void EcrireFichier(const QString& ATexte) const
    {
        QFile f(Fichier());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte.toUtf8());
    }
    QString LireFichier() const
    {
        QFile f(Fichier());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Ref<TGestionProfilsMessagerie> Gestion() const { return CreerRef<TGestionProfilsMessagerie>(Persistance()); }

    QTemporaryDir FDossier;
};

TypeProfilMessagerie Profil(const QString& ANom, const QString& AServeur = QStringLiteral("smtp.exemple.org"))
{
    TypeProfilMessagerie p;
    p.Nom = ANom;
    p.Parametres.NomServeur = AServeur;
    p.Parametres.PortTcpServeur = 587;
    p.Parametres.AvecAuthentification = true;
    p.Parametres.Identifiant.SetEnClair(QStringLiteral("compte"));
    p.Parametres.MotDePasse.SetEnClair(QStringLiteral("secret"));
    p.Parametres.NomExpediteur = QStringLiteral("jamais garde");
    return p;
}

const TypeProfilMessagerie* Chercher(const TArrayProfilMessagerie& AListe, const QString& ANom)
{
    for (const TypeProfilMessagerie& p : AListe)
        if (p.Nom == ANom)
            return &p;
    return nullptr;
}

QString ProfilXml(const QString& AId, const QString& ANom, const QString& AAutres)
{
    return QStringLiteral("<PROFIL><IDENTIFIANTPROFIL>%1</IDENTIFIANTPROFIL><NOM>%2</NOM>"
                          "<NOMSERVEUR>smtp.%2.org</NOMSERVEUR>%3</PROFIL>")
        .arg(AId, ANom, AAutres);
}

// The mail profiles' service as the protocol describes it, once published in AListe.
IInfoServiceInvocable* DescriptionProfils(TListeProxiesServicesApplicatifServeur& AListe)
{
    Ref<IProxyServiceInvocable> proxy;
    AListe.GetProxy(IServiceProfilsMessagerie::IID, proxy);
    auto* generique = dynamic_cast<TProxyGeneriqueServiceInvocable*>(proxy.get());
    return generique != nullptr ? generique->DescriptionLocale() : nullptr;
}

// The index the protocol gives a service's method, by its name.
int32_t IndiceMethode(IInfoServiceInvocable* ADescription, const char* ANom)
{
    for (int32_t i = 3; i < ADescription->GetNombreMethodes(); ++i)
        if (ADescription->GetInfoMethodeDIndice(i)->FNom == QLatin1StringView(ANom))
            return i;
    ADD_FAILURE() << ANom;
    return 0;
}

} // namespace

// The old fixed form of a password, as an older version wrote it in hexadecimal.
static QByteArray HexaMotDePasseV1(const char16_t* ATexte)
{
    TypeMotDePasseChiffreV1 v1;
    const uint32_t graine = 0x11223344;
    const QString texte = QString::fromUtf16(ATexte);
    std::memcpy(v1.Octets.data(), &graine, 4);
    std::memcpy(v1.Octets.data() + 4, texte.utf16(), size_t(texte.size()) * 2);
    ChiffrerTampon(v1.Octets.data() + 4, int(v1.Octets.size()) - 4, v1.Octets.data(), 4);
    return QByteArray(reinterpret_cast<const char*>(v1.Octets.data()), int(v1.Octets.size())).toHex();
}

TEST_F(ProfilsMessagerie, NamesAreUniqueWithoutRegardToCaseAndAProfileMayChangeTheCaseOfItsOwn)
{
    auto gestion = Gestion();
    gestion->AjouterProfil(Profil(QStringLiteral("serveur")));
    try {
        gestion->AjouterProfil(Profil(QStringLiteral("Serveur")));
        FAIL() << "duplicate accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Un profil de messagerie existe déjà avec ce nom (Serveur)"));
    }
    ASSERT_EQ(gestion->RecupererListe().size(), 1u);
    TypeProfilMessagerie p = gestion->RecupererListe().front();
    p.Nom = QStringLiteral("SERVEUR");
    EXPECT_NO_THROW(gestion->ModifierProfil(p.Identifiant, p));

    // What a new manager reads back is what was stored: the server part only, ciphered.
    const TArrayProfilMessagerie relus = Gestion()->RecupererListe();
    ASSERT_EQ(relus.size(), 1u);
    EXPECT_EQ(relus[0].Nom, QStringLiteral("SERVEUR"));
    EXPECT_EQ(relus[0].Parametres.PortTcpServeur, 587);
    EXPECT_EQ(relus[0].Parametres.Identifiant.GetEnClair(), QStringLiteral("compte"));
    EXPECT_EQ(relus[0].Parametres.MotDePasse.GetEnClair(), QStringLiteral("secret"));
    EXPECT_TRUE(relus[0].Parametres.NomExpediteur.isEmpty());
    EXPECT_TRUE(relus[0].Identifiant.startsWith(u'{'));
    EXPECT_FALSE(LireFichier().contains(QStringLiteral("secret")));
    EXPECT_TRUE(LireFichier().contains(QStringLiteral("VERSION=\"2\"")));
}

// The profiles are written whole in the parameter file, which a start reads within a bound of its
// own: a text a profile keeps is bounded, so that an administrator's change cannot make the file
// one the next start sets aside with every setting in it. A text past its bound is refused
// first, through the service as through the screens' store: nothing kept, nothing written.
TEST_F(ProfilsMessagerie, ATextPastItsBoundIsRefusedAndNothingIsKeptOrWritten)
{
    TObjetPossede<TListeProxiesServicesApplicatifServeur> liste(Creer<TListeProxiesServicesApplicatifServeur>());
    auto gestion = Gestion();
    auto service = CreerRef<TServiceProfilsMessagerie>(liste.get(), gestion.get(), [] { return true; });
    service->AjouterProfil(Profil(QStringLiteral("p")));
    const QString id = gestion->RecupererListe().front().Identifiant;
    const QString fichier = LireFichier();
    constexpr int32_t borne = 1024;
    const QString tropLong(borne + 1, u'x');
    const struct
    {
        const char* Champ;
        std::function<void(TypeProfilMessagerie&)> Changer;
    } cas[] = {
        {"nom", [&](TypeProfilMessagerie& P) { P.Nom = tropLong; }},
        {"serveur", [&](TypeProfilMessagerie& P) { P.Parametres.NomServeur = tropLong; }},
        // Ciphered, by its bytes: more than any clear text within the bound ciphers to. Both
        // are named alike, as the protocol refuses them at their count.
        {"identifiant ou mot de passe du compte",
         [&](TypeProfilMessagerie& P) { P.Parametres.Identifiant.SetEnClair(QString(4 * borne, u'x')); }},
        {"identifiant ou mot de passe du compte",
         [&](TypeProfilMessagerie& P) { P.Parametres.MotDePasse.SetEnClair(QString(4 * borne, u'x')); }},
    };
    const auto refuse = [&](const char* AChamp, const std::function<void()>& AAppel) {
        try {
            AAppel();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("Modification des profils de messagerie refusée : le champ « ") +
                                       QString::fromUtf8(AChamp) + QString::fromUtf8(" » prend 1024 caractères au plus"));
        }
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Champ);
        TypeProfilMessagerie profil = Profil(QStringLiteral("q"));
        c.Changer(profil);
        refuse(c.Champ, [&] { service->AjouterProfil(profil); });
        refuse(c.Champ, [&] { service->ModifierProfil(id, profil); });
        refuse(c.Champ, [&] { gestion->AjouterProfil(profil); });
    }
    refuse("identifiant", [&] { service->ModifierProfil(tropLong, Profil(QStringLiteral("q"))); });
    refuse("identifiant", [&] { service->SupprimerProfil(tropLong); });
    ASSERT_EQ(gestion->RecupererListe().size(), 1u);
    EXPECT_EQ(gestion->RecupererListe().front().Nom, QStringLiteral("p"));
    EXPECT_EQ(LireFichier(), fichier);

    // Every text at its bound is kept, and read back by the next start.
    TypeProfilMessagerie plein = Profil(QString(borne, u'n'), QString(borne, u's'));
    plein.Parametres.Identifiant.SetEnClair(QString(borne, u'\u00e9'));
    plein.Parametres.MotDePasse.SetEnClair(QString(borne, u'\u20ac'));
    service->ModifierProfil(id, plein);
    const TArrayProfilMessagerie relus = Gestion()->RecupererListe();
    ASSERT_EQ(relus.size(), 1u);
    EXPECT_EQ(relus[0].Nom, plein.Nom);
    EXPECT_EQ(relus[0].Parametres.NomServeur, plein.Parametres.NomServeur);
    EXPECT_EQ(relus[0].Parametres.MotDePasse.GetEnClair(), QString(borne, u'\u20ac'));
}

// A text holding what the parameter file cannot carry (a control character, a lone surrogate,
// U+FFFE) is refused by the store before it is kept, like a text past its bound: kept first and
// refused only as the file was written, it stayed in the list, every later change failed on it,
// and the section it left half rebuilt was the one any other setting's save wrote.
TEST_F(ProfilsMessagerie, ATextTheParameterFileCannotHoldIsRefusedBeforeItIsKept)
{
    auto gestion = Gestion();
    gestion->AjouterProfil(Profil(QStringLiteral("p")));
    const QString id = gestion->RecupererListe().front().Identifiant;
    const QString fichier = LireFichier();
    const struct
    {
        const char* Champ;
        std::function<void(const QString&)> Appel;
    } champs[] = {
        {"nom", [&](const QString& T) { gestion->AjouterProfil(Profil(QStringLiteral("a") + T)); }},
        {"serveur", [&](const QString& T) { gestion->ModifierProfil(id, Profil(QStringLiteral("p"), T)); }},
        {"identifiant", [&](const QString& T) { gestion->ModifierProfil(T, Profil(QStringLiteral("q"))); }},
    };
    for (const QString& texte :
         {QString(QChar(0x1)), QString(QChar(0xD800)) + u'a', QString(QChar(0xDC00)), QString(QChar(0xFFFE))}) {
        for (const auto& c : champs) {
            SCOPED_TRACE(std::string(c.Champ) + " " + QString::number(texte[0].unicode(), 16).toStdString());
            try {
                c.Appel(texte);
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(),
                          QString::fromUtf8("Modification des profils de messagerie refusée : le champ « ") +
                              QString::fromUtf8(c.Champ) +
                              QString::fromUtf8(" » tient un caractère que le fichier des paramètres ne peut garder"));
            }
        }
    }
    ASSERT_EQ(gestion->RecupererListe().size(), 1u);
    EXPECT_EQ(gestion->RecupererListe().front().Parametres.NomServeur, QStringLiteral("smtp.exemple.org"));
    EXPECT_EQ(LireFichier(), fichier);
    // What XML carries is kept: a character outside the first plane, tabs and line ends.
    const QString nom = QStringLiteral("r\t\r\n") + QString::fromUcs4(U"\U0001F600");
    gestion->AjouterProfil(Profil(nom));
    const TArrayProfilMessagerie relus = Gestion()->RecupererListe();
    EXPECT_EQ(relus.size(), 2u);
    EXPECT_NE(Chercher(relus, QStringLiteral("p")), nullptr);
    EXPECT_NE(Chercher(relus, nom), nullptr);
}

// Bounded texts alone do not bound the file: a profile whose texts are all at their bound and
// costly to write takes some 23 KB, so that some 730 of them passed the 16 MiB a start reads of
// the parameter file, which it then set aside with every setting in it. The profiles are
// counted too: one more, added or given under a new identifier, is refused with nothing kept or
// written, while the profiles there still change; and as many at their worst stay well within
// what a start reads.
TEST_F(ProfilsMessagerie, TheProfilesAreCountedSoThatTheFileStaysReadable)
{
    auto gestion = Gestion();
    constexpr int32_t nombre = 256;
    for (int32_t i = 0; i < nombre; ++i)
        gestion->AjouterProfil(Profil(QString::number(i)));
    const QString premier = gestion->RecupererListe().front().Identifiant;
    const QString fichier = LireFichier();
    const QString refus = QString::fromUtf8("Ajout refusé : les profils de messagerie sont 256 au plus");
    for (const auto& appel : std::initializer_list<std::function<void()>>{
             [&] { gestion->AjouterProfil(Profil(QStringLiteral("un de trop"))); },
             [&] { gestion->ModifierProfil(QStringLiteral("{nouveau}"), Profil(QStringLiteral("un de trop"))); },
         }) {
        try {
            appel();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), refus);
        }
    }
    EXPECT_EQ(gestion->RecupererListe().size(), size_t(nombre));
    EXPECT_EQ(LireFichier(), fichier);
    gestion->ModifierProfil(premier, Profil(QStringLiteral("change")));
    gestion->SupprimerProfil(premier);
    gestion->AjouterProfil(Profil(QStringLiteral("un de plus")));
    EXPECT_EQ(Gestion()->RecupererListe().size(), size_t(nombre));

    // The worst a profile takes in the file, times the count, against what a start reads.
    for (const auto& identifiant : [&] {
             QStringList ids;
             for (const TypeProfilMessagerie& p : gestion->RecupererListe())
                 ids << p.Identifiant;
             return ids;
         }())
        gestion->SupprimerProfil(identifiant);
    const qint64 vide = QFile(Fichier()).size();
    TypeProfilMessagerie pire = Profil(QString(1024, u'&'), QString(1024, u'\r'));
    pire.Parametres.Identifiant.SetEnClair(QString(1024, QChar(0x20ac)));
    pire.Parametres.MotDePasse.SetEnClair(QString(1024, QChar(0x20ac)));
    gestion->AjouterProfil(pire);
    const qint64 parProfil = QFile(Fichier()).size() - vide;
    EXPECT_GT(parProfil, 20000);
    EXPECT_LT(parProfil * nombre, TDocumentXml::TailleMaxDefaut / 2);
}

TEST_F(ProfilsMessagerie, TheOlderFormIsCipheredAndWrittenInTheCurrentOneAtTheNextSave)
{
    const QByteArray ancien = HexaMotDePasseV1(u"ancien");
    EcrireFichier(QStringLiteral("<ROOT><PROFILSMESSAGERIE VERSION=\"1\">") +
                  ProfilXml(QStringLiteral("{A}"), QStringLiteral("vieux"),
                            QStringLiteral("<IDENTIFIANT>compte.clair</IDENTIFIANT><MOTDEPASSE>%1</MOTDEPASSE>")
                                .arg(QString::fromLatin1(ancien))) +
                  ProfilXml(QStringLiteral("{B}"), QStringLiteral("casse"),
                            QStringLiteral("<IDENTIFIANT>x</IDENTIFIANT><MOTDEPASSE>ZZ</MOTDEPASSE>")) +
                  QStringLiteral("</PROFILSMESSAGERIE></ROOT>"));
    auto gestion = Gestion();
    const TArrayProfilMessagerie liste = gestion->RecupererListe();
    ASSERT_EQ(liste.size(), 2u);
    const TypeProfilMessagerie* vieux = Chercher(liste, QStringLiteral("vieux"));
    ASSERT_TRUE(vieux);
    EXPECT_EQ(vieux->Parametres.Identifiant.GetEnClair(), QStringLiteral("compte.clair"));
    EXPECT_EQ(vieux->Parametres.Identifiant.FModeComparaison, ModeComparaisonExact);
    EXPECT_EQ(vieux->Parametres.MotDePasse.GetEnClair(), QStringLiteral("ancien"));
    // A damaged old-form password only empties that password.
    EXPECT_TRUE(Chercher(liste, QStringLiteral("casse"))->Parametres.MotDePasse.FValeurChiffree.isEmpty());

    gestion->SupprimerProfil(QStringLiteral("{inconnu}"));
    const QString texte = LireFichier();
    EXPECT_TRUE(texte.contains(QStringLiteral("VERSION=\"2\"")));
    EXPECT_FALSE(texte.contains(QStringLiteral("compte.clair")));
    EXPECT_EQ(Chercher(Gestion()->RecupererListe(), QStringLiteral("vieux"))->Parametres.Identifiant.GetEnClair(),
              QStringLiteral("compte.clair"));
}

TEST_F(ProfilsMessagerie, ReadsMissingAndOddValuesAsTheFileAlwaysWas)
{
    const struct
    {
        const char* Elements;
        uint16_t Port;
        uint32_t TimeOut;
        bool Authentification;
    } cas[] = {
        {"", 0, 0, false}, // no TIMEOUT: no limit
        {"<PORTIPSERVEUR>25</PORTIPSERVEUR><TIMEOUT>15000</TIMEOUT><AVECAUTHENTIFICATION>TRUE</AVECAUTHENTIFICATION>",
         25, 15000, true},
        {"<PORTIPSERVEUR>abc</PORTIPSERVEUR><AVECAUTHENTIFICATION></AVECAUTHENTIFICATION>", 0, 0, false},
    };
    for (const auto& c : cas) {
        EcrireFichier(QStringLiteral("<ROOT><PROFILSMESSAGERIE VERSION=\"2\">") +
                      ProfilXml(QStringLiteral("{A}"), QStringLiteral("p"), QString::fromUtf8(c.Elements)) +
                      QStringLiteral("</PROFILSMESSAGERIE></ROOT>"));
        const TArrayProfilMessagerie liste = Gestion()->RecupererListe();
        ASSERT_EQ(liste.size(), 1u) << c.Elements;
        EXPECT_EQ(liste[0].Parametres.PortTcpServeur, c.Port) << c.Elements;
        EXPECT_EQ(liste[0].Parametres.TimeOut, c.TimeOut) << c.Elements;
        EXPECT_EQ(liste[0].Parametres.AvecAuthentification, c.Authentification) << c.Elements;
    }
}

TEST_F(ProfilsMessagerie, ADamagedProfileIsSetAsideAndKeptWhileTheOthersLoadAndChange)
{
    EcrireFichier(
        QStringLiteral("<ROOT><PROFILSMESSAGERIE VERSION=\"2\">") +
        ProfilXml(QStringLiteral("{A}"), QStringLiteral("abime"), QStringLiteral("<IDENTIFIANT>zz</IDENTIFIANT>")) +
        ProfilXml(QStringLiteral("{B}"), QStringLiteral("port"),
                  QStringLiteral("<PORTIPSERVEUR>70000</PORTIPSERVEUR>")) +
        ProfilXml(QStringLiteral("{C}"), QStringLiteral("sain"), QStringLiteral("<PORTIPSERVEUR>465</PORTIPSERVEUR>")) +
        QStringLiteral("</PROFILSMESSAGERIE></ROOT>"));
    auto gestion = Gestion();
    TArrayProfilMessagerie liste = gestion->RecupererListe();
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].Nom, QStringLiteral("sain"));
    EXPECT_EQ(gestion->ProfilsEcartes().size(), 2);

    gestion->AjouterProfil(Profil(QStringLiteral("nouveau")));
    const QString texte = LireFichier();
    EXPECT_TRUE(texte.contains(QStringLiteral("<IDENTIFIANT>zz</IDENTIFIANT>")));
    EXPECT_TRUE(texte.contains(QStringLiteral("<PORTIPSERVEUR>70000</PORTIPSERVEUR>")));
    EXPECT_EQ(Gestion()->RecupererListe().size(), 2u);

    // Given again in full, a set-aside profile takes its place among the others.
    TypeProfilMessagerie repare = Profil(QStringLiteral("abime"));
    gestion->ModifierProfil(QStringLiteral("{A}"), repare);
    EXPECT_FALSE(LireFichier().contains(QStringLiteral("<IDENTIFIANT>zz</IDENTIFIANT>")));
    EXPECT_EQ(Gestion()->RecupererListe().size(), 3u);
}

TEST_F(ProfilsMessagerie, TheServiceGivesPasswordsAndChangesToAdministratorsOnly)
{
    TObjetPossede<TListeProxiesServicesApplicatifServeur> liste(Creer<TListeProxiesServicesApplicatifServeur>());
    auto gestion = Gestion();
    gestion->AjouterProfil(Profil(QStringLiteral("p")));
    bool administrateur = true;
    auto service = CreerRef<TServiceProfilsMessagerie>(liste.get(), gestion.get(), [&] { return administrateur; });

    EXPECT_EQ(service->RecupererListe().front().Parametres.MotDePasse.GetEnClair(), QStringLiteral("secret"));
    service->AjouterProfil(Profil(QStringLiteral("q")));

    administrateur = false;
    const TArrayProfilMessagerie vus = service->RecupererListe();
    ASSERT_EQ(vus.size(), 2u);
    for (const TypeProfilMessagerie& p : vus) {
        EXPECT_TRUE(p.Parametres.MotDePasse.FValeurChiffree.isEmpty());
        EXPECT_EQ(p.Parametres.Identifiant.GetEnClair(), QStringLiteral("compte"));
    }
    const QString id = vus.front().Identifiant;
    const std::function<void()> refuses[] = {
        [&] { service->AjouterProfil(Profil(QStringLiteral("r"))); },
        [&] { service->ModifierProfil(id, vus.front()); },
        [&] { service->SupprimerProfil(id); },
    };
    for (const auto& appel : refuses) {
        try {
            appel();
            ADD_FAILURE() << "a plain user changed the profiles";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), ServiceProfilsMessagerie_RS_DroitRefuse());
        }
    }
    // Nothing a plain user sent reached the store: the passwords are still there.
    for (const TypeProfilMessagerie& p : gestion->RecupererListe()) {
        EXPECT_EQ(p.Parametres.MotDePasse.GetEnClair(), QStringLiteral("secret"));
    }
}

// Over the protocol, a change from a plain user is refused before its profile is read: bytes that
// do not even read are answered with the refusal, and a large call is not read ahead, so that its
// size costs nothing. An administrator's same bytes are read, and fail as they are.
TEST_F(ProfilsMessagerie, AChangeFromAPlainUserIsRefusedBeforeItsValuesAreRead)
{
    TObjetPossede<TListeProxiesServicesApplicatifServeur> liste(Creer<TListeProxiesServicesApplicatifServeur>());
    auto gestion = Gestion();
    bool administrateur = false;
    CreerRef<TServiceProfilsMessagerie>(liste.get(), gestion.get(), [&] { return administrateur; });
    IInfoServiceInvocable* description = DescriptionProfils(*liste);
    ASSERT_NE(description, nullptr);
    const auto indice = [&](const char* ANom) { return IndiceMethode(description, ANom); };
    // A text that says it holds 1,000 bytes and holds two.
    const uint32_t longueur = 1000;
    const QByteArray courte = QByteArray(reinterpret_cast<const char*>(&longueur), 4) + "ab";
    const auto appeler = [&](int32_t AIndice, const QByteArray& AParametres) -> QString {
        TByteDynArray resultat;
        try {
            liste->InvoquerViaProxy(IServiceProfilsMessagerie::IID, AIndice, nullptr,
                                    TByteDynArray(reinterpret_cast<const uint8_t*>(AParametres.constData()),
                                                  int32_t(AParametres.size())),
                                    {}, resultat);
        } catch (const std::exception& e) {
            return MessageException(e);
        }
        return {};
    };
    const QByteArray grande(8 * 1024 * 1024, 'a');
    for (const char* methode : {"AjouterProfil", "ModifierProfil", "SupprimerProfil"}) {
        SCOPED_TRACE(methode);
        administrateur = false;
        EXPECT_EQ(appeler(indice(methode), courte), ServiceProfilsMessagerie_RS_DroitRefuse());
        EXPECT_FALSE(TLectureAnticipee::Preparer(description, indice(methode), grande));
        administrateur = true;
        const QString lu = appeler(indice(methode), courte);
        EXPECT_FALSE(lu.isEmpty());
        EXPECT_NE(lu, ServiceProfilsMessagerie_RS_DroitRefuse());
    }
    // The list is anyone's.
    administrateur = false;
    EXPECT_EQ(appeler(indice("RecupererListe"), {}), QString());
    EXPECT_EQ(gestion->RecupererListe().size(), 0u);
}

// Over the protocol, an administrator's ciphered account or password past what any clear text
// within the bound ciphers to is refused at its count, with the store's own message, its bytes
// and what follows them unread: a profile whose password says 3,093 bytes and ends with them is
// refused for its password, not for the values missing after it. At the bound, the bytes are read.
TEST_F(ProfilsMessagerie, AnAdministratorsCipheredAccountPastItsBoundIsRefusedAtItsCount)
{
    TObjetPossede<TListeProxiesServicesApplicatifServeur> liste(Creer<TListeProxiesServicesApplicatifServeur>());
    auto gestion = Gestion();
    CreerRef<TServiceProfilsMessagerie>(liste.get(), gestion.get(), [] { return true; });
    IInfoServiceInvocable* description = DescriptionProfils(*liste);
    ASSERT_NE(description, nullptr);
    const auto indice = [&](const char* ANom) { return IndiceMethode(description, ANom); };
    const auto entier = [](QByteArray& A, uint32_t AValeur) { A.append(reinterpret_cast<const char*>(&AValeur), 4); };
    const auto texte = [&](QByteArray& A, const QByteArray& AUtf8) {
        entier(A, uint32_t(AUtf8.size()));
        A.append(AUtf8);
    };
    // The record's fields in order up to its account: identifier, name, confirmed, server, port,
    // sender's name, address and reply, copy kept, copies' address, all in blind copy,
    // authentication; then the ciphered login (bytes, mode) and password, the request ending
    // with the bytes of the one that counts.
    const auto profil = [&](bool AMotDePasse, uint32_t AOctets) {
        QByteArray p;
        texte(p, {});
        texte(p, "q");
        p.append('\0');
        texte(p, "smtp.exemple.org");
        p.append("\x19\0", 2);
        for (int i = 0; i < 3; ++i)
            texte(p, {});
        p.append('\0');
        texte(p, {});
        p.append('\0');
        p.append('\1');
        if (AMotDePasse) {
            entier(p, 0);
            entier(p, 0);
        }
        entier(p, AOctets);
        p.append(QByteArray(qsizetype(AOctets), 'c'));
        return p;
    };
    const auto appeler = [&](int32_t AIndice, const QByteArray& AParametres) -> QString {
        TByteDynArray resultat;
        try {
            liste->InvoquerViaProxy(
                IServiceProfilsMessagerie::IID, AIndice, nullptr,
                TByteDynArray(reinterpret_cast<const uint8_t*>(AParametres.constData()), int32_t(AParametres.size())),
                {}, resultat);
        } catch (const std::exception& e) {
            return MessageException(e);
        }
        return {};
    };
    const QString refus = QString::fromUtf8("Modification des profils de messagerie refusée : le champ « identifiant "
                                            "ou mot de passe du compte » prend 1024 caractères au plus");
    const uint32_t borne = 4 + 3 * 1024 + 16;
    QByteArray identifiant;
    texte(identifiant, "{00000000-0000-0000-0000-000000000000}");
    for (const bool motDePasse : {false, true}) {
        SCOPED_TRACE(motDePasse ? "mot de passe" : "identifiant du compte");
        EXPECT_EQ(appeler(indice("AjouterProfil"), profil(motDePasse, borne + 1)), refus);
        EXPECT_EQ(appeler(indice("ModifierProfil"), identifiant + profil(motDePasse, borne + 1)), refus);
        const QString lu = appeler(indice("AjouterProfil"), profil(motDePasse, borne));
        EXPECT_FALSE(lu.isEmpty());
        EXPECT_NE(lu, refus);
    }
    EXPECT_EQ(gestion->RecupererListe().size(), 0u);
}

namespace {

// Records the screen's calls and refuses those it is told to.
class TServiceProfilsEssai : public TObjetInterfacable, public IServiceProfilsMessagerie
{
    ORV_CLASSE(TServiceProfilsEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceProfilsMessagerie)
public:
    TArrayProfilMessagerie RecupererListe() override { return {}; }
    void AjouterProfil(const TypeProfilMessagerie& AProfil) override { Appel(QStringLiteral("+") + AProfil.Nom); }
    void ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil) override
    {
        Appel(QStringLiteral("~") + AIdentifiant + QStringLiteral("=") + AProfil.Nom);
    }
    void SupprimerProfil(const QString& AIdentifiant) override { Appel(QStringLiteral("-") + AIdentifiant); }

    QStringList Appels;
    QStringList Refus;

private:
    void Appel(const QString& ATexte)
    {
        Appels << ATexte;
        if (Refus.contains(ATexte))
            throw Exception(QStringLiteral("refus ") + ATexte);
    }
};

} // namespace

TEST(AppliquerProfilsMessagerie, DeletionsStopAtTheFirstFailureWhileChangesAreAllSent)
{
    auto service = CreerRef<TServiceProfilsEssai>();
    service->Refus = {QStringLiteral("-{1}"), QStringLiteral("+double")};
    const auto article = [](const char16_t* AId, const char16_t* ANom, TypeStatutModificationProfil AStatut) {
        TypeAffProfilMessagerie a;
        a.Profil.Identifiant = QString::fromUtf16(AId);
        a.Profil.Nom = QString::fromUtf16(ANom);
        a.Statut = AStatut;
        return a;
    };
    using S = TypeStatutModificationProfil;
    const TypeBilanProfilsMessagerie bilan = AppliquerProfilsMessagerie(
        service.get(), {QStringLiteral("{1}"), QStringLiteral("{2}")},
        {article(u"", u"nouveau", S::SMP_Cree), article(u"{3}", u"tel quel", S::SMP_NonModifie),
         article(u"", u"double", S::SMP_Cree), article(u"{4}", u"renomme", S::SMP_Modifie)});
    EXPECT_EQ(service->Appels, (QStringList{QStringLiteral("-{1}"), QStringLiteral("+nouveau"),
                                            QStringLiteral("+double"), QStringLiteral("~{4}=renomme")}));
    EXPECT_EQ(bilan.Echecs, 2);
    EXPECT_EQ(bilan.Message, QString::fromUtf8("2 échec(s)\r\nrefus -{1}\r\nrefus +double"));

    EXPECT_TRUE(AppliquerProfilsMessagerie(service.get(), {}, {}).Message.isEmpty());
}

TEST(PartieServeurProfil, KeepsTheServerPartAndItsCipheredAccountAsTheyAreAndNoSender)
{
    TypeParametresSmtp source;
    source.Confirmes = true;
    source.NomServeur = QStringLiteral("smtp.exemple.org");
    source.PortTcpServeur = 465;
    source.NomExpediteur = QStringLiteral("Secrétariat");
    source.AdresseExpediteur = QStringLiteral("secretariat@exemple.org");
    source.AdresseReponse = QStringLiteral("reponse@exemple.org");
    source.ConserverUneCopie = true;
    source.AdresseDesCopies = QStringLiteral("archives@exemple.org");
    source.TousEnCopieCachee = true;
    source.AvecAuthentification = true;
    source.Identifiant.SetEnClair(QStringLiteral("compte"));
    source.Identifiant.FModeComparaison = ModeComparaisonExact;
    source.MotDePasse.SetEnClair(QStringLiteral("Zorglub"));
    source.TLSImplicite = true;
    source.IgnorerStartTls = true;
    source.TimeOut = 30000;

    const TypeParametresSmtp p = PartieServeurProfil(source);
    EXPECT_EQ(p.NomServeur, source.NomServeur);
    EXPECT_EQ(p.PortTcpServeur, 465);
    EXPECT_TRUE(p.AvecAuthentification);
    EXPECT_TRUE(p.TLSImplicite);
    EXPECT_TRUE(p.IgnorerStartTls);
    EXPECT_EQ(p.TimeOut, 30000u);
    // The same ciphered bytes: nothing was deciphered and ciphered again on the way.
    EXPECT_EQ(p.Identifiant.FValeurChiffree, source.Identifiant.FValeurChiffree);
    EXPECT_EQ(p.Identifiant.FModeComparaison, ModeComparaisonExact);
    EXPECT_EQ(p.Identifiant.GetEnClair(), QStringLiteral("compte"));
    EXPECT_EQ(p.MotDePasse.FValeurChiffree, source.MotDePasse.FValeurChiffree);
    EXPECT_EQ(p.MotDePasse.GetEnClair(), QStringLiteral("Zorglub"));

    EXPECT_FALSE(p.Confirmes);
    EXPECT_TRUE(p.NomExpediteur.isEmpty());
    EXPECT_TRUE(p.AdresseExpediteur.isEmpty());
    EXPECT_TRUE(p.AdresseReponse.isEmpty());
    EXPECT_FALSE(p.ConserverUneCopie);
    EXPECT_TRUE(p.AdresseDesCopies.isEmpty());
    EXPECT_FALSE(p.TousEnCopieCachee);
}
