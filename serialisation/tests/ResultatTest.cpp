/*
 * Exercises trees of results, the exceptions that carry them, their binary form and the text shown
 * for them. Small helpers build a tree from messages and flatten it back into a list, so a test
 * can compare shape and order in one line. The stream tests write through one bench and read the
 * bytes back through another, or compare them with bytes spelled out by hand. Most tests stand
 * alone, but the display test registers a message handler in a global dictionary and has to remove
 * it before it checks the case without a handler.
 */
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "serialisation/Erreur.h"
#include "serialisation/FormatageResultat.h"
#include "serialisation/tests/BancBinaire.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

namespace {

// Nested calls build a tree from the leaves up, because the inner errors exist before the outer
// one is created. Children are attached in the order given, which the order checks rely on.
Ref<IErreur> Erreur(const QString& AMessage, std::initializer_list<Ref<IErreur>> ASous = {})
{
    // The references in the list end with the caller's statement, so afterwards the children live
    // on through what the parent holds.
    Ref<IErreur> erreur = CreerRef<TErreur>(AMessage);
    for (const Ref<IErreur>& sous : ASous)
        erreur->AjouterSousResultat(sous.get());
    return erreur;
}

// Order and repeats are kept, so comparing with an expected list also checks the sequence of a
// walk and how often a shared result is met.
QStringList Messages(const IResultats& AResultats)
{
    QStringList messages;
    for (const Ref<IResultat>& r : AResultats)
        messages << r->GetMessage();
    return messages;
}

// A serialisable object that is not a result.
class TPasUnResultat : public TObjetSerialisable
{
    // The base constructors are inherited because the tests build this class with a bool argument:
    // true when a Ref holds the object, false when a TObjetPossede owns it.
    ORV_CLASSE(TPasUnResultat, TObjetSerialisable)
public:
    using TObjetSerialisable::TObjetSerialisable;
};

// Records the messages it is asked to show.
class TGestionEssai : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    // Keeps just the values of the last call, while Nombre counts the calls. The fixed return of 1
    // lets the display test see that the handler's answer comes back to the caller.
    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                     const QString& ATitre) override
    {
        Texte = ATexte;
        Titre = ATitre;
        Genre = AGenre;
        Boutons = ABoutons;
        ++Nombre;
        return 1;
    }
    // Records nothing, so a message sent this way would leave Nombre and the texts as they were.
    int32_t AfficherAvecDelai(const QString&, const QString&, bool, TypeBoutonsMessage, uint8_t, int32_t) override
    {
        return 0;
    }
    bool GetOptionGestion() override { return false; }

    QString Texte, Titre;
    uint8_t Genre = 255;
    TypeBoutonsMessage Boutons;
    int Nombre = 0;
};

// The exception written, then read back as an object owned by the test.
TObjetPossede<EResultat> AllerRetour(const EResultat& AException)
{
    TBanc ecriture;
    // The cast is there because EcrireObjet wants a pointer to a non-const object, while the
    // callers pass a const reference.
    ecriture.F()->EcrireObjet(const_cast<EResultat*>(&AException), TFSTout::Classe());
    // The second bench starts from a copy of the bytes alone, so what is read can come from
    // nowhere but the stream.
    TBanc lecture(ecriture.Flux.Octets());
    TObjetPossede<EResultat> lue = LireObjetDe<EResultat>(lecture.F(), TFSTout::Classe());
    // Reading must use up exactly what writing produced. This is an EXPECT because a fatal ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_EQ(lecture.Flux.Restant(), 0);
    return lue;
}

} // namespace

