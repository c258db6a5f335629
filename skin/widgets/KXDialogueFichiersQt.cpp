#include "skin/widgets/KXDialogueFichiersQt.h"

#include "platform/text/Format.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

QString TExecuteurDialoguesQt::FiltreQt(const QString& AFiltre)
{
    const QStringList parts = AFiltre.split(QLatin1Char('|'));
    QStringList filtres;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString libelle = parts[i].trimmed();
        const QString motifs = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        // A caption that already shows its patterns, as the import's "Fichier texte (*.txt) " does,
        // is not given them twice: the dialog reads the last brackets.
        if (libelle.endsWith(QStringLiteral("(") + motifs + QLatin1Char(')')))
            filtres << libelle;
        else
            filtres << libelle + QStringLiteral(" (") + motifs + QLatin1Char(')');
    }
    return filtres.join(QStringLiteral(";;"));
}

namespace {

// The file list's size, kind and date columns take the system's locale, and Qt's French texts
// lack the kinds of the file list: a desktop in English would show "Folder", "bytes" and "Dec"
// in a French program. These columns are written in French here.
class TModeleFichiersFrancais : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        auto* fichiers = dynamic_cast<QFileSystemModel*>(sourceModel());
        if (ARole != Qt::DisplayRole || fichiers == nullptr || !AIndex.isValid())
            return QIdentityProxyModel::data(AIndex, ARole);
        const QModelIndex source = mapToSource(AIndex);
        static const QLocale francais(QLocale::French, QLocale::France);
        switch (AIndex.column()) {
        case 1:
            if (fichiers->isDir(source))
                return QString();
            return francais.formattedDataSize(fichiers->size(source), 1, QLocale::DataSizeTraditionalFormat);
        case 2: {
            if (fichiers->isDir(source))
                return KXDialogueFichiersQt_RS_Dossier();
            const QString suffixe = fichiers->fileInfo(source).suffix();
            return suffixe.isEmpty() ? KXDialogueFichiersQt_RS_Fichier()
                                     : Format(KXDialogueFichiersQt_RS_Fichier_S(), {suffixe});
        }
        case 3: return francais.toString(fichiers->lastModified(source), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(AIndex, ARole);
        }
    }
};

void Franciser(QFileDialog& ADialogue)
{
    ADialogue.setProxyModel(new TModeleFichiersFrancais(&ADialogue));
    // Qt's fixed widths cut the French sizes, kinds, dates and their titles ("Dernière
    // modifica", "128…ets"): those columns take their contents' width, the name the rest.
    if (auto* vue = ADialogue.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* entete = vue->header();
        entete->setStretchLastSection(false);
        entete->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int colonne = 1; colonne < entete->count(); ++colonne)
            entete->setSectionResizeMode(colonne, QHeaderView::ResizeToContents);
    }
}

// The toolkit centres a dialog before it shows, at the size it asks for; on a small screen that
// size is cut to the screen as the dialog shows, and the dialog stayed where the larger one fit, in
// the screen's corner: it is placed over its owner again, at the size it shows with.
void Placer(QFileDialog& ADialogue)
{
    PlacerSurProprietaireAuPremierAffichage(ADialogue);
}

void Preparer(QFileDialog& ADialogue, const TDemandeDialogueFichier& ADemande)
{
    ADialogue.setOption(QFileDialog::DontUseNativeDialog);
    Franciser(ADialogue);
    Placer(ADialogue);
    if (!ADemande.Titre.isEmpty())
        ADialogue.setWindowTitle(ADemande.Titre);
    if (!ADemande.Filtre.isEmpty())
        ADialogue.setNameFilter(TExecuteurDialoguesQt::FiltreQt(ADemande.Filtre));
    ADialogue.setDefaultSuffix(ADemande.Extension);
    if (!ADemande.RepertoireInitial.isEmpty())
        ADialogue.setDirectory(ADemande.RepertoireInitial);
    if (!ADemande.Fichier.isEmpty())
        ADialogue.selectFile(ADemande.Fichier);
    if (!ADemande.LabelBouton.isEmpty())
        ADialogue.setLabelText(QFileDialog::Accept, ADemande.LabelBouton);
}

// What a dialog of AMode over ADemande gave: nothing when it was cancelled.
QStringList FichiersChoisisDialogue(const TDemandeDialogueFichier& ADemande, QFileDialog::FileMode AMode)
{
    QFileDialog d(FenetreProprietaire());
    Preparer(d, ADemande);
    d.setFileMode(AMode);
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.selectedFiles();
}

} // namespace

bool TExecuteurDialoguesQt::ChoisirRepertoire(QString& ARepertoire, const QString& ATitre, const QString& ALabelBouton)
{
    QFileDialog d(FenetreProprietaire());
    d.setOption(QFileDialog::DontUseNativeDialog);
    Franciser(d);
    Placer(d);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    if (!ATitre.isEmpty())
        d.setWindowTitle(ATitre);
    if (!ALabelBouton.isEmpty())
        d.setLabelText(QFileDialog::Accept, ALabelBouton);
    if (!ARepertoire.isEmpty())
        d.setDirectory(ARepertoire);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    ARepertoire = d.selectedFiles().first();
    return true;
}

bool TExecuteurDialoguesQt::ChoisirFichier(TDemandeDialogueFichier& ADemande, QString& AFichier)
{
    const QStringList choix = FichiersChoisisDialogue(ADemande, QFileDialog::ExistingFile);
    if (choix.isEmpty())
        return false;
    AFichier = choix.first();
    return true;
}

bool TExecuteurDialoguesQt::ChoisirFichiers(TDemandeDialogueFichier& ADemande, QStringList& AFichiers)
{
    const QStringList choix = FichiersChoisisDialogue(ADemande, QFileDialog::ExistingFiles);
    if (choix.isEmpty())
        return false;
    AFichiers = choix;
    return true;
}

bool TExecuteurDialoguesQt::ChoisirFichierPourSauvegarde(TDemandeDialogueFichier& ADemande, QString& AFichier)
{
    QFileDialog d(FenetreProprietaire());
    Preparer(d, ADemande);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    if (!ADemande.ConfirmerEcrasement)
        d.setOption(QFileDialog::DontConfirmOverwrite);
    // The check boxes, in a group box under the dialog's own rows.
    std::vector<TKXCustomCheckBox*> cases;
    if (!ADemande.Coches.empty())
        if (auto* grille = qobject_cast<QGridLayout*>(d.layout())) {
            auto* groupe = new TKXCustomGroupBox(&d);
            groupe->SetCaption(ADemande.TitreGroupe);
            auto* disposition = new QVBoxLayout(groupe);
            for (size_t i = 0; i < ADemande.Coches.size(); ++i) {
                auto* c = new TKXCustomCheckBox(groupe);
                c->SetCaption(ADemande.LibellesCases.value(qsizetype(i)));
                c->SetCheckedSansClic(ADemande.Coches[i]);
                disposition->addWidget(c);
                cases.push_back(c);
            }
            grille->addWidget(groupe, grille->rowCount(), 0, 1, grille->columnCount());
        }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return false;
    AFichier = d.selectedFiles().first();
    for (size_t i = 0; i < cases.size(); ++i)
        ADemande.Coches[i] = cases[i]->Checked();
    return true;
}

bool TExecuteurDialoguesQt::OuvrirRepertoire(const QString& ARepertoire)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ARepertoire));
}

void InstallerDialoguesFichiersQt()
{
    static TExecuteurDialoguesQt executeur;
    TKXDialogueFichiers::DefinirExecuteur(&executeur);
}

} // namespace orv
