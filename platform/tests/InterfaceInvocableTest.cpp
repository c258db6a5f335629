/*
 * Exercises interfaces whose methods are described by a macro list, from which come a method
 * table, a forwarder and a dispatcher. A call on the forwarder becomes a method number and a frame
 * handed to a receiver; the relays here note the number and let the dispatcher replay the frame on
 * a real object, so results and reference parameters have to come back the same way. Method
 * pointers are tested over the same frames, with one call fanned out to several subscribers. The
 * last test checks the sizes and offsets computed for the 32-bit layout of types.
 */
#include "platform/rtti/InterfaceInvocable.h"
#include "platform/rtti/DispositionHistorique.h"
#include "platform/rtti/Methode.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {

namespace {

using TListeEntiers = std::vector<int32_t>;

// Each entry gives the calling convention, the result type and the name, then one (mode, type,
// name) group per parameter. The order of entries sets the method numbers: IInterface takes 0 to
// 2, so Ajouter is 3, Doubler 4, Sommer 5, Echouer 6 and Lister 7. Inserting or moving an entry
// shifts the numbers that the tests below expect.
#define ORV_METHODES_IEssaiCalcul(METHODE)                                                                             \
    METHODE(ccStdCall, int32_t, Ajouter, (valeur, int32_t, AValeur), (const, QString, ATexte))                         \
    METHODE(ccStdCall, void, Doubler, (var, int32_t, AValeur), (out, QString, ATrace))                                 \
    METHODE(ccSafeCall, int32_t, Sommer, (const_tableau, int32_t, AValeurs))                                           \
    METHODE(ccSafeCall, void, Echouer)                                                                                 \
    METHODE(ccReg, TListeEntiers, Lister, (valeur, int32_t, ANombre))
struct IEssaiCalcul : IInterface
{
    ORV_INTERFACE_INVOCABLE(IEssaiCalcul, IInterface, "{5D1E2A10-0B7C-4F1E-9B51-3C2F4A6D8E01}")
};

// Numbering goes on after the parent's methods, which makes Nommer 8.
#define ORV_METHODES_IEssaiCalculEtendu(METHODE) METHODE(ccStdCall, QString, Nommer, (valeur, TObject*, AObjet))
struct IEssaiCalculEtendu : IEssaiCalcul
{
    ORV_INTERFACE_INVOCABLE(IEssaiCalculEtendu, IEssaiCalcul, "{5D1E2A10-0B7C-4F1E-9B51-3C2F4A6D8E02}")
};

// A plain implementation, counted by hand.
class TCalcul : public IEssaiCalculEtendu
{
public:
    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override
    {
        if (AIID == IInterface::IID || AIID == IEssaiCalcul::IID || AIID == IEssaiCalculEtendu::IID) {
            *AObjet = static_cast<IEssaiCalculEtendu*>(this);
            // A successful query counts one reference, as COM asks; the caller owes a _Release for
            // it.
            ++References;
            return S_OK;
        }
        *AObjet = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return ++References; }
    // Reaching zero destroys nothing: the tests keep this object on the stack, and its scope alone
    // ends it.
    int32_t _Release() override { return --References; }

    // Adds the number and the length of the text to a running total, so both arguments show in the
    // result: 5 with "abc" gives 8 on a fresh object. Total also tells whether a call reached the
    // object at all.
    int32_t Ajouter(int32_t AValeur, const QString& ATexte) override
    {
        Total += AValeur + int32_t(ATexte.size());
        return Total;
    }
    // Reads and rewrites the var parameter but only writes the out one, so that a frame has to
    // carry the first both ways and the second back.
    void Doubler(int32_t& AValeur, QString& ATrace) override
    {
        AValeur *= 2;
        ATrace = QStringLiteral("doublé");
    }
    int32_t Sommer(TOpenArray<int32_t> AValeurs) override
    {
        int32_t s = 0;
        for (int32_t v : AValeurs)
            s += v;
        return s;
    }
    // A plain Exception leaves the target; through the forwarder the caller sees
    // ESafecallException instead, because the method is declared ccSafeCall.
    void Echouer() override { throw Exception(QStringLiteral("échec")); }
    TListeEntiers Lister(int32_t ANombre) override { return TListeEntiers(size_t(ANombre), 7); }
    QString Nommer(TObject* AObjet) override { return AObjet ? AObjet->ClassName() : QString(); }