TEST(Resultat, SubResultsDepthFirstAndEmptyResult)
{
    // The tree is A over B and C, with D under B. A full walk gives a parent before its children
    // and finishes one branch before the next, hence B, D, C, without A itself; the direct
    // children are just B and C.
    Ref<IErreur> b = Erreur(QStringLiteral("B"), {Erreur(QStringLiteral("D"))});
    Ref<IErreur> a = Erreur(QStringLiteral("A"), {b, Erreur(QStringLiteral("C"))});
    // Adding null is ignored, so the count stays at two.
    a->AjouterSousResultat(nullptr);
    EXPECT_EQ(a->NbSousResultats(), 2);
    EXPECT_EQ(Messages(a->GetTousSousResultats()), QStringList({"B", "D", "C"}));
    EXPECT_EQ(Messages(a->GetSousResultats()), QStringList({"B", "C"}));

    // A plain result has no message and is neither an error nor a cancellation, yet it can be
    // added to a tree like the others.
    Ref<IResultat> vide = CreerRef<TResultat>();
    EXPECT_EQ(vide->GetMessage(), QString());
    EXPECT_FALSE(vide->EstErreur());
    EXPECT_FALSE(vide->EstAnnulation());
    EXPECT_TRUE(vide->GetTousSousResultats().IsEmpty());
    // AjouterA is the same link made from the child's side. A null parent does nothing, and a real
    // one gains a child, taking A from two to three.
    vide->AjouterA(nullptr);
    vide->AjouterA(a.get());
    EXPECT_EQ(a->NbSousResultats(), 3);
}

TEST(Resultat, LeverRaisesByCancellationAlone)
{
    try {
        // What the caller can catch depends on the result: a cancellation comes out as
        // EResultatAnnulation, an ordinary error as plain EResultat.
        CreerRef<TErreurAnnulation>(QStringLiteral("annulé"))->Lever();
        // FAIL leaves the test by a return, not by a throw, so the handlers below cannot swallow
        // it.
        FAIL();
    } catch (const EResultatAnnulation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("annulé"));
        EXPECT_TRUE(e.Resultat()->EstAnnulation());
    }
    Ref<IResultat> erreur = Erreur(QStringLiteral("échec"));
    try {
        // The cancellation handler must come first below: its class derives from EResultat, and
        // handlers are tried in order, so the base handler would otherwise catch both.
        erreur->Lever();
        FAIL();
    } catch (const EResultatAnnulation&) {
        FAIL();
    } catch (const EResultat& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("échec"));
        // The exception carries the very object that was raised, not a copy of it.
        EXPECT_EQ(e.Resultat().get(), erreur.get());
    }
    // A result that is not an error can be raised too.
    EXPECT_THROW(CreerRef<TResultat>()->Lever(), EResultat);
    // An exception built on a null result is allowed and simply has an empty message.
    EXPECT_EQ(EResultat(Ref<IResultat>()).Message(), QString());
}

TEST(Resultat, GatheringUnderAHeadingError)
{
    // Starts empty on purpose. The first error gathered creates the heading and stores it in this
    // reference; later ones are added beneath it.
    Ref<IErreur> cible;
    Erreur(QStringLiteral("étape 1"))->AjouterDansErreur(cible, QStringLiteral("Opération"));
    // Fatal, since the lines below dereference the heading.
    ASSERT_TRUE(cible);
    EXPECT_EQ(cible->GetMessage(), QStringLiteral("Opération"));
    Ref<IErreur> premiere = cible;
    Erreur(QStringLiteral("étape 2"))->AjouterDansErreur(cible, QStringLiteral("autre titre"));
    // The second title is ignored: the same heading object stays in place and both steps end up
    // under it in the order they were added.
    EXPECT_EQ(cible.get(), premiere.get());
    EXPECT_EQ(Messages(cible->GetSousResultats()), QStringList({"étape 1", "étape 2"}));

    // No heading is made when there is nothing to gather, whether the pointer is null or the
    // object behind the interface is not a result. Callers can therefore test the reference
    // afterwards to learn whether something went wrong.
    Ref<IErreur> rien;
    AjouterAErreur(nullptr, rien, QStringLiteral("x"));
    Ref<TPasUnResultat> autre = CreerRef<TPasUnResultat>(true);
    AjouterAErreurParInterface(autre->AsIInterface(), rien, QStringLiteral("x"));
    EXPECT_FALSE(rien);
    // Here the heading is still missing, so the pattern is formatted and gives "Lecture de base".
    AjouterAErreurFmt(Erreur(QStringLiteral("fichier absent")).get(), rien, QStringLiteral("Lecture de %s"), {"base"});
    EXPECT_EQ(rien->GetMessage(), QStringLiteral("Lecture de base"));
    // The pattern is not even looked at when the heading exists.
    AjouterAErreurFmt(Erreur(QStringLiteral("second")).get(), rien, QStringLiteral("%d"), {"pas un nombre"});
    EXPECT_EQ(rien->NbSousResultats(), 2);
}

