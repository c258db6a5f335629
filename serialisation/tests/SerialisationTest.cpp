#include "serialisation/Serialisation.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/ContexteSerialisation.h"
#include "serialisation/FluxSerialisable.h"
#include "serialisation/tests/BancBinaire.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// TEssaiNoeud adds one when made and takes it off when destroyed, while TEssaiPortees only adds.
// The number is therefore compared with one taken earlier in the same test, not with zero.
int GCreations = 0;

// Writes one marker per scope, and records which read operation ran.
class TEssaiPortees : public TObjetSerialisable,
                      public IFSPourTrace,
                      public IFSElements,
                      public IFSFichierCommandes,
                      public IFSModeRequete,
                      public IFSModeReponse
{
    ORV_CLASSE(TEssaiPortees, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IFSPourTrace, IFSElements, IFSFichierCommandes, IFSModeRequete, IFSModeReponse)
public:
    explicit TEssaiPortees(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation) { ++GCreations; }

    void Serialiser(IFormatter* F, TypeClasseFormatSerialisation) override { F->WriteString(QStringLiteral("tout")); }
    void Deserialiser(IFormatter* F, TypeClasseFormatSerialisation) override { Lire(F, "tout"); }
    // This scope has a writing operation and no reading one, which is why the round-trip test
    // expects nothing to be read under it.
    void SerialiserPourTrace(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->WriteString(QStringLiteral("trace"));
    }
    void EcrireElements(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->WriteString(QStringLiteral("elements"));
    }
    void LireElements(IFormatter* F, TypeClasseFormatSerialisation) override { Lire(F, "elements"); }
    void EcrireFichierCommandes(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->WriteString(QStringLiteral("commandes"));
    }
    void LireFichierCommandes(IFormatter* F, TypeClasseFormatSerialisation) override { Lire(F, "commandes"); }
    void EcrireModeRequete(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->WriteString(QStringLiteral("requete"));
    }
    void LireModeRequete(IFormatter* F, TypeClasseFormatSerialisation) override { Lire(F, "requete"); }
    void EcrireModeReponse(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->WriteString(QStringLiteral("reponse"));
    }
    void LireModeReponse(IFormatter* F, TypeClasseFormatSerialisation) override { Lire(F, "reponse"); }

    // Operation names the method that ran and Lu holds the marker found in the stream. Both stay
    // empty when no reading took place.
    QString Operation;
    QString Lu;

private:
    void Lire(IFormatter* F, const char* AOperation)
    {
        Operation = QString::fromLatin1(AOperation);
        F->ReadString(Lu);
    }
};

// A tree: a value, a text and children written with the caller's scope.
class TEssaiNoeud : public TObjetSerialisable
{
    ORV_CLASSE(TEssaiNoeud, TObjetSerialisable)
public:
    explicit TEssaiNoeud(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation) { ++GCreations; }
    ~TEssaiNoeud() override { --GCreations; }

    // Children go back through the formatter, which writes each one's name and calls this method
    // again for a node. Passing AFormat on keeps the whole tree in the caller's scope. A nil child
    // is written too, so the count matches the number of entries.
    void Serialiser(IFormatter* F, TypeClasseFormatSerialisation AFormat) override
    {
        F->WriteInteger(Valeur);
        F->WriteString(Texte);
        F->WriteLongInt(int32_t(Enfants.size()));
        for (const auto& enfant : Enfants)
            F->EcrireInterface(enfant.get(), AFormat);
    }
    // Mirrors the order of Serialiser exactly, since nothing in the stream tells the fields apart.
    // Children are appended, so the node has to start without any.
    void Deserialiser(IFormatter* F, TypeClasseFormatSerialisation AFormat) override
    {
        F->ReadInteger(Valeur);
        F->ReadString(Texte);
        int32_t nombre = 0;
        F->ReadLongInt(nombre);
        for (int32_t i = 0; i < nombre; ++i)
            Enfants.push_back(F->LireInterface(AFormat));
    }

    int32_t Valeur = 0;
    QString Texte;
    std::vector<Ref<IInterface>> Enfants;
};

