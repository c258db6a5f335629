#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/BorneTextesLus.h"
#include "serialisation/ConcentrateurDInterface.h"
#include "serialisation/FluxSerialisable.h"
#include "serialisation/SerialisateursSimples.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/CompteurAllocations.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <gtest/gtest.h>

#include <thread>

namespace orv {

namespace {

QByteArray HexaAppel(const char* ATexte)
{
    return QByteArray::fromHex(QByteArray(ATexte).replace(' ', ""));
}

QByteArray Chaine(const char* AUtf8)
{
    QByteArray octets(AUtf8);
    int32_t taille = int32_t(octets.size());
    return QByteArray(reinterpret_cast<const char*>(&taille), 4) + octets;
}

QByteArray Entier(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

// The implementation on the far side.
class TServiceEssai : public TObjetInterfacable, public IServiceEssai
{
    ORV_CLASSE(TServiceEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceEssai)
public:
    int32_t Ajouter(int32_t AValeur, const QString& ATexte) override { return AValeur + int32_t(ATexte.size()); }
    QString Nommer(int32_t ANumero) override { return QStringLiteral("n°%1").arg(ANumero); }
    void Doubler(int32_t& AValeur, QString& ATrace) override
    {
        AValeur *= 2;
        ATrace = QStringLiteral("doublé");
    }
    int32_t Compter(const TypeFicheEssai& AFiche, TOpenArray<int32_t> AValeurs) override
    {
        int32_t total = AFiche.Numero + int32_t(AFiche.Nom.size());
        Comptees.clear();
        for (int32_t v : AValeurs) {
            total += v;
            Comptees.push_back(v);
        }
        return total;
    }
    void Echouer() override { throw Exception(QStringLiteral("refusé")); }
    void Melanger(const TypeTripleEssai& ATriple, const double& AReel, TypeEnsembleLarge ALarge,
                  TypeEnsembleEtroit AEtroit) override
    {
        Vu = QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(ATriple.A)
                 .arg(ATriple.C)
                 .arg(AReel)
                 .arg(ALarge.Contient(31))
                 .arg(AEtroit.Contient(9))
                 .arg(AEtroit.Contient(10));
    }
    TypeListeFiches Lister(int32_t ANombre) override
    {
        TypeListeFiches fiches;
        for (int32_t i = 1; i <= ANombre; ++i)
            fiches.push_back({i, QString(i, u'x')});
        return fiches;
    }
    void Completer(TObjetEssai* AObjet, Ref<IEssaiElement>& AElement) override
    {
        AObjet->Valeur += 100;
        AObjet->Texte += QStringLiteral(" vu");
        auto element = CreerRef<TElementEssai>(true);
        element->FLibelle = AObjet->Texte;
        AElement = Ref<IEssaiElement>(element);
    }
    int32_t Sommer(const TypeTroisEntiers& ATrois, TypeListeFiches& AFiches) override
    {
        AFiches.push_back({ATrois[0] + ATrois[1] + ATrois[2], QStringLiteral("somme")});
        return int32_t(AFiches.size());
    }

    QString Vu;
    std::vector<int32_t> Comptees;
};

// The caller's side: a run-time implementation of the interface whose calls are encoded, sent to
// the far side through Invoquer, and decoded back.
class TProxyEssai : public TConcentrateurDInterface
{
    ORV_CLASSE(TProxyEssai, TConcentrateurDInterface)
public:
    explicit TProxyEssai(IInterface* ACible) : FCible(ACible) {}

    void TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel) override
    {
        if (ANumeroMethode <= 2) {
            TConcentrateurDInterface::TraiterAppelIInterface(ANumeroMethode, AAppel);
            return;
        }
        Ref<IInfoServiceInvocable> description = GetInfoService();
        AppelerParCadre(description.get(), ANumeroMethode, *AAppel, nullptr,
                        [&](int32_t AIndice, const QByteArray& ARequete, int32_t) {
                            Requetes.push_back(ARequete);
                            QByteArray reponse;
                            Invoquer(description.get(), FCible.get(), AIndice, nullptr, reponse, ARequete);
                            Reponses.push_back(reponse);
                            return reponse;
                        });
    }

    std::vector<QByteArray> Requetes;
    std::vector<QByteArray> Reponses;

private:
    Ref<IInterface> FCible;
};

// An Integer whose value names something only the calling thread may look up, read in two steps
// by a thread that reads ahead; 13 names nothing. Its value read whole is the name plus 1000.
class TSerialisateurResoluEssai : public TSerialisateurParametreRaw
{
    ORV_CLASSE(TSerialisateurResoluEssai, TSerialisateurParametreRaw)
public:
    TSerialisateurResoluEssai() : TSerialisateurParametreRaw(4, TypeInfo<int32_t>()) {}

    TypeLectureAnticipee LectureAnticipee() override { return TypeLectureAnticipee::EnDeuxTemps; }
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool) override
    {
        LireSansResoudre(AConteneur, AFormateur);
        Resoudre(AConteneur);
    }
    void LireSansResoudre(TConteneurParametre* AConteneur, IFormatter* AFormateur) override
    {
        TSerialisateurParametreRaw::FormateurVersConteneur(AConteneur, AFormateur, false);
        Lecteur = std::this_thread::get_id();
    }
    void Resoudre(TConteneurParametre* AConteneur) override
    {
        Resolveur = std::this_thread::get_id();
        int32_t& valeur = *static_cast<int32_t*>(AConteneur->FAdresseValeur);
        if (valeur == 13)
            throw Exception(QStringLiteral("13 ne nomme rien"));
        valeur += 1000;
    }

    std::thread::id Lecteur;
    std::thread::id Resolveur;
};

struct TBancAppel
{
    TBancAppel()
    {
        Cible = CreerRef<TServiceEssai>();
        Proxy = CreerRef<TProxyEssai>(Cible->AsIInterface());
        Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
        Proxy->Initialiser(description.get());
        Service = Supports<IServiceEssai>(Proxy->AsIInterface());
    }
    QByteArray Requete() const { return Proxy->Requetes.back(); }
    QByteArray Reponse() const { return Proxy->Reponses.back(); }

    Ref<TServiceEssai> Cible;
    Ref<TProxyEssai> Proxy;
    Ref<IServiceEssai> Service;
};

// A description of the test's service of its own, beside the bench's, whose parameter AParametre of
// AMethode ASerialisateur reads: the values a call reads ahead are that serialiser's.
template <class TSerialisateur>
Ref<IInfoServiceInvocable> DescriptionLueAvec(TSerialisateur* ASerialisateur, const char* AMethode,
                                              const char* AParametre)
{
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    description->GetInfoMethodeDeNom(QString::fromLatin1(AMethode))
        ->SetSerialisateurParametre(QString::fromLatin1(AParametre), Ref<ISerialisateurParametre>(ASerialisateur));
    return description;
}

} // namespace