TEST(Resultat, StatusTests)
{
    // Each row gives the members of the status, the expected answers of the six tests in order,
    // and whether the error counts as a cancellation. Members are bits of a byte: {2, 7} is 4 +
    // 128 = 132, or 84 in hexadecimal, and {3, 4, 5} is 8 + 16 + 32 = 56.
    struct TCas
    {
        TypeStatutErreur Statut;
        bool Attendus[6];
        bool Annulation;
    } cas[] = {
        {{2, 7}, {true, false, true, true, false, false}, false},  // 84 hexadecimal
        {{2, 6}, {true, false, true, false, false, false}, false}, // 44 hexadecimal
        {{}, {false, false, false, false, false, true}, false},
        {{3, 4, 5}, {false, true, false, false, true, false}, true},
    };
    for (const TCas& c : cas) {
        Ref<IErreurStatut> e = CreerRef<TErreurStatut>(QStringLiteral("m"), c.Statut);
        // The order must follow that of the expected answers, since the two arrays are compared by
        // position.
        bool obtenus[6] = {e->TesterStatut1(), e->TesterStatut2(), e->TesterStatut3(),
                           e->TesterStatut4(), e->TesterStatut5(), e->TesterStatut6()};
        for (int i = 0; i < 6; ++i) {
            // The position is printed from 1 to match the number in the method's name. The status
            // byte is cast to int because a stream would print it as a character.
            EXPECT_EQ(obtenus[i], c.Attendus[i]) << "position " << i + 1 << " statut " << int(c.Statut.Octets()[0]);
        }
        // An error with an empty status is still an error; the status bears on the cancellation
        // answer, not on this one.
        EXPECT_TRUE(e->EstErreur());
        EXPECT_EQ(e->EstAnnulation(), c.Annulation);
    }
}

TEST(Resultat, AnExceptionWithATreeRoundTripsThroughTheBinaryFormatter)
{
    Ref<IErreur> racine =
        Erreur(QStringLiteral("Échec de l'enregistrement"),
               {Erreur(QStringLiteral("Nom vide"), {CreerRef<TErreurAnnulation>(QStringLiteral("abandon"))}),
                Erreur(QStringLiteral("Port invalide"))});
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named racine.
    EResultat exception{Ref<IResultat>(racine)};
    TObjetPossede<EResultat> lue = AllerRetour(exception);
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->Message(), QStringLiteral("Échec de l'enregistrement"));
    Ref<IResultat> resultat = lue->GetResultat();
    ASSERT_TRUE(resultat);
    // Reading builds new objects, so the pointers must differ. The cast brings both sides to the
    // same interface type before they are compared.
    EXPECT_NE(resultat.get(), static_cast<IResultat*>(racine.get()));
    EXPECT_TRUE(resultat->EstErreur());
    // Fatal, because the checks below index into the list that depends on these children.
    ASSERT_EQ(resultat->NbSousResultats(), 2);
    EXPECT_EQ(Messages(resultat->GetSousResultats()), QStringList({"Nom vide", "Port invalide"}));
    // The positions used below follow the depth-first walk: 0 is "Nom vide", 1 is "abandon", its
    // child, and 2 is "Port invalide".
    IResultats tous = resultat->GetTousSousResultats();
    EXPECT_EQ(Messages(tous), QStringList({"Nom vide", "abandon", "Port invalide"}));
    // Each result comes back with its class.
    EXPECT_TRUE(tous[1]->EstAnnulation());
    EXPECT_TRUE(Supports<IErreur>(tous[0]));

    // A cancellation is raised again with its own class on the reading side.
    EResultatAnnulation annulation{Ref<IResultat>(CreerRef<TErreurAnnulation>(QStringLiteral("stop")))};
    // The helper sees the exception as an EResultat, but the class name in the stream is that of
    // the real object, so the derived class is what gets created on reading.
    TObjetPossede<EResultat> relue = AllerRetour(annulation);
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->ClassName(), QStringLiteral("EResultatAnnulation"));
    try {
        // The static type here is the base class. A plain throw of the pointed object would copy
        // just its EResultat part, whereas Relancer raises the object's own class.
        relue->Relancer();
    } catch (const EResultatAnnulation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("stop"));
        EXPECT_TRUE(e.Resultat()->EstAnnulation());
    }
}

