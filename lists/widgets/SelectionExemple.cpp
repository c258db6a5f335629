/*
 * Builds small selection lists with fixed rows, and renders the selection window to an image. Two
 * content classes answer the list's calls for rows, check states, cell texts and titles. Each list
 * builder picks one, sets its fields and passes it to a shared assembly function, which wires
 * content, model and frame and returns the content and frame together. The window is pictured
 * differently: it runs modally, and a timer armed beforehand grabs it and closes it from inside
 * its own loop.
 */
#include "lists/widgets/SelectionExemple.h"

#include "lists/model/ContenuSelecBalaise.h"
#include "lists/widgets/KXSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"

#include <QTimer>

namespace orv {

namespace {

// Fewer than the 8 sample users the lookups cycle through, so no user appears twice.
constexpr int32_t cNombreUtilisateurs = 5;

class TContenuUtilisateurs : public TContenuSelec
{
public:
    // Row indexes from 0: {1, 3} checks the second and fourth users.
    TypeLignesSelec Cochees;
    // Row index from 0; -1 matches no row, so every row then shows its ordinary texts.
    int32_t LigneNonEditable = -1;
    bool DeuxiemeTitre = false;

    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override { return true; }
    // The rows checked at first; a refill that keeps the selection keeps the user's checks.
    bool Remplir(TListeSelec&, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes,
                 bool AConserverSelection) override
    {
        // The count is set on every fill, the checks only when the selection isn't kept.
        ANbLignes = cNombreUtilisateurs;
        if (!AConserverSelection) {
            ACoches = Cochees;
            ADecoches.clear();
        }
        return false;
    }
    void GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule& AFond, QString& ATexte) override
    {
        // The row that takes no entry says why across its whole width.
        if (ARow == LigneNonEditable) {
            AFond = cFondNonEditableLigne;
            // Field 1, the name, is asked for whatever the column, so each cell of the row gets
            // the same text.
            ATexte = ChampUtilisateurExemple(ARow + 1, 1, 8) + QStringLiteral(" : compte suspendu");
            return;
        }
        // Rows count from 0 here but from 1 in the lookup, and field 0 is the identifier: column 0
        // of row 0 asks for field 1 of data row 1, its name.
        ATexte = ChampUtilisateurExemple(ARow + 1, ACol + 1, 8);
    }
    // The header box sums the rows up, and a click on it checks them all unless all are.
    TypeEtatCoche GetEtatCocheGlobal(TListeSelec& AListe) override
    {
        const size_t cochees = AListe.GetSelection().size();
        // With 5 rows, 0 checked gives the unchecked state, 5 the checked one, and 2 the mixed
        // one.
        return cochees == 0 ? cEtatDecoche : cochees == size_t(cNombreUtilisateurs) ? cEtatCoche : cEtatMixte;
    }
    bool CocherTout(TListeSelec&, TypeEtatCoche AEtatGlobal, TypeLignesSelec& ALignes) override
    {
        // Emptied first, so a fully checked header leaves no rows here, while an unchecked or
        // mixed one leaves 0 to 4.
        ALignes.clear();
        if (AEtatGlobal == cEtatDecoche || AEtatGlobal == cEtatMixte)
            for (int32_t r = 0; r < cNombreUtilisateurs; ++r)
                ALignes.push_back(r);
        return true;
    }
    void GetTexteTitre(TListeSelec&, int32_t ACol, QString& ATexte) override
    {
        static const char* const titres[] = {"Nom", "Prénom", "Profil"};
        ATexte = ACol >= 0 && ACol < 3 ? QString::fromUtf8(titres[ACol]) : QString();
    }
    void PreparerDessinTitre(TListeSelec&, int32_t ALigneTitre, int32_t ACol, TCanvas&, QString& ATexte, QRect&,
                             uint32_t&) override
    {
        // Title rows count from 0, so this is the second. Its column 2 must stay the one opened to
        // entry in CreerSelectionTitresExemple.
        if (ALigneTitre == 1 && DeuxiemeTitre)
            ATexte = ACol == 2 ? QStringLiteral("(modifiable)") : QStringLiteral("(consultation)");
    }
};

class TContenuDroits : public TContenuSelecBalaise
{
public:
    explicit TContenuDroits(bool ADeployee) : FDeployee(ADeployee) {}