TEST(AppelServiceInvocable, RequestsHoldInValuesInOrderAndAnswersOutValuesInReverseWithTheResultLast)
{
    TBancAppel banc;
    ASSERT_TRUE(banc.Service);

    EXPECT_EQ(banc.Service->Ajouter(5, QStringLiteral("abc")), 8);
    EXPECT_EQ(banc.Requete(), Entier(5) + Chaine("abc"));
    EXPECT_EQ(banc.Reponse(), Entier(8));

    EXPECT_EQ(banc.Service->Nommer(7), QStringLiteral("n°7"));
    EXPECT_EQ(banc.Requete(), Entier(7));
    EXPECT_EQ(banc.Reponse(), Chaine("n°7"));

    // One var Integer and one out string: the answer holds the string, then the Integer.
    int32_t valeur = 21;
    QString trace = QStringLiteral("ancienne");
    banc.Service->Doubler(valeur, trace);
    EXPECT_EQ(valeur, 42);
    EXPECT_EQ(trace, QStringLiteral("doublé"));
    EXPECT_EQ(banc.Requete(), Entier(21));
    EXPECT_EQ(banc.Reponse(), Chaine("doublé") + Entier(42));

    // Safecall: the result, then the status code last.
    EXPECT_EQ(banc.Service->Compter({3, QStringLiteral("xy")}, {1, 2, 3}), 11);
    EXPECT_EQ(banc.Requete(), Entier(3) + Chaine("xy") + Entier(2) + Entier(1) + Entier(2) + Entier(3));
    EXPECT_EQ(banc.Reponse(), Entier(11) + Entier(0));
    EXPECT_EQ(banc.Service->Compter({}, {}), 0);
    EXPECT_EQ(banc.Requete(), Entier(0) + Chaine("") + Entier(-1));

    // A failure on the far side comes back as the status code.
    EXPECT_THROW(banc.Service->Echouer(), ESafecallException);
    EXPECT_EQ(banc.Requete(), QByteArray());
    EXPECT_EQ(banc.Reponse(), HexaAppel("ffff0080"));
}

TEST(AppelServiceInvocable, RecordsSetsArraysObjectsAndInterfacesCrossBothWays)
{
    TBancAppel banc;
    TypeEnsembleLarge large{31};
    TypeEnsembleEtroit etroit{9};
    banc.Service->Melanger({1, 2, 3}, 2.5, large, etroit);
    EXPECT_EQ(banc.Cible->Vu, QStringLiteral("1 3 2.5 1 1 0"));
    EXPECT_EQ(banc.Requete(), Entier(1) + Entier(2) + Entier(3) + HexaAppel("0000000000000440") +
                                  HexaAppel("00000080") + HexaAppel("02"));
    EXPECT_EQ(banc.Reponse(), QByteArray());

    EXPECT_EQ(banc.Service->Lister(2), TypeListeFiches({{1, QStringLiteral("x")}, {2, QStringLiteral("xx")}}));
    EXPECT_EQ(banc.Reponse(), Entier(2) + Entier(1) + Chaine("x") + Entier(2) + Chaine("xx"));
    EXPECT_TRUE(banc.Service->Lister(0).empty());
    EXPECT_EQ(banc.Reponse(), Entier(0));

    TypeListeFiches fiches{{7, QStringLiteral("a")}};
    EXPECT_EQ(banc.Service->Sommer({1, 2, 3}, fiches), 2);
    EXPECT_EQ(fiches, TypeListeFiches({{7, QStringLiteral("a")}, {6, QStringLiteral("somme")}}));
    // A fixed-size array travels without a count.
    EXPECT_EQ(banc.Requete(), Entier(1) + Entier(2) + Entier(3) + Entier(1) + Entier(7) + Chaine("a"));

    // The object comes back in place; the new interface is made on the far side.
    TObjetPossede<TObjetEssai> objet(Creer<TObjetEssai>());
    objet->Valeur = 1;
    objet->Texte = QStringLiteral("objet");
    Ref<IEssaiElement> element;
    banc.Service->Completer(objet.get(), element);
    EXPECT_EQ(objet->Valeur, 101);
    EXPECT_EQ(objet->Texte, QStringLiteral("objet vu"));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->Libelle(), QStringLiteral("objet vu"));
    // The answer: the interface framed with its class, then the object's content alone.
    EXPECT_EQ(banc.Reponse(), Chaine("TELEMENTESSAI") + Chaine("objet vu") + Entier(101) + Chaine("objet vu"));
}

TEST(AppelServiceInvocable, MethodIndexesFromTheFarSideAreCheckedAndOnlyLocalDescriptionsCall)
{
    TBancAppel banc;
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    QByteArray reponse;
    for (int32_t indice : {-1, 0, 1, 2, 12, 1000}) {
        EXPECT_THROW(Invoquer(description.get(), banc.Cible->AsIInterface(), indice, nullptr, reponse, QByteArray()),
                     ERangeError)
            << indice;
    }
    // A truncated request is refused with the formatter's error, and nothing leaks.
    EXPECT_THROW(
        Invoquer(description.get(), banc.Cible->AsIInterface(), 3, nullptr, reponse, Entier(5) + HexaAppel("0a000000")),
        EReadError);
    // A request longer than the method's in-values was made for another method: the
    // implementation is not called with what could be read of it.
    for (const QByteArray& requete : {Entier(7) + HexaAppel("00"), Entier(7) + Entier(8)}) {
        banc.Cible->Vu.clear();
        EXPECT_THROW(Invoquer(description.get(), banc.Cible->AsIInterface(), 8, nullptr, reponse,
                              Entier(1) + Entier(2) + Entier(3) + HexaAppel("0000000000000440") +
                                  HexaAppel("00000080") + HexaAppel("02") + requete),
                     EReadError);
        EXPECT_TRUE(banc.Cible->Vu.isEmpty());
    }
    // A target that does not implement the interface.
    Ref<IInfoServiceInvocable> autre(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IEcouteEssai>>()));
    EXPECT_THROW(Invoquer(autre.get(), banc.Cible->AsIInterface(), 3, nullptr, reponse, QByteArray()), EIntfCastError);
    // An array count larger than the bytes left.
    EXPECT_THROW(Invoquer(description.get(), banc.Cible->AsIInterface(), 11, nullptr, reponse,
                          Entier(1) + Entier(2) + Entier(3) + Entier(1000)),
                 EReadError);
    // An object of another class than the parameter's is refused before it is made.
    MetaInfoClasseDeclaree(TAutreObjetEssai::Classe());
    EXPECT_THROW(
        Invoquer(description.get(), banc.Cible->AsIInterface(), 10, nullptr, reponse, Chaine("TAUTREOBJETESSAI")),
        EReadError);
}

