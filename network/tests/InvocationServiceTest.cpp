/*
 * Follows a service call from a proxy to the service and back within one program. In the
 * InvocationService fixture the proxy encodes the call, the network invoker wraps it in an order,
 * the loopback hands it to the serving interlocutor, and the service works on a test database
 * under a transaction, settled before the answer returns. The other tests take single pieces:
 * orders prepared, copied and freed in slices on worker threads, proxies lacking an invoker or an
 * implementation, and managers tying notification proxies to handlers. Several tests borrow
 * process-wide state, the interface registry, and must give it back.
 */
#include "network/BufferDynamique.h"
#include "network/ChiffrementClientServeur.h"
#include "network/CommuniquantBoucleLocale.h"
#include "network/FabriqueOrdresReseau.h"
#include "network/Interlocuteur.h"
#include "network/NetInvocateurNotifications.h"
#include "network/OrdreInvocationService.h"
#include "network/OrdresReseau.h"
#include "network/ProxyServiceInvocable.h"
#include "network/TramesReseau.h"

#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/ContexteSerialisation.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/BancBinaire.h"
#include "tables/file/CommandeNotification.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/NetDonneeNotification.h"
#include "tables/file/tests/NetBaseTransEssai.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <thread>

namespace orv {

// Creer: one group made, its trace out, its article number as the result.
#define ORV_METHODES_IServiceAppelsEssai(METHODE)                                                                      \
    METHODE(ccStdCall, int32_t, Creer, (const, QString, ANom), (out, QString, ATrace))                                 \
    METHODE(ccStdCall, void, CreerPuisEchouer, (const, QString, ANom))                                                 \
    METHODE(ccStdCall, QString, Echo, (const, QString, ATexte))                                                        \
    METHODE(ccSafeCall, void, CreerPuisEchouerSafecall, (const, QString, ANom))
// Methods are numbered in the order of the macro, after the three of IInterface: Creer is 3,
// CreerPuisEchouer 4, Echo 5 and CreerPuisEchouerSafecall 6. These numbers travel in the orders
// and are written out in the tests, so a method inserted in the middle would shift them.
struct IServiceAppelsEssai : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceAppelsEssai, IInterface, "{6C1F0E2D-3B4A-4958-8776-A5B4C3D2E1F0}")
};

// Its only method has neither an output nor a result, which is what allows a proxy of it to be
// called without waiting for an answer.
#define ORV_METHODES_IServiceSansRetourEssai(METHODE) METHODE(ccStdCall, void, Noter, (const, QString, ATexte))
struct IServiceSansRetourEssai : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceSansRetourEssai, IInterface, "{6C1F0E2D-3B4A-4958-8776-A5B4C3D2E1F1}")
};

namespace {

// Built from the interface's type information. The proxy that encodes and the one that serves both
// use it, so they agree on the signatures by construction.
Ref<IInfoServiceInvocable> Description()
{
    return Ref<IInfoServiceInvocable>(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceAppelsEssai>>()));
}

class TServiceAppelsEssai : public TServiceInvocable, public IServiceAppelsEssai
{
    ORV_CLASSE(TServiceAppelsEssai, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceAppelsEssai)
public:
    TServiceAppelsEssai(TListeProxiesServicesInvocables* AListe, TNetBaseTransEssai* ABase)
        : TServiceInvocable(AListe), FBase(ABase)
    {}

    int32_t Creer(const QString& ANom, QString& ATrace) override
    {
        // Counted before anything else, so that a call that fails later still counts as having
        // reached the service.
        ++Appels;
        TypeGroupeEssai groupe{0, ANom};
        const uint32_t numero = FBase->Groupes()->CreerArticle(groupe);
        ATrace = QStringLiteral("créé ") + ANom;
        return int32_t(numero);
    }
    // Creates the group before raising, so the base has already changed when the exception leaves.
    // Only the cancelling of the transaction can make the group disappear again, which is what the
    // tests look for.
    void CreerPuisEchouer(const QString& ANom) override
    {
        QString trace;
        Creer(ANom, trace);
        throw Exception(QStringLiteral("refusé par le service"));
    }
    QString Echo(const QString& ATexte) override
    {
        ++Appels;
        return ATexte;
    }
    // Does the same work as CreerPuisEchouer; only the calling convention declared in the macro
    // differs, and with it the way the failure travels back.
    void CreerPuisEchouerSafecall(const QString& ANom) override { CreerPuisEchouer(ANom); }

    int Appels = 0;

protected:
    void DeclarerProxies() override
    {
        // Offered to every kind of client, but with false for the call without waiting, since
        // Creer and Echo have something to give back.
        RecenserProxy(CreerRef<TProxyGeneriqueServiceInvocable>(Description().get(), TypesClientTous, false).get());
    }

private:
    // Borrowed: the fixture's Paire owns the base and outlives the service.
    TNetBaseTransEssai* FBase;
};

// The annex data the calling side sends.
class TGestionAnnexesEssai : public TObjetInterfacable, public IGestionDonneesAnnexes
{
    ORV_CLASSE(TGestionAnnexesEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionDonneesAnnexes)
public:
    TGestionAnnexesEssai() : TObjetInterfacable(true) {}
    // Reads Donnees at the time of the call, so a test changes what accompanies the next call just
    // by assigning the field.
    void GetDonneesAnnexes(TByteDynArray& ADonnees) override { ADonnees = Donnees; }
    // The calling side only supplies annex data. Transactions are opened by the other manager, the
    // one set on the serving list.
    void OuvrirTransaction(TOpenArray<uint8_t>, Ref<ITransactionBase>& ATransaction) override
    {
        ATransaction = nullptr;
    }
    void FermerTransaction(const Ref<ITransactionBase>&, bool) override {}
    TByteDynArray Donnees;
};

TByteDynArray OctetsInvocation(const QByteArray& ATexte)
{
    return TByteDynArray(reinterpret_cast<const uint8_t*>(ATexte.constData()), int32_t(ATexte.size()));
}

