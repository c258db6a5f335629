/*
 * Checks the walk over a described record that lists each field, nested field and array element
 * with its path, offset, size and type, and what is built on that list. The sample record holds
 * one field of each kind that the walk treats differently, and the fixture builds its list afresh
 * for each test. From the list come lookups by name, comparators that sort by chosen fields, byte
 * comparisons of two records and text dumps. The dumps go through TDebugStream, whose byte format
 * is pinned by the last two tests.
 */
#include "serialisation/InfosChamps.h"
#include "foundation/Domaine.h"
#include "platform/rtti/TableauStatique.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseStringRepr.h"
#include "serialisation/RoutinesDomaine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv {

using namespace Qt::StringLiterals;

// Used as an array index below, so these names appear inside field paths, as in Jours[Mardi].
enum class TypeJourChamps : uint8_t { Lundi, Mardi, Mercredi };
BOOST_DESCRIBE_ENUM(TypeJourChamps, Lundi, Mardi, Mercredi)

struct TypeHoraireChamps
{
    int32_t Debut = 0;
    int32_t Fin = 0;
};
// The walk sees the members listed here, in this order; the empty list stands for the base
// classes.
BOOST_DESCRIBE_STRUCT(TypeHoraireChamps, (), (Debut, Fin))

// An array indexed 1 to 3.
struct TypeNotesChamps
{
    int16_t Valeurs[3] = {};
};
template <>
struct DescriptionType<TypeNotesChamps>
{
    static constexpr bool Existe = true;
    static void Decrire(TTypeInfo& AInfo)
    {
        // Describes the type as a static array of three elements whose index type runs from 1 to
        // 3. The index type is given separately because a C++ array always starts at 0.
        orv_detail::DecrireTableauStatique<int16_t>(AInfo, 3, TypeInfo<TIntervalle<int32_t, 1, 3>>());
    }
};

// A record whose text representation fails.
struct TypeCapricieuxChamps
{
    int32_t Valeur = 0;
};
BOOST_DESCRIBE_STRUCT(TypeCapricieuxChamps, (), (Valeur))
class TReprCapricieuseChamps : public TStringReprDecl
{
public:
    // Makes the dump of this type fail, to show that an exception in one field's text does not end
    // the dump of the others.
    QString ToStringRepr(const void*) const override { throw Exception(u"panne"_s); }
};
template <>
struct AttributsType<TypeCapricieuxChamps>
{
    static std::vector<const TCustomAttribute*> Liste()
    {
        // Static because the returned list holds its address, which must stay valid after the
        // call.
        static const DefaultStringRepr repr(ClasseDecl<TReprCapricieuseChamps>());
        return {&repr};
    }
};

// The sample record: a plain value, a nested record, arrays with named and numbered indexes,
// bytes, a type with its own text form, a two-dimensional array, a pointer, a boolean and a type
// whose text form throws.
struct TypeSeanceChamps
{
    QString Nom;
    TypeHoraireChamps Horaire;
    TTableauEnum<TypeJourChamps, TypeHoraireChamps> Jours;
    TypeNotesChamps Notes;
    std::vector<uint8_t> Photo;
    TypeDomaine Semaines;
    int32_t Grille[2][2] = {};
    void* Cache = nullptr; // no type information
    bool Actif = false;
    TypeCapricieuxChamps Capricieux;
};
// The order here is the order of the walk, which the expected lists below follow.
BOOST_DESCRIBE_STRUCT(TypeSeanceChamps, (),
                      (Nom, Horaire, Jours, Notes, Photo, Semaines, Grille, Cache, Actif, Capricieux))

// Two fields whose names differ only by case.
struct TypeCasseChamps
{
    int32_t code = 0;
    int32_t Code = 0;
};
BOOST_DESCRIBE_STRUCT(TypeCasseChamps, (), (code, Code))