TEST(ConcentrateurDInterface, GeneratedInterfaceCountsOnTheObjectAndAnswersOnlyItsGuid)
{
    auto cible = CreerRef<TServiceEssai>();
    auto proxy = CreerRef<TProxyEssai>(cible->AsIInterface());
    Ref<IInterface> generee;
    proxy->GetInterfaceGeneree(generee);
    EXPECT_FALSE(generee);
    void* sortie = nullptr;
    EXPECT_FALSE(proxy->ObtenirInterface(IServiceEssai::IID, sortie));

    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    proxy->Initialiser(description.get());
    const int32_t avant = proxy->CompteurPropre();
    proxy->GetInterfaceGeneree(generee);
    ASSERT_TRUE(generee);
    EXPECT_EQ(proxy->CompteurPropre(), avant + 1);
    EXPECT_FALSE(proxy->ObtenirInterface(IEcouteEssai::IID, sortie));
    EXPECT_EQ(sortie, nullptr);
    Ref<IServiceEssai> service = Supports<IServiceEssai>(generee);
    ASSERT_TRUE(service);
    EXPECT_EQ(static_cast<void*>(service.get()), static_cast<void*>(generee.get()));
    EXPECT_TRUE(Supports<IAvecConteneur>(service));
    generee = nullptr;
    service = nullptr;
    EXPECT_EQ(proxy->CompteurPropre(), avant);

    // Replaying a frame on another implementation.
    int32_t valeur = 4;
    QString trace;
    std::array<void*, 2> places{&valeur, &trace};
    TCadreAppel cadre;
    cadre.Parametres = places.data();
    cadre.NombreParametres = 2;
    proxy->InvoquerSur(cible->AsIInterface(), 5, &cadre);
    EXPECT_EQ(valeur, 8);
    EXPECT_EQ(trace, QStringLiteral("doublé"));
    auto etrangere = CreerRef<TElementEssai>();
    EXPECT_THROW(proxy->InvoquerSur(etrangere->AsIInterface(), 5, &cadre), EIntfCastError);
}

TEST(ConcentrateurDInterface, ADescriptionReadFromAStreamMustNameAListedInterfaceWithTheSameCalls)
{
    Ref<IInfoServiceInvocable> locale(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    locale->Serialiser(f.get(), TFSTout::Classe());
    f->GetFlux()->SetPosition(0);
    Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
    lue->Deserialiser(f.get(), TFSTout::Classe());

    auto proxy = CreerRef<TConcentrateurDInterface>();
    EXPECT_THROW(proxy->Initialiser(lue.get()), Exception);
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceEssai>>());
    proxy->Initialiser(lue.get());
    EXPECT_TRUE(Supports<IServiceEssai>(proxy->AsIInterface()));

    lue->GetInfoMethodeDIndice(5)->GetIEmeInfoParametre(1)->FOffset = 20;
    auto autre = CreerRef<TConcentrateurDInterface>();
    EXPECT_THROW(autre->Initialiser(lue.get()), Exception);
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceEssai>>());
}

} // namespace orv

namespace orv {

namespace {

// What a call answers, or the class and message of what it raised.
QString IssueAppel(const std::function<void(QByteArray&)>& AAppel)
{
    QByteArray reponse;
    try {
        AAppel(reponse);
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QString::fromLatin1(reponse.toHex());
}

} // namespace

// A large call's values read ahead name their large blocks (a text, an open array of numbers), so
// that their pages go back to the system a slice at a time before Liberer frees them: freed at
// once, 190 MiB held a worker 14-46 ms. Small values and values already freed name none.
TEST(AppelServiceInvocable, LargeValuesReadAheadNameTheirBlocks)
{
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    constexpr int32_t Nombre = 1024 * 1024;
    QByteArray tableau = Entier(3) + Chaine("xy") + Entier(Nombre - 1);
    for (int32_t i = 0; i < Nombre; ++i)
        tableau += Entier(i);
    const QByteArray texte(3 * 1024 * 1024, 'a');
    const struct
    {
        const char* Cas;
        int32_t Methode;
        QByteArray Requete;
        size_t Octets; // the large block's size at least; 0: none
    } cas[] = {
        {"a text", 3, Entier(5) + Entier(int32_t(texte.size())) + texte, size_t(texte.size()) * 2},
        {"an open array of numbers", 6, tableau, size_t(Nombre) * 4},
        {"small values", 6, Entier(3) + Chaine("xy") + Entier(1) + Entier(1) + Entier(2), 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const std::shared_ptr<TLectureAnticipee> lecture =
            TLectureAnticipee::Preparer(description.get(), c.Methode, c.Requete);
        ASSERT_TRUE(lecture);
        std::thread([&] {
            lecture->Lire();
            const auto blocs = lecture->GrandsBlocs();
            if (c.Octets == 0) {
                EXPECT_TRUE(blocs.empty());
            } else {
                ASSERT_EQ(blocs.size(), 1u);
                EXPECT_GE(blocs[0].second, c.Octets);
            }
            lecture->Liberer();
            EXPECT_TRUE(lecture->GrandsBlocs().empty());
        }).join();
    }
}

// A large call's values are read by another thread ahead of the call, which takes them: every
// request, well-formed or not, is answered as the same call reading it itself answers it, with
// the same error raised at the same point; a value that names something is read by the other
// thread and resolved by the call's.
TEST(AppelServiceInvocable, ValuesReadAheadByAnotherThreadAnswerAsTheCallReadingThemItself)
{
    TBancAppel banc;
    auto* resolu = Creer<TSerialisateurResoluEssai>();
    Ref<IInfoServiceInvocable> description = DescriptionLueAvec(resolu, "Ajouter", "AValeur");
    IInterface* cible = banc.Cible->AsIInterface();
    const QByteArray grandTexte(3 * 1024 * 1024, 'a');
    const QByteArray requeteMelanger = Entier(1) + Entier(2) + Entier(3) + HexaAppel("0000000000000440") +
                                       HexaAppel("00000080") + HexaAppel("02");
    const struct
    {
        int32_t Methode;
        QByteArray Requete;
        const char* Attendu; // the answer's start, or the error's
    } cas[] = {
        {3, Entier(5) + Chaine("abc"), "f0030000"},
        {3, Entier(5) + Entier(grandTexte.size()) + grandTexte, "ed033000"},
        // The name is resolved before the text is found short, as the call's own reading does.
        {3, Entier(13) + HexaAppel("0a000000") + "abc", "Exception: 13 ne nomme rien"},
        {3, Entier(5) + HexaAppel("0a000000") + "abc", "EReadError"},
        {3, Entier(5) + Chaine("abc") + "x", "EReadError"},
        {3, Entier(5), "EReadError"},
        {6, Entier(3) + Chaine("xy") + Entier(2) + Entier(1) + Entier(2) + Entier(3), "0b00000000000000"},
        {6, Entier(3) + Chaine("xy") + Entier(1000), "EReadError"},
        {8, requeteMelanger, ""},
        {11, Entier(1) + Entier(2) + Entier(3) + Entier(1) + Entier(7) + Chaine("a"), "02000000"},
        {11, Entier(1) + Entier(2) + Entier(3) + Entier(1000), "EReadError"},
    };
    for (const auto& c : cas) {
        const QString surPlace = IssueAppel([&](QByteArray& AReponse) {
            Invoquer(description.get(), cible, c.Methode, nullptr, AReponse, c.Requete);
        });
        EXPECT_TRUE(surPlace.isEmpty() ? *c.Attendu == 0 : surPlace.startsWith(QLatin1String(c.Attendu)))
            << c.Methode << " " << surPlace.toStdString();
        resolu->Lecteur = resolu->Resolveur = std::thread::id();
        const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), c.Methode,
                                                                                       c.Requete);
        ASSERT_TRUE(lecture) << c.Methode;
        std::thread::id autre;
        std::thread([&] {
            lecture->Lire();
            autre = std::this_thread::get_id();
        }).join();
        const TPorteeLectureAnticipee portee(lecture.get());
        const QString anticipe = IssueAppel([&](QByteArray& AReponse) {
            Invoquer(description.get(), cible, c.Methode, nullptr, AReponse, c.Requete);
        });
        EXPECT_EQ(anticipe, surPlace) << c.Methode;
        if (c.Methode == 3) {
            EXPECT_EQ(resolu->Lecteur, autre);
            if (c.Requete.size() >= 4) {
                EXPECT_EQ(resolu->Resolveur, std::this_thread::get_id());
            }
        }
        std::thread([&] { lecture->Liberer(); }).join();
    }