// Takes the four bytes as they lie in memory: on a little-endian machine 5 gives 05 00 00 00.
QByteArray Entier(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

// The length counts UTF-8 bytes, not characters: "créé Profs" has 10 characters but is preceded by
// 12.
QByteArray Chaine(const char* AUtf8)
{
    return Entier(int32_t(QByteArray(AUtf8).size())) + QByteArray(AUtf8);
}

// The serving side (a base, its list with the annex-data manager over it, the service, the
// interlocutor orders run on) and the calling side (an interlocutor sending through the
// loopback, the network invoker and a generic proxy of the service), in one program.
struct InvocationService : ::testing::Test
{
    QTemporaryDir Dossier;
    // The order of these members matters. Paire is built from Instanciateur and Base is read from
    // Paire; at destruction the order is reversed, so the list and the service go before the
    // database they work on.
    Ref<TInstanciateurBaseTransEssai> Instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    TPaireBasesTransEssai Paire{Instanciateur};
    TNetBaseTransEssai* Base = Paire.Base.get();
    TListeProxiesServicesInvocables Liste;
    Ref<TServiceAppelsEssai> Implementation;
    Ref<IInterlocuteur> Distant;
    Ref<TCommuniquantBoucleLocale> Boucle;
    Ref<IInterlocuteur> Local;
    Ref<TGestionAnnexesEssai> Annexes = CreerRef<TGestionAnnexesEssai>();
    Ref<IProxyServiceInvocable> Proxy;
    Ref<IServiceAppelsEssai> Service;

    void SetUp() override
    {
        // The call answers something true when the base could not be created, hence the negative
        // assertion. Being an ASSERT, it ends SetUp there.
        ASSERT_FALSE(CreerBaseJournalisee(Base, Dossier.filePath(QStringLiteral("base"))));
        // This manager interprets the annex data that arrives and puts the transaction around the
        // service's work, so it has to be in place before the first call.
        Liste.SetGestionDonneesAnnexes(CreerRef<TGestionDonneesAnnexesBaseXi>(Paire.BaseXi.get()).get());
        Implementation = CreerRef<TServiceAppelsEssai>(&Liste, Base);
        Distant = Ref<IInterlocuteur>(CreerRef<TInterlocuteur>(IdentifiantInterlocuteurDiffusion, nullptr));
        Distant->AjouterListeProxies(&Liste);
        Boucle = CreerRef<TCommuniquantBoucleLocale>(Distant.get());
        Boucle->FabriqueDistante().Autoriser(TOrdreInvocationService::Classe());
        Local = CreerInterlocuteurClientUnique(IdentifiantInterlocuteurDiffusion, Boucle.get(), TransportTcp, 1);
        // A second proxy from the same description, distinct from the one the service registered
        // in Liste. It is given an invoker and no implementation, so its calls have no choice but
        // to go through the loopback.
        Proxy = Ref<IProxyServiceInvocable>(
            CreerRef<TProxyGeneriqueServiceInvocable>(Description().get(), TypesClientTous, false));
        // The invoker is told the network identity of Liste, which it writes into the order;
        // Distant uses it to find the list in which to look for the service.
        Proxy->SetInvocateur(
            CreerRef<TInvocateurServiceReseau>(Local.get(), Liste.GetIdentifiantReseau(), Annexes.get()).get());
        Service = Supports<IServiceAppelsEssai>(Proxy.get());
    }
    void TearDown() override
    {
        // The proxy and its interface are released first, then Liste is taken out of the
        // interlocutor and emptied. Liste is a plain member, not a counted object, so no
        // interlocutor may still point to it when the fixture goes.
        Service = nullptr;
        Proxy = nullptr;
        Distant->SupprimerListeProxies(&Liste);
        Liste.Vider();
    }

    // Asks the base directly instead of going through the service, so it sees what the transaction
    // really left. Article numbers start at 1, which leaves 0 free to mean not found.
    bool GroupeExiste(const QString& ANom) const
    {
        return Base->Groupes()->ParNom->Chercher(TypeGroupeEssai{0, ANom}) != 0;
    }

    // An order of the calling side's own making, sent and answered through the loopback.
    void Envoyer(const TGUID& AListe, const TGUID& AService, int32_t AIndice, const QByteArray& AParametres,
                 const QByteArray& AAnnexes)
    {
        // Goes round the proxy, which can only encode well-formed calls, so that a test may choose
        // any list, service, index, parameters and annex data.
        TObjetPossede<TOrdreInvocationService> ordre(Creer<TOrdreInvocationService>(
            Local.get(), AListe, AService, AIndice, OctetsInvocation(AParametres), OctetsInvocation(AAnnexes)));
        Ref<IResultat> reponse;
        // Synchronous, so that a refusal on the serving side has come back and been raised here
        // before Envoyer returns. The answer itself is not looked at.
        ordre->Executer(TComportementSynchrone::Classe(), 0, reponse);
    }
};

} // namespace

TEST_F(InvocationService, ARealCallRunsOnTheFarBaseAndCommitsWithItsOutputsInReverseOrder)
{
    ASSERT_TRUE(Service);
    QString trace;
    // 1 is the article number of the first group in a new base, and comes back as the result of
    // the call.
    EXPECT_EQ(Service->Creer(QStringLiteral("Profs"), trace), 1);
    EXPECT_EQ(trace, QStringLiteral("créé Profs"));
    EXPECT_TRUE(GroupeExiste(QStringLiteral("Profs")));
    // A single entry: the call as a whole is one commit.
    EXPECT_EQ(Base->Commits, std::vector<size_t>{1});
    EXPECT_FALSE(Base->GetTransactionCourante());

    // Class names travel in upper case.
    const QByteArray nom = Chaine("TORDREINVOCATIONSERVICE");
    // The order is laid out as follows: class name, a byte 1 because an answer is awaited, the 16
    // bytes of the list, the 16 of the service, then the method index 3. The parameters are
    // preceded by their size, 4 + 5 = 9 for "Profs"; ATrace is an output and is not sent. The
    // final 0 is the size of the empty annex data.
    const QByteArray guidListe(reinterpret_cast<const char*>(&Liste.GetIdentifiantReseau()), 16);
    const TGUID guidService = IServiceAppelsEssai::IID;
    // The inputs in declaration order; the outputs from the last to the first, the result last.
    EXPECT_EQ(Boucle->DerniereRequete(), nom + QByteArray(1, 1) + guidListe +
                                             QByteArray(reinterpret_cast<const char*>(&guidService), 16) + Entier(3) +
                                             Entier(9) + Chaine("Profs") + Entier(0));
    // The trace comes before the result. Its length takes 4 bytes, its text 12 because each é
    // takes two, and the result 4, so the size written before them is 20.
    const QByteArray sorties = Chaine("créé Profs") + Entier(1);
    EXPECT_EQ(Boucle->DerniereReponse(), nom + Chaine("NIL") + Entier(int32_t(sorties.size())) + sorties);

    // The same proxy and invoker serve a second call: the first one used nothing up.
    EXPECT_EQ(Service->Echo(QStringLiteral("écho")), QStringLiteral("écho"));
}