namespace {

// Google Test makes a new fixture object for each test, so no test sees a list that another has
// used.
class InfosChamps : public ::testing::Test
{
protected:
    TObjetPossede<TInfosChamps> FInfos = CreerInfosChamps(TypeInfo<TypeSeanceChamps>());

    // Looks a field up and reports the requested name if it is missing, so a mistyped path in a
    // test shows up by name.
    TInfoChamp* Champ(const QString& ANom) const
    {
        TInfoChamp* champ = FInfos->GetInfoChamp(ANom);
        EXPECT_NE(champ, nullptr) << ANom.toStdString();
        return champ;
    }

    // Turns a list of fields into names that can be compared as a whole. A null entry becomes
    // "nil", because expansions and comparators may hold some.
    static QStringList Noms(const TInfoChampDynArray& AChamps)
    {
        QStringList noms;
        for (const TInfoChamp* champ : AChamps)
            noms << (champ ? champ->FNomChamp : u"nil"_s);
        return noms;
    }

    // Sets the name and times and leaves the other fields at their defaults, so two such records
    // differ in nothing else.
    static TypeSeanceChamps Seance(const QString& ANom, int32_t ADebut, int32_t AFin = 0)
    {
        TypeSeanceChamps s;
        s.Nom = ANom;
        s.Horaire = {ADebut, AFin};
        return s;
    }

    static QStringList Decoder(TDebugStream& AFlux)
    {
        QStringList textes;
        for (const QString& t : TDebugStream::Decoder(AFlux.Memory(), int32_t(AFlux.GetSize())))
            textes << t;
        return textes;
    }
};

} // namespace

