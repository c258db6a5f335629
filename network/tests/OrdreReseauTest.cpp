/*
 * Checks how orders are executed, written to bytes and read back. Executing an order either runs
 * its Traiter here or hands it to an interlocutor, whose test double writes the order down in
 * request mode at that very moment. The bytes then go through a factory that makes only the
 * classes listed with it, in request mode or in answer mode. Expected bytes are built by hand from
 * length-prefixed names and raw integers, so a change of wire format shows here. Most reading
 * tests share one factory filled on first use; those that check the listing itself build their
 * own.
 */
#include "network/OrdreReseau.h"
#include "network/FabriqueOrdresReseau.h"

#include "serialisation/BinaryFormatter.h"
#include "serialisation/ContexteSerialisation.h"
#include "serialisation/Erreur.h"
#include "serialisation/tests/BancBinaire.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// An order with a request field and an answer field; Traiter answers from the request, and
// raises for a negative value.
class TOrdreEssai : public TOrdreReseau
{
    ORV_CLASSE(TOrdreEssai, TOrdreReseau)
public:
    // Both constructors count, and nothing counts down: a test compares Instances before and after
    // a refused read to prove that no object was made, not even one destroyed at once.
    // TOrdreEssaiDerive inherits these constructors, so its objects count too.
    explicit TOrdreEssai(bool AAutoLiberation = false) : TOrdreReseau(AAutoLiberation) { ++Instances; }
    explicit TOrdreEssai(IInterlocuteur* AInterlocuteur) : TOrdreReseau(AInterlocuteur) { ++Instances; }

    // The base part goes first, then Valeur: a request is the class name, the answer-awaited byte,
    // then the four bytes of Valeur. Swapping the two calls would change the bytes that
    // RequestAndAnswerModesRoundTrip expects.
    void TransfererModeRequete(TChampsPersistants& A) override
    {
        TOrdreReseau::TransfererModeRequete(A);
        A.Champ(QStringLiteral("Valeur"), Valeur);
    }
    // Only Texte follows the base part, which carries the result. Valeur is not sent back, so an
    // order read in answer mode keeps its initial 0 there.
    void TransfererModeReponse(TChampsPersistants& A) override
    {
        TOrdreReseau::TransfererModeReponse(A);
        A.Champ(QStringLiteral("Texte"), Texte);
    }
    void Traiter(Ref<IResultat>& AReponse) override
    {
        // Counted before the throw, so that a run that raises is still seen as a run.
        ++Traitements;
        if (Valeur < 0)
            throw Exception(QStringLiteral("valeur négative"));
        // With Valeur 4, Texte becomes "8" and the answer is the error "erreur 4". With 0, Texte
        // is "0" and the answer is empty, which is how an order without a result is played.
        Texte = QString::number(Valeur * 2);
        AReponse =
            Valeur == 0 ? Ref<IResultat>() : Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("erreur %1").arg(Valeur)));
    }

    int32_t Valeur = 0;
    QString Texte;
    int Traitements = 0;
    static inline int Instances = 0;
};

// Adds nothing to its parent but its own class name, which is what the factory looks up: it shows
// that listing a class does not list its descendants.
class TOrdreEssaiDerive : public TOrdreEssai
{
    ORV_CLASSE(TOrdreEssaiDerive, TOrdreEssai)
public:
    using TOrdreEssai::TOrdreEssai;
};

// A command, unlike a plain order, does not wait for its answer when sent asynchronously; the
// first test compares the two kinds. It has no field of its own, so its written form is the base
// part alone.
class TCommandeEssai : public TCommandeReseau
{
    ORV_CLASSE(TCommandeEssai, TCommandeReseau)
public:
    using TCommandeReseau::TCommandeReseau;
    void Traiter(Ref<IResultat>& AReponse) override { AReponse = nullptr; }
};

// A distinct exception class, so that a test can tell whether the class itself survives the trip
// and not just the message. FabriqueEssai declares it before any read made through Lire.
class EEssaiOrdre : public EExceptionSerialisable
{
    ORV_CLASSE(EEssaiOrdre, EExceptionSerialisable)
public:
    using EExceptionSerialisable::EExceptionSerialisable;
};