    // Values read ahead serve that call once, and only a call of the same bytes.
    const QByteArray requete = Entier(5) + Chaine("abc");
    const auto lecture = TLectureAnticipee::Preparer(description.get(), 3, requete);
    std::thread([&] { lecture->Lire(); }).join();
    const TPorteeLectureAnticipee portee(lecture.get());
    const QByteArray copie(requete.constData(), requete.size());
    EXPECT_EQ(TPorteeLectureAnticipee::Pour(description.get(), 3, copie), nullptr);
    EXPECT_EQ(TPorteeLectureAnticipee::Pour(description.get(), 4, requete), nullptr);
    EXPECT_EQ(TPorteeLectureAnticipee::Pour(description.get(), 3, requete), lecture.get());
    EXPECT_EQ(TPorteeLectureAnticipee::Pour(description.get(), 3, requete), nullptr);

    // Objects and interfaces are made through what the loop alone may touch: read on it.
    EXPECT_FALSE(TLectureAnticipee::Preparer(description.get(), 10, Chaine("TOBJETESSAI")));
    // What the call must refuse itself is left to it.
    EXPECT_FALSE(TLectureAnticipee::Preparer(description.get(), 1, QByteArray()));
}

namespace {

// An Integer inside an array naming something only the calling thread may look up, as an article
// number does: read ahead, it is left where it lies for the loop; 13 names nothing, any other
// name stands for itself plus 1000.
class TSerialisateurIdentEssai : public TSerialisateurParametreRaw
{
    ORV_CLASSE(TSerialisateurIdentEssai, TSerialisateurParametreRaw)
public:
    TSerialisateurIdentEssai() : TSerialisateurParametreRaw(4, TypeInfo<int32_t>()) {}

    TypeLectureAnticipee LectureAnticipee() override { return TypeLectureAnticipee::EnDeuxTemps; }
    bool DiffereSesIdents() override { return true; }
    void FormateurVersValeur(void* AValeur, TConteneurParametre*, IFormatter* AFormateur, bool) override
    {
        auto* place = static_cast<uint32_t*>(AValeur);
        AFormateur->ReadCardinal(*place);
        if (IIdentsAResoudre* idents = IdentsAResoudre())
            idents->Differer(this, place);
        else
            *place = ResoudreIdent(*place);
    }
    uint32_t ResoudreIdent(uint32_t AIdent) override
    {
        ++Recherches;
        if (std::this_thread::get_id() != Boucle)
            ++HorsBoucle;
        if (AIdent == 13)
            throw Exception(QStringLiteral("13 ne nomme rien"));
        return AIdent + 1000;
    }