    int32_t Total = 0;
    int32_t References = 0;
};

// Replays every call it receives on a target, keeping the numbers it saw.
class TRelais : public IRecepteurAppels
{
public:
    explicit TRelais(IEssaiCalculEtendu* ACible) : FCible(ACible) {}
    void TraiterAppel(int32_t ANumeroMethode, TCadreAppel& AAppel) override
    {
        // Noted before the dispatch, so a call whose target throws still leaves its number.
        Numeros.push_back(ANumeroMethode);
        IEssaiCalculEtendu::InfoInvocable()->Repartir(FCible, ANumeroMethode, AAppel);
    }
    std::vector<int32_t> Numeros;

private:
    IEssaiCalculEtendu* FCible;
};

} // namespace

TEST(InterfaceInvocable, MethodTableListsOwnMethodsWithModesAndNumbers)
{
    const TInfoInterfaceInvocable* info = IEssaiCalcul::InfoInvocable();
    EXPECT_EQ(info->Guid, IEssaiCalcul::IID);
    EXPECT_EQ(info->Nom, QStringLiteral("IEssaiCalcul"));
    // IInterface has no invocable description of its own, so the chain of parents stops here,
    // although its three methods still take numbers 0 to 2.
    EXPECT_EQ(info->Parent, nullptr);
    EXPECT_EQ(info->PremierNumero, 3);
    ASSERT_EQ(info->Methodes.size(), 5u);
    const TInfoMethodeInterface& ajouter = info->Methodes[0];
    EXPECT_EQ(ajouter.Nom, QStringLiteral("Ajouter"));
    EXPECT_EQ(ajouter.Convention, TCallConv::ccStdCall);
    EXPECT_EQ(ajouter.TypeResultat, TypeInfo<int32_t>());
    ASSERT_EQ(ajouter.Parametres.size(), 2u);
    EXPECT_EQ(ajouter.Parametres[1].Nom, QStringLiteral("ATexte"));
    EXPECT_EQ(ajouter.Parametres[1].Drapeaux, TParamFlags({TParamFlag::pfConst}));
    EXPECT_EQ(info->Methodes[1].Parametres[0].Drapeaux, TParamFlags({TParamFlag::pfVar}));
    EXPECT_EQ(info->Methodes[1].Parametres[1].Drapeaux, TParamFlags({TParamFlag::pfOut}));
    // The const_tableau mode sets two flags, since an open array is also passed as const.
    EXPECT_EQ(info->Methodes[2].Parametres[0].Drapeaux, TParamFlags({TParamFlag::pfConst, TParamFlag::pfArray}));
    // A void method has no result type, which the table shows as nil.
    EXPECT_EQ(info->Methodes[3].TypeResultat, nullptr);

    const TInfoInterfaceInvocable* etendu = IEssaiCalculEtendu::InfoInvocable();
    EXPECT_EQ(etendu->Parent, info);
    EXPECT_EQ(etendu->PremierNumero, 8);
    // The total counts the three methods of IInterface as well: 3 + 5 + 1 = 9.
    EXPECT_EQ(etendu->NombreMethodes(), 9);
    // An object pointer carries pfAddress even though its mode is plain valeur.
    EXPECT_EQ(etendu->Methodes[0].Parametres[0].Drapeaux, TParamFlags({TParamFlag::pfAddress}));
    // The inherited list puts the parent's five described methods first and leaves out those of
    // IInterface, so Nommer comes sixth, at index 5. The size is asserted first because the next
    // line indexes the list.
    ASSERT_EQ(etendu->MethodesHeritees().size(), 6u);
    EXPECT_EQ(etendu->MethodesHeritees()[5]->Nom, QStringLiteral("Nommer"));

    const TTypeInfo* type = TypeInfo<Ref<IEssaiCalculEtendu>>();
    // The type information holds a function that returns the table, not the table itself, hence
    // the check for nil before the call.
    ASSERT_NE(type->InfoInvocable, nullptr);
    EXPECT_EQ(type->InfoInvocable(), etendu);
}