// A network interlocutor that keeps, for each send, the behaviour, the flags and the request
// bytes of the order as they are at that moment.
class TInterlocuteurEssaiOrdre : public TObjetInterfacable,
                                 public IInterlocuteur,
                                 public IComportementSynchrone,
                                 public IComportementAsynchrone
{
    ORV_CLASSE(TInterlocuteurEssaiOrdre, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInterlocuteur, IComportementSynchrone, IComportementAsynchrone)
public:
    TInterlocuteurEssaiOrdre() : TObjetInterfacable(true) {}

    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override { AContexte = nullptr; }
    void SetContexteSerialisation(IContexteSerialisation*) override {}
    TListeProxiesServicesInvocables* GetListeProxiesCourante() override { return nullptr; }
    int32_t GetIdentifiant() override { return 7; }
    TClass GetComportementParDefaut() override { return ComportementParDefaut; }
    void SetComportementParDefaut(TClass AComportement) override { ComportementParDefaut = AComportement; }
    TListeProxiesServicesInvocables* GetListeProxies(const TGUID&) override { return nullptr; }
    void AjouterListeProxies(TListeProxiesServicesInvocables*) override {}
    void SupprimerListeProxies(TListeProxiesServicesInvocables*) override {}

    // The order is written here, during the send, because Executer puts the answer-awaited byte
    // back afterwards: written later, it would no longer show what the peer receives. Traiter is
    // not run and the answer is left empty.
    void Executer(TOrdreReseau* AOrdre, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override
    {
        TBanc banc;
        banc.F()->EcrireObjet(AOrdre, TFSModeRequete::Classe());
        Requetes.push_back(banc.Flux.Octets());
        Autorisations.push_back(AAutorisationsSpeciales);
        AReponse = nullptr;
    }

    TClass ComportementParDefaut = nullptr;
    // Grows in step with Autorisations: the same index in both is the same send.
    std::vector<QByteArray> Requetes;
    std::vector<int32_t> Autorisations;
};

// An interlocutor that implements no sending behaviour.
class TInterlocuteurMuet : public TObjetInterfacable, public IInterlocuteur
{
    ORV_CLASSE(TInterlocuteurMuet, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInterlocuteur)
public:
    TInterlocuteurMuet() : TObjetInterfacable(true) {}
    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override { AContexte = nullptr; }
    void SetContexteSerialisation(IContexteSerialisation*) override {}
    TListeProxiesServicesInvocables* GetListeProxiesCourante() override { return nullptr; }
    int32_t GetIdentifiant() override { return 3; }
    TClass GetComportementParDefaut() override { return nullptr; }
    void SetComportementParDefaut(TClass) override {}
    TListeProxiesServicesInvocables* GetListeProxies(const TGUID&) override { return nullptr; }
    void AjouterListeProxies(TListeProxiesServicesInvocables*) override {}
    void SupprimerListeProxies(TListeProxiesServicesInvocables*) override {}
};

// A string as the format writes it: four bytes of length in the machine's own order, then the
// characters without a final zero. "NIL" gives 3, 0, 0, 0, N, I, L on a little-endian machine. The
// text stops at its first zero byte, as it comes from a C string.
QByteArray ChaineBinaire(const char* ATexte)
{
    QByteArray octets = QByteArray(ATexte);
    int32_t taille = int32_t(octets.size());
    return QByteArray(reinterpret_cast<const char*>(&taille), 4) + octets;
}

QByteArray EntierOrdreReseau(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

// Each call uses a new bench, so the bytes returned are those of this one write. Writing can
// change the order: a second write of a TNotificationsReseau has no commands left.
QByteArray Ecrire(TOrdreReseau* AOrdre, TypeClasseFormatSerialisation AFormat)
{
    TBanc banc;
    banc.F()->EcrireObjet(AOrdre, AFormat);
    return banc.Flux.Octets();
}

// One factory for the whole run, filled at the first call. What it lists is seen by each test that
// uses it, so a test that needs other permissions makes its own factory instead of adding to this
// one.
TFabriqueOrdresReseau& FabriqueEssai()
{
    static TFabriqueOrdresReseau fabrique;
    static bool initialisee = false;
    if (!initialisee) {
        EExceptionSerialisable::DeclarerMetaInfoClasse(EEssaiOrdre::Classe());
        fabrique.Autoriser(TOrdreEssai::Classe());
        fabrique.Autoriser(TCommandeEssai::Classe());
        fabrique.Autoriser(TOrdreDeclencherException::Classe());
        fabrique.Autoriser(TNotificationsReseau::Classe());
        initialisee = true;
    }
    return fabrique;
}

// Reads one order through the shared factory, in state 0 and kind 0, and gives it back as a T that
// the caller owns.
template <class T>
TObjetPossede<T> Lire(const QByteArray& AOctets, TypeClasseFormatSerialisation AFormat,
                      IContexteSerialisation* AContexte = nullptr)
{
    TBanc banc(AOctets);
    banc.F()->SetContexte(AContexte);
    TObjetPossede<TOrdreReseau> ordre = FabriqueEssai().LireOrdre(banc.F(), AFormat, 0, 0);
    // A reader that leaves bytes behind would shift whatever follows in a real stream, so stopping
    // short is a failure even when the fields are right.
    EXPECT_EQ(banc.Flux.GetPosition(), AOctets.size()) << "the order's bytes are read whole";
    auto* type = dynamic_cast<T*>(ordre.get());
    EXPECT_NE(type, nullptr);
    // Both holders would point to the same object: the first must let go before the second takes
    // it, or it would be deleted twice.
    ordre.release();
    return TObjetPossede<T>(type);
}

// A database as a request sees it: here, and a client's copy or not.
class TBaseEssaiOrdre : public TObjetInterfacable, public IBaseDeDonnees
{
    ORV_CLASSE(TBaseEssaiOrdre, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IBaseDeDonnees)
public:
    // AClient is the only thing that varies between two of these bases: it decides whether
    // TRequeteEssai runs here or goes to its interlocutor.
    explicit TBaseEssaiOrdre(bool AClient) : TObjetInterfacable(true), FClient(AClient) {}
    bool EstTemporaire() override { return false; }
    bool EstClient() override { return FClient; }
    bool DebutAcces() override { return true; }
    void FinAcces() override {}

private:
    bool FClient;
};

class TRequeteEssai : public TRequeteReseau
{
    ORV_CLASSE(TRequeteEssai, TRequeteReseau)
public:
    using TRequeteReseau::TRequeteReseau;
    // Base is set by the test before executing; left empty, the request has no local base and is
    // sent.
    Ref<IBaseDeDonnees> GetBaseLocale() override { return Base; }
    void Traiter(Ref<IResultat>& AReponse) override
    {
        ++Traitements;
        AReponse = nullptr;
    }
    Ref<IBaseDeDonnees> Base;
    int Traitements = 0;
};

} // namespace

// The byte the request carries: whether the sender waits, restored after the execution.
TEST(OrdreReseau, AnswerAwaitedByteFollowsTheOrderKindAndTheBehaviour)
{
    struct Cas
    {
        bool Commande;
        TClass Comportement;
        char Octet;
    };
    // The only order that does not wait is a command sent asynchronously; a plain order waits
    // under both behaviours.
    const Cas cas[] = {
        {true, TComportementAsynchrone::Classe(), 0},
        {true, TComportementSynchrone::Classe(), 1},
        {false, TComportementAsynchrone::Classe(), 1},
        {false, TComportementSynchrone::Classe(), 1},
    };
    for (const Cas& c : cas) {
        // A new interlocutor for each case, so that index 0 of its lists is this case's send.
        Ref<TInterlocuteurEssaiOrdre> interlocuteur = CreerRef<TInterlocuteurEssaiOrdre>();
        // The cast gives the two branches a common type: pointers to two sibling classes have none
        // of their own.
        TObjetPossede<TOrdreReseau> ordre(c.Commande
                                              ? static_cast<TOrdreReseau*>(Creer<TCommandeEssai>(interlocuteur.get()))
                                              : Creer<TOrdreEssai>(interlocuteur.get()));
        Ref<IResultat> reponse;
        ordre->Executer(c.Comportement, 0x40, reponse);
        ASSERT_EQ(interlocuteur->Requetes.size(), 1u);
        const QByteArray& octets = interlocuteur->Requetes[0];
        const QByteArray nom = ChaineBinaire(c.Commande ? "TCOMMANDEESSAI" : "TORDREESSAI");
        ASSERT_TRUE(octets.startsWith(nom));
        // The byte stands right after the name. For "TORDREESSAI" that is index 15: four bytes of
        // length and eleven characters.
        EXPECT_EQ(octets[nom.size()], c.Octet) << c.Comportement->Nom.toStdString();
        EXPECT_EQ(interlocuteur->Autorisations[0], 0x40);
        EXPECT_FALSE(ordre->ReponseAttendue()) << "restored after Executer";
    }
}

TEST(OrdreReseau, DefaultBehaviourComesFromTheInterlocutor)
{
    Ref<TInterlocuteurEssaiOrdre> interlocuteur = CreerRef<TInterlocuteurEssaiOrdre>();
    interlocuteur->ComportementParDefaut = TComportementAsynchrone::Classe();
    TObjetPossede<TCommandeEssai> commande(Creer<TCommandeEssai>(interlocuteur.get()));
    Ref<IResultat> reponse;
    // With no behaviour given, the interlocutor's default is used. The single request recorded
    // below shows that the order was sent through it.
    commande->Executer(nullptr, 0, reponse);
    ASSERT_EQ(interlocuteur->Requetes.size(), 1u);

    // No behaviour and no interlocutor: nothing runs, nothing is answered.
    TObjetPossede<TOrdreEssai> seul(Creer<TOrdreEssai>(false));
    seul->Executer(nullptr, 0, reponse);
    EXPECT_FALSE(reponse);
    EXPECT_EQ(seul->Traitements, 0);
}

TEST(OrdreReseau, LocalBehaviourRunsHereEvenOnANetworkInterlocutor)
{
    Ref<TInterlocuteurEssaiOrdre> interlocuteur = CreerRef<TInterlocuteurEssaiOrdre>();
    // The default is set to a sending behaviour on purpose: it shows that the behaviour passed to
    // Executer wins over it.
    interlocuteur->ComportementParDefaut = TComportementSynchrone::Classe();
    TObjetPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(interlocuteur.get()));
    ordre->Valeur = 4;
    Ref<IResultat> reponse;
    ordre->Executer(TComportementLocal::Classe(), 0, reponse);
    EXPECT_TRUE(interlocuteur->Requetes.empty());
    EXPECT_EQ(ordre->Traitements, 1);
    EXPECT_EQ(ordre->Texte, QStringLiteral("8"));
    ASSERT_TRUE(reponse);
    EXPECT_EQ(reponse->GetMessage(), QStringLiteral("erreur 4"));
    // The order keeps the very result it hands out, not an equal one: this is what it later writes
    // in answer mode.
    EXPECT_EQ(ordre->Reponse().get(), reponse.get());
}

