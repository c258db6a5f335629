#include "importexport/ImportExportTxt.h"

#include "foundation/graphique/KXClipboard.h"
#include "platform/stream/Stream.h"
#include "platform/text/Encoding.h"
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

namespace {
// The lines' numbers (from 1), the first ones and their count when there are many.
QString TexteLignes(const std::vector<int>& ALignes, int ANombre)
{
    QStringList numeros;
    for (const int l : ALignes)
        numeros << QString::number(l + 1);
    const QString liste = numeros.join(QStringLiteral(", "));
    return ANombre > int(ALignes.size()) ? Format(ImportExportTxt_RS_SuiteLignes(), {liste, ANombre}) : liste;
}
} // namespace

QString TSourceImportTxt::RaisonEncodage(const TypeLigneFautive* D)
{
    const TypeLectureSansBOM lecture = FReader->Lecture();
    if (lecture == TypeLectureSansBOM::Ambigu)
        return ImportExportTxt_RS_LigneEncodageAmbigu();
    if (!D)
        return lecture == TypeLectureSansBOM::AnsiMajoritaire ? ImportExportTxt_RS_SuiteUtf8()
                                                              : ImportExportTxt_RS_OctetsNonUtf8();
    const QByteArray brut(reinterpret_cast<const char*>(D->Octets), D->Longueur);
    const QString octets = QString::fromLatin1(brut.toHex(' ').toUpper());
    const QString autres = D->Nombre > 1 ? Format(ImportExportTxt_RS_EtAutres(), {D->Nombre}) : QString();
    if (lecture == TypeLectureSansBOM::AnsiMajoritaire)
        return Format(ImportExportTxt_RS_SuiteUtf8Detail(),
                      {octets, D->Colonne, DepuisWindows1252(brut), QString::fromUtf8(brut), autres});
    return Format(ImportExportTxt_RS_OctetsNonUtf8Detail(), {octets, D->Colonne, DepuisWindows1252(brut), autres});
}

void TSourceImportTxt::SauterEntete(QStringList* ATextes)
{
    // Blank lines are no rows here either: one above the header would otherwise leave the
    // header's last row to be read as a row of data.
    int rangs = 0;
    FBlanchesEntete = 0;
    for (int i = 0; i < FNbLignesIgnorees && !FReader->Eof(); ++i) {
        while (!FReader->Eof() && FReader->LigneBlanche(FReader->Curseur(), FSeparateurChamps)) {
            FReader->ReadLine();
            ++FBlanchesEntete;
        }
        if (FReader->Eof())
            break;
        // Copied only when asked: a header row may run over the whole text.
        const QStringView rang = FReader->VueEnregistrement(FSeparateurChamps);
        if (ATextes)
            *ATextes << rang.toString();
        ++rangs;
    }
    FLignesEntete = FReader->Curseur();
    FRangsEntete = rangs;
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
    // The lines to fix, named at the head: the report's list of refused rows stops at twenty.
    if (!FRefusEncodage.empty()) {
        const QString lignes = TexteLignes(FRefusEncodage, FNbRefusEncodage);
        const bool une = FNbRefusEncodage == 1;
        const QString nommees =
            Format(une ? ImportExportTxt_RS_UneLigne() : ImportExportTxt_RS_PlusieursLignes(), {lignes});
        switch (FReader->Lecture()) {
        case TypeLectureSansBOM::Ambigu:
            t << ImportExportTxt_RS_FichierEncodageAmbigu() + u' ' +
                     Format(ImportExportTxt_RS_LignesARevoir(), {lignes});
            break;
        case TypeLectureSansBOM::AnsiMajoritaire:
            t << Format(une ? ImportExportTxt_RS_FichierAnsiFautif() : ImportExportTxt_RS_FichierAnsiFautifs(),
                        {nommees});
            break;
        default:
            t << Format(une ? ImportExportTxt_RS_FichierUtf8Fautif() : ImportExportTxt_RS_FichierUtf8Fautifs(),
                        {nommees});
        }
    }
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
    FRefusEncodage.clear();
    FNbRefusEncodage = 0;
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
    int fautive = -1;
    const int debut = FReader->Curseur();
    const int derniere = FReader->FinEnregistrement(debut, FSeparateurChamps);
    for (int l = debut; l <= derniere && fautive < 0; ++l)
        if (FReader->LigneFautive(l))
            fautive = l;
    const bool defaut = fautive >= 0;
    const auto refuserEncodage = [&] {
        if (FRefusEncodage.size() < size_t(KLignesNommees))
            FRefusEncodage.push_back(debut);
        ++FNbRefusEncodage;
        throw EExceptionImportExport(RaisonEncodage(FReader->DefautLigne(fautive)));
    };
    // No value of an import holds a line break, and a quote left open by mistake would make one
    // row of several lines: the row is refused whole, its lines named, rather than any of them
    // imported as a row of its own or swallowed into a column that feeds nothing. Where the
    // quote opened and how many lines it took lets the user find a stray one. Its quotes close
    // on its last line, and its cells are never made: a quoted cell over millions of lines
    // would be copied for nothing.
    if (derniere > debut) {
        const auto [ligneOuverte, celluleOuverte] = FReader->GuillemetOuvert(debut, FSeparateurChamps);
        FReader->VueEnregistrement(FSeparateurChamps);
        if (defaut)
            refuserEncodage();
        const int prises = derniere - ligneOuverte;
        throw EExceptionImportExport(
            prises == 1
                ? Format(ImportExportTxt_RS_GuillemetOuvertUneLigne(), {ligneOuverte + 1, celluleOuverte})
                : Format(ImportExportTxt_RS_GuillemetOuvertLignes(), {ligneOuverte + 1, celluleOuverte, prises}));
    }
    // The cells are counted before they are made: a line of separators is refused in the time
    // of one pass over it, not split into millions of cells first.
    const QStringView ligne = FReader->VueEnregistrement(FSeparateurChamps);
    bool fermee = true;
    qsizetype longueur = 0;
    const qsizetype cellules = CompterCellules(ligne, FSeparateurChamps, &fermee, &longueur);
    if (!fermee)
        throw EExceptionImportExport(ImportExportTxt_RS_GuillemetNonFerme());
    if (defaut)
        refuserEncodage();
    if (cellules > KCellulesMax)
        throw EExceptionImportExport(
            Format(ImportExportTxt_RS_TropDeCellules(), {int64_t(cellules), int(KCellulesMax)}));
    if (longueur > KCaracteresCelluleMax)
        throw EExceptionImportExport(
            Format(ImportExportTxt_RS_CelluleTropLongue(), {int64_t(longueur), int(KCaracteresCelluleMax)}));
    // The cells are made one at a time by the fields that take them, not all at once here: a
    // row of cells of a million characters each would weigh twice the text again. On a worker,
    // the row keeps a share of the text until its fields take it.
    BornesCellules(ligne, FSeparateurChamps, FBornes);
    const QString& texte = FReader->Texte();
    const qsizetype decalage = ligne.isEmpty() ? 0 : ligne.data() - texte.constData();
    // Each row is read by its own cells: column "k" is the k-th cell of this row, whatever the
    // number of cells of the others, and a column the row lacks is empty.
    // Only the columns that feed a field: the others would cost a search each for nothing.
    const int n = ACorresp.NbChampsSources();
    for (int i = 0; i < n; ++i) {
        if (ACorresp.GetAssocie(i) == nullptr)
            continue;
        const QString nom = ACorresp.GetChampSource(i);
        bool numero = false;
        const int colonne = nom.toInt(&numero) - 1;
        if (!numero || colonne < 0 || size_t(colonne) >= FBornes.size()) {
            ACorresp.NotifierDonneeImport(nom, FOptionsFormat, QString());
            continue;
        }
        TypeBornesCellule bornes = FBornes[size_t(colonne)];
        bornes.Debut += decalage;
        bornes.Fin += decalage;
        ACorresp.NotifierDonneeImport(nom, FOptionsFormat, TCelluleTexte(texte, bornes));
    }
}