TEST_F(InvocationService, SimulatedAndFailingCallsLeaveTheBaseUnchanged)
{
    struct Cas
    {
        const char* Nom;
        const char* Annexes;
        bool Echec;
        bool Valide;
    };
    // Only the real call that succeeds may leave something behind; SIMULATION or an exception is
    // enough on its own to cancel. Each row creates a group under its own name, so one row's group
    // cannot be taken for another's.
    const Cas cas[] = {
        {"réel réussi", "", false, true},
        {"simulé réussi", "SIMULATION", false, false},
        {"réel en échec", "", true, false},
        {"simulé en échec", "SIMULATION", true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Cleared so that the vector compared at the end of the turn speaks of this row alone.
        Base->Commits.clear();
        Annexes->Donnees = OctetsInvocation(c.Annexes);
        const QString nom = QString::fromUtf8(c.Nom);
        if (c.Echec) {
            try {
                Service->CreerPuisEchouer(nom);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                // The far side's exception, raised again here by the exception order.
                EXPECT_EQ(e.Message(), QStringLiteral("refusé par le service"));
            }
            EXPECT_TRUE(Boucle->DerniereReponse().startsWith(Chaine("TORDREDECLENCHEREXCEPTION")));
        } else {
            QString trace;
            Service->Creer(nom, trace);
            // A simulated call gives the same outputs as a real one: the service ran in full, and
            // only the state of the base tells the two apart.
            EXPECT_EQ(trace, QStringLiteral("créé ") + nom);
        }
        EXPECT_EQ(GroupeExiste(nom), c.Valide);
        EXPECT_EQ(Base->Commits, c.Valide ? std::vector<size_t>{1} : std::vector<size_t>{});
        EXPECT_FALSE(Base->GetTransactionCourante());
    }
}

TEST_F(InvocationService, ABadCallIsRefusedBeforeTheServiceRuns)
{
    const QByteArray echo = Chaine("x");
    const int32_t indiceEcho = 5;
    struct Cas
    {
        const char* Nom;
        TGUID Liste;
        TGUID Service;
        int32_t Indice;
        QByteArray Parametres;
        QByteArray Annexes;
        const char* Message; // nil: only that something was refused
    };
    const TGUID inconnu = "{00000000-0000-0000-0000-0000000000AB}"_guid;
    // The first three rows leave the range 3 to 6 of the service's own methods: 2 is the last of
    // IInterface and 7 is one past the end. The next three have parameters that do not fit
    // exactly: echo is 5 bytes, a length of 1 and the letter x, so left(4) keeps a length with no
    // text behind it. The remaining rows name annex data, a service or a list that the server does
    // not know, and their messages are compared in full.
    const Cas cas[] = {
        {"une méthode d'IInterface", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, 2, echo, "", nullptr},
        {"une méthode négative", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, -1, echo, "", nullptr},
        {"au-delà des méthodes", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, 7, echo, "", nullptr},
        {"un octet de trop", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, indiceEcho, echo + "!", "",
         nullptr},
        {"des paramètres coupés", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, indiceEcho, echo.left(4), "",
         nullptr},
        {"aucun paramètre", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, indiceEcho, QByteArray(), "",
         nullptr},
        {"annexes coupées", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, indiceEcho, echo, "SIMULATIO",
         "Le serveur a reçu des données dans un format inconnu"},
        {"annexes en minuscules", Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, indiceEcho, echo,
         "simulation", "Le serveur a reçu des données dans un format inconnu"},
        {"service inconnu", Liste.GetIdentifiantReseau(), inconnu, indiceEcho, echo, "",
         "Service non recensé {00000000-0000-0000-0000-0000000000AB}"},
        {"liste inconnue", inconnu, IServiceAppelsEssai::IID, indiceEcho, echo, "",
         "Liste proxies non recensée {00000000-0000-0000-0000-0000000000AB}"},
        {"pas de liste courante", TGUID(), IServiceAppelsEssai::IID, indiceEcho, echo, "",
         "Liste proxies non recensée {00000000-0000-0000-0000-000000000000}"},
    };
    // A well-formed call passes, so that the refusals below are the cases' own.
    Envoyer(Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, indiceEcho, echo, "");
    ASSERT_EQ(Implementation->Appels, 1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        try {
            Envoyer(c.Liste, c.Service, c.Indice, c.Parametres, c.Annexes);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            if (c.Message) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
            } else {
                EXPECT_FALSE(e.Message().isEmpty());
            }
        }
        // The 1 is the well-formed call made before the loop. A 2 would mean that a refused call
        // had got as far as the service.
        EXPECT_EQ(Implementation->Appels, 1);
        EXPECT_FALSE(Base->GetTransactionCourante());
        // Still empty although Echo has run once: a call that changes nothing in the base adds no
        // commit.
        EXPECT_TRUE(Base->Commits.empty());
    }
}

TEST_F(InvocationService, AListWithoutManagerStillRefusesUnknownAnnexData)
{
    Liste.SetGestionDonneesAnnexes(nullptr);
    // With no manager nobody can interpret annex data, so only an empty block is accepted.
    // Ignoring REEL would run the call under conditions the serving side has not understood.
    EXPECT_THROW(Envoyer(Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, 5, Chaine("x"), "REEL"), Exception);
    EXPECT_EQ(Implementation->Appels, 0);
    Envoyer(Liste.GetIdentifiantReseau(), IServiceAppelsEssai::IID, 5, Chaine("x"), "");
    EXPECT_EQ(Implementation->Appels, 1);
}

TEST_F(InvocationService, TheOrderNamesItsServiceAndMethod)
{
    // The list identity and both blocks are left empty, since the order's name is made of its
    // class, the service and the method index only.
    TObjetPossede<TOrdreInvocationService> ordre(Creer<TOrdreInvocationService>(
        Local.get(), TGUID(), IServiceAppelsEssai::IID, 5, TByteDynArray(), TByteDynArray()));
    EXPECT_EQ(ordre->GetNomOrdre(),
              QStringLiteral("TOrdreInvocationService [{6C1F0E2D-3B4A-4958-8776-A5B4C3D2E1F0} - 5]"));
}

