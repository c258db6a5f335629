#include "importexport/ImportExportTxt.h"

#include "foundation/graphique/KXClipboard.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

TSourceImportTxt::TSourceImportTxt(TStream& AStream, QChar ASeparateurChamps, int ANbLignesIgnorees,
                                   TOptionsFormatImportExport* AOptionsFormat, TypeEncodageSansBOM AEncodingSiPasBOM,
                                   int64_t ATailleMax)
    : FReader(std::make_unique<TTextStreamReader>(AStream, AEncodingSiPasBOM, ATailleMax)),
      FSeparateurChamps(ASeparateurChamps)
{
    FOptionsFormat = AOptionsFormat;
    // Read at once, so that a text too large is refused before anything else.
    FReader->GetNbLignes();
    // A file that holds only its header lines holds no row: none of them is read as one.
    FNbLignesIgnorees = std::max(0, ANbLignesIgnorees);
}

namespace {
std::unique_ptr<TMemoryStream> MemoireUtf16(const QString& ATexte)
{
    auto m = std::make_unique<TMemoryStream>();
    if (!ATexte.isEmpty()) {
        QByteArray octets(ATexte.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < ATexte.size(); ++i) {
            const char16_t c = ATexte[i].unicode();
            octets[2 * i] = char(c & 0xFF);
            octets[2 * i + 1] = char(c >> 8);
        }
        m->WriteBuffer(octets);
    }
    m->SetPosition(0);
    return m;
}
} // namespace

TSourceImportTxt::TSourceImportTxt(std::unique_ptr<TMemoryStream> AMemoire, QChar ASeparateurChamps,
                                   int ANbLignesIgnorees, TOptionsFormatImportExport* AOptionsFormat)
    : TSourceImportTxt(*AMemoire, ASeparateurChamps, ANbLignesIgnorees, AOptionsFormat, TypeEncodageSansBOM::Utf16LE)
{
    FMemoryPropre = std::move(AMemoire);
}

bool TSourceImportTxt::LireLigneSuivante()
{
    const QString ligne = FReader->LireEnregistrement(FSeparateurChamps);
    const bool complete = DecouperLigne(ligne, FSeparateurChamps, FCellules);
    FStrLigne = JoindreCellules(FCellules, FSeparateurChamps);
    return complete;
}

QStringList TSourceImportTxt::SauterEntete()
{
    // Blank lines are no rows here either: one above the header would otherwise leave the
    // header's last row to be read as a row of data.
    QStringList entete;
    FBlanchesEntete = 0;
    for (int i = 0; i < FNbLignesIgnorees && !FReader->Eof(); ++i) {
        while (!FReader->Eof() && FReader->LigneBlanche(FReader->Curseur(), FSeparateurChamps)) {
            FReader->ReadLine();
            ++FBlanchesEntete;
        }
        if (!FReader->Eof())
            entete << FReader->LireEnregistrement(FSeparateurChamps);
    }
    FLignesEntete = FReader->Curseur();
    FRangsEntete = int(entete.size());
    return entete;
}

QString TSourceImportTxt::AvertissementSource() const
{
    // A stray quote in a header would otherwise take the rows up to its closing one unseen, and
    // a format that counted a blank line among its header's would skip a row of data unseen.
    QStringList t;
    const bool guillemets = FLignesEntete - FBlanchesEntete > FRangsEntete;
    if (guillemets && FBlanchesEntete > 0)
        t << Format(ImportExportTxt_RS_EnteteSurPlusieursLignesEtBlanches(), {FLignesEntete});
    else if (guillemets)
        t << Format(ImportExportTxt_RS_EnteteSurPlusieursLignes(), {FLignesEntete});
    else if (FBlanchesEntete > 0)
        t << Format(ImportExportTxt_RS_EnteteAvecLignesBlanches(), {FLignesEntete});
    if (FRefusEncodage)
        t << ImportExportTxt_RS_FichierEncodageAmbigu();
    return t.join(QStringLiteral("\r\n"));
}

QString TSourceImportTxt::LieuEntreeCourante() const
{
    const int debut = FReader->Curseur();
    const int fin = FReader->FinEnregistrement(debut, FSeparateurChamps);
    if (fin > debut)
        return Format(ImportExportTxt_RS_LignesNumeros(), {debut + 1, fin + 1});
    return Format(ImportExportTxt_RS_LigneNumero(), {debut + 1});
}

void TSourceImportTxt::InitialiserSource()
{
    // The user's settings as they are now, not as they were when the program started.
    AppliquerReglagesUtilisateur();
    FReader->Rembobiner();
    if (FProgression) {
        FProgression->SetMax(FReader->GetNbLignes());
        FProgression->SetValeur(0);
    }
    SauterEntete();
    FCompteur = 0;
    FRefusEncodage = false;
}

bool TSourceImportTxt::ProchainTupleImport()
{
    // A blank line holds no row: nothing to refuse, nothing to count.
    while (!FReader->Eof() && FReader->LigneBlanche(FReader->Curseur(), FSeparateurChamps))
        FReader->ReadLine();
    if (FReader->Eof())
        return false;
    return FNombreTuple < 0 || FCompteur <= FNombreTuple;
}

