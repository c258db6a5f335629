// Page "ecrans-import": the text-file import window over three users with their columns fed, the
// LDAP import window connected to a directory of the page's own (three people, one column fed,
// so the rows show why they would be refused), the field menu of a column, and the field
// selection form with one field unticked. The page makes a user base of its own in a temporary
// folder and takes it away afterwards; nothing leaves the machine.

#include "BaseGalerie.h"
#include "Galerie.h"

#include "admin/import/CadreImportSelectionChamps.h"
#include "admin/import/FicheImportAsciiUtilisateur.h"
#include "admin/import/FicheImportLDAP.h"
#include "admin/import/FicheImportSelectionChamps.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orv;
using namespace Qt::StringLiterals;

namespace galerie {

namespace {

// Three people of the class inetOrgPerson, every attribute a directory string.
class TCurseurGalerieImport : public ICurseurLdap
{
public:
    // ALimite caps the number of entries handed out; zero or a negative value means no cap.
    explicit TCurseurGalerieImport(int ALimite) : FLimite(ALimite) {}
    bool Suivante() override
    {
        // FIndex + 1 is the entry about to be read. With a limit of 2, entries 0 and 1 are given
        // and the third call returns false; without a limit the three rows of the table are the
        // end. FIndex stays on the last entry when the call returns false.
        if ((FLimite > 0 && FIndex + 1 >= FLimite) || FIndex + 1 >= 3)
            return false;
        ++FIndex;
        return true;
    }
    QString Dn() const override { return u"uid=%1,dc=essai"_s.arg(Valeur(u"uid"_s)); }
    std::vector<QByteArray> Valeurs(const QString& AAttribut) const override
    {
        const QString v = Valeur(AAttribut);
        // An empty cell or an unknown name gives no value at all, not one empty value, so Felix
        // appears without a mail attribute.
        return v.isEmpty() ? std::vector<QByteArray>{} : std::vector<QByteArray>{v.toUtf8()};
    }

private:
    QString Valeur(const QString& AAttribut) const
    {
        static const char* const personnes[3][4] = {
            {"emoreau", "Moreau", "Emma", "emma.moreau@essai.fr"},
            {"fpetit", "Petit", "Felix", ""},
            {"gblanc", "Blanc", "Gabrielle", "gabrielle.blanc@essai.fr"},
        };
        // Suivante() must have returned true first: FIndex starts at -1, before the first row.
        const auto& p = personnes[FIndex];
        // LDAP attribute names ignore case, and Classe() announces givenName while the comparisons
        // below are in lower case.
        const QString a = AAttribut.toLower();
        if (a == u"objectclass"_s)
            return u"inetOrgPerson"_s;
        if (a == u"uid"_s)
            return QString::fromLatin1(p[0]);
        if (a == u"sn"_s)
            return QString::fromLatin1(p[1]);
        if (a == u"givenname"_s)
            return QString::fromLatin1(p[2]);
        if (a == u"cn"_s)
            return QString::fromLatin1(p[2]) + u' ' + QString::fromLatin1(p[1]);
        if (a == u"mail"_s)
            return QString::fromLatin1(p[3]);
        return QString();
    }
    int FLimite;
    int FIndex = -1;
};

// In-memory directory for the import window: connecting only sets a flag, and a search ignores its
// first three arguments, passing just the limit to a new cursor that the caller owns.
class TAnnuaireGalerieImport : public ILdapAnnuaire
{
public:
    void Connecter(const TypeParametresLdap&, TSecretLdap) override { FConnecte = true; }
    bool EstConnecte() const override { return FConnecte; }
    std::unique_ptr<ICurseurLdap> Rechercher(const QString&, const QString&, const QStringList&, int ALimite) override
    {
        return std::make_unique<TCurseurGalerieImport>(ALimite);
    }
    bool Classe(const QString& ANom, TypeClasseLdap& AClasse) override
    {
        if (ANom != u"inetOrgPerson"_s)
            return false;
        AClasse = {ANom, {u"sn"_s, u"cn"_s}, {u"uid"_s, u"givenName"_s, u"mail"_s}};
        return true;
    }
    QString RacineParDefaut() const override { return u"dc=essai"_s; }
    QString SyntaxeAttribut(const QString&) override { return u"1.3.6.1.4.1.1466.115.121.1.15"_s; }

private:
    bool FConnecte = false;
};

// Gives the selection form a source to hold its field lists; the reading methods are empty because
// the page shows that form without importing a row.
class TSourceGalerieSelection : public TSourceImportAvecSelection
{
public:
    void InitialiserSource() override {}
    bool ProchainTupleImport() override { return false; }
    void ImporterTuple(TCorrespondanceImport&) override {}
    QStringList GetEntreeCourante() override { return {}; }
    int32_t GetNumeroEntreeCourante() const override { return 0; }
};

int PositionGalerieImport(const TViewImportExportTable& ATable, const QString& AChamp)
{
    // Keeps what follows the last '~', so "Table~Login" matches Login and a name without '~' is
    // compared whole. The first match wins, and -1 means there is none.
    for (int i = 0; i < ATable.GetNombreChamps(); ++i)
        if (ATable.GetNomChampParPosition(i).section(u'~', -1) == AChamp)
            return i;
    return -1;
}

} // namespace

std::vector<TypeVignette> RendrePageEcransImport()
{
    std::vector<TypeVignette> vignettes;
    TBaseGalerie base;
    if (!base.Chargee)
        return vignettes;
    // Declared ahead of the forms so that it outlives them; its destructor removes the folder with
    // the text file and anything stored there.
    QTemporaryDir dossier;
    {
        const QString chemin = dossier.filePath(u"utilisateurs.txt"_s);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly))
            return vignettes;
        // There is no heading line, which is why ChangerEntete(false) follows, and the fields are
        // split by the semicolon chosen below.
        f.write("bmartin;Martin;Bob\ncdurand;Durand;Chloe\ndleroy; Leroy;David\n");
        // Closing flushes the text to disk before the form opens the same path.
        f.close();
        TFicheImportAsciiUtilisateurOV fiche;
        fiche.Pilote().FDossierStockage = dossier.path();
        fiche.OuvrirFichier(chemin);
        fiche.Preparer();
        fiche.Pilote().ChangerEntete(false);
        fiche.Pilote().ChoisirSeparateur(KTagPointVirgule, QString());
        const TViewImportExportTable& table = *fiche.Pilote().VueBase().FViewTable;
        // Columns are named by number from 1: in the first row, 1 is bmartin and 2 is Martin.
        // Column 3, Bob, is left unfed for the menu picture. PreparerMenu() names the column that
        // ChoisirDansMenu() then feeds, so the two calls go in pairs.
        for (const auto& [colonne, champ] : {std::pair{u"1"_s, u"Login"_s}, {u"2"_s, u"Nom"_s}}) {
            fiche.Cadre().PreparerMenu(colonne);
            fiche.Cadre().ChoisirDansMenu(PositionGalerieImport(table, champ));
        }
        vignettes.push_back({u"FicheImportAsciiUtilisateurOV"_s, u"apercu"_s, Capture(fiche)});
        fiche.Cadre().PreparerMenu(u"3"_s);
        // In the program the window's owner is skinned and the menu opens in its colours; here
        // the window stands alone, so the menu takes them from an Olive panel.
        TKXbsSkinData olive;
        olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
        TKXSkinPanel ouvreur;
        ouvreur.SetKXSkinData(&olive);
        if (!fiche.Cadre().Menu().PrendreCouleursDe(&ouvreur))
            QTextStream(stderr) << "PopupChoixColonne: pas de couleurs de skin\n";
        fiche.Cadre().Menu().PreparerAffichage();
        // The menu is never popped up here, so its size is computed by hand before the capture.
        fiche.Cadre().Menu().adjustSize();
        vignettes.push_back({u"PopupChoixColonne"_s, u"champs"_s, Capture(fiche.Cadre().Menu())});
    }
    {
        // The factory supplies the page's directory in place of a network one, and its Connecter()
        // accepts whatever parameters it is given.
        TFicheImportUtilisateurOV fiche(nullptr, {}, [] { return std::make_unique<TAnnuaireGalerieImport>(); });
        fiche.Pilote().FDossierStockage = dossier.path();
        fiche.Preparer();
        // Has to be the class that Classe() knows, as it answers false for another name.
        fiche.Pilote().VueSource().FObjet = {u"inetOrgPerson"_s};
        fiche.findChild<QLineEdit*>(u"EditURL"_s)->setText(u"ldap://annuaire.essai"_s);
        fiche.Connecter();
        fiche.Cadre().PreparerMenu(u"uid"_s);
        fiche.Cadre().ChoisirDansMenu(PositionGalerieImport(*fiche.Pilote().VueBase().FViewTable, u"Login"_s));
        vignettes.push_back({u"FicheImportLDAP"_s, u"connecte"_s, Capture(fiche)});
    }
    {
        TSourceGalerieSelection source;
        for (const auto& [table, champ] :
             {std::pair{"person", "sn"}, {"person", "cn"}, {"orvEleve", "orvNumero"}, {"orvEleve", "orvActif"}})
            source.AjouterChampDisponible(QString::fromLatin1(table), QString::fromLatin1(champ));
        // All four fields start in the list, so the later CliquerCoche(2) is what leaves one out.
        source.SetListeChamps({u"sn"_s, u"cn"_s, u"orvNumero"_s, u"orvActif"_s});
        TFicheImportSelectionChamps fiche;
        fiche.InitialiserSelection(tsiLDAP, &source, nullptr);
        fiche.Preparer();
        fiche.CliquerCoche(2);
        vignettes.push_back({u"FicheImportSelectionChamps"_s, u"deux-classes"_s, Capture(fiche)});
    }
    return vignettes;
}

} // namespace galerie