TEST(PreparationOrdreInvocation, AWorkerReadsACallAsTheFactoryWouldAndNothingElse)
{
    // 3 MiB is 96 times the 32 KiB handed to Copier below, so the copying loop has to go round
    // many times.
    const std::vector<uint8_t> parametres(3 * 1024 * 1024, uint8_t('p'));
    TObjetPossede<TOrdreInvocationService> appel(
        Creer<TOrdreInvocationService>(nullptr, TGUID(), IServiceAppelsEssai::IID, 5,
                                       TByteDynArray(parametres.data(), int32_t(parametres.size())), TByteDynArray()));
    TBanc ecriture;
    ecriture.F()->EcrireObjet(appel.get(), TFSModeRequete::Classe());
    const QByteArray octets = ecriture.Flux.Octets();
    // The factory is the reference here: it reads the same bytes in the direct way, and the text
    // of its error is what the worker has to reproduce.
    TFabriqueOrdresReseau fabrique;
    fabrique.Autoriser(TOrdreInvocationService::Classe());
    fabrique.Autoriser(TOrdreDeclencherException::Classe());
    const auto lireSurLaBoucle = [&](const QByteArray& AOctets) {
        TBanc lecture(AOctets);
        return fabrique.LireOrdre(lecture.F(), TFSModeRequete::Classe(), 0, 0);
    };
    // Prepared on a thread of its own, as a decoding's worker does: debug builds stop at a count
    // changed off the main thread outside a scope that allows it. Its sequel too.
    const auto preparer = [](const QByteArray& AOctets) {
        std::shared_ptr<TPreparationOrdre> preparation;
        // The join makes everything the worker wrote visible to the test, so preparation can be
        // read afterwards without a lock.
        std::thread([&] {
            preparation =
                PreparerOrdreInvocationService(TypeChaineCourte128(QStringLiteral("TOrdreInvocationService")), AOctets);
            // Preparing leaves the large blocks unfilled; Copier fills them and answers true once
            // nothing remains, so it has to run to the end before the values are read. It must
            // also answer true for a preparation that holds an error, or this loop would never
            // end. When there is no preparation at all, the cast gives nil and the loop is
            // skipped.
            if (auto* invocation = dynamic_cast<TPreparationOrdreInvocation*>(preparation.get()))
                while (!invocation->Copier(32 * 1024)) {
                }
        }).join();
        return std::dynamic_pointer_cast<TPreparationOrdreInvocation>(preparation);
    };

    const std::shared_ptr<TPreparationOrdreInvocation> lue = preparer(octets);
    ASSERT_TRUE(lue);
    EXPECT_FALSE(lue->Echec);
    // All the bytes were consumed: nothing is left over behind the order.
    EXPECT_EQ(lue->Taille, octets.size());
    EXPECT_EQ(lue->NomLu.toUpper(), QStringLiteral("TORDREINVOCATIONSERVICE"));
    auto* ordre = dynamic_cast<TOrdreInvocationService*>(lue->Ordre.get());
    ASSERT_NE(ordre, nullptr);
    EXPECT_EQ(ordre->ReponseAttendue(), appel->ReponseAttendue());
    EXPECT_EQ(ordre->GuidService(), IServiceAppelsEssai::IID);
    EXPECT_EQ(ordre->IndiceMethode(), 5);
    EXPECT_EQ(ordre->Parametres().Length(), 3 * 1024 * 1024);
    EXPECT_EQ(ordre->Parametres()[0], uint8_t('p'));

    // Bytes the factory cannot read raise the same error from the worker, for the dispatch.
    const struct
    {
        const char* Nom;
        QByteArray Octets;
    } mauvais[] = {
        {"cut short", octets.left(octets.size() - 1)},
        {"a block longer than the bytes",
         [&] {
             QByteArray o = octets;
             // The parameters' length, right before them: one more than there are.
             const qsizetype position = o.indexOf(QByteArray(16, 'p')) - 4;
             // Behind the 3 MiB of values only the 4 bytes of the annex data's size remain, so a
             // length 1000 bytes too large runs past the end of the stream.
             const int32_t taille = 3 * 1024 * 1024 + 1000;
             std::memcpy(o.data() + position, &taille, 4);
             return o;
         }()},
    };
    // Both rows damage the same valid order. The shortened one loses the last byte of the annex
    // data's size and so fails at the very end of the reading, after the parameters; the other
    // fails at the parameters themselves.
    for (const auto& c : mauvais) {
        SCOPED_TRACE(c.Nom);
        QString attendu;
        try {
            lireSurLaBoucle(c.Octets);
        } catch (const Exception& e) {
            attendu = e.Message();
        }
        // Stays empty if the direct reading raised nothing; the row would then prove nothing, and
        // the test stops here.
        ASSERT_FALSE(attendu.isEmpty());
        const std::shared_ptr<TPreparationOrdreInvocation> echec = preparer(c.Octets);
        ASSERT_TRUE(echec);
        ASSERT_TRUE(echec->Echec);
        // An error comes without an order, so the dispatch can never pick up one that was only
        // partly read.
        EXPECT_FALSE(echec->Ordre);
        try {
            std::rethrow_exception(echec->Echec);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), attendu);
        }
    }

    // Another order is left to the loop, whatever the frame calls it.
    TOrdreDeclencherException exception(Exception(QStringLiteral("x")), nullptr);
    TBanc autre;
    autre.F()->EcrireObjet(&exception, TFSModeRequete::Classe());
    // preparer always announces an invocation order, so here the announced name and the bytes
    // disagree. The bytes decide, and the answer is nil rather than an error.
    EXPECT_FALSE(preparer(autre.Flux.Octets()));
}

