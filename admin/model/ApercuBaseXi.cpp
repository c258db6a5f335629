/*
 * Shows a memory table as a grid of texts to sort, search, filter, select, join and export, with
 * article deletion where a deleter is given. ChargerTable decodes the table's debug streams into
 * FLignes and FColonnes; a row's cells and the columns share the same positions, column 0 being
 * the article number. FAffichees lists the indexes of the visible rows in sorted order, and
 * ReconstruireAffichage must run after a change to visibility, sorting or the rows. A row is given
 * either by its index in FLignes or by its position in FAffichees, and the two must not be mixed.
 * Jumps between tables pass through the stack FHistorique.
 */
#include "admin/model/ApercuBaseXi.h"

#include "foundation/TexteCompact.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/text/Format.h"
#include "serialisation/InfosChamps.h"
#include "tables/memory/BaseXi.h"
#include "tables/memory/IndexXi.h"
#include "tables/memory/XiCS.h"
#include "tables/memory/XiObj.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/Type_GenreUtilisateur.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <set>

namespace orv {

TypeGroupeGenre GroupeDuGenre(TTypeKind AKind)
{
    switch (AKind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
    // AjouterColonne gives tkClassRef to the article-number column, which has no field, so that
    // column counts as a number.
    case TTypeKind::tkClassRef:
    case TTypeKind::tkPointer: return TypeGroupeGenre::ggNombre;
    case TTypeKind::tkChar:
    case TTypeKind::tkString:
    case TTypeKind::tkWChar:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: return TypeGroupeGenre::ggTexte;
    case TTypeKind::tkFloat: return TypeGroupeGenre::ggDecimal;
    // The remaining kinds are sorted and filtered as texts, but VisualiseursOfferts turns them
    // down.
    default: return TypeGroupeGenre::ggAutre;
    }
}

QString LibelleOperateur(TypeOperateurFiltre AOperateur)
{
    switch (AOperateur) {
    case TypeOperateurFiltre::ofSuperieur: return QStringLiteral(">");
    case TypeOperateurFiltre::ofSuperieurOuEgal: return QStringLiteral(">=");
    case TypeOperateurFiltre::ofEgal: return QStringLiteral("=");
    case TypeOperateurFiltre::ofDifferent: return QStringLiteral("<>");
    case TypeOperateurFiltre::ofInferieurOuEgal: return QStringLiteral("<=");
    case TypeOperateurFiltre::ofInferieur: return QStringLiteral("<");
    case TypeOperateurFiltre::ofContient: return QStringLiteral("Contains");
    case TypeOperateurFiltre::ofNeContientPas: return QStringLiteral("NOT Contains");
    case TypeOperateurFiltre::ofContientCasse: return QStringLiteral("Contains (Case sensitive)");
    case TypeOperateurFiltre::ofNeContientPasCasse: return QStringLiteral("NOT Contains (Case sensitive)");
    }
    return QString();
}

namespace {

// A text as one item of a ";"-delimited line: quoted when it holds a blank, the delimiter, a
// quote or a line break, inner quotes doubled.
QString ItemDelimiteApercu(const QString& ATexte, bool AAvecBlancs)
{
    bool guillemets = false;
    for (QChar c : ATexte)
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n' || (AAvecBlancs && c.isSpace()))
            guillemets = true;
    if (!guillemets)
        return ATexte;
    // The text a;"b comes out as "a;""b": the inner quote is doubled first, then the whole is
    // wrapped.
    QString t = ATexte;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

std::optional<int64_t> EntierApercu(const QString& ATexte)
{
    bool ok = false;
    // An empty text, trailing letters or a value beyond 64 bits make the conversion fail, and the
    // caller gets nullopt instead of a partial number.
    const qlonglong v = ATexte.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int64_t(v);
}

// Decimals as the program's regional format writes them (the debug texts do), or with a point.
std::optional<double> DecimalApercu(const QString& ATexte)
{
    QString t = ATexte.trimmed();
    // With a comma as the regional separator "12,5" becomes "12.5" before the C locale reads it,
    // and "12.5" passes through unchanged.
    t.replace(FormatSettings().DecimalSeparator, u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A spreadsheet runs a cell that starts with one of these as a formula; a number stays a number.
QString CelluleSureApercu(const QString& ATexte)
{
    if (ATexte.isEmpty())
        return ATexte;
    const QChar c = ATexte.front();
    if (c != u'=' && c != u'+' && c != u'-' && c != u'@' && c != u'\t' && c != u'\r')
        return ATexte;
    // "-5" reads as a number and is left alone, whereas "-abc" fails both readings and comes out
    // as "'-abc".
    if (EntierApercu(ATexte) || DecimalApercu(ATexte))
        return ATexte;
    return u'\'' + ATexte;
}

template <class T>
int ComparerValeursApercu(T A, T B)
{
    // Comparing instead of subtracting avoids an overflow between two distant 64-bit values.
    return A < B ? -1 : (B < A ? 1 : 0);
}

template <class T>
bool SatisfaitApercu(T AValeur, TypeOperateurFiltre AOperateur, T AReponse)
{
    switch (AOperateur) {
    case TypeOperateurFiltre::ofSuperieur: return AValeur > AReponse;
    case TypeOperateurFiltre::ofSuperieurOuEgal: return AValeur >= AReponse;
    case TypeOperateurFiltre::ofEgal: return AValeur == AReponse;
    case TypeOperateurFiltre::ofDifferent: return AValeur != AReponse;
    case TypeOperateurFiltre::ofInferieurOuEgal: return AValeur <= AReponse;
    case TypeOperateurFiltre::ofInferieur: return AValeur < AReponse;
    // A text operator would let each number through; FiltrerLogique does not get here with one,
    // since OperateursOfferts does not offer them for numeric columns.
    default: return true;
    }
}

} // namespace

// ---- TypeLigneTable ------------------------------------------------------------------------

void TypeLigneTable::Init(const QStringList& ATextes)
{
    // Three lists run in parallel with one entry per column: the text as read, the text as shown,
    // and the invalid-reference mark. AddChamp and RemoveChamp change them together, and code that
    // touches one alone would shift the cells against their columns.
    ChampsTable = ATextes;
    ChampsVue = ATextes;
    RefInvalide.assign(size_t(ATextes.size()), false);
    Visible = true;
    Selectionnee = false;
    ChampTri = 0;
}

QString TypeLigneTable::GetStrChamp(int AColonne) const
{
    // A column out of range gives a marker text instead of an exception. The trim below is needed
    // because Init and AddChamp store the texts as they come.
    if (AColonne < 0 || AColonne >= ChampsTable.size())
        return QStringLiteral("#ErrField");
    return ChampsTable[AColonne].trimmed();
}

QString TypeLigneTable::GetStrVue(int AColonne) const
{
    if (AColonne < 0 || AColonne >= ChampsVue.size())
        return QStringLiteral("#ErrView");
    return ChampsVue[AColonne].trimmed();
}

void TypeLigneTable::SetStrChamp(int AColonne, const QString& ATexte)
{
    if (AColonne >= 0 && AColonne < ChampsTable.size())
        ChampsTable[AColonne] = ATexte.trimmed();
}

void TypeLigneTable::SetStrVue(int AColonne, const QString& ATexte)
{
    if (AColonne >= 0 && AColonne < ChampsVue.size())
        ChampsVue[AColonne] = ATexte.trimmed();
}

QString TypeLigneTable::GetExportLine() const
{
    QStringList items;
    // The view is exported, so a cell changed by a visualiser goes out as the user sees it.
    for (const QString& t : ChampsVue)
        items << ItemDelimiteApercu(t, true);
    return items.join(u';');
}

bool TypeLigneTable::GetRefInvalide(int AColonne) const
{
    return AColonne >= 0 && size_t(AColonne) < RefInvalide.size() && RefInvalide[size_t(AColonne)];
}

void TypeLigneTable::SetRefInvalide(int AColonne, bool AValeur)
{
    if (AColonne >= 0 && size_t(AColonne) < RefInvalide.size())
        RefInvalide[size_t(AColonne)] = AValeur;
}

void TypeLigneTable::AddChamp(const QString& ATexte, int APosition)
{
    // A position outside the row, -1 included, means the end. AjouterColonne applies the same
    // rule, which keeps cells and columns aligned when both are given the same position.
    if (APosition < 0 || APosition >= ChampsTable.size()) {
        ChampsTable.append(ATexte);
        ChampsVue.append(ATexte);
        RefInvalide.push_back(false);
        return;
    }
    ChampsTable.insert(APosition, ATexte);
    ChampsVue.insert(APosition, ATexte);
    RefInvalide.insert(RefInvalide.begin() + APosition, false);
}

void TypeLigneTable::RemoveChamp(int AColonne)
{
    if (AColonne < 0 || AColonne >= ChampsTable.size())
        return;
    ChampsTable.removeAt(AColonne);
    ChampsVue.removeAt(AColonne);
    RefInvalide.erase(RefInvalide.begin() + AColonne);
}

void TypeLigneTable::ReleaseMemory()
{
    ChampsTable.clear();
    ChampsVue.clear();
    RefInvalide.clear();
}

// ---- TApercuBaseXi: tables -----------------------------------------------------------------

TApercuBaseXi::TApercuBaseXi(TBaseXi* ABase) : FBase(ABase) {}

std::vector<TypeLigneListeTables> TApercuBaseXi::ListeTables(bool AParNombreArticles) const
{
    std::vector<TypeLigneListeTables> liste;
    if (!FBase)
        return liste;
    for (int32_t i = 0; i < FBase->NombreTables(); ++i) {
        TXiClientServeur_* table = FBase->GetTableFromIndex(i);
        liste.push_back({table->ClassName(), table->NombreArticles(), table});
    }
    // By total the largest tables come first, and the stable sort leaves tables of equal total in
    // the base's order. By name the comparison follows the user's locale.
    std::stable_sort(liste.begin(), liste.end(), [&](const TypeLigneListeTables& A, const TypeLigneListeTables& B) {
        if (AParNombreArticles)
            return A.Total > B.Total;
        return QString::localeAwareCompare(A.Nom, B.Nom) < 0;
    });
    return liste;
}

QString TApercuBaseXi::StatutListeTables() const
{
    const int32_t n = FBase ? FBase->NombreTables() : 0;
    if (n == 0)
        return ApercuBaseXi_RS_AucuneTable();
    return Format(ApercuBaseXi_RS_NombreTables_D(), {n});
}

TXiClientServeur_* TApercuBaseXi::TableParNom(const QString& ANom) const
{
    for (int32_t i = 0; FBase && i < FBase->NombreTables(); ++i)
        if (FBase->GetTableFromIndex(i)->ClassName() == ANom)
            return FBase->GetTableFromIndex(i);
    return nullptr;
}

TXiClientServeur_* TApercuBaseXi::ChercherTable(const QString& ATexte, int32_t& APosition,
                                                bool AParNombreArticles) const
{
    // APosition is where the search resumes: a match at 3 leaves 4 for the next call, and a
    // failure leaves 0 so that the next one starts at the top. It counts in the sorted list, so
    // successive calls need the same AParNombreArticles.
    const std::vector<TypeLigneListeTables> liste = ListeTables(AParNombreArticles);
    for (int32_t i = std::max(APosition, 0); i < int32_t(liste.size()); ++i)
        if (liste[size_t(i)].Nom.contains(ATexte, Qt::CaseInsensitive)) {
            APosition = i + 1;
            return liste[size_t(i)].Table;
        }
    APosition = 0;
    return nullptr;
}

QString TApercuBaseXi::NomTable() const
{
    return FTable ? FTable->ClassName() : QString();
}

void TApercuBaseXi::Statut(const QString& AStatut) const
{
    if (FSuivi.Statut)
        FSuivi.Statut(AStatut);
}

void TApercuBaseXi::Progression(int32_t AValeur, int32_t AMax) const
{
    if (FSuivi.Progression)
        FSuivi.Progression(AValeur, AMax);
}

TApercuBaseXi::TypeLectureTable TApercuBaseXi::LireTable(TXiClientServeur_* ATable, bool AAvecStatut) const
{
    TypeLectureTable lecture;
    TDbgXi dbg;
    try {
        QByteArray noms = dbg.FluxNomsChamps(ATable);
        // A description begins with the field's name; what follows the first blank is dropped.
        for (const QString& description : DecoderFluxDebugXi(noms))
            lecture.NomsChamps << description.section(u' ', 0, 0, QString::SectionSkipEmpty);
        // Each row has one text more than there are fields, the article number at its head. With 3
        // fields the width is 4, so 12 texts make 3 rows and 13 would be refused.
        const int32_t largeur = int32_t(lecture.NomsChamps.size()) + 1;
        if (AAvecStatut)
            Statut(ApercuBaseXi_RS_Serialisation());
        QByteArray flux = dbg.FluxArticles(ATable, nullptr, ATable->NombreArticles(), 1);
        if (AAvecStatut)
            Statut(ApercuBaseXi_RS_Decoupage());
        const TStringDynArray textes = DecoderFluxDebugXi(flux);
        // A stream that does not cut into whole rows is not one we can show.
        if (size_t(textes.Length()) % size_t(largeur) != 0)
            return {lecture.NomsChamps, {}};
        for (size_t i = 0; i < size_t(textes.Length()); i += size_t(largeur)) {
            QStringList ligne;
            for (int32_t j = 0; j < largeur; ++j)
                ligne << textes[int32_t(i) + j];
            lecture.Lignes.push_back(std::move(ligne));
        }
    } catch (const std::exception&) {
        // Rows already cut are dropped, so a stream that fails to decode gives an empty table and
        // not a partial one. The field names decoded before the failure remain.
        lecture.Lignes.clear();
    }
    return lecture;
}

void TApercuBaseXi::AjouterColonne(const QString& ATitre, TInfoChamp* AChamp, TXiClientServeur_* ATable,
                                   TInfoChamp* AParent, int32_t AIdParent, int32_t APosition)
{
    TColonneInfo c;
    c.Titre = ATitre;
    c.Champ = AChamp;
    c.Table = ATable;
    c.Parent = AParent;
    // The id comes from a counter and stays with its column, whereas positions move when a column
    // is inserted or removed. Joined columns therefore point to their reference by id.
    c.Id = FProchainId++;
    c.IdParent = AIdParent;
    // A compact text sorts and filters as the text it is, as a QString field does.
    c.Genre = !AChamp                                          ? TTypeKind::tkClassRef
              : AChamp->FTypeInfo == TypeInfo<TTexteCompact>() ? TTypeKind::tkUString
                                                               : AChamp->FTypeKind;
    if (APosition < 0 || APosition >= int32_t(FColonnes.size()))
        FColonnes.push_back(c);
    else
        FColonnes.insert(FColonnes.begin() + APosition, c);
}

void TApercuBaseXi::ChargerTable(TXiClientServeur_* ATable)
{
    FTable = ATable;
    // What belongs to the former table is cleared before the null test, so a null ATable leaves an
    // empty preview and not the old rows.
    FLignes.clear();
    FColonnes.clear();
    FInfosReferences.clear();
    FInfosIndex.clear();
    FTablesReferencantes.clear();
    FAffichees.clear();
    FColonneTri = 0;
    FColonneRecherche = 0;
    FLigneTrouvee = -1;
    FAncreSelection = -1;
    FProchainId = 0;
    if (!FTable)
        return;

    const TypeLectureTable lecture = LireTable(FTable, true);
    const TInfosChamps* infos = FTable->GetInfosChamps();
    // The number column goes in first, without field or table, to face the article number that
    // heads each row read.
    AjouterColonne(ApercuBaseXi_RS_Numero(), nullptr, nullptr, nullptr, -1, -1);
    std::vector<bool> gardees;
    for (const QString& nom : lecture.NomsChamps) {
        TInfoChamp* champ = TInfosChamps::GetInfoChamp(infos, nom);
        // One flag per name in the stream's order, so that the rows can drop the same fields as
        // the columns further down.
        gardees.push_back(champ != nullptr);
        if (!champ)
            continue;
        const std::vector<TXiClientServeur_*> referencees = FTable->TablesReferencees(champ);
        // There is one entry per destination: a field that can point to three tables is listed
        // three times. The self-reference label takes precedence over the multiple one.
        for (TXiClientServeur_* dest : referencees) {
            QString infosRef;
            if (dest->ClassName() == FTable->ClassName())
                infosRef = ApercuBaseXi_RS_AutoReferencement();
            else if (referencees.size() > 1)
                infosRef = ApercuBaseXi_RS_MultiReferencement();
            FInfosReferences.push_back({dest->ClassName(), nom, infosRef});
        }
        // The column's table is the one that holds the reference field, not the one it points to;
        // it is null for a plain field.
        AjouterColonne(nom, champ, referencees.empty() ? nullptr : FTable, nullptr, -1, -1);
    }

    for (THookXi* hook : FTable->Hooks()) {
        // Hooks that are not comparison indexes give a null pointer here and are passed over.
        auto* index = dynamic_cast<TIndexComparaison_*>(hook);
        if (!index)
            continue;
        QStringList noms;
        for (const TInfoChamp* champ : index->Champs())
            if (champ)
                noms << champ->FNomChamp;
        QString type = ApercuBaseXi_RS_NonIndexe();
        if (EstModeIndexationParDefaut(index->ModeIndexation()))
            type = index->ModeDe(nullptr) == TypeModeIndexation::modeUnique ? ApercuBaseXi_RS_IndexUnique()
                                                                            : ApercuBaseXi_RS_IndexNonUnique();
        FInfosIndex.push_back(
            {QStringLiteral("Index <%1>").arg(noms.join(QStringLiteral(", "))), type, index->NombreArticles()});
    }
    for (TXiClientServeur_* source : FTable->TablesReferencant())
        FTablesReferencantes << source->ClassName();

    const int32_t total = int32_t(lecture.Lignes.size());
    Progression(0, total);
    FLignes.reserve(lecture.Lignes.size());
    for (const QStringList& textes : lecture.Lignes) {
        // Fields without a description have no column: their texts are dropped with them.
        QStringList ligne{textes.front()};
        // Text j belongs to field j - 1, since text 0 is the number. With fields A, B and C where
        // B has no description, texts 0, 1 and 3 are kept, which matches the three columns added
        // above.
        for (qsizetype j = 1; j < textes.size(); ++j)
            if (gardees[size_t(j - 1)])
                ligne << textes[j];
        TypeLigneTable l;
        l.Init(ligne);
        FLignes.push_back(std::move(l));
        Progression(int32_t(FLignes.size()), total);
    }
    // The columns and the rows must both be in place by now, because the sort takes the kind of
    // its column from FColonnes.
    ReconstruireAffichage();
    Statut(QString());
    Progression(0, 0);
}

QString TApercuBaseXi::Titre() const
{
    return Format(ApercuBaseXi_RS_Titre_SD(), {NomTable(), NombreAffichees()});
}

bool TApercuBaseXi::AvecJointures() const
{
    return std::any_of(FColonnes.begin(), FColonnes.end(), [](const TColonneInfo& c) { return c.EstJointe(); });
}

QString TApercuBaseXi::LibelleColonnes() const
{
    const int32_t total = int32_t(FColonnes.size());
    if (!AvecJointures())
        return Format(ApercuBaseXi_RS_Colonnes_D(), {total});
    // The number column counts among the table's own columns here, as it does in the total.
    const int32_t propres = int32_t(
        std::count_if(FColonnes.begin(), FColonnes.end(), [](const TColonneInfo& c) { return !c.EstJointe(); }));
    return Format(ApercuBaseXi_RS_ColonnesJointes_DD(), {propres, total});
}

int32_t TApercuBaseXi::IndexColonneParId(int32_t AId) const
{
    for (size_t i = 0; i < FColonnes.size(); ++i)
        if (FColonnes[i].Id == AId)
            return int32_t(i);
    // ResoudreReference refuses a negative column, so a parent that is no longer there ends as an
    // unresolved reference.
    return -1;
}

// ---- history -------------------------------------------------------------------------------

void TApercuBaseXi::PousserHistorique(const QString& ADefaut, const QString& ATable)
{
    // The last entry pushed is the one ChargerDepuisHistorique opens, so a jump pushes the place
    // to return to first and its destination second.
    FHistorique.push_back({ADefaut, ATable});
}

void TApercuBaseXi::ChercherDansNumeros(const QString& ATexte)
{
    // The whole text must match, among the shown rows. The row's index in FLignes is kept and not
    // its position, so it still designates the same row after a filter has moved the positions.
    for (int32_t pos = 0; pos < NombreAffichees(); ++pos)
        if (LigneAffichee(pos).GetStrChamp(0) == ATexte) {
            FLigneTrouvee = FAffichees[size_t(pos)];
            return;
        }
    FLigneTrouvee = -1;
}

QString TApercuBaseXi::ChargerDepuisHistorique()
{
    if (FHistorique.empty())
        return QString();
    // Copied, because pop_back destroys the entry.
    const TypeHistoryLine ligne = FHistorique.back();
    FHistorique.pop_back();
    TXiClientServeur_* table = TableParNom(ligne.Table);
    if (!table) {
        // The destination cannot be opened. A jump had also pushed the way back to the table that
        // is still on show, so that entry is removed with it; with no table on show the whole
        // history is dropped.
        if (!FTable)
            FHistorique.clear();
        else if (!FHistorique.empty() && FHistorique.back().Table == NomTable())
            FHistorique.pop_back();
        return ApercuBaseXi_RS_TableIntrouvable();
    }
    ChargerTable(table);
    // An entry without a default field asks for the table alone, with no article to look for.
    if (ligne.DefaultField.isEmpty())
        return QString();
    FColonneRecherche = 0;
    ChercherDansNumeros(ligne.DefaultField);
    if (FLigneTrouvee < 0)
        return Format(ApercuBaseXi_RS_ArticleNonTrouve_S(), {ligne.DefaultField});
    return QString();
}

// ---- sorting -------------------------------------------------------------------------------

int32_t TApercuBaseXi::ComparerLignes(const TypeLigneTable& A, const TypeLigneTable& B) const
{
    const int32_t col = FColonneTri;
    // The field's text is compared and not its view, so a visualiser does not change the order.
    const QString a = A.GetStrChamp(col);
    const QString b = B.GetStrChamp(col);
    const TypeGroupeGenre groupe = col == 0 || col >= int32_t(FColonnes.size())
                                       ? TypeGroupeGenre::ggNombre
                                       : GroupeDuGenre(FColonnes[size_t(col)].Genre);
    switch (groupe) {
    case TypeGroupeGenre::ggNombre: {
        const auto va = EntierApercu(a);
        const auto vb = EntierApercu(b);
        return va && vb ? ComparerValeursApercu(*va, *vb) : 0;
    }
    case TypeGroupeGenre::ggDecimal: {
        const auto va = DecimalApercu(a);
        const auto vb = DecimalApercu(b);
        return va && vb ? ComparerValeursApercu(*va, *vb) : 0;
    }
    default: return QString::localeAwareCompare(a, b);
    }
}

void TApercuBaseXi::ReconstruireAffichage()
{
    FAffichees.clear();
    // Indexes are collected in load order before the stable sort. Rows that compare equal keep
    // that order in both directions, because the reverse sort tests r > 0 instead of turning the
    // list round.
    for (size_t i = 0; i < FLignes.size(); ++i)
        if (FLignes[i].Visible)
            FAffichees.push_back(int32_t(i));
    std::stable_sort(FAffichees.begin(), FAffichees.end(), [&](int32_t A, int32_t B) {
        const int32_t r = ComparerLignes(FLignes[size_t(A)], FLignes[size_t(B)]);
        return FInverse ? r > 0 : r < 0;
    });
}

void TApercuBaseXi::TrierPar(int32_t AColonne)
{
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()))
        return;
    FColonneTri = AColonne;
    // Forgetting the found row makes the next ChercherSuivant start at the top of the new order.
    FLigneTrouvee = -1;
    ReconstruireAffichage();
}

void TApercuBaseXi::SetInverse(bool AInverse)
{
    FInverse = AInverse;
    FLigneTrouvee = -1;
    ReconstruireAffichage();
}

// ---- searching -----------------------------------------------------------------------------

QStringList TApercuBaseXi::DefinirColonneRecherche(int32_t AColonne)
{
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()))
        return {};
    FColonneRecherche = AColonne;
    // The set removes duplicates and sorts by QString's own order, neither by locale nor by
    // number: "10" comes before "9".
    std::set<QString> valeurs;
    for (int32_t i : FAffichees)
        valeurs.insert(FLignes[size_t(i)].GetStrChamp(AColonne));
    return QStringList(valeurs.begin(), valeurs.end());
}

