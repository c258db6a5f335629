/*
 * Checks how TNetBase keeps user parameters in files named from three keys, in a folder beside the
 * base file. The tests call the file-level methods of the base, which call back the overrides of a
 * small derived class holding one text. The fixture names the base inside a temporary folder
 * before a test runs, as the paths are built from that name. Reads are judged by the order of the
 * steps, the text left in memory and the returned error; writes by the bytes on disk or the
 * exception.
 */
#include "tables/file/NetBase.h"

#include "platform/stream/FileStream.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/NetException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

namespace {

// A base that keeps one text as its user parameters and notes the steps it goes through.
class TBaseParametresEssai : public TNetBase
{
    ORV_CLASSE(TBaseParametresEssai, TNetBase)
public:
    TBaseParametresEssai() : TNetBase() {}

    QString Parametre;
    QStringList Etapes;
    // While true, writes report an error; a test sets it back to false itself.
    bool EchecEcriture = false;

    void LireParametresUtilisateurs(IFormatter* AFormateur, IProgression*) override
    {
        Etapes << QStringLiteral("Lire");
        AFormateur->ReadString(Parametre);
    }
    void InitialiserParametresUtilisateurs(Ref<IErreur>& AErreur) override
    {
        Etapes << QStringLiteral("Initialiser");
        Parametre = QStringLiteral("défaut");
        AErreur = nullptr;
    }
    void EcrireParametresUtilisateurs(IFormatter* AFormateur, Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        // The text goes to the formatter before the error is added, so the failure comes when
        // content has already been handed over.
        AFormateur->WriteString(Parametre);
        if (EchecEcriture)
            AjouterAErreur(ResultatErreur(QStringLiteral("panne")).get(), AErreur, QStringLiteral("Ecriture"));
    }
    void ApresLectureParametresUtilisateurs(Ref<IErreur>& AErreur) override
    {
        Etapes << QStringLiteral("Apres");
        AErreur = nullptr;
    }
};

struct ParametresUtilisateurs : ::testing::Test
{
    QTemporaryDir Dossier;
    // Declared after Dossier, so it is destroyed first, while the temporary folder still exists.
    TObjetPossede<TBaseParametresEssai> Base{Creer<TBaseParametresEssai>()};

    void SetUp() override { ASSERT_TRUE(Base->SetNomFichier(Dossier.filePath(QStringLiteral("Base.profils")), true)); }
    QString Utilisateurs(const QString& ANom) const
    {
        return Dossier.filePath(QStringLiteral("Base/UTILISATEURS/") + ANom);
    }
    static void Ecrire(const QString& AChemin, const QByteArray& AContenu)
    {
        // Opening a file for writing does not create its folders, and the users folder may not
        // exist yet.
        QDir().mkpath(QFileInfo(AChemin).absolutePath());
        QFile f(AChemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContenu);
    }
};

} // namespace

TEST_F(ParametresUtilisateurs, NamesAreUpperCaseHexadecimalBesideTheTrimmedBaseName)
{
    struct Cas
    {
        uint8_t K1;
        int32_t K2;
        uint8_t K3;
        const char* Nom;
    };
    // Keys are padded to two, eight and two digits: 10 gives 0A, 31 gives 0000001F and 171 gives
    // AB. The key -1 shows a negative value printed as its 32 bits, FFFFFFFF, without a sign.
    const Cas cas[] = {
        {10, 31, 3, "0A_0000001F_03.util"},
        {0, 0, 0, "00_00000000_00.util"},
        {255, -1, 171, "FF_FFFFFFFF_AB.util"},
    };
    for (const Cas& c : cas) {
        QString nom;
        Base->GetNomFichierParametresUtilisateur(c.K1, c.K2, nom, c.K3);
        EXPECT_EQ(nom, Utilisateurs(QString::fromLatin1(c.Nom)));
    }
    QString impression;
    Base->GetNomFichierImpression(10, 31, impression, 3);
    EXPECT_EQ(impression, Utilisateurs(QStringLiteral("0A_0000001F_03.imp")));

    ASSERT_TRUE(Base->SetNomFichier(Dossier.filePath(QStringLiteral(" Base .profils")), true));
    EXPECT_EQ(Base->GetDossierUtilisateurs(), Dossier.filePath(QStringLiteral("Base/UTILISATEURS/")));
}