// Overrides nothing: written as its name alone.
class TEssaiVide : public TObjetSerialisable
{
    ORV_CLASSE(TEssaiVide, TObjetSerialisable)
public:
    using TObjetSerialisable::TObjetSerialisable;
};

// Forgets its own declaration: it would travel under its parent's name.
class TEssaiNonDeclaree : public TEssaiVide
{
public:
    using TEssaiVide::TEssaiVide;
};

// Derives from TObject directly and has no interfaces. It serves as a class the registry can know
// without being able to make it, and as an object refused on writing.
class TEssaiPlain : public TObject
{
    ORV_CLASSE(TEssaiPlain, TObject)
};

// Its name is made ambiguous by a test: no other test reads it.
class TEssaiHomonyme : public TObjetSerialisable
{
    ORV_CLASSE(TEssaiHomonyme, TObjetSerialisable)
public:
    using TObjetSerialisable::TObjetSerialisable;
};

Ref<IInterface> Noeud(int32_t AValeur, const QString& ATexte, std::vector<Ref<IInterface>> AEnfants = {})
{
    // Made with automatic release, so the reference returned below owns the node and the last
    // release frees it.
    auto* noeud = Creer<TEssaiNoeud>(true);
    noeud->Valeur = AValeur;
    noeud->Texte = ATexte;
    noeud->Enfants = std::move(AEnfants);
    return Ref<IInterface>(noeud->AsIInterface());
}

TEssaiNoeud* CommeNoeud(const Ref<IInterface>& AInterface)
{
    // The casts go back down the path by which the node gives out its IInterface. The two static
    // casts check nothing, so the reference must come from a TObjetInterfacable; only the last
    // step is checked and gives null for another class. The pointer holds no reference, so
    // AInterface must stay alive while it is used.
    return dynamic_cast<TEssaiNoeud*>(static_cast<TObjetInterfacable*>(static_cast<IAvecConteneur*>(AInterface.get())));
}

// A stream that takes no byte beyond its limit, as a full disk.
class TFluxBorne : public TMemoryStream
{
public:
    explicit TFluxBorne(int64_t ALimite) : FLimite(ALimite) {}
    int32_t Write(const void* ABuffer, int32_t ACount) override
    {
        // With a limit of 10 and a position of 8, a write of 4 bytes is cut to 2. A position
        // already past the limit gives 0 rather than a negative count. Nothing is raised here: the
        // short count is the only sign the caller gets.
        const int64_t place = std::max<int64_t>(0, FLimite - GetPosition());
        return TMemoryStream::Write(ABuffer, int32_t(std::min<int64_t>(ACount, place)));
    }

private:
    int64_t FLimite;
};

QByteArray ArbreEcrit(TypeClasseFormatSerialisation AFormat)
{
    TBanc banc;
    // The tree combines an accented text, a nil child between two others, an empty text and a
    // grandchild, so one stream covers them all.
    Ref<IInterface> arbre =
        Noeud(1, QStringLiteral("racine"),
              {Noeud(2, QStringLiteral("é")), Ref<IInterface>(), Noeud(3, QString(), {Noeud(4, QStringLiteral("x"))})});
    banc.F()->EcrireInterface(arbre.get(), AFormat);
    return banc.Flux.Octets();
}

} // namespace