void TSourceImportTxt::InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance)
{
    FReader->Rembobiner();
    SauterEntete();
    // The widest row gives the columns: a short or unsplit first row must not hide the others'.
    // A row over the most cells a row may hold is refused when it is read and gives none.
    qsizetype colonnes = 0;
    const int n = FReader->GetNbLignes();
    for (int k = FReader->Curseur(); k < n;) {
        const int fin = FReader->FinEnregistrement(k, FSeparateurChamps);
        const qsizetype cellules = CompterCellules(FReader->VueLignes(k, fin), FSeparateurChamps);
        if (cellules <= KCellulesMax)
            colonnes = std::max(colonnes, cellules);
        k = fin + 1;
    }
    if (FReader->Eof())
        return;
    // The first row's cells are not made here: a row of long cells would be copied and kept as
    // long as the source, which the import window's preview keeps while the import reads a
    // source of its own. The cursor moves past it, as a reading does.
    FReader->VueEnregistrement(FSeparateurChamps);
    if (colonnes == 0)
        return;
    if (!ACorrespondance)
        ACorrespondance = std::make_unique<TCorrespondanceImport>(true);
    else
        ACorrespondance->Vider();
    FChampSource.clear();
    for (qsizetype k = 1; k <= colonnes; ++k)
        FChampSource << QString::number(k);
    // At once: one name at a time into the sorted list would move the ones after it each time.
    ACorrespondance->AjouterChampsSources(FChampSource);
}

QStringList TSourceImportTxt::GetEntreeCourante()
{
    QStringList cellules;
    if (!FReader->Eof()) {
        const int debut = FReader->Curseur();
        const QStringView ligne = FReader->VueLignes(debut, FReader->FinEnregistrement(debut, FSeparateurChamps));
        if (CompterCellules(ligne, FSeparateurChamps) <= KCellulesMax)
            DecouperLigne(ligne, FSeparateurChamps, cellules);
    }
    return cellules;
}

QStringList TSourceImportTxt::CopierLignesIgnorees()
{
    FReader->Rembobiner();
    QStringList entete;
    SauterEntete(&entete);
    return entete;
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