TEST(OrdreReseau, BehaviourFailuresAreErrorResults)
{
    Ref<TInterlocuteurMuet> muet = CreerRef<TInterlocuteurMuet>();
    struct Cas
    {
        TClass Comportement;
        QString Message;
    };
    const Cas cas[] = {
        {TComportementSynchrone::Classe(),
         QStringLiteral("Le comportement client serveur TComportementSynchrone n'est pas implémenté par la classe")},
        {TComportementAsynchrone::Classe(),
         QStringLiteral("Le comportement client serveur TComportementAsynchrone n'est pas implémenté par la classe")},
    };
    for (const Cas& c : cas) {
        // The interlocutor lacks the interface that the behaviour needs. The failure comes back as
        // an error result and not as an exception, so a caller has to look at the answer to notice
        // it.
        TObjetPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(static_cast<IInterlocuteur*>(muet.get())));
        Ref<IResultat> reponse;
        ordre->Executer(c.Comportement, 0, reponse);
        ASSERT_TRUE(reponse);
        EXPECT_TRUE(reponse->EstErreur());
        EXPECT_EQ(reponse->GetMessage(), c.Message);
    }

    TObjetPossede<TContexteSerialisation> pasUnOrdre(Creer<TContexteSerialisation>());
    Ref<IResultat> reponse;
    // Called directly with an object that is no order: the class is checked at run time, and the
    // refusal is again a result naming the class received.
    TComportementLocal::Executer(pasUnOrdre.get(), nullptr, 0, reponse);
    ASSERT_TRUE(reponse);
    EXPECT_EQ(reponse->GetMessage(),
              QStringLiteral("L'objet de classe TContexteSerialisation n'est pas un TOrdreReseau"));
}