TEST(InterfaceInvocable, ForwarderCallsReachTheTargetThroughFrames)
{
    TCalcul cible;
    // The relay keeps a bare pointer to the target, and the forwarder is made with a bare pointer
    // to the relay. Declared in this order, they are destroyed in reverse, the forwarder first.
    TRelais relais(&cible);
    std::unique_ptr<TTransmetteurInterface> transmetteur(
        IEssaiCalculEtendu::InfoInvocable()->CreerTransmetteur(&relais));
    // The cast has to name the interface whose table made the forwarder.
    auto* interface = static_cast<IEssaiCalculEtendu*>(transmetteur->InterfaceGeneree());

    EXPECT_EQ(interface->Ajouter(5, QStringLiteral("abc")), 8);
    int32_t valeur = 21;
    QString trace;
    interface->Doubler(valeur, trace);
    EXPECT_EQ(valeur, 42);
    EXPECT_EQ(trace, QStringLiteral("doublé"));
    EXPECT_EQ(interface->Sommer({1, 2, 3, 4}), 10);
    // An empty open array is a valid argument and sums to 0.
    EXPECT_EQ(interface->Sommer({}), 0);
    EXPECT_THROW(interface->Echouer(), ESafecallException);
    EXPECT_EQ(interface->Lister(3), TListeEntiers({7, 7, 7}));
    TObject objet;
    EXPECT_EQ(interface->Nommer(&objet), QStringLiteral("TObject"));
    // The count is the target's own: _AddRef is relayed like the other calls and finds it at 0.
    EXPECT_EQ(interface->_AddRef(), 1);
    void* autre = nullptr;
    EXPECT_EQ(interface->QueryInterface(IEssaiCalcul::IID, &autre), S_OK);
    // The query is answered by the target, so the pointer obtained leads straight to it and calls
    // made through it would pass by the relay unseen.
    EXPECT_EQ(autre, static_cast<IEssaiCalculEtendu*>(&cible));
    // One number per call, in calling order: 5 appears twice for the two sums, 6 is there although
    // Echouer threw, and the closing 1 and 0 are _AddRef and QueryInterface.
    EXPECT_EQ(relais.Numeros, std::vector<int32_t>({3, 4, 5, 5, 6, 7, 8, 1, 0}));
}

TEST(InterfaceInvocable, DispatcherRefusesNumbersOutsideTheInterfaceAndIncompleteFrames)
{
    TCalcul cible;
    TCadreAppel cadre;
    // IEssaiCalcul ends at number 7. The object does have a method 8, Nommer, but it belongs to
    // the extended interface, so this table has to refuse it.
    EXPECT_THROW(IEssaiCalcul::InfoInvocable()->Repartir(static_cast<IEssaiCalcul*>(&cible), 8, cadre), ERangeError);
    EXPECT_THROW(IEssaiCalcul::InfoInvocable()->Repartir(static_cast<IEssaiCalcul*>(&cible), -1, cadre), ERangeError);
    // Method 3 takes two parameters; an empty frame is refused before any call.
    EXPECT_THROW(IEssaiCalcul::InfoInvocable()->Repartir(static_cast<IEssaiCalcul*>(&cible), 3, cadre),
                 EInvalidPointer);
    // Ajouter would have changed the total, so 0 shows that no refused call reached it.
    EXPECT_EQ(cible.Total, 0);
}