TEST(Resultat, ExceptionReadWithoutAResult)
{
    // Nil result: cleared, the message read stays.
    EResultat sans(QStringLiteral("sans résultat"));
    TObjetPossede<EResultat> lue = AllerRetour(sans);
    EXPECT_EQ(lue->Message(), QStringLiteral("sans résultat"));
    EXPECT_FALSE(lue->GetResultat());

    // An object that is not a result: dropped, the message read stays.
    TBanc ecriture;
    // The stream is composed by hand because an EResultat takes an IResultat and so cannot be made
    // to hold something else. The order is that of a real one: class name, message, then the
    // object in the place of the result.
    ecriture.F()->WriteString(QStringLiteral("ERESULTAT"));
    ecriture.F()->WriteString(QStringLiteral("message lu"));
    TObjetPossede<TPasUnResultat> autre(Creer<TPasUnResultat>(false));
    ecriture.F()->EcrireObjet(autre.get(), TFSTout::Classe());
    TBanc lecture(ecriture.Flux.Octets());
    TObjetPossede<EResultat> e = LireObjetDe<EResultat>(lecture.F(), TFSTout::Classe());
    EXPECT_EQ(e->Message(), QStringLiteral("message lu"));
    EXPECT_FALSE(e->GetResultat());
}

TEST(Resultat, BinaryLayoutAndDamagedStreams)
{
    TBanc ecriture;
    Ref<IErreur> erreur = Erreur(QStringLiteral("é"), {Erreur(QString())});
    ecriture.F()->EcrireInterface(erreur.get(), TFSTout::Classe());
    // A class name comes first, as a 32-bit little-endian length and its letters, then the number
    // of sub-results, the sub-results themselves, and last the message. The two zeros are the
    // child's count and its empty message; the root's "é" closes the stream as two UTF-8 bytes,
    // for 40 bytes in all.
    const QByteArray attendu = Hexa("07000000") + "TERREUR" + Hexa("01000000") + Hexa("07000000") + "TERREUR" +
                               Hexa("00000000 00000000") + Hexa("02000000 C3A9");
    EXPECT_EQ(ecriture.Flux.Octets(), attendu);

    // Every truncation fails cleanly; a count far beyond the stream stops at the stream's end.
    for (int longueur = 0; longueur < attendu.size(); ++longueur) {
        // Lengths run from 0 to 39, so the cut falls once at each byte, inside names, counts and
        // messages alike. The full length is left out because it reads correctly.
        TBanc lecture(attendu.left(longueur));
        EXPECT_THROW(lecture.F()->LireInterface(TFSTout::Classe()), EReadError) << longueur;
    }
    // The count claims 2147483647 sub-results but the stream holds a single one, written as NIL.
    // Reading must end in an error at the second and not run on for the number announced.
    TBanc enorme(Hexa("07000000") + "TERREUR" + Hexa("FFFFFF7F") + Hexa("03000000") + "NIL");
    EXPECT_THROW(enorme.F()->LireInterface(TFSTout::Classe()), EReadError);

    // The classes are known by name from the start of the program.
    for (const char* nom : {"TRESULTAT", "TERREUR", "TERREURANNULATION", "TERREURSTATUT", "ERESULTAT",
                            "ERESULTATANNULATION", "EEXCEPTIONSERIALISABLE"}) {
        // Reading creates objects from the names found in the stream, so each name must lead to
        // something able to instantiate its class, spelled in capitals as it travels.
        EXPECT_TRUE(Supports<IInstanciateur>(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom)))) << nom;
    }
}