TEST(ObjetSerialisable, ObjectsRoundTripByNameUnderEachScope)
{
    struct Cas
    {
        TypeClasseFormatSerialisation Format;
        const char* Ecrit;
        const char* Lu; // nil: reading in this scope does nothing
    };
    const Cas cas[] = {
        {TFSTout::Classe(), "tout", "tout"},
        {TFSPourTrace::Classe(), "trace", nullptr},
        {TFSElements::Classe(), "elements", "elements"},
        {TFSFichierCommandes::Classe(), "commandes", "commandes"},
        {TFSModeRequete::Classe(), "requete", "requete"},
        {TFSModeReponse::Classe(), "reponse", "reponse"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Ecrit);
        TBanc ecriture;
        // Made without automatic release, because TObjetPossede is its owner and frees it.
        TObjetPossede<TEssaiPortees> objet(Creer<TEssaiPortees>(false));
        ecriture.F()->EcrireObjet(objet.get(), c.Format);
        // The upper-cased class name, then what the scope's operation wrote.
        QByteArray attendu = Hexa("0D000000") + "TESSAIPORTEES";
        // The marker follows as a length and its text. For "trace" that is 05 00 00 00 and five
        // letters, after the 13 (0D) and the 13 letters of the class name.
        int32_t taille = int32_t(strlen(c.Ecrit));
        attendu += QByteArray(reinterpret_cast<const char*>(&taille), 4) + c.Ecrit;
        EXPECT_EQ(ecriture.Flux.Octets(), attendu);

        TBanc lecture(ecriture.Flux.Octets());
        TObjetPossede<TEssaiPortees> lu = LireObjetDe<TEssaiPortees>(lecture.F(), c.Format);
        ASSERT_TRUE(lu);
        // In the trace scope the object is still made from its name, but both fields stay empty
        // because no reading operation ran.
        EXPECT_EQ(lu->Operation, c.Lu ? QString::fromLatin1(c.Lu) : QString());
        EXPECT_EQ(lu->Lu, c.Lu ? QString::fromLatin1(c.Lu) : QString());
    }
}

TEST(ObjetSerialisable, ScopesFallBackToEverythingAndPassTheirClassOn)
{
    // An object without the request interface is written whole in the request scope, and its
    // children keep that scope.
    for (TypeClasseFormatSerialisation format : {TFSTout::Classe(), TFSModeRequete::Classe()}) {
        QByteArray octets = ArbreEcrit(format);
        EXPECT_EQ(octets, ArbreEcrit(TFSTout::Classe()));
        TBanc lecture(octets);
        // The reading has to fall back in the same way as the writing did, or it would look for
        // content the stream does not hold.
        Ref<IInterface> lu = lecture.F()->LireInterface(format);
        TEssaiNoeud* racine = CommeNoeud(lu);
        ASSERT_NE(racine, nullptr);
        EXPECT_EQ(racine->Texte, QStringLiteral("racine"));
        // The count must be right before the children are indexed below.
        ASSERT_EQ(racine->Enfants.size(), 3u);
        EXPECT_EQ(CommeNoeud(racine->Enfants[0])->Texte, QStringLiteral("é"));
        // The nil child keeps its place, so the last child is still found at index 2.
        EXPECT_FALSE(racine->Enfants[1]);
        EXPECT_EQ(CommeNoeud(CommeNoeud(racine->Enfants[2])->Enfants[0])->Valeur, 4);
        // Ending exactly on the last byte shows that no child took more or less than it wrote.
        EXPECT_EQ(lecture.Flux.GetPosition(), octets.size());
    }
}

TEST(ObjetSerialisable, NilEmptyObjectsAndNameLookup)
{
    TBanc ecriture;
    ecriture.F()->EcrireInterface(nullptr, TFSTout::Classe());
    ecriture.F()->EcrireObjet(nullptr, TFSTout::Classe());
    TObjetPossede<TEssaiVide> vide(Creer<TEssaiVide>(false));
    ecriture.F()->EcrireObjet(vide.get(), TFSTout::Classe());
    // Both nil forms write the name "NIL" with its length of 3. The empty object writes its
    // ten-letter name and nothing after it.
    EXPECT_EQ(ecriture.Flux.Octets(), Hexa("03000000 4E494C 03000000 4E494C 0A000000") + "TESSAIVIDE");

    TBanc lecture(ecriture.Flux.Octets());
    // The three reads follow the order of the three writes, each starting where the one before
    // stopped.
    EXPECT_FALSE(lecture.F()->LireInterface(TFSTout::Classe()));
    EXPECT_EQ(lecture.F()->LireObjet(TFSTout::Classe()), nullptr);
    TObjetPossede<TObject> relu(lecture.F()->LireObjet(TFSTout::Classe()));
    EXPECT_EQ(relu->ClassType(), TEssaiVide::Classe());

    // A name read in another letter case still finds the class; "nil" is not "NIL".
    TBanc minuscules(Hexa("0A000000") + "tessaivide");
    TObjetPossede<TObject> parMinuscules(minuscules.F()->LireObjet(TFSTout::Classe()));
    EXPECT_EQ(parMinuscules->ClassType(), TEssaiVide::Classe());
    TBanc nil(Hexa("03000000") + "nil");
    try {
        nil.F()->LireInterface(TFSTout::Classe());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Les méta-informations de nom \"nil\" sont incomplètes ou manquantes."));
    }
}