namespace {

// Parameters bearing the names that the declaration generates around them: the forwarder's base,
// the method numbers, the dispatcher's and the table's own names.
#define ORV_METHODES_IEssaiNomsGeneres(METHODE)                                                                        \
    METHODE(ccStdCall, int32_t, Combiner, (valeur, int32_t, B), (valeur, int32_t, PremierNumero_),                     \
            (valeur, int32_t, NumeroPropre_Combiner), (const, QString, OrvB_))                                         \
    METHODE(ccSafeCall, void, Ranger, (var, int32_t, ACible), (out, QString, AAppel),                                  \
            (valeur, int32_t, ANumeroMethode), (valeur, int32_t, AMethodes), (valeur, int32_t, OrvArg_B),              \
            (valeur, int32_t, OrvCible_), (valeur, int32_t, OrvNumero_), (valeur, int32_t, OrvAppel_),                 \
            (valeur, int32_t, OrvMethodes_), (valeur, int32_t, RecepteurAppels_),                                      \
            (valeur, int32_t, NombreMethodesTotal_), (valeur, int32_t, ClasseInvocable_))
struct IEssaiNomsGeneres : IInterface
{
    ORV_INTERFACE_INVOCABLE(IEssaiNomsGeneres, IInterface, "{5D1E2A10-0B7C-4F1E-9B51-3C2F4A6D8E03}")
};

// The overrides use parameter names of their own: arguments are matched by place, not by the names
// in the declaration.
class TNomsGeneres : public IEssaiNomsGeneres
{
public:
    HRESULT QueryInterface(const TGUID&, void** AObjet) override
    {
        *AObjet = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }

    int32_t Combiner(int32_t AB, int32_t APremier, int32_t ANumero, const QString& ATexte) override
    {
        // Each argument fills one decimal digit, so two arguments swapped would show: 1, 2, 3 and
        // a text of four letters give 1234.
        return AB * 1000 + APremier * 100 + ANumero * 10 + int32_t(ATexte.size());
    }
    void Ranger(int32_t& AValeur, QString& ATexte, int32_t A1, int32_t A2, int32_t A3, int32_t A4, int32_t A5,
                int32_t A6, int32_t A7, int32_t A8, int32_t A9, int32_t A10) override
    {
        // Called with the powers of two from 1 to 512, the sum is 1023 only if each arrives once.
        // The sum cannot tell their order, so the text also reports the last one, which has to be
        // 512.
        AValeur = A1 + A2 + A3 + A4 + A5 + A6 + A7 + A8 + A9 + A10;
        ATexte = QString::number(A10);
    }
};

// Does for this interface what TRelais does for the other; each relay is tied to the table of one
// interface.
class TRelaisNomsGeneres : public IRecepteurAppels
{
public:
    explicit TRelaisNomsGeneres(IEssaiNomsGeneres* ACible) : FCible(ACible) {}
    void TraiterAppel(int32_t ANumeroMethode, TCadreAppel& AAppel) override
    {
        Numeros.push_back(ANumeroMethode);
        IEssaiNomsGeneres::InfoInvocable()->Repartir(FCible, ANumeroMethode, AAppel);
    }
    std::vector<int32_t> Numeros;

private:
    IEssaiNomsGeneres* FCible;
};

} // namespace

