// The mapping frame's rules over a real dry run: a text file read by the text import's driver
// into a user base, the frame's model between them.
#include "admin/import/ModeleCadreImport.h"
#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"
#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "platform/stream/FileStream.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orv::essai_import {
namespace {

using namespace Qt::StringLiterals;

class ModeleCadreImport : public TBaseImportEssai
{
protected:
    // Four cells a line, ";" between them.
    void Ouvrir(const QByteArray& ATexte)
    {
        const QString chemin = Dossier.filePath(u"essai.txt"_s);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte);
        f.close();
        Pilote.FDossierStockage = Dossier.path();
        Pilote.ChoisirSeparateur(KTagPointVirgule, QString());
        Pilote.ChangerEntete(false);
        Pilote.ChoisirFichierAImporter(chemin);
        ASSERT_TRUE(Pilote.AFichierOuvert());
        Pilote.VueSimulation().SetFichier(Pilote.Flux(), QString());
        Pilote.Import()->PreparerImport(Pilote.VueSimulation().FOptionsFormat.get());
        Modele.Initialiser(&Pilote.VueSimulation(), Pilote.VueBase().FViewTable.get(), true,
                           &Pilote.CorrespondanceSauvee(), Pilote.Import());
    }
    int Position(const QString& AChamp) const { return Pilote.VueBase().FViewTable->GetPositionChampParNom(AChamp); }

    TPiloteImportAsciiUtilisateur Pilote;
    TModeleCadreImport Modele;
};

TEST_F(ModeleCadreImport, LesColonnesSansChampSontIgnorees)
{
    Ouvrir("Dupont;Jean;jdupont;x\nMartin;Anne;amartin;y\n");
    ASSERT_EQ(Modele.Colonnes().size(), 4);
    for (const QString& c : Modele.Colonnes())
        EXPECT_EQ(Modele.TitreColonne(c), u"Champ ignoré"_s);
    EXPECT_EQ(Modele.NombreLignes(), 2);
}

} // namespace
} // namespace orv::essai_import