// A formatter that found a name once finds it again only while the registry still answers the
// same: a name that another registration made ambiguous is refused on the very next read.
TEST(ObjetSerialisable, ANameFoundBeforeFollowsTheRegistryAfterwards)
{
    // Three identical objects are written: two are read while the name has one owner, and the
    // third once it has two.
    TBanc ecriture;
    for (int i = 0; i < 3; ++i) {
        TObjetPossede<TEssaiHomonyme> objet(Creer<TEssaiHomonyme>(false));
        ecriture.F()->EcrireObjet(objet.get(), TFSTout::Classe());
    }
    TBanc lecture(ecriture.Flux.Octets());
    for (int i = 0; i < 2; ++i) {
        TObjetPossede<TObject> relu(lecture.F()->LireObjet(TFSTout::Classe()));
        ASSERT_TRUE(relu);
        EXPECT_EQ(relu->ClassType(), TEssaiHomonyme::Classe());
    }
    // Registers a second entry under the same name in lower case. Names are looked up without
    // regard to case, so the name in the stream now fits two entries.
    TSingletonMetaInfo::GetMetaInfo(TGUID{0x5E3A1C07, 0x2B4D, 0x4F18, {0x9A, 0x61, 0x0C, 0x7E, 0x3D, 0x52, 0xB8, 0x14}},
                                    QStringLiteral("tessaihomonyme"));
    try {
        // The same formatter is used as for the two successful reads, so anything it remembered
        // about the name is put to the test.
        TObjetPossede<TObject> ambigu(lecture.F()->LireObjet(TFSTout::Classe()));
        FAIL() << "an ambiguous name made an object";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Les méta-informations de nom \"TESSAIHOMONYME\" sont incomplètes ou manquantes."));
    }
}