    const std::thread::id Boucle = std::this_thread::get_id();
    size_t Recherches = 0;
    size_t HorsBoucle = 0;
};

// The request of Compter (method 6) over AIdents, the array the serialiser above reads.
QByteArray RequeteCompter(const std::vector<uint32_t>& AIdents)
{
    QByteArray r = Entier(3) + Chaine("xy") + Entier(int32_t(AIdents.size()) - 1);
    for (const uint32_t i : AIdents)
        r += Entier(int32_t(i));
    return r;
}

} // namespace

// An array of idents only the loop may look up is read ahead like any other value: the loop
// looks up the distinct idents only, in turns of a bounded number of lookups, stopping at the
// first that names nothing, and the call answers as the same call read on the loop.
TEST(AppelServiceInvocable, AnArrayOfIdentsIsReadAheadAndItsDistinctIdentsResolvedOnTheLoopInTurns)
{
    TBancAppel banc;
    auto* idents = Creer<TSerialisateurIdentEssai>();
    Ref<IInfoServiceInvocable> description = DescriptionLueAvec(idents, "Compter", "AValeurs.Elements");
    IInterface* cible = banc.Cible->AsIInterface();
    // 200,000 idents, 10,000 distinct, repeated.
    std::vector<uint32_t> repetes;
    for (uint32_t i = 0; i < 200000; ++i)
        repetes.push_back(20 + (i * 7919) % 10000);
    // The first that names nothing comes third; 200,000 distinct after it.
    std::vector<uint32_t> inconnu{20, 21, 20, 13, 21};
    for (uint32_t i = 0; i < 200000; ++i)
        inconnu.push_back(100 + i);
    const struct
    {
        const char* Cas;
        QByteArray Requete;
        size_t Recherches;
        // What the call read ahead answers when it differs: the elements of a value that could
        // not be read are gone with it, and its failure is answered, not theirs.
        const char* Anticipe = nullptr;
    } cas[] = {
        {"repeated idents", RequeteCompter(repetes), 10000},
        {"an ident that names nothing", RequeteCompter(inconnu), 3},
        {"an array cut short after it", RequeteCompter(inconnu).left(4000), 0, "EReadError"},
        {"no ident", RequeteCompter({}), 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const QString surPlace = IssueAppel([&](QByteArray& AReponse) {
            Invoquer(description.get(), cible, 6, nullptr, AReponse, c.Requete);
        });
        const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), 6, c.Requete);
        ASSERT_TRUE(lecture);
        idents->Recherches = idents->HorsBoucle = 0;
        std::thread([&] { lecture->Lire(); }).join();
        size_t tours = 0;
        while (lecture->Etape() != TLectureAnticipee::TEtape::Appel) {
            if (lecture->Etape() == TLectureAnticipee::TEtape::HorsBoucle) {
                std::thread([&] { lecture->AvancerHorsBoucle(); }).join();
                continue;
            }
            const size_t avant = idents->Recherches;
            lecture->ResoudreTour();
            EXPECT_LE(idents->Recherches - avant, TLectureAnticipee::ResolutionsParTour);
            ++tours;
        }
        EXPECT_EQ(idents->Recherches, c.Recherches);
        EXPECT_EQ(tours, (c.Recherches + TLectureAnticipee::ResolutionsParTour - 1) /
                             TLectureAnticipee::ResolutionsParTour);
        const TPorteeLectureAnticipee portee(lecture.get());
        const QString anticipe = IssueAppel([&](QByteArray& AReponse) {
            Invoquer(description.get(), cible, 6, nullptr, AReponse, c.Requete);
        });
        if (c.Anticipe != nullptr) {
            EXPECT_TRUE(anticipe.startsWith(QLatin1String(c.Anticipe))) << anticipe.toStdString();
        } else {
            EXPECT_EQ(anticipe, surPlace);
        }
        EXPECT_EQ(idents->Recherches, c.Recherches) << "looked up again by the call";
        EXPECT_EQ(idents->HorsBoucle, 0u);
        std::thread([&] { lecture->Liberer(); }).join();
    }
}

} // namespace orv

namespace orv {

namespace {

// An element that notes the thread it is freed on.
class TElementTrace : public TElementEssai
{
    ORV_CLASSE(TElementTrace, TElementEssai)
public:
    TElementTrace() : TElementEssai(true) {}
    ~TElementTrace() override { LibereSur = std::this_thread::get_id(); }
    static inline std::thread::id LibereSur;
};

#define ORV_METHODES_IServiceElements(METHODE)                                                                         \
    METHODE(ccStdCall, void, Etiqueter, (const, QString, ALibelle), (out, Ref<IEssaiElement>, AElement))              \
    METHODE(ccStdCall, TObjetEssai*, Fabriquer, (const, QString, ATexte))                                             \
    METHODE(ccStdCall, int32_t, Mesurer, (valeur, TFluxSerialisable*, AFlux), (out, Ref<IEssaiElement>, AElement))   \
    METHODE(ccStdCall, int32_t, Remplacer, (var, TFluxSerialisable*, AFlux))                                         \
    METHODE(ccStdCall, void, Rater, (const, QString, ALibelle), (out, Ref<IEssaiElement>, AElement))
struct IServiceElements : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceElements, IInterface, "{856F50F9-6D2E-497C-A738-E84EC884A3B4}")
};

class TObjetTrace : public TObjetEssai
{
    ORV_CLASSE(TObjetTrace, TObjetEssai)
public:
    TObjetTrace() = default;
    ~TObjetTrace() override { LibereSur = std::this_thread::get_id(); }
    static inline std::thread::id LibereSur;
};

class TServiceElements : public TObjetInterfacable, public IServiceElements
{
    ORV_CLASSE(TServiceElements, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceElements)
public:
    void Etiqueter(const QString& ALibelle, Ref<IEssaiElement>& AElement) override
    {
        auto element = CreerRef<TElementTrace>();
        element->FLibelle = ALibelle.left(3);
        AElement = Ref<IEssaiElement>(element);
    }
    TObjetEssai* Fabriquer(const QString& ATexte) override
    {
        auto* objet = Creer<TObjetTrace>();
        objet->Texte = ATexte.left(3);
        return objet;
    }
    int32_t Mesurer(TFluxSerialisable* AFlux, Ref<IEssaiElement>& AElement) override
    {
        Etiqueter(QStringLiteral("mesuré"), AElement);
        return AFlux != nullptr ? int32_t(AFlux->GetSize() * 10 + AFlux->GetPosition()) : -1;
    }
    int32_t Remplacer(TFluxSerialisable*& AFlux) override
    {
        const int32_t taille = AFlux != nullptr ? int32_t(AFlux->GetSize()) : -1;
        TObject::Free(std::exchange(AFlux, Creer<TFluxSerialisable>()));
        AFlux->WriteBuffer(QByteArray("xyz"));
        return taille;
    }
    void Rater(const QString& ALibelle, Ref<IEssaiElement>& AElement) override
    {
        Etiqueter(ALibelle, AElement);
        throw Exception(QStringLiteral("raté"));
    }
};

} // namespace