TEST(OrdreReseau, ExceptionInTraiterPropagatesAndKeepsTheByte)
{
    TObjetPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(false));
    ordre->Valeur = -1;
    Ref<IResultat> reponse;
    // Traiter raises before it sets Texte or the answer, and Executer lets the exception through.
    // The order is left as it was: no answer kept and the awaited byte at its former value.
    EXPECT_THROW(ordre->Executer(TComportementLocal::Classe(), 0, reponse), Exception);
    EXPECT_FALSE(ordre->ReponseAttendue());
    EXPECT_FALSE(ordre->Reponse());
}

// Each class written in each mode reads back whole, with its fields.
TEST(OrdreReseau, RequestAndAnswerModesRoundTrip)
{
    TObjetPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(false));
    ordre->Valeur = 21;
    // The order is written outside any execution, so its answer-awaited byte is 0; then come the
    // four bytes of 21.
    EXPECT_EQ(Ecrire(ordre.get(), TFSModeRequete::Classe()),
              ChaineBinaire("TORDREESSAI") + QByteArray(1, 0) + EntierOrdreReseau(21));
    TObjetPossede<TOrdreEssai> requete =
        Lire<TOrdreEssai>(Ecrire(ordre.get(), TFSModeRequete::Classe()), TFSModeRequete::Classe());
    EXPECT_EQ(requete->Valeur, 21);
    EXPECT_FALSE(requete->ReponseAttendue());

    Ref<IResultat> reponse;
    // Runs the copy that was read, as a receiver would: 21 gives the text "42" and the error
    // "erreur 21". Both must then come back through the answer bytes.
    requete->ExecuterLocalement(reponse);
    const QByteArray octetsReponse = Ecrire(requete.get(), TFSModeReponse::Classe());
    TObjetPossede<TOrdreEssai> lue = Lire<TOrdreEssai>(octetsReponse, TFSModeReponse::Classe());
    EXPECT_EQ(lue->Texte, QStringLiteral("42"));
    ASSERT_TRUE(lue->Reponse());
    EXPECT_TRUE(lue->Reponse()->EstErreur());
    EXPECT_EQ(lue->Reponse()->GetMessage(), QStringLiteral("erreur 21"));

    // No answer travels as "NIL".
    TObjetPossede<TCommandeEssai> commande(Creer<TCommandeEssai>(false));
    EXPECT_EQ(Ecrire(commande.get(), TFSModeReponse::Classe()), ChaineBinaire("TCOMMANDEESSAI") + ChaineBinaire("NIL"));
    TObjetPossede<TCommandeEssai> commandeLue =
        Lire<TCommandeEssai>(Ecrire(commande.get(), TFSModeReponse::Classe()), TFSModeReponse::Classe());
    EXPECT_FALSE(commandeLue->Reponse());
    EXPECT_FALSE(commandeLue->Synchrone());
}