    std::unique_ptr<TContenusLignes> CreerContenusLignes() override
    {
        struct Ligne
        {
            // Also selects the row's name in GetTexteCellule, which is why both rows of 12 read
            // the same.
            uint32_t Ref;
            TypeIndentation Indentation;
            bool Categorie;
            TypeEtatCoche Etat;
        };
        // Item 12 sits in both categories: checking it in one checks it in the other.
        const Ligne lignes[] = {{1, 0, true, cEtatDecoche},  {10, 1, false, cEtatCoche}, {11, 1, false, cEtatDecoche},
                                {12, 1, false, cEtatCoche},  {2, 0, true, cEtatDecoche}, {12, 1, false, cEtatCoche},
                                {13, 1, false, cEtatDecoche}};
        auto resultat = std::make_unique<TContenusLignes>();
        for (const Ligne& l : lignes) {
            // A category's box sums up its rights, folded or not, and a click there sets them all.
            TypeCliquabiliteLigne c = 0;
            // Rights keep 0; the unfolded flag goes on categories alone, and the same seven rows
            // are returned either way.
            if (l.Categorie)
                c = cCategorie | cNonSelectionnable | cCumulableSiCheck | (FDeployee ? cDeployee : 0);
            resultat->push_back(TContenuLigne::CreateAvecTri(l.Categorie ? 0 : 1, l.Ref, QVariant(), l.Indentation, c,
                                                             QString(), l.Etat));
        }
        return resultat;
    }
    void GetTexteCellule(TListeSelec&, int32_t, int32_t ARow, TypeFondCellule&, QString& ATexte) override
    {
        const TContenuLigne* l = GetContenuLigne(ARow);
        // Without a line the text stays as it was received.
        if (!l)
            return;
        QString nom;
        switch (l->NumeroRef) {
        case 1: nom = QStringLiteral("Emplois du temps"); break;
        case 2: nom = QStringLiteral("Administration"); break;
        case 10: nom = QStringLiteral("Consultation"); break;
        case 11: nom = QStringLiteral("Modification"); break;
        case 12: nom = QStringLiteral("Absences"); break;
        // Reached by 13, and by any reference added to the table without a case of its own.
        default: nom = QStringLiteral("Utilisateurs"); break;
        }
        // Four spaces a level: a category starts at the edge, a right after 4 spaces.
        ATexte = QString(l->Indentation * 4, QLatin1Char(' ')) + nom;
    }
    void GetTexteTitre(TListeSelec&, int32_t, QString& ATexte) override { ATexte = QStringLiteral("Droits"); }

private:
    bool FDeployee;
};

// Assembles a list, sized but not shown. AColonnes and ALargeurs pair up by position, and ATitres
// has one entry per title row.
TSelectionExemple Monter(std::unique_ptr<TContenuSelec> AContenu, TypeOptionsListeSelec AOptions,
                         const std::vector<double>& ATitres, const std::vector<int32_t>& AColonnes,
                         const std::vector<int32_t>& ALargeurs, int ALargeur, int AHauteur)
{
    TSelectionExemple e;
    e.Contenu = std::move(AContenu);
    e.Cadre = std::make_unique<TCadreListeSelec>();
    e.Cadre->SetKXSkinData(&SkinOliveExemple());
    AppliquerSkinExemple(e.Cadre->Liste());
    TListeSelec& m = e.Cadre->Modele();
    m.DefinirLignesTitre(ATitres);
    // The model gets a bare pointer while the result keeps ownership. Returning the result moves
    // only the unique_ptr, so the content's address stays good.
    m.AffecterContenu(e.Contenu.get(), AOptions);
    m.DefinirColonnes(AColonnes, ALargeurs);
    e.Cadre->ConstruireColonnes();
    e.Cadre->resize(ALargeur, AHauteur);
    return e;
}

} // namespace

TSelectionExemple CreerSelectionCochesExemple()
{
    auto contenu = std::make_unique<TContenuUtilisateurs>();
    // Two of five, so the header box starts out mixed.
    contenu->Cochees = {1, 3};
    return Monter(std::move(contenu), olsColonneCoche | olsMultiSelection, {1.0}, {0, 1}, {110, 100}, 280, 164);
}

TSelectionExemple CreerSelectionTitresExemple()
{
    auto contenu = std::make_unique<TContenuUtilisateurs>();
    // The third row, counting from 0.
    contenu->LigneNonEditable = 2;
    contenu->DeuxiemeTitre = true;
    TSelectionExemple e =
        Monter(std::move(contenu), olsTitresGras | olsModification, {1.0, 1.0}, {0, 1, 2}, {90, 80, -90}, 320, 184);
    // Only the profile takes an entry: the other columns show the ground of cells that take none.
    e.Cadre->Modele().SetColonnesEdition({2}, {});
    return e;
}

TSelectionExemple CreerSelectionBalaiseExemple(bool ADeployee)
{
    return Monter(std::make_unique<TContenuDroits>(ADeployee), olsColonneCoche, {1.0}, {0}, {180}, 240, 184);
}

QImage RendreFenetreSelecExemple()
{
    // Declared before the content, which is given its address, so it is destroyed after it.
    const QStringList promotions{QStringLiteral("Licence 1 Informatique"), QStringLiteral("Licence 2 Informatique"),
                                 QStringLiteral("Licence 3 Informatique"), QStringLiteral("Master 1 Réseaux"),
                                 QStringLiteral("Master 2 Réseaux"),       QStringLiteral("Doctorat")};
    TContenuSelecStrings contenu(&promotions);
    TKXSelec fenetre(nullptr, KXSelec_RS_Choix(), &SkinOliveExemple(), QRect(20, 20, 80, 20));
    QImage image;
    // The window waits for its result: the picture is taken from inside its loop.
    QTimer::singleShot(0, &fenetre, [&fenetre, &image] {
        // Converted so that callers get one pixel format whatever the grab yields.
        image = fenetre.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        fenetre.Fermer(cResultatAnnule);
    });
    // The call needs these two outputs; neither is used afterwards, only the picture.
    int32_t resultat = 0;
    TypeLignesSelec selection;
    // Indexes from 0 again: Licence 2 Informatique and Master 1 Réseaux start checked.
    fenetre.Executer(&contenu, int32_t(promotions.size()), {1, 3}, resultat, cFenetreSelecModale, olsColonneCoche,
                     selection);
    return image;
}

} // namespace orv
