// Internal option sets: a file read only when its owner and rights are admitted and only whole,
// the editor's texts of each kind, a Boolean flipped without touching its variable until
// Valider, the file's layout, the generic set over a described record, and the load order that
// lets the library options choose the debug defaults.

#include "serialisation/OptionsWrapper.h"
#include "serialisation/OptionsInternes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>

#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The initialisers are the defaults that the tests expect to find again in the file, in the
// editor's texts and after a refused read.
struct TypeOptionsEssai
{
    bool Actif = false;
    int32_t Niveau = 2;
    QString Nom = u"défaut"_s;
    uint8_t Couleur = 1; // an enumeration of three values
    // Bits 0 and 2 are set, so the editor's text is "[lundi, mercredi]" and the first byte in the
    // file is 05.
    std::array<uint8_t, 1> Jours{0b101};
};

// A set written by hand: BindOptions ties each field to a path, a default and a type, and a dot in
// the path opens a group, so "groupe.Niveau" is filed as Niveau inside the element named groupe.
class TOptionsEssai : public TOptionsWrapper
{
public:
    // Only a reference to the record is kept, so the record must outlive the set.
    explicit TOptionsEssai(TypeOptionsEssai& AValeurs) : TOptionsWrapper(u"Options Essai"_s), FValeurs(AValeurs) {}
    void BindOptions(TypeModeLiaison AMode) override
    {
        // The defaults come from a freshly built record, not from FValeurs, which may already hold
        // other values when the options are bound.
        static const TypeOptionsEssai d;
        static const QStringList couleurs{u"Rouge"_s, u"Vert"_s, u"Bleu"_s};
        Bind(u"Actif"_s, FValeurs.Actif, d.Actif, u"active"_s, AMode);
        Bind(u"groupe.Niveau"_s, FValeurs.Niveau, d.Niveau, u"niveau"_s, AMode);
        Bind(u"groupe.Nom"_s, FValeurs.Nom, d.Nom, u"nom"_s, AMode);
        // The ordinal picks its name by position in the list: 1 reads "Vert", and 2 reads "Bleu"
        // once the value editor has confirmed it.
        BindEnum(u"Couleur"_s, FValeurs.Couleur, d.Couleur, u"couleur"_s, AMode, u"TypeCouleur"_s, couleurs, 0);
        // The size of 1 matches the single byte of Jours; the file pads the set with zeros well
        // beyond that byte.
        BindSet(u"Jours"_s, FValeurs.Jours.data(), d.Jours.data(), 1, u"jours"_s, AMode, u"TypeJours"_s,
                {u"lundi"_s, u"mardi"_s, u"mercredi"_s}, 0);
    }

private:
    TypeOptionsEssai& FValeurs;
};

// A described record with a group and a field of a kind the generic does not bind.
struct TypeOptionsEssaiGenerique
{
    struct TypeGroupe
    {
        int32_t niveau = 4;
        int64_t grand = 5;
    };
    bool actif = false;
    TypeGroupe groupe;
    // Described below but given no attribute, so it shows that description alone does not make a
    // field an option.
    bool sansAttribut = false;
};
// Boost.Describe finds these descriptions through the namespace of the type, so they must stay in
// the same namespace as the records; the group needs its own for its fields to be seen.
BOOST_DESCRIBE_STRUCT(TypeOptionsEssaiGenerique::TypeGroupe, (), (niveau, grand))
BOOST_DESCRIBE_STRUCT(TypeOptionsEssaiGenerique, (), (actif, groupe, sansAttribut))

} // namespace

namespace orv {
// The specialisations must sit in orv, where the template is declared, which is why the unnamed
// namespace is closed and reopened around them. Champs matches fields by their names as text, so
// renaming a field means changing its entry too.
template <>
struct AttributsOptions<TypeOptionsEssaiGenerique>
{
    static constexpr DeclNomOptions Nom{u"Options Essai Generique"};
    static constexpr TypeDeclChamp Champs[] = {{"actif", DeclOption(u"active")}};
};
// The group has no Nom, since the set takes its name from the outer record; its fields are still
// collected although groupe has no entry in the outer Champs.
template <>
struct AttributsOptions<TypeOptionsEssaiGenerique::TypeGroupe>
{
    static constexpr TypeDeclChamp Champs[] = {{"niveau", DeclOption(u"niveau")}, {"grand", DeclOption(u"grand")}};
};
} // namespace orv