TEST(InterfaceInvocable, ParametersMayBearTheNamesTheDeclarationGenerates)
{
    TNomsGeneres cible;
    TRelaisNomsGeneres relais(&cible);
    std::unique_ptr<TTransmetteurInterface> transmetteur(
        IEssaiNomsGeneres::InfoInvocable()->CreerTransmetteur(&relais));
    auto* interface = static_cast<IEssaiNomsGeneres*>(transmetteur->InterfaceGeneree());

    // Each value reaches the parameter of its place, and the call the method of its number.
    EXPECT_EQ(interface->Combiner(1, 2, 3, QStringLiteral("abcd")), 1234);
    int32_t valeur = 0;
    QString texte;
    interface->Ranger(valeur, texte, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512);
    EXPECT_EQ(valeur, 1023);
    EXPECT_EQ(texte, QStringLiteral("512"));
    EXPECT_EQ(relais.Numeros, std::vector<int32_t>({3, 4}));

    const TInfoInterfaceInvocable* info = IEssaiNomsGeneres::InfoInvocable();
    ASSERT_EQ(info->Methodes.size(), 2u);
    std::vector<QString> noms;
    for (const TInfoMethodeInterface& methode : info->Methodes)
        for (const TInfoParametreMethode& parametre : methode.Parametres)
            noms.push_back(parametre.Nom);
    // The table keeps the names as declared, method after method: four for Combiner, then twelve
    // for Ranger.
    EXPECT_EQ(noms,
              std::vector<QString>({"B", "PremierNumero_", "NumeroPropre_Combiner", "OrvB_", "ACible", "AAppel",
                                    "ANumeroMethode", "AMethodes", "OrvArg_B", "OrvCible_", "OrvNumero_", "OrvAppel_",
                                    "OrvMethodes_", "RecepteurAppels_", "NombreMethodesTotal_", "ClasseInvocable_"}));
}

TEST(InterfaceInvocable, RegistryFindsListedInterfacesByGuid)
{
    // The registry is shared by the whole process, so this holds only while no other test leaves
    // the interface listed; the removal below puts things back for the same reason.
    EXPECT_EQ(TRegistreInterfacesInvocables::Trouver(IEssaiCalcul::IID), nullptr);
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IEssaiCalcul>>());
    EXPECT_EQ(TRegistreInterfacesInvocables::Trouver(IEssaiCalcul::IID), TypeInfo<Ref<IEssaiCalcul>>());
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IEssaiCalcul>>());
    EXPECT_EQ(TRegistreInterfacesInvocables::Trouver(IEssaiCalcul::IID), nullptr);
    // IInterface carries no invocable description, and listing it is refused with an exception
    // rather than ignored.
    EXPECT_THROW(TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IInterface>>()), EArgumentException);
}

// Small and large fields alternate so that the layout needs padding both between fields and at the
// end.
struct TypeDispositionEssai
{
    uint8_t Octet = 0;
    double Reel = 0;
    QString Texte;
    int16_t Court = 0;
};
BOOST_DESCRIBE_STRUCT(TypeDispositionEssai, (), (Octet, Reel, Texte, Court))

namespace {

using TEvenementEssai = TMethode<void(int32_t, QString&)>;

struct TAbonneEssai
{
    // Appends instead of assigning, so the text shows which subscribers ran and in what order.
    void Recevoir(int32_t AValeur, QString& ATexte) { ATexte += QString::number(AValeur + Decalage); }
    int32_t Decalage = 0;
};

class TCollecteur : public IRecepteurAppels
{
public:
    // Replays one frame on each subscriber in turn. They all work on the caller's own text through
    // the reference it carries, so each sees what the one before it wrote. The method number is
    // ignored, as a method pointer has a single routine.
    void TraiterAppel(int32_t, TCadreAppel& AAppel) override
    {
        for (const TypePtrMethode& m : Abonnes)
            TypeInfo<TEvenementEssai>()->OperationsMethode->Rejouer(m, AAppel);
    }
    std::vector<TypePtrMethode> Abonnes;
};

} // namespace

