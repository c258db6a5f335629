/*
 * Runs the file and folder dialogs through an executor installed by DefinirExecuteur, and looks
 * after the folders proposed in them. The Choisir methods build a request, pass it to the executor
 * and write to the caller's variables once a choice is confirmed; without an executor they return
 * false. The two Enregistrer methods add a folder step around this: PreparerRepertoire finds or
 * makes a folder, the dialog opens on it, and RetirerSiInutile takes it away again if this call
 * made it and the choice went elsewhere.
 */
#include "skin/model/KXDialogueFichiers.h"

#include "foundation/Chaine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orv {

namespace {

// Not owned: nothing here deletes it, so whoever installs it must keep it alive or put nullptr
// back.
IExecuteurDialoguesFichiers* GExecuteur = nullptr;
// Empty means that no root was imposed, and RacineFichiersLocaux falls back on the system's
// folders.
QString GRacine;

QString SansSeparateurFinal(QString AChemin)
{
    // "/a//" becomes "/a", while "/" alone is kept, as it would otherwise become an empty path.
    while (AChemin.size() > 1 && AChemin.endsWith(QLatin1Char('/')))
        AChemin.chop(1);
    return AChemin;
}

QString AvecSeparateurFinal(const QString& AChemin)
{
    return AChemin.endsWith(QLatin1Char('/')) ? AChemin : AChemin + QLatin1Char('/');
}

// A name with a folder opens there, else in AInitialRep; its file name is proposed.
TDemandeDialogueFichier DemandeDepuisNom(const QString& ANomFichier, const QString& AFiltre, const QString& AExtension,
                                         const QString& AInitialRep, const QString& ATitre, const QString& ALabelBouton)
{
    TDemandeDialogueFichier d;
    d.Filtre = AFiltre;
    d.Extension = AExtension;
    const QFileInfo info(ANomFichier);
    // "/d/a.txt" opens in "/d" and proposes "a.txt". A bare "a.txt" has to be told apart first,
    // because QFileInfo would give "." as its path and AInitialRep would be ignored.
    d.RepertoireInitial = ANomFichier.contains(QLatin1Char('/')) ? info.path() : AInitialRep;
    d.Fichier = info.fileName();
    d.Titre = ATitre;
    d.LabelBouton = ALabelBouton;
    return d;
}

// Whether AChemin is AFolder or lies under it.
bool EstDans(const QString& AChemin, const QString& ARepertoire)
{
    // Made absolute and cleaned so that "..", doubled separators and relative paths compare alike;
    // the comparison is on text, and links are not resolved.
    const QString chemin = QDir::cleanPath(QFileInfo(AChemin).absoluteFilePath());
    const QString repertoire = QDir::cleanPath(QFileInfo(ARepertoire).absoluteFilePath());
    // The added separator keeps "/a/bc" from passing for a child of "/a/b".
    return chemin == repertoire || chemin.startsWith(AvecSeparateurFinal(repertoire));
}

// A folder made for nothing goes again; only while empty, so nothing the user put there is lost.
void RetirerSiInutile(const QString& ARepertoire, bool AConfirme, const QString& AChoix)
{
    if (ARepertoire.isEmpty() || !QFileInfo(ARepertoire).isDir())
        return;
    // A confirmed choice inside the folder keeps it although it may still be empty: the file is
    // not written yet at this point.
    if (!AConfirme || !EstDans(AChoix, ARepertoire))
        QDir().rmdir(ARepertoire);
}

} // namespace

void TKXDialogueFichiers::DefinirExecuteur(IExecuteurDialoguesFichiers* AExecuteur)
{
    GExecuteur = AExecuteur;
}

IExecuteurDialoguesFichiers* TKXDialogueFichiers::Executeur()
{
    return GExecuteur;
}

void TKXDialogueFichiers::DefinirRacineFichiersLocaux(const QString& ARacine)
{
    GRacine = ARacine;
}