namespace {

// An options editor's value editor: answers as told and keeps what it was called with.
class TSaisieOptionEssai : public TObjetInterfacable, public IOptionSaisiesDiverses
{
    ORV_CLASSE(TSaisieOptionEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IOptionSaisiesDiverses)
public:
    // The arguments are noted before the answer is given, so a cancelled edit can still be checked
    // for its caption and names. AValeur is written only on confirmation.
    bool SaisirValeur(TypeValeurProp& AValeur, const QString& ALegende, int32_t AMinEnum, const QStringList& ANoms,
                      QObject* AParent) override
    {
        Legende = ALegende;
        Noms = ANoms;
        Min = AMinEnum;
        Parent = AParent;
        if (Confirme)
            AValeur = Nouvelle;
        return Confirme;
    }
    bool Confirme = true;
    TypeValeurProp Nouvelle;
    QString Legende;
    QStringList Noms;
    // Starts at a value the tests do not expect, so that a 0 found later proves the editor was
    // called.
    int32_t Min = -1;
    QObject* Parent = nullptr;
};

// Points the option sets at a temporary directory, the current user and a log kept in memory.
// These settings are static in TOptionsWrapper and so shared by all sets in the process; each
// setter returns the former value, which TearDown puts back.
class OptionsWrapper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        FDossier = TOptionsWrapper::DefinirDossierOptions(Dossier.path());
        // The files are created by the process running the tests, so its own user is the owner to
        // admit.
        FProprietaire = TOptionsWrapper::DefinirProprietaireAutorise(::getuid());
        // The callback captures the fixture, so it must be replaced before the fixture is
        // destroyed.
        FJournal = TOptionsWrapper::DefinirJournalOptions([this](const QString& A) { Journal << A; });
    }
    void TearDown() override
    {
        TOptionsWrapper::DefinirDossierOptions(FDossier);
        TOptionsWrapper::DefinirProprietaireAutorise(FProprietaire);
        TOptionsWrapper::DefinirJournalOptions(FJournal);
    }
    // The file name is the name of the set followed by "_POD.xml"; a set with another name reads
    // another file in the same directory.
    QString Fichier(const QString& ANom = u"Options Essai"_s) const { return Dossier.filePath(ANom + u"_POD.xml"_s); }
    void Ecrire(const QString& ATexte, const QString& ANom = u"Options Essai"_s)
    {
        QFile f(Fichier(ANom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte.toUtf8());
        f.close();
        // The rights are set explicitly so that they do not depend on the umask of the process;
        // nobody but the owner may write, which the reader requires.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // A missing or unreadable file gives a null string, which fails the comparison with the
    // expected text.
    QString Lire() const
    {
        QFile f(Fichier());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString Document(const QString& AContenu)
    {
        return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Options>"_s + AContenu + u"</Options>\n"_s;
    }

    QTemporaryDir Dossier;
    QStringList Journal;
    TypeOptionsEssai Valeurs;

private:
    QString FDossier;
    uid_t FProprietaire = 0;
    std::function<void(const QString&)> FJournal;
};

TEST_F(OptionsWrapper, TheFileLaysEachKindOutUnderOptions)
{
    TOptionsEssai options(Valeurs);
    options.Initialiser();
    ASSERT_TRUE(options.ToFile());
    // The order is not that of BindOptions, where Couleur comes after the group: the entries are
    // expected in alphabetical order whatever their case, hence Actif, Couleur, groupe, Jours.
    EXPECT_EQ(Lire(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Options><Boolean nom=\"Actif\" val=\"0\"/><Integer nom=\"Couleur\" val=\"1\"/>"
                      "<Proprietes nom=\"groupe\"><Integer nom=\"Niveau\" val=\"2\"/>"
                      "<String nom=\"Nom\">défaut</String></Proprietes>"
                      "<Set nom=\"Jours\">0500000000000000000000000000000000000000000000000000000000000000</Set>"
                      "</Options>\n"_s);
}

TEST_F(OptionsWrapper, AFileIsReadOnlyWhenAdmittedAndOnlyWhole)
{
    // The reference file, written by the set itself with other values.
    TypeOptionsEssai autres{true, 7, u"lu"_s, 2, {0b010}};
    {
        TOptionsEssai ecrivain(autres);
        ecrivain.Initialiser();
        ASSERT_TRUE(ecrivain.ToFile());
    }
    // Taken before the loop, which starts each case by removing the file.
    const QString complet = Lire();
    // Options missing from the file keep their defaults: Actif becomes true while Niveau stays 2.
    const QString partiel = Document(u"<Boolean nom=\"Actif\" val=\"-1\"/>"_s);
    // This document and the next two begin with a valid Actif set to true. A reader that applied
    // options as it went would leave Actif true before meeting the bad element; the cases expect
    // false.
    const QString etiquetteInconnue = Document(u"<Boolean nom=\"Actif\" val=\"-1\"/><Inconnu nom=\"x\"/>"_s);
    const QString mauvaisGenre = Document(u"<Boolean nom=\"Actif\" val=\"-1\"/><String nom=\"Couleur\">x</String>"_s);
    // The enumeration has three names, ordinals 0 to 2, so 9 falls outside.
    const QString horsEnum = Document(u"<Boolean nom=\"Actif\" val=\"-1\"/><Integer nom=\"Couleur\" val=\"9\"/>"_s);

    struct Cas
    {
        const char* Nom;
        QString Texte; // null: no file
        QFile::Permissions Droits;
        uid_t Proprietaire;
        bool Lu;
        bool Actif;
        int32_t Niveau;
        // Only the missing file leaves the log empty; a successful read is logged as well as a
        // refused one.
        bool Journalise;
    };
    const QFile::Permissions normaux = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    const uid_t moi = ::getuid();
    const Cas cas[] = {
        {"no file", QString(), normaux, moi, false, false, 2, false},
        {"whole file", complet, normaux, moi, true, true, 7, true},
        {"part of the options", partiel, normaux, moi, true, true, 2, true},
        {"an unknown tag", etiquetteInconnue, normaux, moi, false, false, 2, true},
        {"a value of another kind", mauvaisGenre, normaux, moi, false, false, 2, true},
        {"an ordinal out of the enumeration", horsEnum, normaux, moi, false, false, 2, true},
        {"not XML", u"<Options"_s, normaux, moi, false, false, 2, true},
        {"writable by others", complet, normaux | QFile::WriteOther, moi, false, false, 2, true},
        {"another owner", complet, normaux, moi + 1, false, false, 2, true},
    };
    for (const Cas& c : cas) {
        QFile::remove(Fichier());
        if (!c.Texte.isNull()) {
            Ecrire(c.Texte);
            // Ecrire sets rights of its own, so those of the case must be applied after it.
            QFile::setPermissions(Fichier(), c.Droits);
        }
        // The admitted owner is changed rather than that of the file, since giving a file to
        // another user takes privileges a test may lack.
        TOptionsWrapper::DefinirProprietaireAutorise(c.Proprietaire);
        Journal.clear();
        TypeOptionsEssai valeurs;
        TOptionsEssai options(valeurs);
        // FromFile is called here without Initialiser before it, and a refusal must leave the
        // fresh record at its defaults.
        EXPECT_EQ(options.FromFile(), c.Lu) << c.Nom;
        EXPECT_EQ(valeurs.Actif, c.Actif) << c.Nom;
        EXPECT_EQ(valeurs.Niveau, c.Niveau) << c.Nom;
        // Both the whole and the partial file are read, but only the whole one holds "lu"; Niveau
        // at 7 tells them apart.
        EXPECT_EQ(valeurs.Nom, c.Lu && c.Niveau == 7 ? u"lu"_s : u"défaut"_s) << c.Nom;
        EXPECT_EQ(!Journal.isEmpty(), c.Journalise) << c.Nom;
        // Reading must neither delete a refused file nor create one where there was none.
        EXPECT_EQ(QFile::exists(Fichier()), !c.Texte.isNull()) << c.Nom << ": a refused file stays";
    }
}

TEST_F(OptionsWrapper, TheEditorShowsEachKindAndFlipsABooleanUntilValider)
{
    TOptionsEssai options(Valeurs);
    options.Initialiser();
    ASSERT_EQ(options.NbOptions(), 5);
    QStringList chemins, types, textes;
    for (int i = 0; i < options.NbOptions(); ++i) {
        chemins << options.StrIdentifiant(i);
        types << options.StrType(i);
        textes << options.StrValeur(i);
    }
    // The editor numbers the options in the same alphabetical order as the file, so a number is
    // not the rank of the Bind call.
    EXPECT_EQ(chemins, (QStringList{u"Actif"_s, u"Couleur"_s, u"groupe.Niveau"_s, u"groupe.Nom"_s, u"Jours"_s}));
    EXPECT_EQ(types, (QStringList{u"Boolean"_s, u"TypeCouleur"_s, u"Integer"_s, u"STRING"_s, u"TypeJours"_s}));
    EXPECT_EQ(textes, (QStringList{u"FALSE"_s, u"Vert"_s, u"2"_s, u"défaut"_s, u"[lundi, mercredi]"_s}));

    const int actif = int(chemins.indexOf(u"Actif"_s));
    EXPECT_TRUE(options.EstValeurParDefaut(actif));
    // No value editor has been set here: a Boolean needs none, as the call itself flips it.
    EXPECT_TRUE(options.EditerOptionNumero(actif));
    EXPECT_EQ(options.StrValeur(actif), u"TRUE"_s);
    EXPECT_FALSE(options.EstValeurParDefaut(actif));
    EXPECT_FALSE(Valeurs.Actif) << "the variable waits for Valider";
    options.Valider();
    EXPECT_TRUE(Valeurs.Actif);
    // Going back to the default is also a pending change, and the variable follows only at the
    // second Valider.
    options.AffecterValeurParDefautAOptionNumero(actif);
    options.Valider();
    EXPECT_FALSE(Valeurs.Actif);
}

// Other kinds than Booleans go through the options editor's value editor, captioned with the path
// and the type, and change only when it confirms; with no value editor they stay as they are.
TEST_F(OptionsWrapper, OtherKindsChangeThroughTheValueEditorOnlyWhenConfirmed)
{
    struct Cas
    {
        const char* Nom;
        bool AvecEditeur;
        bool Confirme;
        QString Chemin;
        TypeValeurProp Nouvelle;
        QString Legende;
        QStringList Noms;
        QString Texte;
    };
    const QStringList couleurs{u"Rouge"_s, u"Vert"_s, u"Bleu"_s};
    // In the cancelled case the editor is still called, so the caption is expected although the
    // text stays "défaut". Without an editor nothing is called, so the caption and names stay
    // empty.
    const Cas cas[] = {
        {"an integer confirmed",
         true,
         true,
         u"groupe.Niveau"_s,
         TypeValeurProp::De(int32_t(9)),
         u"Modification de groupe.Niveau (Integer)"_s,
         {},
         u"9"_s},
        {"an enumeration confirmed", true, true, u"Couleur"_s, TypeValeurProp::De(int32_t(2)),
         u"Modification de Couleur (TypeCouleur)"_s, couleurs, u"Bleu"_s},
        {"a string cancelled",
         true,
         false,
         u"groupe.Nom"_s,
         TypeValeurProp::De(u"autre"_s),
         u"Modification de groupe.Nom (STRING)"_s,
         {},
         u"défaut"_s},
        {"no value editor", false, true, u"groupe.Niveau"_s, TypeValeurProp::De(int32_t(9)), QString(), {}, u"2"_s},
    };
    QObject parent;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeOptionsEssai valeurs;
        TOptionsEssai options(valeurs);
        options.Initialiser();
        Ref<TSaisieOptionEssai> editeur = CreerRef<TSaisieOptionEssai>();
        editeur->Confirme = c.Confirme;
        editeur->Nouvelle = c.Nouvelle;
        // The set gets the same object that the test goes on holding, so what the editor recorded
        // can be read after the edit.
        if (c.AvecEditeur)
            options.SetOptionSaisiesDiverses(Ref<IOptionSaisiesDiverses>(editeur.get()));
        // The option is looked up by path because its number depends on the sorted order; -1 means
        // that no path matched.
        int numero = -1;
        for (int i = 0; i < options.NbOptions(); ++i)
            if (options.StrIdentifiant(i) == c.Chemin)
                numero = i;
        ASSERT_GE(numero, 0);
        // The call returns true in all four cases, the cancelled one and the one without an editor
        // included, so only the text tells whether the value changed.
        EXPECT_TRUE(options.EditerOptionNumero(numero, &parent));
        EXPECT_EQ(options.StrValeur(numero), c.Texte);
        EXPECT_EQ(editeur->Legende, c.Legende);
        EXPECT_EQ(editeur->Noms, c.Noms);
        if (c.AvecEditeur) {
            EXPECT_EQ(editeur->Min, 0);
            EXPECT_EQ(editeur->Parent, &parent);
        }
        EXPECT_EQ(valeurs.Niveau, 2) << "the variable waits for Valider";
    }
}

// Every annotated field is collected with its path, place, size and type, a group's fields under
// "group."; a field of a kind the generic does not bind is collected all the same, and a field
// without the attribute is not.
TEST_F(OptionsWrapper, TheGenericSetCollectsEveryAnnotatedFieldButBindsOnlyItsKinds)
{
    TypeOptionsEssaiGenerique valeurs;
    // The second argument supplies the defaults, separately from the record being bound.
    TOptionsWrapperRTTI<TypeOptionsEssaiGenerique> options(valeurs, TypeOptionsEssaiGenerique{});
    EXPECT_EQ(options.NomOptions(), u"Options Essai Generique"_s);
    QStringList chemins;
    for (const auto& o : options.Opts())
        chemins << o.Name;
    EXPECT_EQ(chemins, (QStringList{u"actif"_s, u"groupe.niveau"_s, u"groupe.grand"_s}));
    ASSERT_EQ(options.Opts().size(), 3u);
    // Opts follows the order in which the fields are described, the group opened in place, so
    // grand comes third. It is also the field whose kind is not bound.
    const auto& grand = options.Opts()[2];
    EXPECT_EQ(grand.Descr, u"grand"_s);
    // The offset counts from the start of the outer record, not of the group. Where int64_t is
    // aligned on 8 bytes, groupe lies at 8 and grand at 8 within it, which makes 16.
    EXPECT_EQ(grand.Offset, int32_t(offsetof(TypeOptionsEssaiGenerique, groupe) +
                                    offsetof(TypeOptionsEssaiGenerique::TypeGroupe, grand)));
    EXPECT_EQ(grand.Taille, 8);
    EXPECT_EQ(*grand.TypeInf, typeid(int64_t));

    // Opts is already filled before this call; binding happens here and drops the int64_t field,
    // leaving two of the three options.
    options.Initialiser();
    QStringList lies;
    for (int i = 0; i < options.NbOptions(); ++i)
        lies << options.StrIdentifiant(i);
    EXPECT_EQ(lies, (QStringList{u"actif"_s, u"groupe.niveau"_s}));
}

TEST_F(OptionsWrapper, TheGenericSetBindsTheDescribedRecordWithItsGroups)
{
    TypeOptionsLibrairies valeurs;
    TOptionsWrapperRTTI<TypeOptionsLibrairies> options(valeurs, OptionsLibrairiesParDefaut);
    EXPECT_EQ(options.NomOptions(), u"Options Librairies"_s);
    options.Initialiser();
    // Keyed by path so that the checks do not depend on numbering; a path that does not exist
    // gives an empty text and fails its comparison.
    QMap<QString, QString> textes;
    for (int i = 0; i < options.NbOptions(); ++i)
        textes[options.StrIdentifiant(i)] = options.StrValeur(i);
    // The count covers the whole record, so adding or removing a bindable annotated option in
    // TypeOptionsLibrairies means changing it.
    EXPECT_EQ(options.NbOptions(), 23);
    EXPECT_EQ(textes.value(u"xi.IgnoreCheckCurrent"_s), u"TRUE"_s);
    EXPECT_EQ(textes.value(u"assertions.asm_int_3"_s), u"cAssertStd"_s);
    EXPECT_EQ(textes.value(u"resultatbase.profondeurpileappels"_s), u"-1"_s);
    EXPECT_EQ(textes.value(u"reseau.TaillePaquetsFlux"_s), u"64"_s);
}

TEST_F(OptionsWrapper, TheLibraryOptionsAreReadFirstAndChooseTheDebugDefaults)
{
    // ChargerOptionsInternes writes to global records that other tests may use, so both are saved
    // here and put back once the results have been copied.
    const TypeOptionsLibrairies librairies = OptionsLibrairies;
    const TypeOptionsDebug debug = OptionsDebug;
    Ecrire(Document(u"<Boolean nom=\"debug\" val=\"-1\"/>"_s), u"Options Librairies"_s);
    // This file sets only the timeout, so NumeroCoursDansColonne can become true only through the
    // defaults chosen by the debug option of the library file.
    Ecrire(Document(u"<Integer nom=\"Timeout résoluteur intégré\" val=\"60\"/>"_s), u"Options OV Debug"_s);
    ChargerOptionsInternes();
    const bool debugLu = OptionsLibrairies.debug;
    const TypeOptionsDebug lu = OptionsDebug;
    OptionsLibrairies = librairies;
    OptionsDebug = debug;
    EXPECT_TRUE(debugLu);
    EXPECT_TRUE(lu.NumeroCoursDansColonne) << "the debug defaults";
    EXPECT_EQ(lu.TimeoutResoluteurIntegre, 60) << "then the debug set's own file";
}

} // namespace