TEST(Methode, MethodPointersCompareByObjectAndRoutineAndReplayFrames)
{
    TAbonneEssai a{1};
    TAbonneEssai b{10};
    auto ma = TEvenementEssai::De<&TAbonneEssai::Recevoir>(&a);
    EXPECT_EQ(ma, TEvenementEssai::De<&TAbonneEssai::Recevoir>(&a));
    EXPECT_FALSE(ma == TEvenementEssai::De<&TAbonneEssai::Recevoir>(&b));
    EXPECT_FALSE(bool(TEvenementEssai()));
    QString inutilise;
    // Calling an empty method pointer raises an exception instead of jumping to a nil address.
    EXPECT_THROW(TEvenementEssai()(1, inutilise), EInvalidPointer);

    const TTypeInfo* type = TypeInfo<TEvenementEssai>();
    EXPECT_EQ(type->Kind, TTypeKind::tkMethod);
    TCollecteur collecteur;
    collecteur.Abonnes = {ma.Brut(), TEvenementEssai::De<&TAbonneEssai::Recevoir>(&b).Brut()};
    // The generated pointer hands its calls to the collector as frames, so one call reaches both
    // subscribers. It uses the collector by address, which therefore has to outlive it.
    TEvenementEssai multiple = TEvenementEssai::DepuisBrut(type->OperationsMethode->Generer(&collecteur));
    QString texte;
    multiple(5, texte);
    // The first subscriber appends 5 + 1 = 6 and the second 5 + 10 = 15, which makes "615".
    EXPECT_EQ(texte, QStringLiteral("615"));

    // A plain routine with its data.
    int32_t total = 0;
    // The routine captures nothing; its state comes in through the data pointer, here the address
    // of total, which has to stay alive as long as the pointer is called.
    const TEvenementEssai routine{
        [](void* AData, int32_t AValeur, QString&) { *static_cast<int32_t*>(AData) += AValeur; }, &total};
    routine(4, texte);
    EXPECT_EQ(total, 4);
}

TEST(DispositionHistorique, SizesAndOffsetsFollowThe32BitNaturalAlignment)
{
    struct TCas
    {
        const TTypeInfo* Type;
        int32_t Taille;
        int32_t Alignement;
    };
    // Strings, objects and dynamic arrays count as one 4-byte pointer, whatever they hold, and a
    // method pointer as two. A set takes the bytes its bounds touch: 8 to 15 lie in a single byte.
    const TCas cas[] = {
        {TypeInfo<uint8_t>(), 1, 1},
        {TypeInfo<int16_t>(), 2, 2},
        {TypeInfo<int64_t>(), 8, 8},
        {TypeInfo<double>(), 8, 8},
        {TypeInfo<Extended>(), 10, 8},
        {TypeInfo<QString>(), 4, 4},
        {TypeInfo<TGUID>(), 16, 4},
        {TypeInfo<TObject*>(), 4, 4},
        {TypeInfo<std::vector<double>>(), 4, 4},
        {TypeInfo<TSet<uint8_t, 8, 15>>(), 1, 1},
        {TypeInfo<TSet<uint8_t, 0, 31>>(), 4, 4},
        {TypeInfo<int32_t[3]>(), 12, 4},
        {TypeInfo<TEvenementEssai>(), 8, 4},
    };
    for (const TCas& c : cas) {
        EXPECT_EQ(TailleHistorique(c.Type), c.Taille) << c.Type->Nom.toStdString();
        EXPECT_EQ(AlignementHistorique(c.Type), c.Alignement) << c.Type->Nom.toStdString();
    }
    // Bounds need not start on a byte: 1 lies in byte 0 and 52 in byte 6, hence 7 bytes.
    EXPECT_EQ(TailleEnsembleHistorique(1, 52), 7);

    // The native record is wider (a string is 8 bytes here); the 32-bit layout is computed.
    TDispositionEnregistrement disposition = DispositionEnregistrement(TypeInfo<TypeDispositionEssai>());
    // The byte sits at 0, the double moves up to 8, the 4-byte string follows at 16 and the 16-bit
    // integer at 20. That ends at 22, rounded up to 24, a multiple of the widest alignment, 8.
    EXPECT_EQ(disposition.Offsets, std::vector<int32_t>({0, 8, 16, 20}));
    EXPECT_EQ(disposition.TailleTotale, 24);
    EXPECT_THROW(TailleHistorique(nullptr), Exception);
}

} // namespace orv