TEST(OrdreReseau, AnswerThatIsNoResultFailsTheReading)
{
    // A serialisable object that is no result, named where the answer stands.
    TObjetPossede<TOrdreEssai> autre(Creer<TOrdreEssai>(false));
    // After the name, answer mode expects a result's class name or "NIL". What stands there is a
    // whole order, well formed, so it is its kind that is refused and not a damaged stream.
    const QByteArray octets = ChaineBinaire("TORDREESSAI") + Ecrire(autre.get(), TFSModeRequete::Classe());
    TBanc banc(octets);
    // Only the failure is checked, not the exception's class.
    EXPECT_ANY_THROW(FabriqueEssai().LireOrdre(banc.F(), TFSModeReponse::Classe(), 0, 0));
}

TEST(OrdreDeclencherException, CarriesAnOrdinaryExceptionAsSerialisable)
{
    // An ordinary exception has no serialisable form, so the order carries an
    // EExceptionSerialisable with the same message. Its original class is lost, as the bytes below
    // show.
    TOrdreDeclencherException ordre(Exception(QStringLiteral("x")), nullptr);
    ASSERT_NE(ordre.ExceptionPortee(), nullptr);
    EXPECT_EQ(ordre.ExceptionPortee()->Message(), QStringLiteral("x"));
    const QByteArray nom = ChaineBinaire("TORDREDECLENCHEREXCEPTION");
    const QByteArray exception = ChaineBinaire("EEXCEPTIONSERIALISABLE") + ChaineBinaire("x");
    EXPECT_EQ(Ecrire(&ordre, TFSModeRequete::Classe()), nom + QByteArray(1, 0) + exception);
    // The exception is written in both modes, after the base part: after the awaited byte in a
    // request, after the empty answer's "NIL" in an answer.
    EXPECT_EQ(Ecrire(&ordre, TFSModeReponse::Classe()), nom + ChaineBinaire("NIL") + exception);
    Ref<IResultat> reponse;
    try {
        ordre.ExecuterLocalement(reponse);
        FAIL() << "the carried exception is raised";
    } catch (const EExceptionSerialisable& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("x"));
    }
}

// The receiver's exception, written in either mode and read back on the sending side, is
// raised there with its class and message.
TEST(OrdreDeclencherException, RaisedAgainWithItsClassOnTheCallersSide)
{
    for (TypeClasseFormatSerialisation mode : {TFSModeRequete::Classe(), TFSModeReponse::Classe()}) {
        // Declared outside the try because only the bytes outlive the handler: the order built
        // there points to the caught exception itself.
        QByteArray octets;
        try {
            throw EEssaiOrdre(QStringLiteral("Refusé par le serveur"));
        } catch (const EEssaiOrdre& e) {
            TOrdreDeclencherException ordre(e, nullptr);
            EXPECT_EQ(ordre.ExceptionPortee(), &e) << "a serialisable exception is carried as it is";
            // Written inside the handler, while the exception that the order refers to still
            // exists.
            octets = Ecrire(&ordre, mode);
        }
        TObjetPossede<TOrdreDeclencherException> lu = Lire<TOrdreDeclencherException>(octets, mode);
        Ref<IResultat> reponse;
        try {
            lu->ExecuterLocalement(reponse);
            FAIL() << "the carried exception is raised";
        } catch (const EEssaiOrdre& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Refusé par le serveur"));
        }
        // The order still owns what it read; raising again gives the same.
        EXPECT_THROW(lu->GetReponseParDefaut(reponse), EEssaiOrdre);
    }
}

TEST(OrdreDeclencherException, OnlyExceptionsAreReadWhereTheExceptionStands)
{
    // An order's class name where the exception is expected: refused before it is made.
    TOrdreDeclencherException ordre(Exception(QStringLiteral("x")), nullptr);
    QByteArray octets = Ecrire(&ordre, TFSModeRequete::Classe());
    const QByteArray exception = ChaineBinaire("EEXCEPTIONSERIALISABLE");
    // The text searched for includes its length prefix, so the position is where the exception's
    // part begins: 4 + 25 + 1 = 30, after the order's name and its awaited byte. A result of -1
    // would mean that the expected form is not there, and the cut below would make no sense.
    const int position = int(octets.indexOf(exception));
    ASSERT_GT(position, 0);
    octets = octets.left(position) + ChaineBinaire("TORDREESSAI") + QByteArray(1, 0) + EntierOrdreReseau(1);
    // Taken just before the read, so that the only order it could count is one made from the
    // spliced name.
    const int avant = TOrdreEssai::Instances;
    TBanc banc(octets);
    EXPECT_THROW(FabriqueEssai().LireOrdre(banc.F(), TFSModeRequete::Classe(), 0, 0), EReadError);
    EXPECT_EQ(TOrdreEssai::Instances, avant);
}