int32_t TApercuBaseXi::ChercherSuivant(const QString& ATexte)
{
    int32_t debut = 0;
    // The search resumes just after the last match. Its position is looked up afresh because a
    // filter may have moved it, and if that row is now hidden the search starts at the top.
    if (FLigneTrouvee >= 0) {
        const auto it = std::find(FAffichees.begin(), FAffichees.end(), FLigneTrouvee);
        if (it != FAffichees.end())
            debut = int32_t(it - FAffichees.begin()) + 1;
    }
    for (int32_t pos = debut; pos < NombreAffichees(); ++pos)
        if (LigneAffichee(pos).GetStrChamp(FColonneRecherche).contains(ATexte, Qt::CaseSensitive)) {
            FLigneTrouvee = FAffichees[size_t(pos)];
            return FLigneTrouvee;
        }
    // With no row remembered the next call starts again at the top, so repeated searches go round
    // the grid.
    FLigneTrouvee = -1;
    return -1;
}

void TApercuBaseXi::FiltrerValeurRecherche(const QString& AValeur, bool AIsoler)
{
    // The match and AIsoler are compared as two flags: with AIsoler true the rows that differ are
    // hidden, with false those that match. The other filters with a flag use the same test.
    for (int32_t i : FAffichees)
        if ((FLignes[size_t(i)].GetStrChamp(FColonneRecherche) == AValeur) != AIsoler)
            Cacher(i);
    FLigneTrouvee = -1;
    ReconstruireAffichage();
}