// A large call's values are copied into their block by slices, once the loop lets them be: the
// decoding's worker takes the block unfilled and copies nothing, and the copies are made a piece
// at a time, the clock looked at between. Zero-filled and copied in one piece, 190 MiB of
// parameters held their worker 1-5 s and every other user's frame waited that long. With a bound
// already past at every look, the copies take a slice per piece of at most 32 KiB; and the order
// they give is the one read at once.
TEST(PreparationOrdreInvocation, AWorkerCopiesALargeCallsValuesBySlices)
{
    constexpr int32_t Taille = 8 * 1024 * 1024;
    // 8 MiB is exactly 256 slices of 32 KiB; the 3 bytes more force a last, short one.
    std::vector<uint8_t> parametres(size_t(Taille) + 3);
    // i * 7 alone repeats every 256 bytes, which would make all the 32 KiB slices identical.
    // Adding i / 251 breaks that period, so a slice copied to the wrong place shows up in the
    // comparison.
    for (size_t i = 0; i < parametres.size(); ++i)
        parametres[i] = uint8_t(i * 7 + i / 251);
    // 70000 bytes exceed two slices of 32 KiB (65536), so this block is also copied in several
    // pieces. Starting at offset 5, it differs from the head of the parameters, and a mix-up of
    // the two blocks would be seen.
    const TByteDynArray annexes(parametres.data() + 5, 70000);
    TObjetPossede<TOrdreInvocationService> appel(
        Creer<TOrdreInvocationService>(nullptr, TGUID(), IServiceAppelsEssai::IID, 5,
                                       TByteDynArray(parametres.data(), int32_t(parametres.size())), annexes));
    TBanc ecriture;
    ecriture.F()->EcrireObjet(appel.get(), TFSModeRequete::Classe());
    const QByteArray ordre = ecriture.Flux.Octets();

    // The frame as a logged-in user sends it: the order after CM_ENVOYER_OrdreReseau's head,
    // in a message, zipped, ciphered.
    QByteArray envoi(TailleEnteteEnvoiOrdreReseau, '\0');
    // The head is written at fixed offsets: the destination from 2, the name from 7 and the
    // order's size at 273. The buffer was filled with zeros, so whatever is not written here stays
    // 0.
    auto* tete = reinterpret_cast<uint8_t*>(envoi.data());
    tete[0] = 1;
    TypeInfosEchange{7, TypeGenreEchange::GE_Unique}.Ecrire(tete + 2);
    EcrireChaineCourte128(TypeChaineCourte128(QStringLiteral("TOrdreInvocationService")), tete + 7);
    const auto tailleOrdre = uint32_t(ordre.size());
    // Copied with memcpy because 273 is an odd offset, where writing through a uint32_t pointer
    // would not be aligned.
    std::memcpy(tete + 273, &tailleOrdre, 4);
    envoi += ordre;
    const auto ajouter32 = [](QByteArray& AOctets, uint32_t AValeur) {
        AOctets.append(reinterpret_cast<const char*>(&AValeur), 4);
    };
    // The frame is built from the inside out: this message carries the order code, the destination
    // again, the size of envoi and envoi itself; it is then compressed, given a head and a size of
    // its own, and ciphered.
    QByteArray message("\x01\x00", 2);
    ajouter32(message, CM_ENVOYER_OrdreReseau);
    ajouter32(message, 7);
    message.append(char(TypeGenreEchange::GE_Unique));
    ajouter32(message, uint32_t(envoi.size()));
    message += envoi;
    uLongf tailleZip = compressBound(uLong(message.size()));
    QByteArray zip(qsizetype(tailleZip), '\0');
    // tailleZip goes in as the worst case computed by compressBound and comes out as the size
    // really written, to which the array is then cut. Level 1 is the quickest; the ratio does not
    // matter here.
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zip.data()), &tailleZip,
                        reinterpret_cast<const Bytef*>(message.constData()), uLong(message.size()), 1),
              Z_OK);
    zip.resize(qsizetype(tailleZip));
    QByteArray clair("\x01\x01", 2);
    ajouter32(clair, uint32_t(zip.size()));
    clair += zip;
    TChiffreurClientServeur modele(QStringLiteral("cle-preparation"));
    const QByteArray charge = modele.Chiffrer(clair.constData(), int(clair.size()));

    const TypePreparationOrdre preparer = PreparerOrdreInvocationService;
    // Decoded on a thread of its own, as a worker does; answers its slices.
    const auto decoder = [&](std::chrono::nanoseconds ADuree, const TypePreparationOrdre* APreparer) {
        auto decodage = std::make_unique<TypeDecodageTrame>();
        int tranches = 0;
        std::thread([&] {
            TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
            buffer->Put(charge.constData(), uint32_t(charge.size()));
            decodage->Taille = uint64_t(charge.size());
            decodage->Octets = buffer->Detacher(uint32_t(charge.size()));
            // Each decoding gets a cipher of its own copied from modele, so the runs start alike
            // and share no cipher state between threads.
            decodage->Chiffreur =
                std::make_shared<TChiffreurClientServeur>(TChiffreurClientServeur::TypeCopie{}, modele);
            // The upper bound is exactly the size of envoi, so the frame sits on the limit and
            // must still be accepted.
            decodage->Bornes = std::make_shared<const TypeTableBornesOrdres>(
                TypeTableBornesOrdres{{CM_ENVOYER_OrdreReseau, TypeBornesOrdre{0, uint32_t(envoi.size())}}});
            decodage->DureeTranche = ADuree;
            // Starts at 1 and rises for each slice that does not finish, so it ends as the number
            // of calls, the last one included.
            for (tranches = 1; decodage->DecoderTranche(APreparer) != TTravauxHorsBoucle::TypeFinTranche::Fini;)
                ++tranches;
        }).join();
        return std::make_pair(tranches, std::move(decodage));
    };
    const auto ordreLu = [](const TypeDecodageTrame& ADecodage) -> TOrdreInvocationService* {
        auto* preparation = dynamic_cast<TPreparationOrdreInvocation*>(ADecodage.Preparation.get());
        if (preparation == nullptr || preparation->Echec)
            return nullptr;
        return dynamic_cast<TOrdreInvocationService*>(preparation->Ordre.get());
    };

    // The copies, on a thread of their own too; answers their slices.
    const auto copier = [](const TypeDecodageTrame& ADecodage, std::chrono::nanoseconds ADuree) {
        auto* preparation = dynamic_cast<TPreparationOrdreInvocation*>(ADecodage.Preparation.get());
        int tranches = 0;
        // Without a preparation no thread is started and the answer is 0, which can never pass for
        // a completed copy, since that counts at least 1.
        if (preparation != nullptr)
            std::thread([&] {
                for (tranches = 1; preparation->CopierTranche(ADuree) != TTravauxHorsBoucle::TypeFinTranche::Fini;)
                    ++tranches;
            }).join();
        return tranches;
    };

    // A first decoding without a preparer tells how many slices the frame needs by itself. The
    // prepared decoding must take the same number.
    const auto [sansPreparation, nue] = decoder(std::chrono::nanoseconds(0), nullptr);
    ASSERT_TRUE(nue->Lue) << nue->Rapport.toStdString();
    EXPECT_FALSE(nue->Preparation);
    // The counter is common to all preparations, including those of earlier tests, so only
    // differences between two readings mean anything.
    const uint64_t copiesAvant = TPreparationOrdreInvocation::OctetsCopies();
    const auto [tranches, decodage] = decoder(std::chrono::nanoseconds(0), &preparer);
    ASSERT_TRUE(decodage->Lue) << decodage->Rapport.toStdString();
    EXPECT_EQ(tranches, sansPreparation) << "the decoding made copies";
    EXPECT_EQ(TPreparationOrdreInvocation::OctetsCopies(), copiesAvant);
    // 8 MiB in pieces of at most 32 KiB makes 256 slices or more; the 3 odd bytes and the annex
    // data only add to that.
    EXPECT_GE(copier(*decodage, std::chrono::nanoseconds(0)), Taille / (32 * 1024))
        << "copied in pieces of more than 32 KiB";
    // 8388611 bytes of parameters and 70000 of annex data make 8458611, so every byte is copied
    // exactly once.
    EXPECT_EQ(TPreparationOrdreInvocation::OctetsCopies() - copiesAvant, parametres.size() + size_t(annexes.Length()));
    const auto [entiere, seule] = decoder(std::chrono::hours(1), &preparer);
    // With an hour allowed, the bound is not reached and one slice does it all. Both ways of
    // cutting must then give the same order.
    EXPECT_EQ(copier(*seule, std::chrono::hours(1)), 1);
    for (const TypeDecodageTrame* d : {decodage.get(), seule.get()}) {
        TOrdreInvocationService* lu = ordreLu(*d);
        ASSERT_NE(lu, nullptr);
        EXPECT_EQ(lu->GuidService(), IServiceAppelsEssai::IID);
        EXPECT_EQ(lu->IndiceMethode(), 5);
        ASSERT_EQ(lu->Parametres().Length(), int32_t(parametres.size()));
        EXPECT_EQ(std::memcmp(lu->Parametres().data(), parametres.data(), parametres.size()), 0);
        ASSERT_EQ(lu->DonneesAnnexes().Length(), annexes.Length());
        EXPECT_EQ(std::memcmp(lu->DonneesAnnexes().data(), annexes.data(), size_t(annexes.Length())), 0);
        // Its blocks are its own once handed over: nothing shares them any more.
        EXPECT_EQ(lu->Parametres().NombreReferences(), 1);
        EXPECT_EQ(lu->DonneesAnnexes().NombreReferences(), 1);
    }
}