// Each result and exception class as it travels, read back and written again to the same bytes.
TEST(Resultat, PinnedFormOfEveryResultAndExceptionClass)
{
    // Returns the pointer it was given so the call can sit inside the write. It takes no
    // ownership: the caller keeps a reference until the write is done.
    const auto sousResultat = [](IResultat* AResultat) {
        AResultat->AjouterSousResultat(CreerRef<TResultat>().get());
        return AResultat;
    };
    struct TCas
    {
        const char* Nom;
        // Written as an object (exceptions) rather than an interface (results).
        bool Objet;
        // Each function builds its own object and writes it before returning, so nothing has to
        // outlive the call.
        std::function<void(IFormatter*)> Ecrire;
        QByteArray Attendu;
    };
    // The expected bytes show what each class adds. A plain result writes just its count of
    // sub-results; errors put their message after the sub-results; exceptions put theirs before
    // the result they carry.
    const TCas cas[] = {
        {"empty result", false,
         [](IFormatter* f) { f->EcrireInterface(Ref<IResultat>(CreerRef<TResultat>()).get(), TFSTout::Classe()); },
         Hexa("09000000") + "TRESULTAT" + Hexa("00000000")},
        {"cancellation holding a result", false,
         [&](IFormatter* f) {
             // Held in a local reference because the helper hands back a bare pointer.
             Ref<IResultat> annulation(CreerRef<TErreurAnnulation>(QStringLiteral("stop")));
             f->EcrireInterface(sousResultat(annulation.get()), TFSTout::Classe());
         },
         Hexa("11000000") + "TERREURANNULATION" + Hexa("01000000") + Hexa("09000000") + "TRESULTAT" + Hexa("00000000") +
             Hexa("04000000") + "stop"},
        {"error with a status, which does not travel", false,
         [](IFormatter* f) {
             // After the name come a zero count and the message "x", with no trace of members 2
             // and 6. An error read back therefore has lost its status, and still writes the same
             // bytes.
             Ref<IResultat> statut(CreerRef<TErreurStatut>(QStringLiteral("x"), TypeStatutErreur{2, 6}));
             f->EcrireInterface(statut.get(), TFSTout::Classe());
         },
         Hexa("0D000000") + "TERREURSTATUT" + Hexa("00000000") + Hexa("01000000") + "x"},
        {"serialisable exception", true,
         [](IFormatter* f) {
             EExceptionSerialisable e(QStringLiteral("m"));
             f->EcrireObjet(&e, TFSTout::Classe());
         },
         Hexa("16000000") + "EEXCEPTIONSERIALISABLE" + Hexa("01000000") + "m"},
        {"exception carrying an error", true,
         [](IFormatter* f) {
             // The message appears twice in the expected bytes, once as the exception's own and
             // once as that of the error inside it.
             EResultat e{Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("é")))};
             f->EcrireObjet(&e, TFSTout::Classe());
         },
         Hexa("09000000") + "ERESULTAT" + Hexa("02000000 C3A9") + Hexa("07000000") + "TERREUR" + Hexa("00000000") +
             Hexa("02000000 C3A9")},
        {"exception without a result", true,
         [](IFormatter* f) {
             // With no result to write, the place is still filled by the name NIL, so the reader
             // finds the same sequence in both cases.
             EResultat e(QStringLiteral("m"));
             f->EcrireObjet(&e, TFSTout::Classe());
         },
         Hexa("09000000") + "ERESULTAT" + Hexa("01000000") + "m" + Hexa("03000000") + "NIL"},
        {"cancellation exception", true,
         [](IFormatter* f) {
             EResultatAnnulation e{Ref<IResultat>(CreerRef<TErreurAnnulation>(QStringLiteral("a")))};
             f->EcrireObjet(&e, TFSTout::Classe());
         },
         Hexa("13000000") + "ERESULTATANNULATION" + Hexa("01000000") + "a" + Hexa("11000000") + "TERREURANNULATION" +
             Hexa("00000000") + Hexa("01000000") + "a"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TBanc ecriture;
        c.Ecrire(ecriture.F());
        // Compared as spaced hexadecimal text so that a failure shows which byte differs.
        EXPECT_EQ(ecriture.Flux.Octets().toHex(' ').toStdString(), c.Attendu.toHex(' ').toStdString());

        // Reading starts from the expected bytes, not from those just written, so the two
        // directions are checked independently.
        TBanc lecture(c.Attendu);
        TBanc reecriture;
        // Objects and interfaces go through different calls and are held differently: the object
        // read is owned here, the interface is kept by a counted reference.
        if (c.Objet) {
            TObjetPossede<TObject> lu(lecture.F()->LireObjet(TFSTout::Classe()));
            reecriture.F()->EcrireObjet(lu.get(), TFSTout::Classe());
        } else {
            Ref<IInterface> lu = lecture.F()->LireInterface(TFSTout::Classe());
            reecriture.F()->EcrireInterface(lu.get(), TFSTout::Classe());
        }
        EXPECT_EQ(lecture.Flux.Restant(), 0);
        EXPECT_EQ(reecriture.Flux.Octets().toHex(' ').toStdString(), c.Attendu.toHex(' ').toStdString());
    }
}