// ---- filters -------------------------------------------------------------------------------

std::vector<TypeOperateurFiltre> TApercuBaseXi::OperateursOfferts(int32_t AColonne) const
{
    using O = TypeOperateurFiltre;
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()))
        return {};
    const TypeGroupeGenre g =
        AColonne == 0 ? TypeGroupeGenre::ggNombre : GroupeDuGenre(FColonnes[size_t(AColonne)].Genre);
    if (g == TypeGroupeGenre::ggNombre || g == TypeGroupeGenre::ggDecimal)
        return {O::ofSuperieur, O::ofSuperieurOuEgal, O::ofEgal, O::ofDifferent, O::ofInferieurOuEgal, O::ofInferieur};
    return {O::ofEgal, O::ofDifferent, O::ofContient, O::ofNeContientPas, O::ofContientCasse, O::ofNeContientPasCasse};
}

void TApercuBaseXi::FiltrerLogique(int32_t AColonne, TypeOperateurFiltre AOperateur, const QString& AReponse)
{
    // An operator foreign to the column's kind, or an empty answer, leaves the grid as it is. A
    // column out of range is offered no operator, so it stops here too and the access to FColonnes
    // below stays within bounds.
    const std::vector<TypeOperateurFiltre> offerts = OperateursOfferts(AColonne);
    if (std::find(offerts.begin(), offerts.end(), AOperateur) == offerts.end() || AReponse.isEmpty())
        return;
    const TypeGroupeGenre g =
        AColonne == 0 ? TypeGroupeGenre::ggNombre : GroupeDuGenre(FColonnes[size_t(AColonne)].Genre);
    // Starting from the shown rows makes successive filters add up: a row hidden earlier is not
    // looked at again.
    const std::vector<int32_t> affichees = FAffichees;
    // The rows hidden before a cell that cannot be read stay hidden, as the user saw them go.
    struct TReconstruction
    {
        TApercuBaseXi* Apercu;
        // The destructor runs on a normal return and on an exception alike, so FAffichees agrees
        // with the rows' flags in both cases.
        ~TReconstruction() { Apercu->ReconstruireAffichage(); }
    };
    if (g == TypeGroupeGenre::ggNombre) {
        // An answer that is not an integer changes nothing, whereas a cell that is not one raises
        // an exception further down.
        const auto reponse = EntierApercu(AReponse);
        if (!reponse)
            return;
        TReconstruction r{this};
        for (int32_t i : affichees) {
            const QString texte = FLignes[size_t(i)].GetStrChamp(AColonne);
            const auto v = EntierApercu(texte);
            if (!v)
                throw Exception(Format(ApercuBaseXi_RS_ValeurEntiere_S(), {texte}));
            if (!SatisfaitApercu(*v, AOperateur, *reponse))
                Cacher(i);
        }
        return;
    }
    if (g == TypeGroupeGenre::ggDecimal) {
        QString t = AReponse;
        // DecimalApercu turns the separator back into a point, so under a comma format the answers
        // "2.5" and "2,5" are both read as 2.5.
        t.replace(u'.', FormatSettings().DecimalSeparator);
        const auto reponse = DecimalApercu(t);
        if (!reponse)
            return;
        TReconstruction r{this};
        for (int32_t i : affichees) {
            const QString texte = FLignes[size_t(i)].GetStrChamp(AColonne);
            const auto v = DecimalApercu(texte);
            if (!v)
                throw Exception(Format(ApercuBaseXi_RS_ValeurDecimale_S(), {texte}));
            if (!SatisfaitApercu(*v, AOperateur, *reponse))
                Cacher(i);
        }
        return;
    }
    for (int32_t i : affichees) {
        const QString texte = FLignes[size_t(i)].GetStrChamp(AColonne);
        bool garder = true;
        // Equality and the plain contains operators ignore case; the two Casse operators respect
        // it.
        switch (AOperateur) {
        case TypeOperateurFiltre::ofEgal: garder = texte.compare(AReponse, Qt::CaseInsensitive) == 0; break;
        case TypeOperateurFiltre::ofDifferent: garder = texte.compare(AReponse, Qt::CaseInsensitive) != 0; break;
        case TypeOperateurFiltre::ofContient: garder = texte.contains(AReponse, Qt::CaseInsensitive); break;
        case TypeOperateurFiltre::ofNeContientPas: garder = !texte.contains(AReponse, Qt::CaseInsensitive); break;
        case TypeOperateurFiltre::ofContientCasse: garder = texte.contains(AReponse, Qt::CaseSensitive); break;
        case TypeOperateurFiltre::ofNeContientPasCasse: garder = !texte.contains(AReponse, Qt::CaseSensitive); break;
        default: break;
        }
        if (!garder)
            Cacher(i);
    }
    ReconstruireAffichage();
}