// The objects and interfaces a call makes for its out-values are the calling thread's: they are
// freed there, whichever thread read the call's in-values ahead of it and frees those.
// A text declared bounded is not decoded when its bytes hold more characters than the bound in any
// encoding: the call, read where it lies or ahead on another thread, gets a text one character
// past the bound in its stead, which its body refuses as it would the text; a text that may be
// within the bound is read whole for the body to judge, the values after it are read where they
// lie, and the bound holds for that parameter's reading alone.
TEST(AppelServiceInvocable, ATextFarPastItsDeclaredBoundReachesTheBodyAsOneJustPastIt)
{
    TBancAppel banc;
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    DeclarerBornesTextes(description.get(), {{"Ajouter", "ATexte", 100}});
    EXPECT_THROW(DeclarerBornesTextes(description.get(), {{"Ajouter", "AInconnu", 100}}), EArgumentException);
    EXPECT_THROW(DeclarerBornesTextes(description.get(), {{"Inconnue", "ATexte", 100}}), EArgumentException);
    IInterface* cible = banc.Cible->AsIInterface();
    const auto texte = [](int ATaille) {
        const QByteArray octets(ATaille, 'a');
        return Entier(ATaille) + octets;
    };
    const struct
    {
        const char* Nom;
        QByteArray Requete;
        const char* Attendu; // the answer: 5 and the length the body saw
    } cas[] = {
        {"a huge text", Entier(5) + texte(8 * 1024 * 1024), "6a000000"},
        {"just past four bytes a character", Entier(5) + texte(401), "6a000000"},
        {"within four bytes a character", Entier(5) + texte(400), "95010000"},
        {"within the bound", Entier(5) + Chaine("abc"), "08000000"},
        {"a huge text and a byte too many", Entier(5) + texte(8 * 1024 * 1024) + "x", "EReadError"},
        {"a text longer than the request", Entier(5) + Entier(500) + "abc", "EReadError"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString surPlace = IssueAppel(
            [&](QByteArray& AReponse) { Invoquer(description.get(), cible, 3, nullptr, AReponse, c.Requete); });
        EXPECT_TRUE(surPlace.startsWith(QLatin1String(c.Attendu))) << surPlace.toStdString();
        const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), 3, c.Requete);
        ASSERT_TRUE(lecture);
        std::thread([&] { lecture->Lire(); }).join();
        const TPorteeLectureAnticipee portee(lecture.get());
        const QString anticipe = IssueAppel(
            [&](QByteArray& AReponse) { Invoquer(description.get(), cible, 3, nullptr, AReponse, c.Requete); });
        EXPECT_EQ(anticipe, surPlace);
        std::thread([&] { lecture->Liberer(); }).join();
        EXPECT_EQ(TPorteeBorneTextesLus::Courante(), 0);
    }
    // Another description of the same interface takes the whole text.
    Ref<IInfoServiceInvocable> libre(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    const QString entier = IssueAppel([&](QByteArray& AReponse) {
        Invoquer(libre.get(), cible, 3, nullptr, AReponse, Entier(5) + texte(401));
    });
    EXPECT_TRUE(entier.startsWith(QLatin1String("96010000"))) << entier.toStdString();
}

TEST(AppelServiceInvocable, OutObjectsOfACallWhoseValuesWereReadAheadAreFreedOnTheCallingThread)
{
    auto cible = CreerRef<TServiceElements>();
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceElements>>()));
    const QByteArray requete = Chaine("un libellé assez long");
    const struct
    {
        int32_t Methode;
        std::thread::id* LibereSur;
    } cas[] = {{3, &TElementTrace::LibereSur}, {4, &TObjetTrace::LibereSur}};
    for (const auto& c : cas) {
        *c.LibereSur = std::thread::id();
        const std::shared_ptr<TLectureAnticipee> lecture =
            TLectureAnticipee::Preparer(description.get(), c.Methode, requete);
        // Out-values of those kinds leave the in-values to be read ahead all the same.
        EXPECT_TRUE(lecture) << c.Methode;
        if (lecture) {
            std::thread([&] { lecture->Lire(); }).join();
        }
        QString issue;
        {
            const TPorteeLectureAnticipee portee(lecture.get());
            issue = IssueAppel([&](QByteArray& AReponse) {
                Invoquer(description.get(), cible->AsIInterface(), c.Methode, nullptr, AReponse, requete);
            });
        }
        EXPECT_FALSE(issue.startsWith(u'E')) << c.Methode << " " << issue.toStdString();
        if (lecture) {
            std::thread([&] { lecture->Liberer(); }).join();
        }
        EXPECT_EQ(*c.LibereSur, std::this_thread::get_id()) << c.Methode;
    }
}

// A serialisable stream is bytes alone: a call that takes one has it read ahead too, and answers
// as the same call reading it itself, a stream cut short or of another class included.
TEST(AppelServiceInvocable, AStreamParameterIsReadAheadAndAnsweredAsReadByTheCall)
{
    auto cible = CreerRef<TServiceElements>();
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceElements>>()));
    const QByteArray octets(2 * 1024 * 1024, 'f');
    const QByteArray position = Entier(7) + Entier(0);
    const struct
    {
        QByteArray Requete;
        const char* Attendu;
    } cas[] = {
        {Chaine("TFLUXSERIALISABLE") + Entier(octets.size()) + octets + position, ""},
        {Chaine("TFLUXSERIALISABLE") + Entier(octets.size()) + octets.left(10), "EReadError"},
        {Chaine("TFLUXSERIALISABLE") + Entier(3) + "abc" + Entier(9) + Entier(0), "EReadError"},
        {Chaine("TOBJETESSAI") + Entier(3), "E"},
    };
    for (const auto& c : cas) {
        TElementTrace::LibereSur = std::thread::id();
        const QString surPlace = IssueAppel([&](QByteArray& AReponse) {
            Invoquer(description.get(), cible->AsIInterface(), 5, nullptr, AReponse, c.Requete);
        });
        EXPECT_TRUE(surPlace.startsWith(QLatin1String(c.Attendu))) << surPlace.toStdString();
        const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), 5, c.Requete);
        ASSERT_TRUE(lecture);
        std::thread([&] { lecture->Lire(); }).join();
        QString anticipe;
        {
            const TPorteeLectureAnticipee portee(lecture.get());
            anticipe = IssueAppel([&](QByteArray& AReponse) {
                Invoquer(description.get(), cible->AsIInterface(), 5, nullptr, AReponse, c.Requete);
            });
        }
        EXPECT_EQ(anticipe, surPlace);
        std::thread([&] { lecture->Liberer(); }).join();
        if (*c.Attendu == 0) {
            EXPECT_EQ(TElementTrace::LibereSur, std::this_thread::get_id());
        }
    }
}

// Whichever of the call, the other thread's release and the values' end comes first or never, what
// the call made is freed once, on the calling thread, and the answer is the one read on it.
TEST(AppelServiceInvocable, ValuesReadAheadAreFreedOnceInEveryOrderOfCallAndRelease)
{
    auto cible = CreerRef<TServiceElements>();
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceElements>>()));
    const QByteArray octets(2 * 1024 * 1024, 'f');
    const QByteArray flux = Chaine("TFLUXSERIALISABLE") + Entier(octets.size()) + octets + Entier(7) + Entier(0);
    const struct
    {
        int32_t Methode;
        QByteArray Requete;
    } cas[] = {{5, flux}, {6, flux}, {7, Chaine("un libellé")}, {3, Chaine("un libellé")}};
    enum class Ordre { AppelPuisLiberation, LiberationSansAppel, AppelSansLiberation, SansLecture };
    for (const auto& c : cas) {
        const QString surPlace = IssueAppel([&](QByteArray& AReponse) {
            Invoquer(description.get(), cible->AsIInterface(), c.Methode, nullptr, AReponse, c.Requete);
        });
        for (Ordre ordre : {Ordre::AppelPuisLiberation, Ordre::LiberationSansAppel, Ordre::AppelSansLiberation,
                            Ordre::SansLecture}) {
            TElementTrace::LibereSur = std::thread::id();
            std::shared_ptr<TLectureAnticipee> lecture =
                TLectureAnticipee::Preparer(description.get(), c.Methode, c.Requete);
            ASSERT_TRUE(lecture) << c.Methode;
            if (ordre != Ordre::SansLecture) {
                std::thread([&] { lecture->Lire(); }).join();
            }
            if (ordre != Ordre::LiberationSansAppel) {
                const TPorteeLectureAnticipee portee(lecture.get());
                const QString anticipe = IssueAppel([&](QByteArray& AReponse) {
                    Invoquer(description.get(), cible->AsIInterface(), c.Methode, nullptr, AReponse, c.Requete);
                });
                EXPECT_EQ(anticipe, surPlace) << c.Methode << " " << int(ordre);
            }
            if (ordre != Ordre::AppelSansLiberation) {
                std::thread([&] { lecture->Liberer(); }).join();
            }
            lecture.reset();
            if (c.Methode != 6 && ordre != Ordre::LiberationSansAppel) {
                EXPECT_EQ(TElementTrace::LibereSur, std::this_thread::get_id()) << c.Methode << " " << int(ordre);
            }
        }
    }
}