TEST_F(InfosChamps, TheWalkNamesNestedFieldsAndArrayElementsWithOffsetsFromTheOuterRecord)
{
    const TypeSeanceChamps s;
    // Expected offsets are measured on a real object rather than written as numbers, so the table
    // holds whatever size the platform gives strings, vectors and pointers. They count from the
    // outer record even for deeply nested fields.
    const auto off = [&](const void* AAdresse) {
        return int32_t(static_cast<const char*>(AAdresse) - reinterpret_cast<const char*>(&s));
    };
    using enum TTypeKind;
    // The order is depth first: a record or array comes just before its own parts, and the next
    // field follows when those are done. A dynamic array is listed alone, with the size of the
    // vector object and not of its content. A field without type information has size -1 and kind
    // tkUnknown.
    const struct
    {
        QString Nom, Parent;
        int32_t Offset, Taille;
        TTypeKind Kind;
    } attendus[] = {
        {u"Nom"_s, {}, off(&s.Nom), int32_t(sizeof(QString)), tkUString},
        {u"Horaire"_s, {}, off(&s.Horaire), 8, tkRecord},
        {u"Horaire.Debut"_s, u"Horaire"_s, off(&s.Horaire.Debut), 4, tkInteger},
        {u"Horaire.Fin"_s, u"Horaire"_s, off(&s.Horaire.Fin), 4, tkInteger},
        {u"Jours"_s, {}, off(&s.Jours), 24, tkArray},
        {u"Jours[Lundi]"_s, u"Jours"_s, off(&s.Jours[TypeJourChamps::Lundi]), 8, tkRecord},
        {u"Jours[Lundi].Debut"_s, u"Jours[Lundi]"_s, off(&s.Jours[TypeJourChamps::Lundi].Debut), 4, tkInteger},
        {u"Jours[Lundi].Fin"_s, u"Jours[Lundi]"_s, off(&s.Jours[TypeJourChamps::Lundi].Fin), 4, tkInteger},
        {u"Jours[Mardi]"_s, u"Jours"_s, off(&s.Jours[TypeJourChamps::Mardi]), 8, tkRecord},
        {u"Jours[Mardi].Debut"_s, u"Jours[Mardi]"_s, off(&s.Jours[TypeJourChamps::Mardi].Debut), 4, tkInteger},
        {u"Jours[Mardi].Fin"_s, u"Jours[Mardi]"_s, off(&s.Jours[TypeJourChamps::Mardi].Fin), 4, tkInteger},
        {u"Jours[Mercredi]"_s, u"Jours"_s, off(&s.Jours[TypeJourChamps::Mercredi]), 8, tkRecord},
        {u"Jours[Mercredi].Debut"_s, u"Jours[Mercredi]"_s, off(&s.Jours[TypeJourChamps::Mercredi].Debut), 4, tkInteger},
        {u"Jours[Mercredi].Fin"_s, u"Jours[Mercredi]"_s, off(&s.Jours[TypeJourChamps::Mercredi].Fin), 4, tkInteger},
        // Indexed 1 to 3: positions counted from 0.
        {u"Notes"_s, {}, off(&s.Notes), 6, tkArray},
        {u"Notes[0]"_s, u"Notes"_s, off(&s.Notes.Valeurs[0]), 2, tkInteger},
        {u"Notes[1]"_s, u"Notes"_s, off(&s.Notes.Valeurs[1]), 2, tkInteger},
        {u"Notes[2]"_s, u"Notes"_s, off(&s.Notes.Valeurs[2]), 2, tkInteger},
        {u"Photo"_s, {}, off(&s.Photo), int32_t(sizeof(s.Photo)), tkDynArray},
        {u"Semaines"_s, {}, off(&s.Semaines), 8, tkRecord},
        {u"Semaines.FSemaines"_s, u"Semaines"_s, off(&s.Semaines.FSemaines), 7, tkSet},
        {u"Semaines.FEmpty"_s, u"Semaines"_s, off(&s.Semaines.FEmpty), 1, tkInteger},
        // Two dimensions: no element fields.
        {u"Grille"_s, {}, off(&s.Grille), 16, tkArray},
        {u"Cache"_s, {}, off(&s.Cache), -1, tkUnknown},
        {u"Actif"_s, {}, off(&s.Actif), 1, tkEnumeration},
        {u"Capricieux"_s, {}, off(&s.Capricieux), 4, tkRecord},
        {u"Capricieux.Valeur"_s, u"Capricieux"_s, off(&s.Capricieux.Valeur), 4, tkInteger},
    };
    const TInfoChampDynArray champs = FInfos->GetListeChamps();
    // Must stop the test on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ(champs.Length(), int32_t(std::size(attendus))) << Noms(champs).join(u' ').toStdString();
    for (int32_t i = 0; i < champs.Length(); ++i) {
        const auto& a = attendus[i];
        const TInfoChamp* c = champs[i];
        SCOPED_TRACE(a.Nom.toStdString());
        EXPECT_EQ(c->FNomChamp, a.Nom);
        EXPECT_EQ(c->FParent ? c->FParent->FNomChamp : QString(), a.Parent);
        EXPECT_EQ(c->FOffset, a.Offset);
        EXPECT_EQ(c->FSize, a.Taille);
        EXPECT_EQ(c->FTypeKind, a.Kind);
    }

    // An array field keeps the texts of its indexes, the same ones that appear between brackets in
    // its element names.
    EXPECT_EQ(Champ(u"Jours"_s)->FValeursEnum.VersVector(),
              (std::vector<QString>{u"Lundi"_s, u"Mardi"_s, u"Mercredi"_s}));
    EXPECT_EQ(Champ(u"Notes"_s)->FValeursEnum.VersVector(), (std::vector<QString>{u"0"_s, u"1"_s, u"2"_s}));
    EXPECT_TRUE(Champ(u"Grille"_s)->FValeursEnum.IsEmpty());
    EXPECT_EQ(Champ(u"Cache"_s)->FTypeInfo, nullptr);

    // The routines of each field's type, and blobs for arrays of bytes.
    EXPECT_EQ(Champ(u"Nom"_s)->FComparateur, &TBaseComparer::ComparerTexte);
    EXPECT_EQ(Champ(u"Photo"_s)->FComparateur, &TBaseComparer::ComparerBlob);
    // A record has no comparer of its own; it is compared through its fields.
    EXPECT_EQ(Champ(u"Horaire"_s)->FComparateur, nullptr);
    EXPECT_EQ(Champ(u"Semaines"_s)->FStringRepr, ClasseDecl<TStringReprDomaine>());
    EXPECT_NE(Champ(u"Horaire.Debut"_s)->FSerialiseur, nullptr);
    // Tells whether the enclosing field has a text form of its own. Semaines has one; Jours[Mardi]
    // is a plain record and has none.
    EXPECT_TRUE(Champ(u"Semaines.FEmpty"_s)->Parent_Has_Repr());
    EXPECT_FALSE(Champ(u"Jours[Mardi].Fin"_s)->Parent_Has_Repr());

    // Name, offset and type kind. The full list puts "; " after each entry, the last one included.
    EXPECT_EQ(Champ(u"Nom"_s)->ToString(), u"Nom @0 : tkUString"_s);
    EXPECT_TRUE(FInfos->ToString().startsWith(u"Nom @0 : tkUString; Horaire @"_s));
    EXPECT_TRUE(FInfos->ToString().endsWith(u" : tkInteger; "_s));

    // Only records are walked.
    EXPECT_EQ(CreerInfosChamps(TypeInfo<int32_t>())->GetListeChamps().Length(), 0);
    EXPECT_EQ(CreerInfosChamps(nullptr)->GetListeChamps().Length(), 0);
}

