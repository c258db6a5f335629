/*
 * Drives a database file object, taken from a pair of test databases, through its life on disk:
 * naming, creating, opening, copying, emptying, exporting, deleting and writing. Each test gets a
 * fresh fixture with its own temporary directory, and checks results through the interface as well
 * as by reading bytes back from disk. Failures come back in two ways: some operations fill an
 * IErreur reference that is null after success, while Reouvrir throws. The steps of a test share
 * one file object, so each relies on the open or closed state left by the step before it.
 */
#include "tables/tests/NetBaseEssai.h"

#include "foundation/KXFile.h"
#include "tables/FichierReseau.h"
#include "tables/NetException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so a test expecting
// emptiness has to check existence separately.
QByteArray Contenu(const QString& AChemin)
{
    QFile fichier(AChemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so earlier content is replaced. A failed ASSERT leaves only
// this helper, not the calling test.
void Ecrire(const QString& AChemin, const QByteArray& AOctets)
{
    QFile fichier(AChemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(AOctets);
}

// Declaration order matters: the pair is built from Instanciateur and Fichier comes from the pair.
// Dossier comes first, so it is destroyed last, after the objects that may hold files open in it.
struct FichierNetBase : ::testing::Test
{
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai Paire{Instanciateur};
    Ref<IFichierNetBase> Fichier = Paire->GetFichier();

    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
};

} // namespace

TEST_F(FichierNetBase, TheNameAlwaysEndsWithTheFilesExtension)
{
    // Starts non-null so that the check below proves that a successful call clears an earlier
    // error.
    Ref<IErreur> erreur = CreerRef<TErreur>(QStringLiteral("avant"));
    Fichier->SetNomFichier(QString(), true, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_TRUE(Fichier->GetNomFichier().isEmpty());
    // With false the name's own extension gives way to the file's, so base.txt becomes
    // base.profils. With true the file adopts the extension of the name, as base.db shows next.
    Fichier->SetNomFichier(Chemin(QStringLiteral("base.txt")), false, erreur);
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("base.profils")));
    Fichier->SetNomFichier(Chemin(QStringLiteral("base.db")), true, erreur);
    EXPECT_EQ(Fichier->GetExtension(), QStringLiteral(".db"));
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("base.db")));
    // A name without an extension leaves the current one, .db, in place even with true.
    Fichier->SetNomFichier(Chemin(QStringLiteral("autre")), true, erreur);
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("autre.db")));
    Fichier->SetExtension(QStringLiteral(".profils"));
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("autre.profils")));
}

TEST_F(FichierNetBase, CreatedOpenedClosedAndDeleted)
{
    Ref<IErreur> erreur;
    // The test never creates the folder sous, so the success of Creer below also covers a missing
    // parent folder.
    Fichier->SetNomFichier(Chemin(QStringLiteral("sous/base")), false, erreur);
    Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Le fichier %1 n'existe pas").arg(Fichier->GetNomFichier()));
    EXPECT_FALSE(Fichier->Existe());
    // Deleting a file that does not exist counts as success.
    EXPECT_TRUE(Fichier->Supprimer());

    Fichier->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    ASSERT_FALSE(erreur);
    EXPECT_TRUE(Fichier->EstOuvert());
    Fichier->GetFichierReseau()->WriteString(QStringLiteral("abc"));
    // Three letters give 7 bytes: WriteString adds four bytes to the text.
    EXPECT_EQ(Fichier->GetTaille(), 7);
    // Contenu reads through a separate handle, so the bytes must have left the stream's buffer
    // first.
    Fichier->Flush();
    EXPECT_EQ(Contenu(Fichier->GetNomFichier()).size(), 7);

    // Held for writing: another writer is refused, opening again does nothing.
    EXPECT_THROW(TFileStream(Fichier->GetNomFichier(), fmOpenReadWrite | fmShareDenyNone), EFOpenError);
    TFichierReseau* ouvert = Fichier->GetFichierReseau();
    // Read-only access is asked for, yet the same stream must remain in place.
    Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
    EXPECT_EQ(Fichier->GetFichierReseau(), ouvert);

    Fichier->Fermer();
    EXPECT_FALSE(Fichier->EstOuvert());
    EXPECT_EQ(Fichier->GetTaille(), 7);
    // With false, reopening the closed file is refused although it exists; with true it succeeds,
    // but no longer once the file is deleted.
    EXPECT_THROW(Fichier->Reouvrir(false), EExceptionEcritureFichier);
    Fichier->Reouvrir(true);
    EXPECT_TRUE(Fichier->EstOuvert());
    Fichier->Fermer();
    EXPECT_TRUE(Fichier->Supprimer());
    EXPECT_FALSE(Fichier->Existe());
    EXPECT_THROW(Fichier->Reouvrir(true), EExceptionEcritureFichier);
}