TEST(NotificationsReseau, SendsOnlyTheClientDiffusedCommandsOnce)
{
    // Marked for the file alone, unlike ActionsFichierEtClients: the marks, and not the contents,
    // decide what is sent.
    const TypeActionsCommandeSerialisee fichier{TypeActionCommandeSerialisee::ACS_EcritureDansFichier};
    const uint8_t un[] = {1, 2, 3};
    const uint8_t deux[] = {4, 5, 6, 7, 8};
    const uint8_t trois[] = {9};
    std::vector<TypeCommandeSerialisee> commandes{
        {TByteDynArray(un, 3), fichier},
        {TByteDynArray(deux, 5), ActionsFichierEtClients},
        {TByteDynArray(trois, 1), fichier},
    };
    TObjetPossede<TNotificationsReseau> notifications(Creer<TNotificationsReseau>(false));
    notifications->SetCommandes(commandes);
    const QByteArray nom = ChaineBinaire("TNOTIFICATIONSRESEAU");
    // Of the three commands only the second is sent: a size of 5, then its five bytes. The four
    // bytes of the other two are neither written nor counted in the size.
    EXPECT_EQ(Ecrire(notifications.get(), TFSModeRequete::Classe()),
              nom + QByteArray(1, 0) + EntierOrdreReseau(5) + QByteArray("\x04\x05\x06\x07\x08", 5));
    // The first write used up the commands, so the same order written again announces 0 bytes. A
    // caller that needs the bytes twice must keep them.
    EXPECT_EQ(Ecrire(notifications.get(), TFSModeRequete::Classe()), nom + QByteArray(1, 0) + EntierOrdreReseau(0));
    // The answer is the base part only.
    EXPECT_EQ(Ecrire(notifications.get(), TFSModeReponse::Classe()), nom + ChaineBinaire("NIL"));
}

TEST(NotificationsReseau, WithoutADatabaseInTheContextNothingMoreIsRead)
{
    const QByteArray octets =
        ChaineBinaire("TNOTIFICATIONSRESEAU") + QByteArray(1, 0) + EntierOrdreReseau(2) + QByteArray("\x01\x02", 2);
    Ref<TContexteSerialisation> contexte = CreerRef<TContexteSerialisation>();
    // Two ways of having no database: no context at all, and a context that holds none.
    for (IContexteSerialisation* c :
         {static_cast<IContexteSerialisation*>(nullptr), static_cast<IContexteSerialisation*>(contexte.get())}) {
        TBanc banc(octets);
        banc.F()->SetContexte(c);
        TObjetPossede<TOrdreReseau> ordre = FabriqueEssai().LireOrdre(banc.F(), TFSModeRequete::Classe(), 0, 0);
        auto* notifications = dynamic_cast<TNotificationsReseau*>(ordre.get());
        ASSERT_NE(notifications, nullptr);
        EXPECT_EQ(notifications->FluxRecu().Length(), 0);
        // Reading stops after the awaited byte, at 4 + 20 + 1 = 25, and leaves the size and the
        // two command bytes, six in all. Lire cannot be used here, since it requires the whole
        // input to be read.
        EXPECT_EQ(banc.Flux.GetPosition(), ChaineBinaire("TNOTIFICATIONSRESEAU").size() + 1);
        Ref<IResultat> reponse;
        notifications->Traiter(reponse);
        EXPECT_FALSE(reponse);
    }
}

TEST(NotificationsReseau, NoDiffusionWithoutAnInterlocutor)
{
    // No interlocutor is registered under 1 here: the commands go nowhere, and nothing is raised.
    std::vector<TypeCommandeSerialisee> commandes{{TByteDynArray({1, 2}), ActionsFichierEtClients}};
    EXPECT_NO_THROW(DiffuserCommandesModification(0x20, commandes));
}