TEST_F(InfosChamps, NamesAreFoundWithoutRegardToCaseAndStarsExpandToEveryIndex)
{
    // The whole path must match, index included; case alone is ignored. "Horaire." with nothing
    // after the dot finds nothing.
    const struct
    {
        QString Demande, Trouve;
    } recherches[] = {
        {u"horaire.debut"_s, u"Horaire.Debut"_s},
        {u"JOURS[mardi].FIN"_s, u"Jours[Mardi].Fin"_s},
        {u"notes[2]"_s, u"Notes[2]"_s},
        {u"Absent"_s, {}},
        {u"Horaire."_s, {}},
        {QString(), {}},
    };
    for (const auto& r : recherches) {
        const TInfoChamp* champ = FInfos->GetInfoChamp(r.Demande);
        EXPECT_EQ(champ ? champ->FNomChamp : QString(), r.Trouve) << r.Demande.toStdString();
    }
    // The static form accepts a null list and finds nothing in it.
    EXPECT_EQ(TInfosChamps::GetInfoChamp(nullptr, u"Nom"_s), nullptr);
    EXPECT_EQ(TInfosChamps::GetInfoChamp(FInfos.get(), u"nom"_s), Champ(u"Nom"_s));

    // A star is replaced by each index of the array, and the rest of the path is then looked up,
    // so "Jours[*].Absent" gives one null for each of the three days. Where there are no indexes
    // to go through the result is empty, as for Nom, Grille and an unknown field. Without a star
    // there is exactly one entry, null if the name is unknown.
    const struct
    {
        QString Demande;
        QStringList Noms;
    } expansions[] = {
        {u"Jours[*]"_s, {u"Jours[Lundi]"_s, u"Jours[Mardi]"_s, u"Jours[Mercredi]"_s}},
        {u"jours[*].fin"_s, {u"Jours[Lundi].Fin"_s, u"Jours[Mardi].Fin"_s, u"Jours[Mercredi].Fin"_s}},
        {u"Notes[*]"_s, {u"Notes[0]"_s, u"Notes[1]"_s, u"Notes[2]"_s}},
        {u"Jours[*].Absent"_s, {u"nil"_s, u"nil"_s, u"nil"_s}},
        {u"Nom[*]"_s, {}},
        {u"Grille[*]"_s, {}},
        {u"Absent[*]"_s, {}},
        {u"Horaire.Fin"_s, {u"Horaire.Fin"_s}},
        {u"Absent"_s, {u"nil"_s}},
    };
    for (const auto& e : expansions) {
        EXPECT_EQ(Noms(FInfos->GetChamps(e.Demande)), e.Noms) << e.Demande.toStdString();
    }

    // Names that differ only by case are all listed; a lookup finds the first.
    const auto casse = CreerInfosChamps(TypeInfo<TypeCasseChamps>());
    EXPECT_EQ(Noms(casse->GetListeChamps()), (QStringList{u"code"_s, u"Code"_s}));
    // Asked for as "CODE", which matches both names equally, so the order of description decides.
    EXPECT_EQ(casse->GetInfoChamp(u"CODE"_s)->FNomChamp, u"code"_s);
}