QString TKXDialogueFichiers::RacineFichiersLocaux()
{
    // Order of preference: the imposed root, the user's documents folder, then the home folder
    // when the system names none.
    if (!GRacine.isEmpty())
        return GRacine;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

bool TKXDialogueFichiers::ChoisirRepertoire(QString& ARepertoire, const QString& ATitre, const QString& ALabelBouton,
                                            bool AActualiseCurrentDir)
{
    if (!GExecuteur)
        return false;
    // The executor works on a copy, so a cancelled dialog leaves ARepertoire alone. An empty
    // choice counts as a cancel.
    QString choix = ARepertoire;
    if (!GExecuteur->ChoisirRepertoire(choix, ATitre, ALabelBouton) || choix.isEmpty())
        return false;
    ARepertoire = AvecSeparateurFinal(choix);
    // This moves the current folder of the whole process, and relative paths are resolved from
    // there afterwards.
    if (AActualiseCurrentDir)
        QDir::setCurrent(ARepertoire);
    return true;
}

bool TKXDialogueFichiers::ChoisirFichier(QString& ANomFichier, const QString& AFiltre, const QString& AExtension,
                                         const QString& AInitialRep, const QString& ATitre, const QString& ALabelBouton)
{
    if (!GExecuteur)
        return false;
    TDemandeDialogueFichier d = DemandeDepuisNom(ANomFichier, AFiltre, AExtension, AInitialRep, ATitre, ALabelBouton);
    QString choix;
    if (!GExecuteur->ChoisirFichier(d, choix) || choix.isEmpty())
        return false;
    ANomFichier = choix;
    return true;
}

bool TKXDialogueFichiers::ChoisirFichiers(QStringList& AFichiers, const QString& AFiltre, const QString& AExtension,
                                          const QString& AInitialRep, const QString& ATitre,
                                          const QString& ALabelBouton)
{
    if (!GExecuteur)
        return false;
    // No name: nothing proposed, the dialog opens in AInitialRep.
    TDemandeDialogueFichier d = DemandeDepuisNom(QString(), AFiltre, AExtension, AInitialRep, ATitre, ALabelBouton);
    QStringList choix;
    if (!GExecuteur->ChoisirFichiers(d, choix) || choix.isEmpty())
        return false;
    AFichiers = choix;
    return true;
}

bool TKXDialogueFichiers::ChoisirFichierPourSauvegarde(QString& ANomFichier, const QString& AFiltre,
                                                       const QString& AExtension, const QString& AInitialRep,
                                                       const QString& ATitre, const QString& ALabelBouton,
                                                       bool AConfirmationEcrasement)
{
    if (!GExecuteur)
        return false;
    // One leading dot is dropped from the extension: ".csv" and "csv" make the same request.
    TDemandeDialogueFichier d =
        DemandeDepuisNom(ANomFichier, AFiltre, AExtension.startsWith(QLatin1Char('.')) ? AExtension.mid(1) : AExtension,
                         AInitialRep, ATitre, ALabelBouton);
    d.ConfirmerEcrasement = AConfirmationEcrasement;
    QString choix;
    if (!GExecuteur->ChoisirFichierPourSauvegarde(d, choix) || choix.isEmpty())
        return false;
    ANomFichier = choix;
    return true;
}

bool TKXDialogueFichiers::ChoisirFichierPourSauvegardeAvecBoitesACocher(
    QString& ANomFichier, const QString& AFiltre, const QString& AExtension, const QString& ATitreGroupe,
    const QStringList& ALibelles, std::vector<bool>& ACoches, const QString& AInitialRep, const QString& ATitre)
{
    if (!GExecuteur)
        return false;
    TDemandeDialogueFichier d = DemandeDepuisNom(ANomFichier, AFiltre, AExtension, AInitialRep, ATitre, QString());
    d.TitreGroupe = ATitreGroupe;
    // Ten boxes at most, of which the first five take a label and a state.
    const int nombre = std::min(NombreDeParametre(int(ACoches.size())), 5);
    for (int i = 0; i < nombre; ++i) {
        // value() gives an empty label when there are fewer labels than boxes, where direct
        // indexing would go out of range.
        d.LibellesCases << ALibelles.value(i);
        d.Coches.push_back(ACoches[size_t(i)]);
    }
    QString choix;
    if (!GExecuteur->ChoisirFichierPourSauvegarde(d, choix) || choix.isEmpty())
        return false;
    ANomFichier = choix;
    // The states come back after a confirmed choice, and the second test covers a list the
    // executor has shortened. Boxes beyond the fifth keep the caller's value.
    for (int i = 0; i < nombre && size_t(i) < d.Coches.size(); ++i)
        ACoches[size_t(i)] = d.Coches[size_t(i)];
    return true;
}

QString TKXDialogueFichiers::RepertoireFichierLocalParDefaut(const QString& ATypeFichier)
{
    // "csv" gives a folder "CSV" under the root, without a final separator.
    return AvecSeparateurFinal(RacineFichiersLocaux()) + ATypeFichier.toUpper();
}

// True means that this call made the folder, not that it succeeded: false also covers a folder
// already there. Callers use the result to decide whether the folder may be removed later. When
// nothing can be made, the name comes back empty.
bool TKXDialogueFichiers::PreparerRepertoire(QString& ANomRepertoire, const QString& ATypeFichier)
{
    if (!ANomRepertoire.isEmpty() && QFileInfo(ANomRepertoire).isDir())
        return false;
    // The requested folder is tried first; the default one for the file type serves when the name
    // is empty or cannot be made.
    if (!ANomRepertoire.isEmpty() && QDir().mkpath(ANomRepertoire))
        return true;
    ANomRepertoire = RepertoireFichierLocalParDefaut(ATypeFichier);
    // A default folder already there is used as it is: this call did not make it.
    if (QFileInfo(ANomRepertoire).isDir())
        return false;
    if (!QDir().mkpath(ANomRepertoire)) {
        ANomRepertoire.clear();
        return false;
    }
    return true;
}

// Both names go in as proposals and come out as results. With extension "xml", a choice of
// "/d/XML/notes.xml" gives the folder "/d/XML" and the file "/d/XML/notes", so the file name keeps
// its path and loses its suffix.
bool TKXDialogueFichiers::EnregistrerLeFichierSous(QString& ANomRepertoire, QString& ANomFichier,
                                                   bool AConfirmationEcrasement, const QString& ATypeFichier,
                                                   const QString& AExtension)
{
    ANomFichier = ChaineVersNomFichierAscii(ANomFichier);
    const bool cree = PreparerRepertoire(ANomRepertoire, ATypeFichier);
    // Kept aside because the clean-up below needs the folder proposed, not the one chosen.
    const QString prepare = ANomRepertoire;
    const QString filtre = KXDialogueFichiers_RS_Fichiers() + QLatin1Char(' ') + ATypeFichier.toUpper() +
                           QStringLiteral("|*") + AExtension;
    const QString titre = KXDialogueFichiers_RS_EnregistrerLesFichiers() + QStringLiteral(" *") + AExtension +
                          QLatin1Char(' ') + KXDialogueFichiers_RS_Sous() + QStringLiteral(" :");
    QString fichier = ANomFichier;
    const bool confirme = ChoisirFichierPourSauvegarde(fichier, filtre, ATypeFichier, AvecSeparateurFinal(prepare),
                                                       titre, QString(), AConfirmationEcrasement);
    QString repertoire;
    if (confirme) {
        repertoire = SansSeparateurFinal(QFileInfo(fichier).path());
        const QString suffixe = QLatin1Char('.') + AExtension;
        // The comparison minds case: with extension "xml", "notes.XML" keeps its suffix.
        ANomFichier = fichier.endsWith(suffixe) ? fichier.left(fichier.size() - suffixe.size()) : fichier;
    }
    if (cree)
        RetirerSiInutile(prepare, confirme, fichier);
    // After a cancel this is empty, and ANomFichier holds the converted name that was proposed.
    ANomRepertoire = repertoire;
    return confirme;
}

bool TKXDialogueFichiers::EnregistrerLesFichiersDans(QString& ANomRepertoire, const QString& ATypeFichier,
                                                     bool AActualiseCurrentDir)
{
    const bool cree = PreparerRepertoire(ANomRepertoire, ATypeFichier);
    const QString prepare = ANomRepertoire;
    QString choix = prepare;
    const bool confirme = ChoisirRepertoire(choix, KXDialogueFichiers_RS_EnregistrerDans(),
                                            KXDialogueFichiers_RS_Valider(), AActualiseCurrentDir);
    if (confirme)
        choix = SansSeparateurFinal(choix);
    if (cree)
        RetirerSiInutile(prepare, confirme, choix);
    // A cancel hands back the prepared name, unlike EnregistrerLeFichierSous, which empties it.
    ANomRepertoire = confirme ? choix : prepare;
    return confirme;
}

bool TKXDialogueFichiers::SupprimerFichierExistant(const QString& ANomFichier)
{
    const QFileInfo info(ANomFichier);
    // False covers a missing file, a folder and a failed removal alike.
    if (!info.exists() || info.isDir())
        return false;
    return QFile::remove(ANomFichier);
}

bool TKXDialogueFichiers::OuvertureExplorateur(const QString& ARepertoire)
{
    // The tests run from left to right, so the executor is not called when it is null or the
    // folder does not exist.
    return GExecuteur && QFileInfo(ARepertoire).isDir() && GExecuteur->OuvrirRepertoire(ARepertoire);
}

QString TKXDialogueFichiers::NomZipPourBase(const QString& ACheminBase)
{
    const QFileInfo info(ACheminBase);
    const QString suffixe = info.suffix();
    if (suffixe.isEmpty())
        return ACheminBase + QStringLiteral(".zip");
    // The extra 1 is the dot. "base.db" gives "base(db).zip", so bases that differ by suffix alone
    // get separate archives; only the last suffix counts, and "a.tar.gz" gives "a.tar(gz).zip".
    const QString sansSuffixe = ACheminBase.left(ACheminBase.size() - suffixe.size() - 1);
    return sansSuffixe + QLatin1Char('(') + suffixe + QStringLiteral(").zip");
}

} // namespace orv