TEST(Resultat, WrappingUnderAParentResult)
{
    EResultat e{Ref<IResultat>(Erreur(QStringLiteral("disque plein")))};
    Ref<IResultat> parent = Erreur(QStringLiteral("Sauvegarde impossible"));
    // The order is turned over: the parent becomes the result the exception carries and gives it
    // its message, and the former result becomes a child of that parent.
    e.AjouterResultatParent(parent);
    EXPECT_EQ(e.Message(), QStringLiteral("Sauvegarde impossible"));
    EXPECT_EQ(e.Resultat().get(), parent.get());
    EXPECT_EQ(Messages(parent->GetSousResultats()), QStringList{"disque plein"});
    // A null parent changes nothing; the previous wrapping stays.
    e.AjouterResultatParent(nullptr);
    EXPECT_EQ(e.Resultat().get(), parent.get());
}

TEST(Resultat, AResultHoldingItselfIsRefusedAndTheTreeStaysAsItWas)
{
    // A > B > C, and A > D > C: C is shared by two branches.
    struct TArbre
    {
        // Members are initialised before the constructor body runs, so the four errors exist when
        // the links are made.
        Ref<IErreur> A = Erreur(QStringLiteral("A"));
        Ref<IErreur> B = Erreur(QStringLiteral("B"));
        Ref<IErreur> C = Erreur(QStringLiteral("C"));
        Ref<IErreur> D = Erreur(QStringLiteral("D"));
        TArbre()
        {
            A->AjouterSousResultat(B.get());
            B->AjouterSousResultat(C.get());
            A->AjouterSousResultat(D.get());
            D->AjouterSousResultat(C.get());
        }
    };
    struct TCas
    {
        const char* Nom;
        std::function<void(TArbre&)> Ajout;
    };
    const TCas cas[] = {
        {"itself", [](TArbre& t) { t.A->AjouterSousResultat(t.A.get()); }},
        {"itself, from the child's side", [](TArbre& t) { t.B->AjouterA(t.B.get()); }},
        {"its parent", [](TArbre& t) { t.B->AjouterSousResultat(t.A.get()); }},
        {"its grandparent, through the shared branch", [](TArbre& t) { t.C->AjouterSousResultat(t.A.get()); }},
        {"its parent, from the parent's side", [](TArbre& t) { t.D->AjouterA(t.C.get()); }},
        {"gathered under an error it holds",
         [](TArbre& t) {
             // A copy of the reference is passed because the call may replace its target. As C is
             // already set it serves as the heading, and A would go under C, which A holds.
             Ref<IErreur> cible = t.C;
             t.A->AjouterDansErreur(cible, QStringLiteral("titre"));
         }},
        {"wrapped under a result it holds",
         [](TArbre& t) {
             // The exception carries A, so taking B as parent would put A under B, although B is
             // already below A.
             EResultat e{Ref<IResultat>(t.A)};
             e.AjouterResultatParent(Ref<IResultat>(t.B));
         }},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new tree for each case, so a link wrongly accepted in one cannot disturb the next.
        TArbre arbre;
        try {
            c.Ajout(arbre);
            ADD_FAILURE() << "the cycle was accepted";
        } catch (const EArgumentException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Un résultat ne peut pas figurer parmi ses propres sous-résultats"));
        }
        // The refusal must come before a link is made. The counts are those of the untouched tree:
        // A has B and D, B and D have C, and C has none.
        for (const Ref<IErreur>& r : {arbre.A, arbre.B, arbre.C, arbre.D}) {
            EXPECT_EQ(r->NbSousResultats(), r == arbre.A ? 2 : r == arbre.C ? 0 : 1) << r->GetMessage().toStdString();
        }
        // C is listed once per branch that holds it, which also shows that the walk still ends.
        EXPECT_EQ(FormaterResultat(arbre.A.get()), QStringLiteral("A\r\n\r\nDétail :\r\n\r\nB\r\nC\r\nD\r\nC"));
    }
}