void TApercuBaseXi::FiltrerParValeurs(int32_t AColonne, const QString& AReponse, bool AIsoler)
{
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()))
        return;
    QString sansBlancs = AReponse;
    // Blanks are removed throughout the answer, so "12, 15" gives the values 12 and 15, and an
    // answer made of blanks alone changes nothing.
    sansBlancs.remove(QRegularExpression(QStringLiteral("\\s")));
    if (sansBlancs.isEmpty())
        return;
    const QStringList valeurs = sansBlancs.split(u',');
    for (int32_t i : FAffichees) {
        const bool dedans = valeurs.contains(FLignes[size_t(i)].GetStrChamp(AColonne), Qt::CaseInsensitive);
        if (dedans != AIsoler)
            Cacher(i);
    }
    ReconstruireAffichage();
}

void TApercuBaseXi::FiltrerSelection(bool AGarderSelection)
{
    for (int32_t i : FAffichees)
        if (FLignes[size_t(i)].Selectionnee != AGarderSelection)
            Cacher(i);
    ReconstruireAffichage();
}

void TApercuBaseXi::AnnulerFiltres()
{
    for (TypeLigneTable& l : FLignes)
        l.Visible = true;
    ReconstruireAffichage();
}

// ---- selection -----------------------------------------------------------------------------