TEST_F(ParametresUtilisateurs, AnOldNameMovesToTheNewOneButNeverOverAnExistingFile)
{
    // The old name carries two keys only. Asking for the three-key name is what triggers the move,
    // so this getter can change the disk.
    Ecrire(Utilisateurs(QStringLiteral("0A_0000001F.util")), "ancien");
    QString nom;
    Base->GetNomFichierParametresUtilisateur(10, 31, nom, 3);
    EXPECT_FALSE(QFile::exists(Utilisateurs(QStringLiteral("0A_0000001F.util"))));
    QFile lu(nom);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("ancien"));

    // Both names exist from here on: the old file must stay in place and the new one keep its
    // content.
    Ecrire(Utilisateurs(QStringLiteral("0A_0000001F.util")), "encore");
    Base->GetNomFichierParametresUtilisateur(10, 31, nom, 3);
    EXPECT_TRUE(QFile::exists(Utilisateurs(QStringLiteral("0A_0000001F.util"))));
    lu.seek(0);
    EXPECT_EQ(lu.readAll(), QByteArray("ancien"));
}

TEST_F(ParametresUtilisateurs, WrittenParametersReadBackAndAnEmptyOrBadFileInitialises)
{
    Base->Parametre = QStringLiteral("réglages");
    Base->EcrireParametresUtilisateurFichier(10, 31, nullptr, 3);
    // Cleared so that the text found afterwards can only come from the file.
    Base->Parametre.clear();
    Ref<IErreur> erreur = Base->LireParametresUtilisateurFichier(10, 31, nullptr, 3);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(Base->Parametre, QStringLiteral("réglages"));
    // A good read goes from Lire to Apres without Initialiser.
    EXPECT_EQ(Base->Etapes, QStringList({"Lire", "Apres"}));

    struct Cas
    {
        const char* Nom;
        QByteArray Contenu;
        bool Erreur;
    };
    // The literal of the second case is split because a hexadecimal escape would otherwise take
    // the letters "ab" as more digits. Its size, 6, is given because the zero bytes would end a
    // plain C string.
    const Cas cas[] = {
        {"vide", QByteArray(), false},
        {"coupe",
         QByteArray("\x40\x00\x00\x00"
                    "ab",
                    6),
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecrire(Utilisateurs(QStringLiteral("0A_0000001F_03.util")), c.Contenu);
        Base->Etapes.clear();
        erreur = Base->LireParametresUtilisateurFichier(10, 31, nullptr, 3);
        EXPECT_EQ(bool(erreur), c.Erreur);
        EXPECT_EQ(Base->Parametre, QStringLiteral("défaut"));
        EXPECT_EQ(Base->Etapes.last(), QStringLiteral("Apres"));
        EXPECT_TRUE(Base->Etapes.contains(QStringLiteral("Initialiser")));
    }
    // No file at all: no parameters, no error.
    Base->Etapes.clear();
    erreur = Base->LireParametresUtilisateurFichier(1, 2, nullptr, 3);
    EXPECT_FALSE(erreur);
    // Without a file the read override is not called, yet the defaults and the closing step still
    // are.
    EXPECT_EQ(Base->Etapes, QStringList({"Initialiser", "Apres"}));
}

TEST_F(ParametresUtilisateurs, AFailedWriteIsReportedAndKeepsThePreviousFile)
{
    Base->Parametre = QStringLiteral("premier");
    Base->EcrireParametresUtilisateurFichier(10, 31, nullptr, 3);
    QString nom;
    Base->GetNomFichierParametresUtilisateur(10, 31, nom, 3);
    QFile lu(nom);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    const QByteArray avant = lu.readAll();

    Base->Parametre = QStringLiteral("second");
    Base->EchecEcriture = true;
    // The override only fills AErreur; the file-level method must turn that into an exception.
    EXPECT_THROW(Base->EcrireParametresUtilisateurFichier(10, 31, nullptr, 3), EExceptionEcritureFichier);
    Base->EchecEcriture = false;
    {
        // Here the override succeeds and the synchronisation fails instead. The block limits the
        // life of panne to this one write.
        TypePanneDisque synchronisation;
        synchronisation.EchecSynchronisation = true;
        TPanneDisque panne(synchronisation);
        EXPECT_THROW(Base->EcrireParametresUtilisateurFichier(10, 31, nullptr, 3), EExceptionEcritureFichier);
    }

    // Reopened by name, so the comparison sees the file the path leads to now, not the one held by
    // the earlier handle.
    lu.close();
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), avant);
}

} // namespace orv