TEST_F(InfosChamps, ComparatorsSortByTheirFieldsInOrderEachAscendingOrDescending)
{
    std::vector<TypeSeanceChamps> seances{Seance(u"b"_s, 2), Seance(u"A"_s, 1), Seance(u"c"_s, 1), Seance(u"B"_s, 3)};
    const auto trier = [&](const TComparateurChamps& AComparateur) {
        // The sort has to be stable: b2 and B3 have equal keys when sorted by name alone, and the
        // expected order relies on their keeping the order they started in.
        std::stable_sort(seances.begin(), seances.end(),
                         [&](const auto& a, const auto& b) { return AComparateur.ComparerArticles(&a, &b, 0) < 0; });
        QStringList ordre;
        for (const auto& s : seances)
            ordre << s.Nom + QString::number(s.Horaire.Debut);
        return ordre.join(u' ');
    };

    // Names compare ignoring case: "b" and "B" are equal keys and keep their order.
    const auto descendant = TComparateurChamps::CreerDepuisChamps({u"!Nom"_s}, FInfos.get());
    // A leading "!" makes that field descending. It is not part of the field's name, and the text
    // form shows it again.
    EXPECT_EQ(descendant->ToString(), u"[!Nom]"_s);
    EXPECT_EQ(trier(*descendant), u"c1 b2 B3 A1"_s);

    const auto deux = TComparateurChamps::CreerDepuisChamps({u"horaire.debut"_s, u"!Nom"_s}, FInfos.get());
    EXPECT_EQ(deux->ToString(), u"[Horaire.Debut, !Nom]"_s);
    EXPECT_EQ(Noms(deux->GetChamps()), (QStringList{u"Horaire.Debut"_s, u"Nom"_s}));
    // The starting time decides first: c1 and A1 tie at 1 and are split by name in descending
    // order, so c comes before A.
    EXPECT_EQ(trier(*deux), u"c1 A1 b2 B3"_s);

    // The level limits the comparison to the leading fields; beyond their number, all count.
    const TypeSeanceChamps a = Seance(u"a"_s, 5), z = Seance(u"z"_s, 5);
    // Both records start at 5, so level 1, which looks at the time alone, finds them equal. From
    // level 2 the descending name counts and a comes after z, giving 1. Zero and negative levels
    // mean all fields.
    const struct
    {
        int32_t Niveau, Resultat;
    } niveaux[] = {{1, 0}, {0, 1}, {-1, 1}, {2, 1}, {9, 1}};
    for (const auto& n : niveaux) {
        EXPECT_EQ(deux->ComparerArticles(&a, &z, n.Niveau), n.Resultat) << n.Niveau;
    }
    EXPECT_EQ(deux->ComparerArticles(&z, &a, 0), -1);

    // Arrays of bytes compare as blobs: the shorter first.
    TypeSeanceChamps p1, p2;
    // The single byte 9 is greater than the other array's first byte, so the result shows that
    // length is compared before content.
    p1.Photo = {9};
    p2.Photo = {1, 2};
    const auto photo = TComparateurChamps::CreerDepuisChamps({u"Photo"_s}, FInfos.get());
    EXPECT_EQ(photo->ComparerArticles(&p1, &p2, 0), -1);
}