void TApercuBaseXi::SelectionnerSeule(int32_t APosition)
{
    // Hidden rows are unmarked too, so that none reappears selected once the filters are
    // cancelled. A position outside the grid simply clears the selection.
    for (TypeLigneTable& l : FLignes)
        l.Selectionnee = false;
    if (APosition < 0 || APosition >= NombreAffichees())
        return;
    FLignes[size_t(FAffichees[size_t(APosition)])].Selectionnee = true;
    FAncreSelection = FAffichees[size_t(APosition)];
}

void TApercuBaseXi::BasculerSelection(int32_t APosition)
{
    if (APosition < 0 || APosition >= NombreAffichees())
        return;
    TypeLigneTable& l = FLignes[size_t(FAffichees[size_t(APosition)])];
    l.Selectionnee = !l.Selectionnee;
    if (FAncreSelection < 0 && l.Selectionnee)
        FAncreSelection = FAffichees[size_t(APosition)];
}

void TApercuBaseXi::SelectionnerPlage(int32_t APosition)
{
    if (APosition < 0 || APosition >= NombreAffichees())
        return;
    int32_t premier = -1;
    for (int32_t pos = 0; pos < NombreAffichees() && premier < 0; ++pos)
        if (LigneAffichee(pos).Selectionnee)
            premier = pos;
    // With no shown row selected the range comes down to APosition alone.
    if (premier < 0)
        premier = APosition;
    for (int32_t pos = std::min(premier, APosition); pos <= std::max(premier, APosition); ++pos)
        FLignes[size_t(FAffichees[size_t(pos)])].Selectionnee = true;
}

void TApercuBaseXi::ToutSelectionner()
{
    for (int32_t i : FAffichees)
        FLignes[size_t(i)].Selectionnee = true;
}

std::vector<int32_t> TApercuBaseXi::LignesSelectionnees() const
{
    std::vector<int32_t> lignes;
    // Going through FAffichees leaves a hidden row out whatever its mark, and returns the rows in
    // the grid's order.
    for (int32_t i : FAffichees)
        if (FLignes[size_t(i)].Selectionnee)
            lignes.push_back(i);
    return lignes;
}

QString TApercuBaseXi::TexteCopie(bool ALignesEntieres, int32_t AColonne) const
{
    QStringList lignes;
    // Whole rows go out as delimited lines with quoting; a single column goes out as its bare
    // text.
    for (int32_t i : LignesSelectionnees())
        lignes << (ALignesEntieres ? FLignes[size_t(i)].GetExportLine() : FLignes[size_t(i)].GetStrVue(AColonne));
    return lignes.join(QStringLiteral("\r\n"));
}

// ---- columns -------------------------------------------------------------------------------

void TApercuBaseXi::CocherColonne(int32_t AColonne, bool ACochee)
{
    // The number column always shows: it is what every other rule reads the article from.
    if (AColonne > 0 && AColonne < int32_t(FColonnes.size()))
        FColonnes[size_t(AColonne)].Cochee = ACochee;
}