// A method whose body does for an element what it does once is called, read ahead, with each
// element of its array of idents once, in the order first met: an array of millions alternating
// two articles costs the body on the loop two elements. Another method keeps its whole array.
// The elements are kept once as they are read, so that the loop's one turn of lookups fills
// their places and the call follows it, with no worker's step between (each woke the loop once
// more); a whole array of more places than that is filled by a worker.
TEST(AppelServiceInvocable, AMethodThatTakesEachElementOnceIsCalledReadAheadWithTheDistinctElementsInOrder)
{
    TBancAppel banc;
    Ref<IInfoServiceInvocable> description =
        DescriptionLueAvec(Creer<TSerialisateurIdentEssai>(), "Compter", "AValeurs.Elements");
    IInterface* cible = banc.Cible->AsIInterface();
    EXPECT_THROW(DeclarerElementsUneFois(description.get(), {"Inexistante"}), EArgumentException);
    std::vector<uint32_t> alternes;
    for (uint32_t i = 0; i < 300000; ++i)
        alternes.push_back(i % 2 == 0 ? 21 : 20);
    std::vector<uint32_t> melanges{30, 0, 30, 30, 25};
    for (uint32_t i = 0; i < 100000; ++i)
        melanges.push_back(25 + (i * 7) % 5);
    // As many distinct as the loop fills places, and one more, each twice.
    const auto deuxFois = [](uint32_t ADistincts) {
        std::pair<std::vector<uint32_t>, std::vector<int32_t>> r;
        for (uint32_t i = 0; i < 2 * ADistincts; ++i)
            r.first.push_back(20 + i % ADistincts);
        for (uint32_t i = 0; i < ADistincts; ++i)
            r.second.push_back(int32_t(1020 + i));
        return r;
    };
    const auto [autantQueLaBoucle, autantQueLaBoucleUneFois] = deuxFois(TLectureAnticipee::PlacesSurBoucle);
    const auto [unDePlus, unDePlusUneFois] = deuxFois(TLectureAnticipee::PlacesSurBoucle + 1);
    const struct
    {
        const char* Cas;
        std::vector<uint32_t> Idents;
        std::vector<int32_t> UneFois;
        // The loop's turns, and the workers' steps after the reading: whole, then each once.
        size_t Tours;
        size_t PasHorsBoucle[2];
    } cas[] = {
        {"two articles alternating", alternes, {1021, 1020}, 1, {1, 0}},
        {"runs, 0 and five articles", melanges, {1030, 1000, 1025, 1027, 1029, 1026, 1028}, 1, {1, 0}},
        {"one ident", {40}, {1040}, 1, {0, 0}},
        {"no ident", {}, {}, 0, {0, 0}},
        {"as many distinct as the loop fills, twice", autantQueLaBoucle, autantQueLaBoucleUneFois, 1, {1, 0}},
        {"one more distinct, twice", unDePlus, unDePlusUneFois, 2, {1, 1}},
    };
    for (const bool uneFois : {false, true}) {
        if (uneFois)
            DeclarerElementsUneFois(description.get(), {"Compter"});
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(c.Cas) + (uneFois ? ", each element once" : ", whole"));
            const QByteArray octets = RequeteCompter(c.Idents);
            const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), 6, octets);
            ASSERT_TRUE(lecture);
            std::thread([&] { lecture->Lire(); }).join();
            size_t tours = 0;
            size_t pas = 0;
            while (lecture->Etape() != TLectureAnticipee::TEtape::Appel) {
                if (lecture->Etape() == TLectureAnticipee::TEtape::HorsBoucle) {
                    std::thread([&] { lecture->AvancerHorsBoucle(); }).join();
                    ++pas;
                } else {
                    lecture->ResoudreTour();
                    ++tours;
                }
            }
            EXPECT_EQ(tours, c.Tours);
            EXPECT_EQ(pas, c.PasHorsBoucle[uneFois ? 1 : 0]);
            {
                const TPorteeLectureAnticipee portee(lecture.get());
                QByteArray reponse;
                Invoquer(description.get(), cible, 6, nullptr, reponse, octets);
            }
            std::vector<int32_t> attendues = c.UneFois;
            if (!uneFois) {
                attendues.clear();
                for (const uint32_t i : c.Idents)
                    attendues.push_back(int32_t(i) + 1000);
            }
            EXPECT_EQ(banc.Cible->Comptees, attendues);
            std::thread([&] { lecture->Liberer(); }).join();
        }
    }
}