TEST_F(InfosChamps, AComparatorOnAMissingFieldOrAFieldWithoutComparerIsRefused)
{
    // These texts are compared letter for letter, wording and spelling included, with %1 filled by
    // the field name without its "!".
    const QString inexistant = u"Erreur lors de la création de l'index : Champ \"%1\" inexistant ou infos RTTI non "
                               u"renseignées ! : "_s;
    const QString sansComparateur =
        u"Erreur lors de la création de l'index : par de comparateur pour le champ \"%1\""_s;
    const struct
    {
        QStringList Champs;
        bool AvecInfos;
        QString Message;
    } cas[] = {
        {{u"Nom"_s, u"!Absent"_s}, true, inexistant.arg(u"Absent"_s)},
        {{u"Nom"_s}, false, inexistant.arg(u"Nom"_s)},
        {{u"Horaire"_s}, true, sansComparateur.arg(u"Horaire"_s)},
        {{u"!Cache"_s}, true, sansComparateur.arg(u"Cache"_s)},
    };
    for (const auto& c : cas) {
        try {
            TComparateurChamps::CreerDepuisChamps(
                std::span<const QString>(c.Champs.constData(), size_t(c.Champs.size())),
                c.AvecInfos ? FInfos.get() : nullptr);
            // Reached when nothing was thrown; without it such a row would pass unnoticed.
            ADD_FAILURE() << c.Message.toStdString();
        } catch (const EExceptionErreurCreationIndex& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(InfosChamps, ComparatorsOnGivenFieldsTolerateEntriesWithoutComparer)
{
    // Unlike creation from names, creation from given fields accepts a null entry and a record
    // without a comparer. Both keep their place and are shown in the text form, but take no part
    // in a comparison.
    const auto comparateur = TComparateurChamps::CreerDepuisInfosChamps(
        {Champ(u"Horaire.Fin"_s), nullptr, Champ(u"Horaire"_s), Champ(u"Nom"_s)});
    EXPECT_EQ(comparateur->ToString(), u"[Horaire.Fin, (nil), Horaire, Nom]"_s);
    EXPECT_EQ(comparateur->FNbChamps, 4);

    // The records a and b agree on Horaire.Fin and differ in name and in Horaire.Debut; a and c
    // agree on the name and differ in Horaire.Fin.
    const TypeSeanceChamps a = Seance(u"a"_s, 1, 7), b = Seance(u"b"_s, 2, 7), c = Seance(u"a"_s, 3, 8);
    EXPECT_EQ(comparateur->ComparerArticles(&a, &b, 0), -1);
    // The level counts places, not usable comparers: the first three are Horaire.Fin, the null
    // entry and Horaire, so the differing name in fourth place is not reached.
    EXPECT_EQ(comparateur->ComparerArticles(&a, &b, 3), 0);
    // Horaire is left out although its bytes differ, because it has no comparer.
    EXPECT_EQ(Noms(comparateur->CompareContenus_(&a, &b)), QStringList{u"Nom"_s});
    EXPECT_EQ(Noms(comparateur->CompareContenusGaranti_(&a, &c)), QStringList{u"Horaire.Fin"_s});
    EXPECT_TRUE(comparateur->CompareContenusGaranti_(&a, &a).IsEmpty());
}

TEST_F(InfosChamps, ByteDiffsListEveryFieldWhoseBytesChangedEnclosingOnesIncluded)
{
    TypeSeanceChamps avant = Seance(u"Nom"_s, 1, 2);
    // Changes a copy of the first record and lists the differences. A copied QString shares its
    // data with the original, so its bytes are the same and Nom does not show up as changed.
    const auto apres = [&](auto AModifier) {
        TypeSeanceChamps s = avant;
        AModifier(s);
        return Noms(FInfos->CompareContenus(&avant, &s));
    };
    EXPECT_EQ(apres([](TypeSeanceChamps&) {}), QStringList{});
    // The time is reported with the record around it, since the bytes of Horaire include those of
    // Horaire.Fin.
    EXPECT_EQ(apres([](TypeSeanceChamps& s) { s.Horaire.Fin = 3; }), (QStringList{u"Horaire"_s, u"Horaire.Fin"_s}));
    EXPECT_EQ(apres([](TypeSeanceChamps& s) { s.Jours[TypeJourChamps::Mardi].Debut = 9; }),
              (QStringList{u"Jours"_s, u"Jours[Mardi]"_s, u"Jours[Mardi].Debut"_s}));
    EXPECT_EQ(apres([](TypeSeanceChamps& s) { s.Notes.Valeurs[2] = 4; }), (QStringList{u"Notes"_s, u"Notes[2]"_s}));
    // A field without type information has no known bytes.
    EXPECT_EQ(apres([](TypeSeanceChamps& s) { s.Cache = &s; }), QStringList{});
    EXPECT_EQ(apres([](TypeSeanceChamps& s) { s.Actif = true; }), QStringList{u"Actif"_s});
}

TEST_F(InfosChamps, DumpsShowEachFieldTheFilterAccepts)
{
    TypeSeanceChamps s = Seance(u"Zoé"_s, 480, 540);
    s.Notes.Valeurs[1] = -3;
    s.Semaines.AjouterSemaine(2);
    s.Semaines.AjouterSemaine(3);
    s.Actif = true;

    const TStringDynArray textes = FInfos->StrContenu(&s, true);
    const QStringList avecNoms(textes.begin(), textes.end());
    const QString invalide = u"<Invalide, exception dans TInfoChamp.StrContenuChamp>"_s;
    // Fields that hold other fields show their kind in parentheses, and a field without type
    // information shows "(empty)". The text form of Capricieux throws, so the fixed message stands
    // in its place, while its sub-field is still shown.
    for (const QString& attendu :
         {u"Nom:Zoé"_s, u"Horaire:(record)"_s, u"Horaire.Fin:540"_s, u"Jours:(array)"_s, u"Jours[Lundi].Debut:0"_s,
          u"Notes[1]:-3"_s, u"Photo:(dynamic array)"_s, u"Semaines:"_s + s.Semaines.ToString(), u"Cache:(empty)"_s,
          u"Actif:True"_s, u"Capricieux:"_s + invalide, u"Capricieux.Valeur:0"_s}) {
        EXPECT_TRUE(avecNoms.contains(attendu)) << attendu.toStdString();
    }
    EXPECT_EQ(FInfos->StrContenu(&s, false)[0], u"Zoé"_s);
    // A null record gives the same message as a failing text form, not an exception.
    EXPECT_EQ(Champ(u"Nom"_s)->StrContenuChamp(nullptr), invalide);

    // The standard view: a field with a text representation whole, a record without one
    // through its sub-fields.
    const QStringList standard{u"Nom"_s,
                               u"Horaire.Debut"_s,
                               u"Horaire.Fin"_s,
                               u"Jours"_s,
                               u"Jours[Lundi].Debut"_s,
                               u"Jours[Lundi].Fin"_s,
                               u"Jours[Mardi].Debut"_s,
                               u"Jours[Mardi].Fin"_s,
                               u"Jours[Mercredi].Debut"_s,
                               u"Jours[Mercredi].Fin"_s,
                               u"Notes"_s,
                               u"Notes[0]"_s,
                               u"Notes[1]"_s,
                               u"Notes[2]"_s,
                               u"Photo"_s,
                               u"Semaines"_s,
                               u"Grille"_s,
                               u"Cache"_s,
                               u"Actif"_s,
                               u"Capricieux"_s};
    TDebugStream noms;
    FInfos->AjouterNomsChamps(noms, TypeModeFiltreChamps::mfStd);
    QStringList premiersMots;
    // Each description starts with the field's name and a space, so the first word is enough. In
    // the expected list Horaire and Jours[Lundi] are absent, replaced by their fields, while the
    // arrays Jours and Notes stay beside what they contain. Capricieux is listed whole because it
    // has a text form, even though that form fails.
    for (const QString& description : Decoder(noms))
        premiersMots << description.section(u' ', 0, 0);
    EXPECT_EQ(premiersMots, standard);

    TDebugStream contenu;
    FInfos->AjouterStrContenu(&s, contenu, TypeModeFiltreChamps::mfStd);
    const QStringList valeurs = Decoder(contenu);
    // Values and names come out under the same filter in the same order, which is what lets the
    // checks below find a value by its name's position.
    ASSERT_EQ(valeurs.size(), standard.size());
    EXPECT_EQ(valeurs[standard.indexOf(u"Semaines"_s)], s.Semaines.ToString());
    EXPECT_EQ(valeurs[standard.indexOf(u"Horaire.Debut"_s)], u"480"_s);

    TDebugStream tout;
    // For a record that does not exist each accepted field gives "<>", and this filter accepts the
    // whole list, so the output still lines up with the fields.
    FInfos->AjouterContenuInexistant(tout, TypeModeFiltreChamps::mfRaw);
    const QStringList inexistants = Decoder(tout);
    EXPECT_EQ(inexistants.size(), FInfos->GetListeChamps().Length());
    EXPECT_EQ(inexistants.count(u"<>"_s), inexistants.size());
}

TEST(DebugStream, StringsAreALittleEndianByteCountThenUtf8)
{
    // The count is in bytes, not characters: the single letter é takes two bytes in UTF-8 and is
    // written with a count of 2. An empty string is its count alone.
    const struct
    {
        QString Texte;
        const char* Octets;
    } cas[] = {{QString(), "00000000"}, {u"é"_s, "02000000c3a9"}, {u"abc"_s, "03000000616263"}};
    for (const auto& c : cas) {
        TDebugStream flux;
        flux.AjouterChaine(c.Texte);
        EXPECT_EQ(flux.Octets().toHex(), QByteArray(c.Octets)) << c.Texte.toStdString();
    }

    TDebugStream flux;
    // An empty string in the middle must come back as an entry, and text outside ASCII must
    // survive.
    const QStringList textes{u"Nom @0 : tkUString"_s, QString(), u"Zoé ✓"_s, u"<>"_s};
    for (const QString& t : textes)
        flux.AjouterChaine(t);
    const TStringDynArray relus = TDebugStream::Decoder(flux.Memory(), int32_t(flux.GetSize()));
    EXPECT_EQ(QStringList(relus.begin(), relus.end()), textes);
}

TEST(DebugStream, DecodingStopsAtANegativeCountAndRefusesEntriesPastTheEnd)
{
    const auto decoder = [](const char* AHexa) {
        const QByteArray octets = QByteArray::fromHex(AHexa);
        // The size is passed separately because the data contains zero bytes, which would cut
        // short a zero-terminated text.
        const TStringDynArray textes = TDebugStream::Decoder(octets.constData(), int32_t(octets.size()));
        return QStringList(textes.begin(), textes.end());
    };
    // In the second row "a" is read, then the count ffffffff, which is -1, stops the reading
    // before "b". Two zero counts are two empty strings, not an end mark.
    const struct
    {
        const char* Octets;
        QStringList Textes;
    } lus[] = {
        {"", {}},
        {"0100000061ffffffff0100000062", {u"a"_s}}, // a negative count ends the reading
        {"010000006100", {u"a"_s}},                 // one byte left over is no entry
        {"0000000000000000", {QString(), QString()}},
    };
    for (const auto& l : lus) {
        EXPECT_EQ(decoder(l.Octets), l.Textes) << l.Octets;
    }

    // Two or three bytes left over are refused as an incomplete count, unlike the single one
    // accepted above. The third text announces 5 bytes and holds 3; the last announces 2147483647
    // with one byte behind it.
    for (const char* tronque : {"01000000610000", "0100000061000000", "05000000616263", "ffffff7f00"}) {
        EXPECT_THROW(decoder(tronque), EReadError) << tronque;
    }
    // A null address gives an empty list whatever size is passed with it.
    EXPECT_TRUE(TDebugStream::Decoder(nullptr, 8).IsEmpty());
}

} // namespace orv