void TApercuBaseXi::CocherToutes(bool ACochee)
{
    // Starts at 1 because the number column does not take part in ticking, as in CocherColonne.
    for (size_t i = 1; i < FColonnes.size(); ++i)
        FColonnes[i].Cochee = ACochee;
}

void TApercuBaseXi::AnnulerVisualiseurs()
{
    for (TypeLigneTable& l : FLignes)
        l.ChampsVue = l.ChampsTable;
}

void TApercuBaseXi::AnnulerVisualiseur(int32_t AColonne)
{
    for (TypeLigneTable& l : FLignes)
        l.SetStrVue(AColonne, l.GetStrChamp(AColonne));
}

bool TApercuBaseXi::VisualiseursOfferts(int32_t AColonne) const
{
    // The number column, references and kinds outside the number and text groups are refused, so
    // their cells are not converted.
    if (FVisualiseurs.empty() || AColonne <= 0 || AColonne >= int32_t(FColonnes.size()))
        return false;
    const TColonneInfo& c = FColonnes[size_t(AColonne)];
    return !c.EstReference() && GroupeDuGenre(c.Genre) != TypeGroupeGenre::ggAutre;
}

void TApercuBaseXi::AppliquerVisualiseur(size_t AVisualiseur, int32_t AColonne)
{
    if (AVisualiseur >= FVisualiseurs.size() || !VisualiseursOfferts(AColonne))
        return;
    TVizualizer& v = FVisualiseurs[AVisualiseur];
    v.CurrentCol = AColonne;
    for (TypeLigneTable& l : FLignes) {
        // The conversion starts from the field's text and not from the current view, so a second
        // visualiser replaces the first instead of working on its result.
        const QString brut = l.GetStrChamp(AColonne);
        QVariant valeur;
        // TypeSimple decides what the converter receives: an integer for 1, a decimal for 2, the
        // text otherwise. A cell that cannot be read that way leaves valeur invalid and shows its
        // raw text.
        if (v.TypeSimple == 1) {
            if (const std::optional<int64_t> e = EntierApercu(brut))
                valeur = qint64(*e);
        } else if (v.TypeSimple == 2) {
            if (const std::optional<double> d = DecimalApercu(brut))
                valeur = *d;
        } else
            valeur = brut;
        QString vue = brut;
        // A developer's converter: whatever it raises leaves the cell as it was read.
        if (valeur.isValid() && v.CvtProc) {
            try {
                vue = v.CvtProc(valeur);
            } catch (const std::exception&) {
                vue = brut;
            }
        }
        l.SetStrVue(AColonne, vue);
    }
}

bool TApercuBaseXi::VisualiseurAnnulable(int32_t AColonne) const
{
    return NombreAffichees() > 0 && LigneAffichee(0).GetStrVue(AColonne) != LigneAffichee(0).GetStrChamp(AColonne);
}

// ---- references ----------------------------------------------------------------------------

uint32_t TApercuBaseXi::NumeroArticle(int32_t ALigne, int32_t AColonne) const
{
    if (ALigne < 0 || ALigne >= int32_t(FLignes.size()) || AColonne < 0 || AColonne >= int32_t(FColonnes.size()))
        return 0;
    const TColonneInfo& c = FColonnes[size_t(AColonne)];
    // A column of the table itself belongs to the row's article, whose number stands in column 0.
    // A text that is not a number from 1 to the 32-bit maximum gives 0, which stands for no
    // article.
    if (c.IdParent < 0) {
        const auto v = EntierApercu(FLignes[size_t(ALigne)].GetStrChamp(0));
        return v && *v > 0 && *v <= int64_t(UINT32_MAX) ? uint32_t(*v) : 0;
    }
    // A joined column belongs to the article that its parent reference points to.
    // ResoudreReference calls back here for that parent, so a chain of joins is climbed one step
    // at a time until a column of the table itself is reached. The table is checked because a
    // reference with several possible destinations may lead this row to another one.
    TXiClientServeur_* table = nullptr;
    uint32_t numero = 0;
    if (!ResoudreReference(ALigne, IndexColonneParId(c.IdParent), table, numero) || table != c.Table)
        return 0;
    return numero;
}

bool TApercuBaseXi::ResoudreReference(int32_t ALigne, int32_t AColonne, TXiClientServeur_*& ATable,
                                      uint32_t& ANumero) const
{
    // Both results are reset first, so a refusal at whatever step leaves null and 0.
    ATable = nullptr;
    ANumero = 0;
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()) || !FColonnes[size_t(AColonne)].EstReference())
        return false;
    const TColonneInfo& c = FColonnes[size_t(AColonne)];
    // The article that holds the field is found first, which for a joined column is not the row's
    // own. Its content then gives the destination, and this must still exist in its table.
    const uint32_t numero = NumeroArticle(ALigne, AColonne);
    const TArticleXi_* article = numero ? c.Table->ArticleOuNil(numero) : nullptr;
    if (!article)
        return false;
    TXiClientServeur_* table = nullptr;
    uint32_t dest = 0;
    if (!c.Table->ChercherReferencement(c.Champ, c.Table->AdresseContenu(article), table, dest) || !table ||
        dest == 0 || !table->Existe(dest))
        return false;
    ATable = table;
    ANumero = dest;
    return true;
}

QString TApercuBaseXi::Sauter(int32_t ALigne, int32_t AColonne)
{
    TXiClientServeur_* table = nullptr;
    uint32_t numero = 0;
    if (!ResoudreReference(ALigne, AColonne, table, numero))
        return ApercuBaseXi_RS_ReferenceAmbigue();
    // The row index is within range here, since ResoudreReference has succeeded on it.
    PousserHistorique(FLignes[size_t(ALigne)].GetStrChamp(0), NomTable());
    // The resolved number, not the cell's text: a reference held by ident shows the ident.
    PousserHistorique(QString::number(numero), table->ClassName());
    return ChargerDepuisHistorique();
}

int32_t TApercuBaseXi::RechercherReferencesInvalides(int32_t AColonne)
{
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()) || !FColonnes[size_t(AColonne)].EstReference())
        return 0;
    int32_t invalides = 0;
    // Hidden rows are checked too, so the count returned may exceed the number of rows on show.
    for (size_t i = 0; i < FLignes.size(); ++i) {
        const auto valeur = EntierApercu(FLignes[i].GetStrChamp(AColonne));
        TXiClientServeur_* table = nullptr;
        uint32_t numero = 0;
        const bool valide = valeur && *valeur != 0 && NumeroArticle(int32_t(i), AColonne) != 0 &&
                            ResoudreReference(int32_t(i), AColonne, table, numero);
        FLignes[i].SetRefInvalide(AColonne, !valide);
        if (!valide)
            ++invalides;
    }
    return invalides;
}

int32_t TApercuBaseXi::FiltrerReferencesInvalides(int32_t AColonne, bool AIsoler)
{
    // The marks are worked out again before they are used as a filter. The result is the count
    // over the whole table, not the number of rows this call hides.
    const int32_t n = RechercherReferencesInvalides(AColonne);
    for (int32_t i : FAffichees)
        if (FLignes[size_t(i)].GetRefInvalide(AColonne) != AIsoler)
            Cacher(i);
    ReconstruireAffichage();
    return n;
}