TEST(ObjetSerialisable, AStreamCreatesOnlyRegisteredSerialisableClassesOfTheExpectedType)
{
    // The first call makes the class known to the registry without giving it an instantiator. The
    // second goes through TObjetSerialisable, which provides one.
    TSingletonMetaInfo::GetMetaInfoClasse(TEssaiPlain::Classe());
    TObjetSerialisable::GetMetaInfoClasse(TEssaiVide::Classe());
    struct Cas
    {
        QByteArray Octets;
        const char* Message;
    };
    // The three names fail at different points: the first is not found at all, while the other two
    // are found but offer no way to make an object.
    const Cas cas[] = {
        // Never declared in this program.
        {Hexa("0F000000") + "TCLASSEINCONNUE",
         "Les méta-informations de nom \"TCLASSEINCONNUE\" sont incomplètes ou manquantes."},
        // Known, but not serialisable.
        {Hexa("0B000000") + "TESSAIPLAIN", "Pas d'instanciateur pour les méta-informations de nom TESSAIPLAIN"},
        // An interface's meta-information.
        {Hexa("07000000") + "IFSTout", "Pas d'instanciateur pour les méta-informations de nom IFSTout"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Message);
        TBanc banc(c.Octets);
        try {
            banc.F()->LireInterface(TFSTout::Classe());
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    // Another serialisable class than the one expected: refused before anything is made.
    int avant = GCreations;
    TBanc banc(Hexa("0A000000") + "TESSAIVIDE");
    try {
        LireObjetDe<TEssaiNoeud>(banc.F(), TFSTout::Classe());
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Le flux contient un objet de classe TESSAIVIDE là où un objet TEssaiNoeud est attendu"));
    }
    EXPECT_EQ(GCreations, avant);

    TClass classe = nullptr;
    // The name is registered, so the lookup succeeds; it is refused because it belongs to an
    // interface and ReadClass must answer a class.
    TBanc interfaceCommeClasse(Hexa("07000000") + "IFSTout");
    try {
        interfaceCommeClasse.F()->ReadClass(classe);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le type IFSTout n'est pas une classe"));
    }
}

TEST(ObjetSerialisable, TruncatedStreamsRaiseAndLeaveNoObjectBehind)
{
    // Reading an object answers no count: without the raise mode too, a cut object raises
    // rather than come back read in part, and the caller's mode is left as it was.
    for (bool avecTaille : {false, true}) {
        TBanc ecriture({}, avecTaille);
        Ref<IInterface> arbre =
            Noeud(1, QStringLiteral("racine"), {Noeud(2, QStringLiteral("é")), Noeud(3, QStringLiteral("fin"))});
        ecriture.F()->EcrireInterface(arbre.get(), TFSTout::Classe());
        // The original tree is released before the count below is taken, so that count covers only
        // objects from outside this round.
        arbre = nullptr;
        QByteArray octets = ecriture.Flux.Octets();
        int vivants = GCreations;
        for (bool avecException : {true, false}) {
            // Tries each strict prefix, from no byte at all to all but the last. The cut thus
            // falls inside names, lengths and numbers, and inside a child when its parent and a
            // sibling already exist.
            for (qsizetype longueur = 0; longueur < octets.size(); ++longueur) {
                SCOPED_TRACE(testing::Message() << "avecTaille " << avecTaille << " avecException " << avecException
                                                << " longueur " << longueur);
                TBanc lecture(octets.left(longueur), avecTaille);
                lecture.F()->SetAvecException(avecException);
                EXPECT_THROW(lecture.F()->LireInterface(TFSTout::Classe()), Exception);
                // The mode may be changed during the reading, so it has to be put back on the
                // exception path as well.
                EXPECT_EQ(lecture.F()->GetAvecException(), avecException);
                // Objects already made when the cut is met, the root included, must be freed by
                // the time the exception arrives.
                EXPECT_EQ(GCreations, vivants);
            }
        }
    }
}

TEST(ObjetSerialisable, WithoutTheRaiseModeAnObjectStillMovesWholeOrRaises)
{
    Ref<IInterface> arbre = Noeud(1, QStringLiteral("racine"), {Noeud(2, QStringLiteral("é"))});
    TBanc ecriture;
    ecriture.F()->EcrireInterface(arbre.get(), TFSTout::Classe());
    const QByteArray octets = ecriture.Flux.Octets();

    // Read into an object that exists: the scope's reading raises at the cut as well.
    TBanc entete;
    // Writes the class name alone to measure it: 4 bytes of length and 11 letters, so the root's
    // content starts at byte 15.
    entete.F()->WriteString(QStringLiteral("TESSAINOEUD"));
    const qsizetype debutContenu = entete.Flux.Octets().size();
    for (qsizetype longueur = debutContenu; longueur < octets.size(); ++longueur) {
        SCOPED_TRACE(longueur);
        // The scope reads into an object that already exists and expects no name, so the root's
        // name is skipped. The shortest case is empty content.
        TBanc lecture(octets.mid(debutContenu, longueur - debutContenu));
        lecture.F()->SetAvecException(false);
        TObjetPossede<TEssaiNoeud> noeud(Creer<TEssaiNoeud>(false));
        EXPECT_THROW(TFSTout::Classe()->LireObjet(noeud.get(), lecture.F()), EReadError);
        EXPECT_FALSE(lecture.F()->GetAvecException());
    }

    // Written where the bytes do not fit: raised, not left half written without a word.
    for (bool parLaPortee : {false, true}) {
        SCOPED_TRACE(parLaPortee);
        // The limit is three bytes short of what is to be written, so just one byte of the last
        // node's four-byte child count fits. Through the scope the root's name is not written,
        // hence the smaller total.
        TFluxBorne plein((parLaPortee ? octets.size() - debutContenu : octets.size()) - 3);
        // The stream is a local object, so the formatter is told not to own it. It is declared
        // before the formatter and therefore outlives it.
        TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &plein, false));
        formateur->SetAvecException(false);
        if (parLaPortee) {
            EXPECT_THROW(TFSTout::Classe()->EcrireObjet(CommeNoeud(arbre), formateur.get()), EWriteError);
        } else {
            EXPECT_THROW(formateur->EcrireInterface(arbre.get(), TFSTout::Classe()), EWriteError);
        }
        EXPECT_FALSE(formateur->GetAvecException());
    }
}