// The allow-list: only the classes listed for the state and the kind are made; any other name
// is refused like an unknown one, before anything is created.
TEST(FabriqueOrdresReseau, RefusesEveryClassNotListedBeforeCreatingIt)
{
    TFabriqueOrdresReseau fabrique;
    // Each mask has one bit per value: 0b0110 lists states 1 and 2, and 0b1000 lists kind 3. State
    // and kind must both be listed.
    fabrique.Autoriser(TOrdreEssai::Classe(), 0b0110, 0b1000);
    TObjetPossede<TOrdreEssaiDerive> derive(Creer<TOrdreEssaiDerive>(false));
    TObjetPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(false));
    TObjetPossede<TCommandeEssai> commande(Creer<TCommandeEssai>(false));
    struct Cas
    {
        QByteArray Octets;
        int Etat;
        int Genre;
        bool Cree;
    };
    const Cas cas[] = {
        {Ecrire(ordre.get(), TFSModeRequete::Classe()), 1, 3, true},
        {Ecrire(ordre.get(), TFSModeRequete::Classe()), 2, 3, true},
        {Ecrire(ordre.get(), TFSModeRequete::Classe()), 0, 3, false},  // state not listed
        {Ecrire(ordre.get(), TFSModeRequete::Classe()), 1, 2, false},  // kind not listed
        {Ecrire(ordre.get(), TFSModeRequete::Classe()), 1, 40, false}, // kind out of range
        {Ecrire(ordre.get(), TFSModeRequete::Classe()), -1, 3, false}, // state out of range
        {Ecrire(derive.get(), TFSModeRequete::Classe()), 1, 3, false}, // a descendant is no listed class
        {Ecrire(commande.get(), TFSModeRequete::Classe()), 1, 3, false},
        {ChaineBinaire("TINCONNU") + QByteArray(1, 0), 1, 3, false},
    };
    for (const Cas& c : cas) {
        // Taken anew for each case, since the accepted ones do create an order, and after the
        // orders above that serve to write the bytes.
        const int avant = TOrdreEssai::Instances;
        TBanc banc(c.Octets);
        if (c.Cree) {
            TObjetPossede<TOrdreReseau> lu = fabrique.LireOrdre(banc.F(), TFSModeRequete::Classe(), c.Etat, c.Genre);
            EXPECT_NE(dynamic_cast<TOrdreEssai*>(lu.get()), nullptr);
            continue;
        }
        try {
            fabrique.LireOrdre(banc.F(), TFSModeRequete::Classe(), c.Etat, c.Genre);
            ADD_FAILURE() << "accepted: " << c.Octets.toHex().toStdString();
        } catch (const Exception& e) {
            // A listed class in the wrong state, a descendant and an unknown name get the same
            // opening words, so the refusal does not tell them apart.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Les méta-informations de nom \"")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(TOrdreEssai::Instances, avant) << "nothing is created";
    }
}

TEST(FabriqueOrdresReseau, CutOrOversizedNamesAreRefused)
{
    TFabriqueOrdresReseau fabrique;
    fabrique.Autoriser(TOrdreEssai::Classe());
    // In turn: nothing at all, a length cut to three of its four bytes, a length far beyond the
    // eleven characters that follow, a negative length, and a good name with nothing after it.
    const QByteArray cas[] = {
        QByteArray(),
        QByteArray("\x0B\x00\x00", 3),
        EntierOrdreReseau(0x7FFFFFFF) + QByteArray("TORDREESSAI"),
        EntierOrdreReseau(-5) + QByteArray("TORDREESSAI"),
        ChaineBinaire("TORDREESSAI"), // the answer-awaited byte is missing
    };
    for (const QByteArray& octets : cas) {
        TBanc banc(octets);
        EXPECT_THROW(fabrique.LireOrdre(banc.F(), TFSModeRequete::Classe(), 0, 0), Exception)
            << octets.toHex().toStdString();
    }
}

TEST(FabriqueOrdresReseau, ANameFarBeyondAnyClassesIsRefusedWithoutBeingDecoded)
{
    // A frame of a few hundred kilobytes inflates to a name of hundreds of megabytes: decoded,
    // then copied into its report, it held the loop for seconds.
    TFabriqueOrdresReseau fabrique;
    fabrique.Autoriser(TOrdreEssai::Classe());
    const QByteArray nom(4 * 1024 * 1024, 'A');
    const QByteArray octets = EntierOrdreReseau(int32_t(nom.size())) + nom + QByteArray(1, 0);
    TBanc banc(octets);
    try {
        fabrique.LireOrdre(banc.F(), TFSModeRequete::Classe(), 0, 0);
        ADD_FAILURE() << "an unknown name is refused";
    } catch (const Exception& e) {
        // The report stays under twice the bound although the name has four million characters: it
        // cannot contain the name whole.
        EXPECT_LT(e.Message().size(), 2 * TFabriqueOrdresReseau::LongueurMaxNomLu);
    }
    // A name within the bound is read as it was.
    TBanc juste(ChaineBinaire(QByteArray(TFabriqueOrdresReseau::LongueurMaxNomLu, 'B').constData()));
    try {
        // Exactly at the bound the name is still read, and is refused only as unknown, with its
        // full text in the report. No awaited byte follows it: the refusal comes first.
        fabrique.LireOrdre(juste.F(), TFSModeRequete::Classe(), 0, 0);
        ADD_FAILURE() << "an unknown name is refused";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString(TFabriqueOrdresReseau::LongueurMaxNomLu, u'B')));
    }
}