std::vector<TypeReferencant> TApercuBaseXi::Referencants(int32_t ALigne) const
{
    std::vector<TypeReferencant> liste;
    const uint32_t numero = NumeroArticle(ALigne, 0);
    if (!FTable || numero == 0)
        return liste;
    for (TXiClientServeur_* source : FTable->TablesReferencant()) {
        TypeListeCardinal numeros;
        FTable->NumerosReferencant(source, numero, numeros);
        // A table that may refer to this one but holds no article pointing to this number is left
        // out.
        const int32_t n = int32_t(numeros.Count());
        if (n > 0)
            liste.push_back({source, n, Format(ApercuBaseXi_RS_Referencants_SD(), {source->ClassName(), n})});
    }
    return liste;
}

void TApercuBaseXi::OuvrirReferencants(int32_t ALigne, TXiClientServeur_* ATableReferencante)
{
    const uint32_t numero = NumeroArticle(ALigne, 0);
    if (!FTable || !ATableReferencante || numero == 0)
        return;
    // The numbers are collected before the load below, which replaces FTable and FLignes; ALigne
    // would then designate a row of another table.
    TypeListeCardinal numeros;
    FTable->NumerosReferencant(ATableReferencante, numero, numeros);
    std::set<QString> gardes;
    for (int32_t i = 0; i < int32_t(numeros.Count()); ++i)
        gardes.insert(QString::number(numeros[i]));
    PousserHistorique(FLignes[size_t(ALigne)].GetStrChamp(0), NomTable());
    PousserHistorique(QString(), ATableReferencante->ClassName());
    ChargerDepuisHistorique();
    // The other rows are loaded and hidden, not left out, so AnnulerFiltres brings the whole table
    // back.
    for (TypeLigneTable& l : FLignes)
        if (!gardes.count(l.GetStrChamp(0)))
            l.Visible = false;
    ReconstruireAffichage();
}

// ---- joins ---------------------------------------------------------------------------------

std::vector<TXiClientServeur_*> TApercuBaseXi::TablesJointure(int32_t AColonne) const
{
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()) || !FColonnes[size_t(AColonne)].EstReference())
        return {};
    const TColonneInfo& c = FColonnes[size_t(AColonne)];
    return c.Table->TablesReferencees(c.Champ);
}

QStringList TApercuBaseXi::ChampsTable(TXiClientServeur_* ATable) const
{
    QStringList noms;
    if (!ATable)
        return noms;
    TDbgXi dbg;
    QByteArray flux = dbg.FluxNomsChamps(ATable);
    try {
        for (const QString& description : DecoderFluxDebugXi(flux)) {
            const QString nom = description.section(u' ', 0, 0, QString::SectionSkipEmpty);
            // Same rule as in ChargerTable: a name without a field description is left out, which
            // is also what Joindre requires.
            if (TInfosChamps::GetInfoChamp(ATable->GetInfosChamps(), nom))
                noms << nom;
        }
    } catch (const std::exception&) {
        noms.clear();
    }
    return noms;
}

QStringList TApercuBaseXi::ChampsJoints(int32_t AColonne, TXiClientServeur_* ATable) const
{
    QStringList noms;
    if (AColonne < 0 || AColonne >= int32_t(FColonnes.size()))
        return noms;
    const int32_t id = FColonnes[size_t(AColonne)].Id;
    // The joined table is recognised by the end of the title, because a joined column that is not
    // a reference has no table stored. The form "[name]" that Joindre gives the title must
    // therefore stay the same in both methods.
    for (const TColonneInfo& c : FColonnes)
        if (c.IdParent == id && c.Champ && ATable && c.Titre.endsWith(u'[' + ATable->ClassName() + u']'))
            noms << c.Champ->FNomChamp;
    return noms;
}

void TApercuBaseXi::Joindre(int32_t AColonne, TXiClientServeur_* ATable, const QStringList& AChamps)
{
    const std::vector<TXiClientServeur_*> possibles = TablesJointure(AColonne);
    if (!ATable || std::find(possibles.begin(), possibles.end(), ATable) == possibles.end())
        return;
    const QStringList deja = ChampsJoints(AColonne, ATable);
    QStringList nouveaux;
    // Fields already joined, repeated in the request or unknown to the table are dropped. The
    // later calls to GetInfoChamp on these names can thus use the result without a null test.
    for (const QString& nom : AChamps)
        if (!deja.contains(nom) && !nouveaux.contains(nom) && TInfosChamps::GetInfoChamp(ATable->GetInfosChamps(), nom))
            nouveaux << nom;
    if (nouveaux.isEmpty())
        return;

    const TypeLectureTable lecture = LireTable(ATable, false);
    // The map points into lecture.Lignes, which must not change until the loop on the rows is
    // over.
    QHash<QString, const QStringList*> parNumero;
    for (const QStringList& l : lecture.Lignes)
        parNumero.insert(l.front().trimmed(), &l);
    std::vector<int> positions;
    // The + 1 skips the article number at the head of a row. A name absent from the stream gives
    // -1 from indexOf, hence 0, which the loop treats as no text.
    for (const QString& nom : nouveaux)
        positions.push_back(int(lecture.NomsChamps.indexOf(nom)) + 1);

    // A copy and not a reference, because AjouterColonne inserts into FColonnes and may move its
    // elements.
    const TColonneInfo reference = FColonnes[size_t(AColonne)];
    const int32_t total = int32_t(FLignes.size());
    Progression(0, total);
    // The cells are inserted in this loop and the columns after it. ResoudreReference reads a row
    // through FColonnes, so the two must still agree when each row is resolved.
    for (size_t i = 0; i < FLignes.size(); ++i) {
        Progression(int32_t(i) + 1, total);
        TXiClientServeur_* table = nullptr;
        uint32_t numero = 0;
        const QStringList* source = nullptr;
        // A row whose reference is unresolved or leads to another table leaves source null and
        // receives the default texts.
        if (ResoudreReference(int32_t(i), AColonne, table, numero) && table == ATable)
            source = parNumero.value(QString::number(numero), nullptr);
        for (qsizetype k = 0; k < nouveaux.size(); ++k) {
            QString texte;
            if (source && positions[size_t(k)] > 0 && positions[size_t(k)] < source->size())
                texte = (*source)[positions[size_t(k)]];
            else {
                const TInfoChamp* champ = TInfosChamps::GetInfoChamp(ATable->GetInfosChamps(), nouveaux[k]);
                // The "0" keeps integer and float cells readable for FiltrerLogique, which raises
                // an exception on a cell it cannot convert. The kinds not listed get an empty
                // text.
                switch (champ->FTypeKind) {
                case TTypeKind::tkUnknown:
                case TTypeKind::tkInteger:
                case TTypeKind::tkFloat:
                case TTypeKind::tkVariant:
                case TTypeKind::tkInt64:
                case TTypeKind::tkPointer: texte = QStringLiteral("0"); break;
                default: break;
                }
            }
            // Two fields joined through column 3 go to 4 and 5, the positions their columns
            // receive below.
            FLignes[i].AddChamp(texte, AColonne + 1 + int(k));
        }
    }
    for (qsizetype k = 0; k < nouveaux.size(); ++k) {
        TInfoChamp* champ = TInfosChamps::GetInfoChamp(ATable->GetInfosChamps(), nouveaux[k]);
        // A joined field that is itself a reference keeps its table, so that one can jump from it
        // or join through it in turn.
        const bool estReference = !ATable->TablesReferencees(champ).empty();
        AjouterColonne(QStringLiteral("%1 %2 [%3]").arg(ApercuBaseXi_RS_Jointure(), nouveaux[k], ATable->ClassName()),
                       champ, estReference ? ATable : nullptr, reference.Champ, reference.Id, AColonne + 1 + int(k));
    }
    ReconstruireAffichage();
    Progression(0, 0);
}