TEST(ObjetSerialisable, ObjectsNestedBeyondTheBoundAreRefused)
{
    Ref<IInterface> arbre = Noeud(0, QString());
    // The loop bound is inclusive and one node exists already, so the tree is one level deeper
    // than admitted: a bound of 3 would give nodes 0 to 3, four levels.
    for (int i = 1; i <= TCustomFormateur::ProfondeurObjetsMaximale; ++i)
        arbre = Noeud(i, QString(), {arbre});
    TBanc ecriture;
    // Writing such a tree is not refused; the bound is met when it is read.
    ecriture.F()->EcrireInterface(arbre.get(), TFSTout::Classe());
    arbre = nullptr;
    TBanc lecture(ecriture.Flux.Octets());
    try {
        lecture.F()->LireInterface(TFSTout::Classe());
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le flux imbrique les objets au-delà de la profondeur admise"));
    }
}

TEST(ObjetSerialisable, ObjectsWithoutInterfacesOrDeclarationAreRefusedWhenWritten)
{
    TBanc banc;
    TEssaiPlain plain;
    try {
        banc.F()->EcrireObjet(&plain, TFSTout::Classe());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La classe TEssaiPlain n'implémente pas IInterface"));
    }
    // This object does have an IInterface, unlike the one above, but it cannot tell its class's
    // meta-information, and without that there is no name to write.
    Ref<TObjetInterfacable> sansMetaInfo = CreerRef<TObjetInterfacable>(true);
    try {
        banc.F()->EcrireInterface(sansMetaInfo->AsIInterface(), TFSTout::Classe());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("L'interface ne supporte pas IAvecMetaInfoClasse"));
    }
    TObjetPossede<TEssaiNonDeclaree> nonDeclaree(Creer<TEssaiNonDeclaree>(false));
    EXPECT_THROW(banc.F()->EcrireObjet(nonDeclaree.get(), TFSTout::Classe()), Exception);
}

TEST(ObjetSerialisable, InstantiatorsAreDeclaredOnceAndHandTheirObjectsOver)
{
    Ref<IMetaInfoClasse> meta = TObjetSerialisable::GetMetaInfoClasse(TEssaiNoeud::Classe());
    Ref<IInstanciateur> instanciateur = Supports<IInstanciateur>(meta);
    ASSERT_TRUE(instanciateur);
    // Asking again must give the same meta-information and the same instantiator, not a second
    // declaration.
    EXPECT_EQ(TObjetSerialisable::GetMetaInfoClasse(TEssaiNoeud::Classe()), meta);
    EXPECT_EQ(Supports<IInstanciateur>(meta), instanciateur);
    EXPECT_NE(Ref<IInterface>(Supports<IInstanciateurObjetSerialisable>(meta).get()),
              Ref<IInterface>(instanciateur.get()));

    int avant = GCreations;
    {
        // Instancier: owned by the caller.
        TObjetPossede<TObject> objet(instanciateur->Instancier());
        // The object must not free itself when its references run out, since objet is going to
        // free it.
        EXPECT_FALSE(dynamic_cast<TObjetInterfacable*>(objet.get())->LibereAZero());
        // InstancierInterface: freed by the last release of the reference answered.
        Ref<IInterface> parInterface = instanciateur->InstancierInterface();
        // Two nodes are alive here: the one owned by objet and the one held by parInterface.
        EXPECT_EQ(GCreations, avant + 2);
        TObjetSerialisable* libre = Supports<IInstanciateurObjetSerialisable>(meta)->InstancierObjetSerialisable(true);
        // The object was asked for with automatic release, so a reference takes hold of it at
        // once; its release at the end of the block frees the node.
        Ref<IInterface> tenu(libre->AsIInterface());
    }
    EXPECT_EQ(GCreations, avant);
}