void TSourceImportTxt::ImporterTuple(TCorrespondanceImport& ACorresp)
{
    if (FReader->Eof())
        throw EExceptionImportExport(ImportExport_RS_ImportApresFin());
    struct TFin
    {
        TSourceImportTxt& S;
        ~TFin()
        {
            if (S.FProgression)
                S.FProgression->SetValeur(S.FReader->Curseur());
            ++S.FCompteur;
        }
    } fin{*this};
    bool fautive = false;
    const int debut = FReader->Curseur();
    const int derniere = FReader->FinEnregistrement(debut, FSeparateurChamps);
    for (int l = debut; l <= derniere && !fautive; ++l)
        fautive = FReader->LigneFautive(l);
    const auto [ligneOuverte, celluleOuverte] = FReader->GuillemetOuvert(debut, FSeparateurChamps);
    if (!LireLigneSuivante())
        throw EExceptionImportExport(ImportExportTxt_RS_GuillemetNonFerme());
    if (fautive) {
        if (FReader->EncodageAmbigu()) {
            FRefusEncodage = true;
            throw EExceptionImportExport(ImportExportTxt_RS_LigneEncodageAmbigu());
        }
        throw EExceptionImportExport(ImportExportTxt_RS_OctetsNonUtf8());
    }
    // No value of an import holds a line break, and a quote left open by mistake would make one
    // row of several lines: the row is refused whole, its lines named, rather than any of them
    // imported as a row of its own or swallowed into a column that feeds nothing. Where the
    // quote opened and how many lines it took lets the user find a stray one.
    if (derniere > debut) {
        const int prises = derniere - ligneOuverte;
        throw EExceptionImportExport(
            prises == 1
                ? Format(ImportExportTxt_RS_GuillemetOuvertUneLigne(), {ligneOuverte + 1, celluleOuverte})
                : Format(ImportExportTxt_RS_GuillemetOuvertLignes(), {ligneOuverte + 1, celluleOuverte, prises}));
    }
    // Each row is read by its own cells: column "k" is the k-th cell of this row, whatever the
    // number of cells of the others, and a column the row lacks is empty.
    const int n = ACorresp.NbChampsSources();
    for (int i = 0; i < n; ++i) {
        const QString nom = ACorresp.GetChampSource(i);
        bool numero = false;
        const int colonne = nom.toInt(&numero) - 1;
        ACorresp.NotifierDonneeImport(nom, FOptionsFormat,
                                      numero && colonne >= 0 && colonne < FCellules.size() ? FCellules[colonne]
                                                                                           : QString());
    }
}

void TSourceImportTxt::InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance)
{
    FReader->Rembobiner();
    SauterEntete();
    // The widest row gives the columns: a short or unsplit first row must not hide the others'.
    qsizetype colonnes = 0;
    const int n = FReader->GetNbLignes();
    for (int k = FReader->Curseur(); k < n;) {
        const int fin = FReader->FinEnregistrement(k, FSeparateurChamps);
        DecouperLigne(FReader->Lignes(k, fin), FSeparateurChamps, FCellules);
        colonnes = std::max(colonnes, FCellules.size());
        k = fin + 1;
    }
    if (FReader->Eof())
        return;
    LireLigneSuivante();
    if (colonnes == 0)
        return;
    if (!ACorrespondance)
        ACorrespondance = std::make_unique<TCorrespondanceImport>(true);
    else
        ACorrespondance->Vider();
    FChampSource.clear();
    for (qsizetype k = 1; k <= colonnes; ++k) {
        const QString nom = QString::number(k);
        FChampSource << nom;
        ACorrespondance->AssocierChampSource(nom, nullptr);
    }
}

QStringList TSourceImportTxt::GetEntreeCourante()
{
    QStringList cellules;
    if (!FReader->Eof()) {
        const int debut = FReader->Curseur();
        DecouperLigne(FReader->Lignes(debut, FReader->FinEnregistrement(debut, FSeparateurChamps)), FSeparateurChamps,
                      cellules);
    }
    return cellules;
}

QStringList TSourceImportTxt::CopierLignesIgnorees()
{
    FReader->Rembobiner();
    return SauterEntete();
}

TSourceImportClipboard::TSourceImportClipboard(QChar ASeparateurChamps, int ANbLignesIgnorees,
                                               TOptionsFormatImportExport* AOptionsFormat)
    : TSourceImportClipboard(TKXClipboard::GetTexte(), ASeparateurChamps, ANbLignesIgnorees, AOptionsFormat)
{}

TSourceImportClipboard::TSourceImportClipboard(const QString& ATexte, QChar ASeparateurChamps, int ANbLignesIgnorees,
                                               TOptionsFormatImportExport* AOptionsFormat)
    : TSourceImportTxt(MemoireUtf16(ATexte), ASeparateurChamps, ANbLignesIgnorees, AOptionsFormat)
{}

int TViewImportSource::IndexDuChamp(const QString& AChampSource) const
{
    for (int i = 0; i < GetNbChampsSources(); ++i)
        if (GetChampSource(i).compare(AChampSource, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace orv
