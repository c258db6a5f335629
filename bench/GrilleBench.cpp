// The grid of the users list at 100,000 rows against the same grid at 100 rows, offscreen, in the
// same run: painting one screenful, scrolling by a page (down and back, each repainted) and
// sizing a column (repainted). The grid's model for 100,000 rows (the list, its five columns,
// its count, a stored row height and 1,000 selected rows) against a std::vector filled with the
// same rows' cell texts: the grid holds no text, it walks its data source while it paints.

#include "bench/support/Bancs.h"
#include "lists/widgets/ZubWidgetListe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <array>
#include <memory>
#include <vector>

using namespace orv;

namespace {

constexpr int LargeurEcran = 640;
constexpr int HauteurEcran = 420;
constexpr int NombreColonnesBanc = 5;

using TypeLigneBanc = std::array<QString, NombreColonnesBanc>;

std::vector<TypeLigneBanc> Donnees(int ANombre)
{
    std::vector<TypeLigneBanc> lignes;
    lignes.reserve(size_t(ANombre));
    for (int i = 0; i < ANombre; ++i)
        lignes.push_back({Texte("u%1", i, 8), Texte("Nom %1 ", i, 14), Texte("Prenom %1 ", i, 12),
                          Texte("Profil %1 ", i % 25, 14), Texte("serveur %1", i % 10, 10)});
    return lignes;
}

// The users list over its rows: each painter reads its cell by the data row it is given.
struct TGrilleBanc
{
    std::vector<TypeLigneBanc> Lignes;
    std::unique_ptr<TZubWidgetListe> Widget;
    QImage Image{LargeurEcran, HauteurEcran, QImage::Format_RGB32};

    explicit TGrilleBanc(int ANombre) : Lignes(Donnees(ANombre)), Widget(std::make_unique<TZubWidgetListe>())
    {
        TZubStringList& l = Widget->Liste();
        const char* titres[NombreColonnesBanc] = {"Identifiant", "Nom", "Prénom", "Profil", "Serveur"};
        for (int c = 0; c < NombreColonnesBanc; ++c)
            l.AjouterColonne(
                QString::fromUtf8(titres[c]), 110, QString(), {},
                [this, c](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
                    DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3,
                                       Lignes[size_t(L.LigneDonnee(ARow) - 1)][size_t(c)], DT_LEFT);
                },
                {},
                [t = QString::fromUtf8(titres[c])](TZubStringList& L, int32_t, int32_t, QRect& ARect,
                                                   TListZubDrawState) {
                    DessinerTexte(*L.GetCanvasDessin(), ARect, t, DT_CENTER | DT_VCENTER);
                });
        l.SetNombreLignes(ANombre, 0, 0);
        l.SetOptions(l.Options() | goColSizing);
        Widget->resize(LargeurEcran, HauteurEcran);
        Widget->show();
        QCoreApplication::processEvents();
        l.SetLigneHaut(ANombre / 2);
    }

    void Peindre() { Widget->viewport()->render(&Image); }
};

void Peindre_EcranPlein(benchmark::State& AEtat)
{
    TGrilleBanc grille(int(AEtat.range(0)));
    for (auto _ : AEtat) {
        grille.Peindre();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Peindre_EcranPlein)->Arg(100)->Arg(100000);

void Defiler_Page(benchmark::State& AEtat)
{
    TGrilleBanc grille(int(AEtat.range(0)));
    TZubStringList& l = grille.Widget->Liste();
    for (auto _ : AEtat) {
        l.ModifierDefilement(true, TypeActionDefilement::adPageBas, 0);
        grille.Peindre();
        l.ModifierDefilement(true, TypeActionDefilement::adPageHaut, 0);
        grille.Peindre();
    }
}
BENCHMARK(Defiler_Page)->Arg(100)->Arg(100000);

void Taille_Colonne(benchmark::State& AEtat)
{
    TGrilleBanc grille(int(AEtat.range(0)));
    TZubStringList& l = grille.Widget->Liste();
    int32_t largeur = 110;
    for (auto _ : AEtat) {
        largeur = largeur == 110 ? 150 : 110;
        l.SetColWidths(2, largeur);
        grille.Peindre();
    }
}
BENCHMARK(Taille_Colonne)->Arg(100)->Arg(100000);

void Vector_Textes(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        std::vector<TypeLigneBanc> lignes = Donnees(int(AEtat.range(0)));
        benchmark::DoNotOptimize(lignes.data());
    }
}
BENCHMARK(Vector_Textes)->Arg(100000);

void Construire_Modele(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        TZubStringList l;
        for (int c = 0; c < NombreColonnesBanc; ++c)
            l.AjouterColonne(QStringLiteral("C%1").arg(c), 110, QString(), {},
                             [](TZubStringList&, int32_t, int32_t, QRect&, TListZubDrawState) {}, {}, {});
        l.SetNombreLignes(int32_t(AEtat.range(0)), 0, 0);
        l.SetRowHeights(1, 22);
        for (uint32_t d = 1; d <= 1000; ++d)
            l.SelectionnerLigne(d * 97);
        benchmark::DoNotOptimize(l.RowCount());
    }
}
BENCHMARK(Construire_Modele)->Arg(100000);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen: the figures are the grid's, not a display server's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argcQt = 1;
    QApplication application(argcQt, argv);
    return ExecuterBancs(
        argc, argv,
        {{"peindre un ecran : 100 000 lignes / 100", "Peindre_EcranPlein/100000", "Peindre_EcranPlein/100"},
         {"defiler d'une page : 100 000 lignes / 100", "Defiler_Page/100000", "Defiler_Page/100"},
         {"dimensionner une colonne : 100 000 lignes / 100", "Taille_Colonne/100000", "Taille_Colonne/100"},
         {"construire le modele de 100 000 lignes / vector des textes", "Construire_Modele/100000",
          "Vector_Textes/100000"}});
}