// A large call's values read ahead (a text of hundreds of megabytes) are freed on a worker a
// slice at a time: their large blocks' pages go back 256 KiB a slice, then the values are freed.
// Freed at once, 190 MiB held the worker 14-46 ms. With a bound already past at every look, a
// slice per 256 KiB; the reading itself stays with its holder.
TEST(PreparationOrdreInvocation, AValuesReadAheadAreFreedBySlices)
{
    const Ref<IInfoServiceInvocable> description = Description();
    const QByteArray texte(8 * 1024 * 1024, 'v');
    // The request for Echo, method 5: its one parameter, the text, with its length in front.
    const QByteArray requete = Entier(int32_t(texte.size())) + texte;
    for (const auto duree : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(std::chrono::hours(1))}) {
        std::shared_ptr<TLectureAnticipee> valeurs = TLectureAnticipee::Preparer(description.get(), 5, requete);
        ASSERT_TRUE(valeurs);
        int tranches = 0;
        std::thread([&] {
            valeurs->Lire();
            // An ASSERT inside the lambda leaves only the lambda. tranches would then still be 0,
            // and the checks after the join would fail in their turn.
            ASSERT_FALSE(valeurs->GrandsBlocs().empty());
            // The slices hold the values by a weak reference, so they do not prolong a reading
            // whose holder has let go of it.
            TTravauxHorsBoucle::TTranche tranche = TranchesLiberationValeurs(valeurs, duree);
            for (tranches = 1; tranche() != TTravauxHorsBoucle::TypeFinTranche::Fini;)
                ++tranches;
            EXPECT_TRUE(valeurs->GrandsBlocs().empty()) << "the values were not freed";
        }).join();
        if (duree == std::chrono::nanoseconds(0)) {
            // The text is 8 MiB in UTF-8 but 16 MiB once it is a QString, at two bytes per
            // character, which makes 64 slices of 256 KiB. The bound of 62 leaves room for the two
            // ends of the block.
            EXPECT_GE(tranches, 16 * 4 - 2) << "freed in pieces of more than 256 KiB";
        } else {
            EXPECT_EQ(tranches, 1);
        }
        // Gone before the slices: nothing is freed for them.
        TTravauxHorsBoucle::TTranche orpheline = TranchesLiberationValeurs(std::weak_ptr<TLectureAnticipee>(), duree);
        // With no values left to free, the first slice is already the last one.
        EXPECT_EQ(orpheline(), TTravauxHorsBoucle::TypeFinTranche::Fini);
    }
}

TEST(ProxyGeneriqueServiceInvocable, OutputParametersAreSeenInTheDescription)
{
    Ref<TProxyGeneriqueServiceInvocable> avecRetour =
        CreerRef<TProxyGeneriqueServiceInvocable>(Description().get(), TypesClientTous, false);
    // CreerPuisEchouer has no output, yet the answer for the whole interface is false: one method
    // that gives something back is enough.
    EXPECT_FALSE(avecRetour->SansParametreSortant());
    Ref<IInfoServiceInvocable> sansRetour(
        CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceSansRetourEssai>>()));
    EXPECT_TRUE(
        CreerRef<TProxyGeneriqueServiceInvocable>(sansRetour.get(), TypesClientTous, true)->SansParametreSortant());
}

TEST(ProxyGeneriqueServiceInvocable, WithoutInvokerACallRaisesAndWithoutImplementationNothingIsServed)
{
    Ref<IProxyServiceInvocable> proxy(
        CreerRef<TProxyGeneriqueServiceInvocable>(Description().get(), TypesClientTous, false));
    Ref<IServiceAppelsEssai> service = Supports<IServiceAppelsEssai>(proxy.get());
    ASSERT_TRUE(service);
    // The proxy does implement the interface, so the call compiles and starts; it fails because
    // there is nobody to forward it to.
    EXPECT_THROW(service->Echo(QStringLiteral("x")), Exception);
    TByteDynArray resultat;
    // This is the other direction, a call arriving for the service. Index and parameters are the
    // valid ones of Echo, so what is refused is the absence of an implementation behind the proxy.
    EXPECT_THROW(proxy->Invoquer(5, nullptr, OctetsInvocation(Chaine("x")), resultat), Exception);
}

} // namespace orv

namespace orv {

TEST_F(InvocationService, AProxyReadFromAStreamCallsThroughThisProgramsInterface)
{
    TBanc ecriture;
    ecriture.F()->EcrireObjet(dynamic_cast<TObject*>(Proxy.get()), TFSTout::Classe());
    const QByteArray octets = ecriture.Flux.Octets();
    // Its GUID and waiting first, then the description.
    const TGUID guid = IServiceAppelsEssai::IID;
    // The closing 0 is the false with which SetUp made the proxy: its calls have to be waited for.
    // Only the beginning is compared, as the description follows.
    EXPECT_TRUE(octets.startsWith(Chaine("TPROXYGENERIQUESERVICEINVOCABLE") +
                                  QByteArray(reinterpret_cast<const char*>(&guid), 16) + QByteArray(1, 0)));

    // An interface this program does not list cannot be called through.
    {
        TBanc lecture(octets);
        EXPECT_THROW(lecture.F()->LireInterface(TFSTout::Classe()), Exception);
    }
    // The registry is shared by the whole process, so the interface is listed only for the time of
    // the reading. Left there, it would make the refusal checked just above fail the next time the
    // test ran in the same process.
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceAppelsEssai>>());
    TBanc lecture(octets);
    Ref<IProxyServiceInvocable> relu = Supports<IProxyServiceInvocable>(lecture.F()->LireInterface(TFSTout::Classe()));
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceAppelsEssai>>());
    ASSERT_TRUE(relu);
    TGUID reluGuid;
    relu->GetGuidService(reluGuid);
    EXPECT_EQ(reluGuid, guid);
    // A proxy read from a stream needs an invoker before its first call; without one Echo would
    // raise. No annex data is supplied here, which amounts to a plain, real call.
    relu->SetInvocateur(CreerRef<TInvocateurServiceReseau>(Local.get(), Liste.GetIdentifiantReseau(), nullptr).get());
    Ref<IServiceAppelsEssai> service = Supports<IServiceAppelsEssai>(relu.get());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->Echo(QStringLiteral("relu")), QStringLiteral("relu"));
}

} // namespace orv