TEST(ObjetSerialisable, ReservedFlagIsOneFalseBoolean)
{
    TBanc banc;
    EcrireIndicateurReserve(banc.F());
    EXPECT_EQ(banc.Flux.Octets(), Hexa("00"));
    // Writing left the position after the byte, so it is put back before the reading. The check
    // below then shows that exactly one byte is consumed.
    banc.Flux.SetPosition(0);
    LireIndicateurReserve(banc.F());
    EXPECT_EQ(banc.Flux.GetPosition(), 1);
}

TEST(FluxSerialisable, TravelsAsSizeBytesAndPosition)
{
    TFluxSerialisable flux;
    flux.WriteBuffer("abcde", 5);
    // The position is moved away from the end, so that the value written can be told from the
    // size.
    flux.SetPosition(2);
    TBanc ecriture;
    ecriture.F()->EcrireObjet(&flux, TFSTout::Classe());
    EXPECT_EQ(ecriture.Flux.Octets(),
              Hexa("11000000") + "TFLUXSERIALISABLE" + Hexa("05000000") + "abcde" + Hexa("0200000000000000"));
    // The whole content is written although the position was 2, and the stream must be found as it
    // was left.
    EXPECT_EQ(flux.GetPosition(), 2);

    TBanc lecture(ecriture.Flux.Octets());
    TObjetPossede<TFluxSerialisable> lu = LireObjetDe<TFluxSerialisable>(lecture.F(), TFSTout::Classe());
    EXPECT_EQ(lu->Octets(), QByteArray("abcde"));
    EXPECT_EQ(lu->GetPosition(), 2);

    // Read as an interface, nothing could free it: refused.
    TBanc commeInterface(ecriture.Flux.Octets());
    try {
        commeInterface.F()->LireInterface(TFSTout::Classe());
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Un objet de classe TFluxSerialisable ne peut pas être lu comme interface"));
    }

    // A position outside the content is refused.
    QByteArray horsContenu = Hexa("11000000") + "TFLUXSERIALISABLE" + Hexa("01000000") + "a" + Hexa("0900000000000000");
    // The content is one byte long and the position announced is 9, so it lies past the end.
    TBanc refus(horsContenu);
    EXPECT_THROW(refus.F()->LireObjet(TFSTout::Classe()), EReadError);
}

TEST(ContexteSerialisation, NamedObjectsAndInterfaces)
{
    // The temporary reference lives until the end of the statement, so the context is already held
    // by the second one when the first lets go.
    Ref<IContexteSerialisation> contexte(CreerRef<TContexteSerialisation>().get());
    TEssaiPlain objet;
    // Setting nil leaves no entry: the lookup raises instead of answering a null pointer.
    contexte->SetObjetNomme(QStringLiteral("Base"), nullptr);
    try {
        contexte->GetObjetNomme(QStringLiteral("Base"));
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Elément introuvable"));
    }
    // The context is lent the address of a local object, so it must not free it.
    contexte->SetObjetNomme(QStringLiteral("Base"), &objet);
    EXPECT_EQ(contexte->GetObjetNomme(QStringLiteral("Base")), &objet);
    // Names in the context are compared with their case, unlike class names read from a stream.
    EXPECT_THROW(contexte->GetObjetNomme(QStringLiteral("base")), EListError);

    int avant = GCreations;
    // The reference returned by Noeud dies with this statement. The count checked next shows that
    // the context holds one of its own.
    contexte->SetInterfaceNommee(QStringLiteral("Noeud"), Noeud(1, QString()).get());
    EXPECT_EQ(GCreations, avant + 1);
    EXPECT_EQ(CommeNoeud(contexte->GetInterfaceNommee(QStringLiteral("Noeud")))->Valeur, 1);
    // Setting nil removes the entry and releases the node, which brings the count back to where it
    // was.
    contexte->SetInterfaceNommee(QStringLiteral("Noeud"), nullptr);
    EXPECT_EQ(GCreations, avant);
    EXPECT_THROW(contexte->GetInterfaceNommee(QStringLiteral("Noeud")), EListError);

    TBanc banc;
    banc.F()->SetContexte(contexte.get());
    EXPECT_EQ(banc.F()->GetContexte(), contexte);
}

} // namespace orv