TEST(Resultat, ASharedSubResultIsNoCycle)
{
    // Sharing is allowed as long as no result can reach itself. The common error hangs under B,
    // under C and directly under A, and B also hangs under a second root.
    Ref<IErreur> commun = Erreur(QStringLiteral("disque plein"));
    Ref<IErreur> b = Erreur(QStringLiteral("B"), {commun});
    Ref<IErreur> c = Erreur(QStringLiteral("C"), {commun});
    Ref<IErreur> a = Erreur(QStringLiteral("A"), {b, c});
    // The same result twice under one parent, and a branch of A under another root.
    a->AjouterSousResultat(commun.get());
    Ref<IErreur> autre = Erreur(QStringLiteral("autre"), {b});
    // A root over A takes it whole, and A still takes new results below.
    Ref<IErreur> racine = Erreur(QStringLiteral("racine"), {a, autre});
    // Added once, this detail shows up wherever the shared error does: four times in the walk
    // below, three under A and one under "autre".
    commun->AjouterSousResultat(Erreur(QStringLiteral("détail")).get());
    EXPECT_EQ(Messages(racine->GetTousSousResultats()),
              QStringList({"A", "B", "disque plein", "détail", "C", "disque plein", "détail", "disque plein", "détail",
                           "autre", "B", "disque plein", "détail"}));
    EXPECT_TRUE(FormaterResultat(racine.get()).endsWith(QStringLiteral("\r\nautre\r\nB\r\ndisque plein\r\ndétail")));
    // The shared result still refuses what holds it, from either branch.
    EXPECT_THROW(commun->AjouterSousResultat(c.get()), EArgumentException);
    // The check has to look through the whole tree, since the root is several levels above the
    // shared error.
    EXPECT_THROW(commun->AjouterSousResultat(racine.get()), EArgumentException);
}

TEST(FormatageResultat, TextAndDisplay)
{
    Ref<IErreur> simple = Erreur(QStringLiteral("Erreur"));
    // Without sub-results the text is the message alone, with no detail section.
    EXPECT_EQ(FormaterResultat(simple.get()), QStringLiteral("Erreur"));
    // The detail lists the sub-results one per line in the order of the walk. Depth is not shown:
    // "champ" stands level with its parent "ligne 3".
    Ref<IErreur> arbre =
        Erreur(QStringLiteral("Import"), {Erreur(QStringLiteral("ligne 3"), {Erreur(QStringLiteral("champ"))}),
                                          Erreur(QStringLiteral("ligne 9"))});
    EXPECT_EQ(FormaterResultat(arbre.get()),
              QStringLiteral("Import\r\n\r\nDétail :\r\n\r\nligne 3\r\nchamp\r\nligne 9"));

    auto gestion = CreerRef<TGestionEssai>();
    auto pile = CreerRef<TPileGestionMessageSimple>(gestion.get());
    // The display looks up its handler in this global dictionary, so the registration affects
    // later code until it is removed.
    TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, pile);
    EXPECT_EQ(AfficherResultat(arbre.get(), QStringLiteral("Titre"), true), 1);
    EXPECT_EQ(gestion->Texte, FormaterResultat(arbre.get()));
    EXPECT_EQ(gestion->Titre, QStringLiteral("Titre"));
    // The kind of notice follows the result: an error gives the error notice, the plain result
    // further down the ordinary one.
    EXPECT_EQ(gestion->Genre, GMS_NoticeErreur);
    EXPECT_EQ(gestion->Boutons, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK});
    AfficherResultat(CreerRef<TResultat>().get(), QString(), false);
    EXPECT_EQ(gestion->Genre, GMS_Notice);

    // A cancellation asked to stay silent shows nothing; otherwise it shows.
    Ref<IResultat> annulation = CreerRef<TErreurAnnulation>(QStringLiteral("annulé"));
    // Reset because the two displays above were already counted.
    gestion->Nombre = 0;
    // The answer is 1 although nothing was shown, the same as the handler would give, so the
    // counter is what tells the cases apart.
    EXPECT_EQ(AfficherResultat(annulation.get(), QString(), true), 1);
    EXPECT_EQ(gestion->Nombre, 0);
    AfficherResultat(annulation.get(), QString(), false);
    EXPECT_EQ(gestion->Nombre, 1);
    // Must come before the last check, which needs the dictionary without a handler.
    TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);

    // No handler: 6, as for any notice.
    EXPECT_EQ(AfficherResultat(simple.get(), QString(), false), 6);
}

} // namespace orv