namespace orv {

namespace {

class TDiffusionEssai : public TObjetInterfacable, public IDiffusionCommandesClients
{
    ORV_CLASSE(TDiffusionEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IDiffusionCommandesClients)
public:
    TDiffusionEssai() : TObjetInterfacable(true) {}
    // One entry per call, holding all the commands of that call, so that two sends of one command
    // can be told from one send of two.
    void Diffuser(const std::vector<TypeCommandeSerialisee>& ACommandes) override { Envois.push_back(ACommandes); }
    std::vector<std::vector<TypeCommandeSerialisee>> Envois;
};

class TInvocationEssai : public TObjetInterfacable, public IInvocationViaProxy
{
    ORV_CLASSE(TInvocationEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocationViaProxy)
public:
    TInvocationEssai() : TObjetInterfacable(true) {}
    void InvoquerViaProxy(const TGUID& AService, int32_t AIndexMethode, int32_t, const TByteDynArray& ARequete,
                          const TByteDynArray&, TByteDynArray&) override
    {
        // Writes down the service, the method index and the size of the request, which is enough
        // to recognise a call without keeping its bytes.
        Appels.push_back(
            QStringLiteral("%1 %2 %3").arg(GUIDToString(AService)).arg(AIndexMethode).arg(ARequete.Length()));
    }
    QStringList Appels;
};

} // namespace

// Calls of a notification interface on a database's side become notification commands: they
// follow the open transaction to the clients, are dropped with it, and leave at once outside one.
TEST_F(InvocationService, NotificationCallsBecomeCommandsOfTheDatabaseForItsClients)
{
    Ref<TInvocationEssai> invocation = CreerRef<TInvocationEssai>();
    // One base plays both parts in this test: it turns the calls into commands, and at the end it
    // replays one of them. This item is what leads a replayed notification to invocation.
    Base->AjouterNetDonnee(Creer<TNetDonneeNotification>(Base, Ref<IInvocationViaProxy>(invocation.get())));
    Ref<TDiffusionEssai> diffusion = CreerRef<TDiffusionEssai>();
    Base->SetDiffusionClients(diffusion.get());
    Ref<IInfoServiceInvocable> description(
        CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceSansRetourEssai>>()));
    Ref<IProxyServiceInvocable> proxy(
        CreerRef<TProxyGeneriqueServiceInvocable>(description.get(), TypesClientBaseUtilisateurs, true));
    // In place of the network invoker of the other tests: the call becomes a command of Base, and
    // no interlocutor takes part.
    proxy->SetInvocateur(CreerRef<TNetInvocateurNotifications>(Base, TypesClientBaseUtilisateurs).get());
    Ref<IServiceSansRetourEssai> notifications = Supports<IServiceSansRetourEssai>(proxy.get());
    ASSERT_TRUE(notifications);

    struct Cas
    {
        const char* Nom;
        bool Valider;
        size_t Envois;
    };
    const Cas cas[] = {{"validée", true, 1}, {"annulée", false, 0}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        diffusion->Envois.clear();
        Ref<ITransactionBase> transaction;
        Base->CreerTransaction(false, transaction);
        notifications->Noter(QString::fromUtf8(c.Nom));
        // Nothing may go out while the transaction is open, because clients could not take back a
        // notification that was cancelled afterwards.
        EXPECT_TRUE(diffusion->Envois.empty());
        c.Valider ? transaction->Valider() : transaction->Annuler();
        EXPECT_EQ(diffusion->Envois.size(), c.Envois);
    }
    diffusion->Envois.clear();
    notifications->Noter(QStringLiteral("abc"));
    ASSERT_EQ(diffusion->Envois.size(), 1u);
    ASSERT_EQ(diffusion->Envois.front().size(), 1u);
    // Sending to clients is the only action: the notification is not written to the database's
    // file.
    EXPECT_EQ(diffusion->Envois.front().front().Actions,
              TypeActionsCommandeSerialisee{TypeActionCommandeSerialisee::ACS_DiffusionClient});
    // Replayed where it is received, the call reaches the service with its request bytes.
    Ref<IErreur> erreur;
    Base->GetLectureEcritureCommandes()->LireCommandes(diffusion->Envois.front().front().Flux, erreur);
    EXPECT_FALSE(erreur);
    // Index 3, because Noter comes first after the three methods of IInterface, and 7 bytes: 4 for
    // the length and 3 for "abc".
    EXPECT_EQ(invocation->Appels, QStringList{QStringLiteral("{6C1F0E2D-3B4A-4958-8776-A5B4C3D2E1F1} 3 7")});
    // Base belongs to the fixture and is still used in TearDown, whereas diffusion ends with this
    // test.
    Base->SetDiffusionClients(nullptr);
}

} // namespace orv

namespace orv {

// A client learns remotely which proxies it may use and how to send annex data: the proxies come
// back as proxies it can call through, the annex-data manager over its own copy of the base.
TEST_F(InvocationService, TheProxiesAClientMayUseAreFetchedRemotely)
{
    // Given no list of notification proxies, the service answers an empty table for them.
    CreerRef<TServiceGestionProxies>(&Liste, nullptr);
    Ref<TContexteSerialisation> contexte = CreerRef<TContexteSerialisation>();
    // The annex-data manager in the answer refers to a base by name, and the reader finds its own
    // under that name in this context, which therefore has to be set before the call. Here both
    // sides share one program, so the base found is the very one the server uses.
    contexte->SetObjetNomme(QStringLiteral("BaseXi"), Paire.BaseXi.get());
    Local->SetContexteSerialisation(contexte.get());
    Ref<IInfoServiceInvocable> description(
        CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceGestionProxies>>()));
    Ref<IProxyServiceInvocable> proxy(
        CreerRef<TProxyGeneriqueServiceInvocable>(description.get(), TypesClientLocal, false));
    proxy->SetInvocateur(CreerRef<TInvocateurServiceReseau>(Local.get(), Liste.GetIdentifiantReseau(), nullptr).get());
    Ref<IServiceGestionProxies> gestion = Supports<IServiceGestionProxies>(proxy.get());
    ASSERT_TRUE(gestion);

    // Needed while the answer is being read: it contains a generic proxy, and reading one is
    // refused when its interface is not listed in this program.
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceAppelsEssai>>());
    TypeTableauProxies proxies, notifications;
    Ref<IGestionDonneesAnnexes> annexes;
    gestion->RecupererProxies(TypesClientBaseUtilisateurs, proxies, annexes, notifications);
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceAppelsEssai>>());

    // The proxy-management service itself is for the serving program only.
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_TRUE(notifications.empty());
    TGUID guid;
    proxies[0]->GetGuidService(guid);
    EXPECT_EQ(guid, IServiceAppelsEssai::IID);
    auto* gestionAnnexes = dynamic_cast<TGestionDonneesAnnexesBaseXi*>(annexes.get());
    ASSERT_NE(gestionAnnexes, nullptr);
    EXPECT_EQ(gestionAnnexes->Base(), Paire.BaseXi.get());

    // The proxy that was fetched is given an invoker carrying the annex-data manager that came
    // with it, so its calls send annex data in the form this server expects.
    proxies[0]->SetInvocateur(
        CreerRef<TInvocateurServiceReseau>(Local.get(), Liste.GetIdentifiantReseau(), annexes.get()).get());
    Ref<IServiceAppelsEssai> service = Supports<IServiceAppelsEssai>(proxies[0].get());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->Echo(QStringLiteral("par la liste")), QStringLiteral("par la liste"));
    // Local is a fixture member and lives longer than this test, so the context naming the base is
    // taken back from it.
    Local->SetContexteSerialisation(nullptr);
}

} // namespace orv