TEST_F(FichierNetBase, CopiesEmptyingsAndExports)
{
    Ref<IErreur> erreur;
    Fichier->SetNomFichier(Chemin(QStringLiteral("base")), false, erreur);
    const QString nom = Fichier->GetNomFichier();
    Ecrire(nom, "contenu");

    // From the disk, over an existing file; from the open file into a new one.
    Ecrire(Chemin(QStringLiteral("cible")), "ancien et plus long");
    // The old content is longer than the new, so a copy that did not truncate would leave visible
    // leftovers.
    Fichier->CopierVers(Chemin(QStringLiteral("cible")), true, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(Contenu(Chemin(QStringLiteral("cible"))), QByteArray("contenu"));
    // With false and the file closed the copy is refused; the same call succeeds once the file is
    // open.
    Fichier->CopierVers(Chemin(QStringLiteral("copie")), false, erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Impossible de copier le fichier %1 en %2").arg(nom, Chemin("copie")));
    Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    ASSERT_FALSE(erreur);
    Fichier->CopierVers(Chemin(QStringLiteral("copie")), false, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(Contenu(Chemin(QStringLiteral("copie"))), QByteArray("contenu"));

    QString recu;
    EXPECT_TRUE(Fichier->Exporter([&](const QString& ANom, TStream* AFlux) {
        recu = ANom;
        EXPECT_EQ(AFlux->GetSize(), 7);
    }));
    EXPECT_EQ(recu, nom);

    // The whole file as a stream field, opened for the time of it when closed.
    Fichier->Fermer();
    TMemoryStream flux;
    // The formatter writes into flux through its address, so flux is declared first and outlives
    // it.
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Fichier->EcrireDansFormateur(formateur.get());
    // Length 7 in four little-endian bytes, then the 7 bytes of content, 11 in all. The size is
    // passed explicitly because the literal contains zero bytes.
    EXPECT_EQ(flux.Octets(), QByteArray("\x07\0\0\0contenu", 11));
    EXPECT_FALSE(Fichier->GetFichierReseau());
    EXPECT_FALSE(Fichier->Exporter([](const QString&, TStream*) {}));

    Fichier->ViderFichier(Chemin(QStringLiteral("copie")), erreur);
    EXPECT_FALSE(erreur);
    EXPECT_TRUE(TFile::Exists(Chemin(QStringLiteral("copie"))));
    EXPECT_TRUE(Contenu(Chemin(QStringLiteral("copie"))).isEmpty());
    // Held by another open, it cannot be emptied: the content stays.
    TFileStream tenu(Chemin(QStringLiteral("cible")), fmOpenRead | fmShareDenyNone);
    // tenu lives until the end of the test, so it still holds cible during this call.
    Fichier->ViderFichier(Chemin(QStringLiteral("cible")), erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(Contenu(Chemin(QStringLiteral("cible"))), QByteArray("contenu"));
}

TEST_F(FichierNetBase, ItemsAreWrittenInRegistrationOrderAndLeaveWhenDestroyed)
{
    auto* fichier = dynamic_cast<TFichierNetBase*>(Fichier.get());
    ASSERT_TRUE(fichier);
    Paire->SetVersion({1, 1}, false);
    ASSERT_EQ(fichier->Donnees().size(), 2u);
    EXPECT_EQ(fichier->Donnees()[0]->GetNom(), QStringLiteral("GROUPES"));
    // Registering an item that is already in the list must not add it twice.
    Fichier->AjouterNetDonnee(fichier->Donnees()[0]);
    EXPECT_EQ(fichier->Donnees().size(), 2u);

    // Partial send reaches every item.
    Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(Fichier.get());
    envoi->SetEnvoiPartiel(true);
    EXPECT_TRUE(fichier->Donnees()[1]->GetEnvoiPartiel());
    envoi->SetEnvoiPartiel(false);
    EXPECT_FALSE(fichier->Donnees()[1]->GetEnvoiPartiel());

    Paire->SetVersion({1, 0}, false);
    ASSERT_EQ(fichier->Donnees().size(), 1u);
    EXPECT_EQ(fichier->Donnees()[0], Paire->GetNetDonneeParNom(QStringLiteral("GROUPES")));
}

TEST_F(FichierNetBase, WithoutAWriteClassNothingIsWritten)
{
    Instanciateur->ListeFormatterClass = nullptr;
    // The fixture's pair was built before the class was cleared, so a second pair is made from the
    // changed instantiator.
    TPaireBasesEssai sansClasse(Instanciateur);
    Ref<IFichierNetBase> fichier = sansClasse->GetFichier();
    Ref<IErreur> erreur;
    fichier->SetNomFichier(Chemin(QStringLiteral("base")), false, erreur);
    Ecrire(fichier->GetNomFichier(), "ancien");
    fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    // The refusal must come before the content is touched: the old bytes remain and the file stays
    // open.
    fichier->Ecrire(nullptr, nullptr, erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("TNetFichier.Ecrire : Aucune classe d'écriture trouvée"));
    EXPECT_EQ(Contenu(fichier->GetNomFichier()), QByteArray("ancien"));
    EXPECT_TRUE(fichier->EstOuvert());
}