void TApercuBaseXi::RetirerColonne(int32_t AColonne)
{
    if (AColonne <= 0 || AColonne >= int32_t(FColonnes.size()))
        return;
    // Columns joined through this one lose the article they read: they go with it.
    const int32_t id = FColonnes[size_t(AColonne)].Id;
    // Going down from the end keeps i valid: joined columns are inserted to the right of their
    // reference, so what the recursive call removes lies at i or beyond.
    for (int32_t i = int32_t(FColonnes.size()) - 1; i > 0; --i)
        if (FColonnes[size_t(i)].IdParent == id)
            RetirerColonne(i);
    // The position is looked up again by id, after the removals above.
    const int32_t col = IndexColonneParId(id);
    for (TypeLigneTable& l : FLignes)
        l.RemoveChamp(col);
    FColonnes.erase(FColonnes.begin() + col);
    // Sorting by the removed column falls back to the article number, and a sort column further
    // right moves by one: 5 becomes 4 when column 3 goes. The search column follows the same rule.
    if (FColonneTri == col)
        FColonneTri = 0;
    else if (FColonneTri > col)
        --FColonneTri;
    if (FColonneRecherche == col)
        FColonneRecherche = 0;
    else if (FColonneRecherche > col)
        --FColonneRecherche;
    ReconstruireAffichage();
}

// ---- deletion ------------------------------------------------------------------------------

bool TApercuBaseXi::SuppressionAutorisee(int32_t ALigne) const
{
    const uint32_t numero = NumeroArticle(ALigne, 0);
    // Without a deleter the answer is no for each row. The article must also still exist, since
    // the grid holds texts read at load time and the table may have changed since.
    return FSuppression && FTable && numero != 0 && FTable->Existe(numero) && FTable->SuppressionAutorisee(numero);
}

void TApercuBaseXi::DetruireArticle(int32_t ALigne)
{
    if (!FSuppression)
        throw Exception(ApercuBaseXi_RS_LectureSeule());
    if (!SuppressionAutorisee(ALigne))
        throw Exception(ApercuBaseXi_RS_NonSupprimable());
    // The base comes first: if the deletion raises an exception, the grid keeps its row. The
    // number also has to be read while the row is still there.
    FSuppression(FTable, NumeroArticle(ALigne, 0));
    // The found row is an index in FLignes, so it follows the coming removal: 7 becomes 6 when row
    // 4 is deleted.
    if (FLigneTrouvee == ALigne)
        FLigneTrouvee = -1;
    else if (FLigneTrouvee > ALigne)
        --FLigneTrouvee;
    FLignes.erase(FLignes.begin() + ALigne);
    FAncreSelection = -1;
    // FAffichees still holds the indexes from before the removal, so it has to be rebuilt before
    // the grid is read again.
    ReconstruireAffichage();
}

// ---- export --------------------------------------------------------------------------------

QByteArray TApercuBaseXi::ExporterCSV(const TypeOptionsExportCSV& AOptions) const
{
    std::vector<int32_t> lignes = FAffichees;
    // When filtered rows are asked for and some are hidden, the whole of FLignes goes out in load
    // order; otherwise the shown rows go out in the grid's order.
    if (AOptions.LignesFiltrees && lignes.size() != FLignes.size()) {
        lignes.clear();
        for (size_t i = 0; i < FLignes.size(); ++i)
            lignes.push_back(int32_t(i));
    }
    std::vector<size_t> colonnes;
    // The number column is exported whatever the options; an unticked column needs
    // ColonnesMasquees.
    for (size_t c = 0; c < FColonnes.size(); ++c)
        if (AOptions.ColonnesMasquees || c == 0 || FColonnes[c].Cochee)
            colonnes.push_back(c);
    // Quoting where a text would otherwise split or end its line, blanks too in the full form.
    auto ligne = [&](auto ATexte) {
        QStringList items;
        // The leading apostrophe is added before the quoting, so it ends up inside the quotes:
        // =A;B becomes "'=A;B". Titles and cells both take this path.
        for (size_t c : colonnes)
            items << ItemDelimiteApercu(CelluleSureApercu(ATexte(c)), AOptions.ColonnesMasquees);
        return items.join(u';');
    };
    QStringList sortie;
    sortie << ligne([&](size_t c) { return FColonnes[c].Titre; });
    for (int32_t i : lignes)
        sortie << ligne([&](size_t c) { return FLignes[size_t(i)].GetStrVue(int(c)); });
    // The text begins with the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding, and the last line is ended like the others.
    return QByteArray("\xEF\xBB\xBF") + (sortie.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// ---- the user base's deleter ---------------------------------------------------------------

TSuppressionArticleXi SuppressionParServicesUTI(TBaseXiUTI* ABase)
{
    // Unless a super user is connected the function returned is empty, and a preview given it then
    // refuses deletions.
    const Ref<IGestionUtilisateurConnecte> connecte = GetGestionUtilisateurConnecte();
    if (!ABase || !connecte || connecte->GetGenreUtilisateur() != uint8_t(TypeGenreUtilisateur::GU_SuperUtilisateur))
        return {};
    // The base is captured as a bare pointer, so it has to outlive the function returned.
    return [ABase](TXiClientServeur_* ATable, uint32_t ANumero) {
        const auto* table = static_cast<const TCustomXi*>(ATable);
        // The table is recognised by its address, and the deletion goes through the service for
        // that table and not through the table itself. A table without a branch here raises an
        // exception.
        if (table == ABase->XiAffectationUtilisateur())
            GetServiceAffectationUtilisateurDeBase(ABase)->Supprimer(ANumero);
        else if (table == ABase->XiServeurSecondaire())
            GetServiceServeurSecondaireDeBase(ABase)->Supprimer(ANumero);
        else if (table == ABase->XiServeurDonnees())
            GetServiceServeurDonneesDeBase(ABase)->Supprimer(ANumero);
        else if (table == ABase->XiUtilisateur())
            GetServiceUtilisateurDeBase(ABase)->Supprimer(ANumero);
        else if (table == ABase->XiGroupeUtilisateurs())
            GetServiceGroupeUtilisateursDeBase(ABase)->Supprimer(ANumero);
        else
            throw Exception(ApercuBaseXi_RS_NonSupprimable());
    };
}

} // namespace orv