namespace orv {

namespace {

class TNoteurEssai : public TObjetInterfacable, public IServiceSansRetourEssai
{
    ORV_CLASSE(TNoteurEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceSansRetourEssai)
public:
    TNoteurEssai() : TObjetInterfacable(true) {}
    void Noter(const QString& ATexte) override { Notes.push_back(ATexte); }
    QStringList Notes;
};

// Records the calls a proxy forwards.
class TInvocateurEssai : public TObjetInterfacable, public IInvocateurService
{
    ORV_CLASSE(TInvocateurEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocateurService)
public:
    TInvocateurEssai() : TObjetInterfacable(true) {}
    void Invoquer(const TGUID&, int32_t AIndiceMethode, const TByteDynArray& AParametres, int32_t, bool,
                  TByteDynArray&) override
    {
        // Leaves the service out: the tests using this invoker have a single one.
        Appels.push_back(QStringLiteral("%1 %2").arg(AIndiceMethode).arg(AParametres.Length()));
    }
    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override { AContexte = nullptr; }
    QStringList Appels;
};

// Makes a new proxy at each call, with neither invoker nor implementation, so whatever is found on
// it later was put there by the manager or by the test.
Ref<IProxyServiceInvocable> ProxyNotes()
{
    Ref<IInfoServiceInvocable> description(
        CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceSansRetourEssai>>()));
    return Ref<IProxyServiceInvocable>(
        CreerRef<TProxyGeneriqueServiceInvocable>(description.get(), TypesClientBaseUtilisateurs, true));
}

} // namespace

TEST(GestionnaireInvocateursMultiplesCS, AProxyTriggersItsInvokerOrIsTriggeredByIt)
{
    TObjetPossede<TGestionnaireInvocateursMultiplesCS> gestionnaire(Creer<TGestionnaireInvocateursMultiplesCS>());
    Ref<IInfoServiceInvocable> description(
        CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceSansRetourEssai>>()));
    // The invoker is asked for before the proxy is added here, and after it in the second half, so
    // both orders have to work.
    Ref<IInvocateurMultiple> invocateur = gestionnaire->GetInvocateurService(description.get());
    Ref<TNoteurEssai> noteur = CreerRef<TNoteurEssai>();
    invocateur->Ajouter(Ref<IServiceSansRetourEssai>(noteur.get()));

    // The proxy triggers the invoker: a call received for it reaches every handler.
    Ref<IProxyServiceInvocable> declencheur = ProxyNotes();
    gestionnaire->AjouterProxy(declencheur.get(), TypeAssocProxyInvocateurMultiple::apiProxyDelencheInvocateur);
    TByteDynArray resultat;
    gestionnaire->InvoquerViaProxy(IServiceSansRetourEssai::IID, 3, nullptr, OctetsInvocation(Chaine("reçu")),
                                   TByteDynArray(), resultat);
    EXPECT_EQ(noteur->Notes, QStringList{QStringLiteral("reçu")});
    EXPECT_EQ(gestionnaire->TableauProxies(TypesClientBaseUtilisateurs).size(), 1u);

    // The invoker triggers the proxy: a multicast call also goes out through it.
    TObjetPossede<TGestionnaireInvocateursMultiplesCS> autre(Creer<TGestionnaireInvocateursMultiplesCS>());
    Ref<IProxyServiceInvocable> declenche = ProxyNotes();
    Ref<TInvocateurEssai> sortant = CreerRef<TInvocateurEssai>();
    // The outgoing call ends in the proxy's own invoker, here the one that records, so it must be
    // set for anything to be seen.
    declenche->SetInvocateur(sortant.get());
    autre->AjouterProxy(declenche.get(), TypeAssocProxyInvocateurMultiple::apiInvocateurDelencheProxy);
    Ref<IInvocateurMultiple> invocateurAutre = autre->GetInvocateurService(description.get());
    invocateurAutre->GetInvocation<Ref<IServiceSansRetourEssai>>()->Noter(QStringLiteral("diffusé"));
    // "diffusé" is 7 characters but 8 bytes in UTF-8; with the 4 of its length, the parameters
    // make 12.
    EXPECT_EQ(sortant->Appels, QStringList{QStringLiteral("3 12")});

    // Emptied, the list unties both.
    gestionnaire->ViderListeProxies();
    autre->ViderListeProxies();
    Ref<IInterface> implementation;
    // The implementation the manager had given the proxy was its multiple invoker. Nil shows that
    // a call received for this proxy can no longer reach the handlers.
    declencheur->GetImplementation(implementation);
    EXPECT_FALSE(implementation);
    // The multiple invoker itself still accepts calls after the emptying; they merely no longer
    // leave through the proxy, so the count remains 1.
    invocateurAutre->GetInvocation<Ref<IServiceSansRetourEssai>>()->Noter(QStringLiteral("après"));
    EXPECT_EQ(sortant->Appels.size(), 1);
    EXPECT_TRUE(autre->TableauProxies(0xFFFFFFFFu).empty());

    // A proxy that does not describe its service is refused before the list changes.
    Ref<IProxyServiceInvocable> local(CreerRef<TProxyServiceLocal>(IServiceSansRetourEssai::IID));
    // TProxyServiceLocal knows a GUID and no methods, which is not enough for the manager to tie
    // an invoker to it.
    EXPECT_THROW(gestionnaire->AjouterProxy(local.get(), TypeAssocProxyInvocateurMultiple::apiProxyDelencheInvocateur),
                 Exception);
    EXPECT_TRUE(gestionnaire->TableauProxies(0xFFFFFFFFu).empty());
}

} // namespace orv

namespace orv {

// A safecall method that fails answers its failure code rather than raising: its changes are
// cancelled all the same, and the caller raises the failure.
TEST_F(InvocationService, ASafecallFailureIsCancelledAndComesBackAsItsCode)
{
    // The calling proxy raises this exception itself from the code it reads, whereas the failure
    // of CreerPuisEchouer came back as an exception order. The method has no outputs, so the
    // answer holds just the four bytes of 0x8000FFFF, lowest first: ff ff 00 80.
    EXPECT_THROW(Service->CreerPuisEchouerSafecall(QStringLiteral("Safecall")), ESafecallException);
    // The group had been written when the service failed, so its absence shows that the code,
    // although no exception crossed the call, was enough to cancel the transaction.
    EXPECT_FALSE(GroupeExiste(QStringLiteral("Safecall")));
    EXPECT_TRUE(Base->Commits.empty());
    EXPECT_FALSE(Base->GetTransactionCourante());
    // The answer is the call's own: its status code, E_UNEXPECTED.
    EXPECT_EQ(Boucle->DerniereReponse(),
              Chaine("TORDREINVOCATIONSERVICE") + Chaine("NIL") + Entier(4) + Hexa("ffff0080"));
}

} // namespace orv