TEST(FabriqueOrdresReseau, OnlyOrderClassesCanBeListed)
{
    TFabriqueOrdresReseau fabrique;
    EXPECT_THROW(fabrique.Autoriser(TErreur::Classe()), EArgumentException);
    EXPECT_THROW(fabrique.Autoriser(nullptr), EArgumentException);
    fabrique.Autoriser(TOrdreEssai::Classe(), 0b1, 0b1);
    // A second call for the same class adds to the first. The masks are joined separately, giving
    // states 0 and 1 and kinds 0 and 1, so the lookup of state 1 with kind 0 below succeeds
    // although neither call listed that pair.
    fabrique.Autoriser(TOrdreEssai::Classe(), 0b10, 0b10);
    EXPECT_EQ(fabrique.ClasseAutorisee(QStringLiteral("TOrdreEssai"), 1, 0), TOrdreEssai::Classe());
    // Names are compared without regard to case, which the upper-case names on the wire rely on.
    EXPECT_EQ(fabrique.ClasseAutorisee(QStringLiteral("tordreessai"), 0, 1), TOrdreEssai::Classe());
    EXPECT_EQ(fabrique.ClasseAutorisee(QStringLiteral("TOrdreEssai"), 2, 0), nullptr);
}

// Every order is looked up several times in a row: whatever was found before, each name finds its
// own class or none.
TEST(FabriqueOrdresReseau, LookupsInAnyOrderFindTheirOwnClass)
{
    TFabriqueOrdresReseau fabrique;
    // Each class is listed in a state where the other is not, so a lookup that returned the
    // previous find without checking its name and state would show.
    fabrique.Autoriser(TOrdreEssai::Classe(), 0b1, TFabriqueOrdresReseau::TousLesGenres);
    fabrique.Autoriser(TRequeteEssai::Classe(), 0b10, TFabriqueOrdresReseau::TousLesGenres);
    struct Cas
    {
        const char16_t* Nom;
        int Etat;
        TClass Classe;
    };
    // The order of the rows matters: a hit is followed by the same name, by names one letter
    // shorter and longer, then by the same name in a state where it is not listed. Each would
    // expose a remembered result reused wrongly.
    const Cas cas[] = {
        {u"TOrdreEssai", 0, TOrdreEssai::Classe()},
        {u"TOrdreEssai", 0, TOrdreEssai::Classe()},
        {u"TOrdreEssa", 0, nullptr},
        {u"TOrdreEssaiX", 0, nullptr},
        {u"TOrdreEssai", 1, nullptr},
        {u"TRequeteEssai", 1, TRequeteEssai::Classe()},
        {u"tordreessai", 0, TOrdreEssai::Classe()},
        {u"TRequeteEssai", 0, nullptr},
        {u"TOrdreÉssai", 0, nullptr},
        {u"", 0, nullptr},
        {u"TRequeteEssai", 1, TRequeteEssai::Classe()},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(fabrique.ClasseAutorisee(QString::fromUtf16(c.Nom), c.Etat, 0), c.Classe)
            << QString::fromUtf16(c.Nom).toStdString() << " in state " << c.Etat;
    }
}

// A request whose base is here runs here when no behaviour is asked; otherwise it goes to its
// interlocutor like any order.
TEST(RequeteReseau, RunsHereWhenItsBaseIsHere)
{
    struct Cas
    {
        bool AvecBase;
        bool BaseClient;
        TClass Comportement;
        bool Locale;
    };
    // Only a base that is no client's copy, with no behaviour asked, runs here. In the last row
    // the base is here too, but the behaviour asked for wins and the request is sent.
    const Cas cas[] = {
        {true, false, nullptr, true},
        {true, true, nullptr, false},
        {false, false, nullptr, false},
        {true, false, TComportementAsynchrone::Classe(), false},
    };
    for (const Cas& c : cas) {
        Ref<TInterlocuteurEssaiOrdre> interlocuteur = CreerRef<TInterlocuteurEssaiOrdre>();
        // Gives the requests without a behaviour somewhere to go when they are not run here;
        // otherwise they would do nothing, as an order with neither behaviour nor interlocutor
        // does.
        interlocuteur->ComportementParDefaut = TComportementSynchrone::Classe();
        TObjetPossede<TRequeteEssai> requete(Creer<TRequeteEssai>(static_cast<IInterlocuteur*>(interlocuteur.get())));
        if (c.AvecBase)
            requete->Base = Ref<IBaseDeDonnees>(CreerRef<TBaseEssaiOrdre>(c.BaseClient));
        Ref<IResultat> reponse;
        requete->Executer(c.Comportement, 0, reponse);
        EXPECT_EQ(requete->Traitements, c.Locale ? 1 : 0);
        // Checked together with the count of local runs: one of the two moves and the other does
        // not, so a request is neither lost nor both run and sent.
        EXPECT_EQ(interlocuteur->Requetes.size(), c.Locale ? 0u : 1u);
    }
}

} // namespace orv