// An array taken once each of millions of distinct idents, the first naming nothing (a client
// with the right may send 52 million in one call): the idents kept once are only those the
// lookups went through, so that what the workers hold beyond the values themselves is a batch of
// lookups' worth, not a set of every number sent. One whose lookups end no sooner keeps each once
// across batches, in the order first met.
TEST(AppelServiceInvocable, AnArrayTakenOnceHoldsNoMoreThanItsLookupsWhateverTheDistinctIdentsSent)
{
    TBancAppel banc;
    Ref<IInfoServiceInvocable> description =
        DescriptionLueAvec(Creer<TSerialisateurIdentEssai>(), "Compter", "AValeurs.Elements");
    IInterface* cible = banc.Cible->AsIInterface();
    DeclarerElementsUneFois(description.get(), {"Compter"});
    // 13 names nothing.
    std::vector<uint32_t> inconnuDabord{13};
    for (uint32_t i = 0; i < 2000000; ++i)
        inconnuDabord.push_back(100 + i);
    // 70,000 distinct, each twice, scattered: more than a batch, all named (of either sign, so
    // that the body's sum stays small).
    std::vector<uint32_t> plusQuUnLot;
    std::vector<int32_t> premiers;
    for (uint32_t i = 0; i < 140000; ++i) {
        const int32_t k = int32_t((i * 7919) % 70000);
        const int32_t valeur = k % 2 == 0 ? k : -k;
        plusQuUnLot.push_back(uint32_t(valeur) - 1000);
        if (i < 70000) {
            premiers.push_back(valeur);
        }
    }
    const struct
    {
        const char* Cas;
        std::vector<uint32_t> Idents;
        // What the body sees, or nothing when the call raises.
        std::vector<int32_t> UneFois;
    } cas[] = {
        {"two million distinct after one naming nothing", inconnuDabord, {}},
        {"70,000 distinct, twice each", plusQuUnLot, premiers},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const QByteArray octets = RequeteCompter(c.Idents);
        const std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), 6, octets);
        ASSERT_TRUE(lecture);
        // The most a worker's step held at once, on its own thread.
        int64_t pic = 0;
        const auto horsBoucle = [&](auto AEtape) {
            std::thread([&] {
                const TCompteurAllocations compteur;
                AEtape();
                pic = std::max(pic, compteur.Pic());
            }).join();
        };
        horsBoucle([&] { lecture->Lire(); });
        while (lecture->Etape() != TLectureAnticipee::TEtape::Appel) {
            if (lecture->Etape() == TLectureAnticipee::TEtape::HorsBoucle) {
                horsBoucle([&] { lecture->AvancerHorsBoucle(); });
            } else {
                lecture->ResoudreTour();
            }
        }
        const int64_t valeurs = int64_t(c.Idents.size() * sizeof(uint32_t));
        EXPECT_LT(pic - valeurs, 16 * 1024 * 1024) << "bytes held beyond the values: " << pic - valeurs;
        banc.Cible->Comptees.clear();
        {
            const TPorteeLectureAnticipee portee(lecture.get());
            const QString issue = IssueAppel([&](QByteArray& AReponse) {
                Invoquer(description.get(), cible, 6, nullptr, AReponse, octets);
            });
            EXPECT_EQ(issue.contains(QLatin1String("13 ne nomme rien")), c.UneFois.empty()) << issue.toStdString();
        }
        EXPECT_EQ(banc.Cible->Comptees, c.UneFois);
        std::thread([&] { lecture->Liberer(); }).join();
    }
}

// What the lookups of an array's idents kept (every distinct ident met, tens of thousands of
// them when the first one names nothing) is freed with the values, off the loop: the loop then
// frees only the reading's own small parts when it lets it go, however the lookups ended.
TEST(AppelServiceInvocable, TheIdentsLookedUpAreFreedWithTheValuesOffTheLoop)
{
    TBancAppel banc;
    Ref<IInfoServiceInvocable> description =
        DescriptionLueAvec(Creer<TSerialisateurIdentEssai>(), "Compter", "AValeurs.Elements");
    IInterface* cible = banc.Cible->AsIInterface();
    // 200,000 distinct after one naming nothing, or 20,000 all looked up.
    const auto requete = [](uint32_t APremier) {
        const int32_t nombre = APremier == 13 ? 200000 : 20000;
        QByteArray r = Entier(3) + Chaine("xy") + Entier(nombre - 1) + Entier(int32_t(APremier));
        for (int32_t i = 1; i < nombre; ++i)
            r += Entier(100 + i);
        return r;
    };
    for (const uint32_t premier : {13u, 14u}) {
        SCOPED_TRACE(premier == 13 ? "the first names nothing" : "all looked up");
        const QByteArray octets = requete(premier);
        std::shared_ptr<TLectureAnticipee> lecture = TLectureAnticipee::Preparer(description.get(), 6, octets);
        ASSERT_TRUE(lecture);
        std::thread([&] { lecture->Lire(); }).join();
        while (lecture->Etape() != TLectureAnticipee::TEtape::Appel) {
            if (lecture->Etape() == TLectureAnticipee::TEtape::HorsBoucle)
                std::thread([&] { lecture->AvancerHorsBoucle(); }).join();
            else
                lecture->ResoudreTour();
        }
        {
            const TPorteeLectureAnticipee portee(lecture.get());
            const QString issue = IssueAppel([&](QByteArray& AReponse) {
                Invoquer(description.get(), cible, 6, nullptr, AReponse, octets);
            });
            EXPECT_EQ(issue.contains(QLatin1String("13 ne nomme rien")), premier == 13) << issue.toStdString();
        }
        std::thread([&] { lecture->Liberer(); }).join();
        const TCompteurAllocations compteur;
        lecture.reset();
        EXPECT_GT(compteur.Courant(), -16 * 1024);
    }
}

} // namespace orv

namespace orv {

// A large request's answer of a few bytes is written into the stream lent for it, as a small
// call's, whether its values were read by the call or ahead of it: that stream goes back to the
// lent ones. Room reserved at the request's size made it a block of its own, mapped with its
// first huge page made and zeroed for those few bytes, then given back, on the loop, at each call.
TEST(AppelServiceInvocable, ALargeRequestsSmallAnswerIsWrittenInTheStreamLentForItAtItsOwnSize)
{
    TBancAppel banc;
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    IInterface* cible = banc.Cible->AsIInterface();
    const QByteArray texte(3 * 1024 * 1024, 'a');
    const QByteArray requete = Entier(5) + Entier(int32_t(texte.size())) + texte;
    for (const bool anticipee : {false, true}) {
        SCOPED_TRACE(anticipee ? "read ahead" : "read by the call");
        std::shared_ptr<TLectureAnticipee> lecture;
        if (anticipee) {
            lecture = TLectureAnticipee::Preparer(description.get(), 3, requete);
            ASSERT_TRUE(lecture);
            std::thread([&] { lecture->Lire(); }).join();
        }
        // The stream the answer will take: the last one given back.
        TMemoryStream* pretee = nullptr;
        {
            const TFluxMemoirePrete flux;
            pretee = &*flux;
        }
        QByteArray reponse;
        {
            const TPorteeLectureAnticipee portee(lecture.get());
            Invoquer(description.get(), cible, 3, nullptr, reponse, requete);
        }
        EXPECT_EQ(reponse, Entier(5 + int32_t(texte.size())));
        const TFluxMemoirePrete suivant;
        EXPECT_EQ(&*suivant, pretee) << "the answer's stream was grown to the request's size and freed";
        EXPECT_LE(suivant->GetCapacity(), TFluxMemoirePrete::CapaciteMaxGardee);
        if (lecture) {
            std::thread([&] { lecture->Liberer(); }).join();
        }
    }
}

} // namespace orv
