/*
 * Implements growable arrays whose settings, copying and stream form live in an abstract base,
 * while a derived class stores the elements; here those are strings. The base reaches the elements
 * only through virtual calls such as SetNombreElements and SerialiserElement. Value changes and
 * searches share Trie: edits at a chosen place clear it, and Chercher halves only while it is set.
 * An always-sorted array refuses those edits and takes new values through Ajouter, which uses the
 * search result as the insertion place. Array classes and their element types are also linked
 * through extensions on their meta-information.
 */
#include "serialisation/ArraySerialisable.h"

#include "foundation/MetaInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "serialisation/SerialisationGenerique.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace orv {

namespace {

// Callers run this before changing any field, so a refused step leaves the array as it was.
// Deserialiser makes the same test itself, because a bad step in a stream must raise EReadError
// instead.
void VerifierIncrement(int32_t AIncrement)
{
    if (AIncrement < 1)
        throw EArgumentException(Format(ArraySerialisable_RS_IncrementInvalide_D(), {AIncrement}));
}

// A null source is reported as a failed cast here, so the methods that take another array can use
// the result without testing it.
TArrayOfString* CommeArrayOfString(TCustomArray* ASource)
{
    if (ASource == nullptr)
        throw EInvalidCast(SysUtils_RS_TranstypageIncorrect());
    return AsObjet<TArrayOfString>(ASource);
}

QString ValeurDe(ICustomParametre* AParametre)
{
    return As<IParametreString>(AParametre)->GetValeur();
}

void EcrireElement(IFormatter* AFormateur, const QString& ANom, const auto& AEcrire)
{
    AFormateur->EcrireDebutElement(ANom);
    AEcrire();
    AFormateur->EcrireFinElement();
}

// Both links between an array class and its element type store the address obtained by this one
// conversion. OublierSi compares addresses, so a pointer converted along another path might not
// match.
IInterface* Identite(IMetaInfoClasse* AMetaInfo)
{
    return static_cast<IInterface*>(AMetaInfo);
}

} // namespace

TObject* TInstanciateurArray::InstancierArray(int32_t ATaille, int32_t AIncrementTaille)
{
    // Tested before the object is built, so a refused step creates nothing.
    VerifierIncrement(AIncrementTaille);
    TObjetPossede<TObjetSerialisable> objet(Fabrique<TObjetSerialisable::ConstructeurVirtuel>()(false));
    AsObjet<TCustomArray>(objet.get())->Initialiser(ATaille, AIncrementTaille);
    return objet.release();
}

// The element type's link back is not counted, so it would keep pointing at destroyed
// meta-information if it were not cleared here. OublierSi leaves it alone when it names another
// array class, which happens when that class was declared first for the same element type.
TAvecMetaInfoTypeElements::~TAvecMetaInfoTypeElements()
{
    // The element type's meta-information is still held here; the array class's is being
    // destroyed and is only compared.
    if (Ref<IAvecClasseArray> lien = Supports<IAvecClasseArray>(FMetaInfoTypeElements))
        if (auto* avecClasse = dynamic_cast<TAvecClasseArray*>(lien.get()))
            avecClasse->OublierSi(FMetaInfoClasseArray);
}

void TCustomArray::DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo)
{
    TCustomInstanciateur::Attacher<TInstanciateurArray>(AClasse, AMetaInfo);
    TCustomInstanciateur::Attacher<TInstanciateurArray>(AClasse, AMetaInfo, IInstanciateurArray::IID);
}

Ref<IMetaInfoClasse> TCustomArray::GetMetaInfoClasse(TClass AClasse)
{
    Ref<IMetaInfoClasse> meta = MetaInfoClasseDeclaree(AClasse);
    // The extension added further down doubles as the mark that linking is done, so later requests
    // return here and do not link again.
    if (!meta || Supports<IAvecMetaInfoTypeElements>(meta))
        return meta;
    const TableClasse* table = AClasse->TableDe<TableClasse>();
    // The entry is null when the array class has no DeclarerMetaInfoTypeElements; such a class
    // keeps its meta-information without a link.
    if (table == nullptr || table->DeclarerMetaInfoTypeElements == nullptr)
        return meta;
    Ref<IMetaInfo> typeElements = table->DeclarerMetaInfoTypeElements();
    meta->AjouterExtension(
        IAvecMetaInfoTypeElements::IID,
        CreerRef<TAvecMetaInfoTypeElements>(VersIInterface(typeElements.get()), Identite(meta.get())).get());
    // The first array class declared for an element type stays its array class.
    if (typeElements && !Supports<IAvecClasseArray>(typeElements))
        typeElements->AjouterExtension(IAvecClasseArray::IID, CreerRef<TAvecClasseArray>(Identite(meta.get())).get());
    return meta;
}

void TCustomArray::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    MetaInfoClasseDeclaree(*this);
    AMetaInfo = GetMetaInfoClasse(ClassType());
}

void TCustomArray::Initialiser(int32_t ATaille, int32_t AIncrementTaille)
{
    VerifierIncrement(AIncrementTaille);
    // The capacity can fall neither below zero nor below the elements already held: with 3
    // elements, asking for 2 gives 3, and with none, asking for -5 gives 0.
    FTaille = std::max({0, ATaille, GetNombreElements()});
    FIncrementTaille = AIncrementTaille;
}

TCustomArray::TCustomArray(bool) : TObjetSerialisable(false) {}

TCustomArray::TCustomArray(int32_t ATaille, int32_t AIncrementTaille) : TObjetSerialisable(false)
{
    VerifierIncrement(AIncrementTaille);
    // Unlike Initialiser, this cannot take the element count into account: GetNombreElements is
    // pure virtual and the derived part that holds the elements is not built yet.
    FTaille = std::max(0, ATaille);
    FIncrementTaille = AIncrementTaille;
}

// The elements are emptied by the class that holds them, whose part is gone by now.
TCustomArray::~TCustomArray() = default;

void TCustomArray::SetTaille(int32_t ATaille)
{
    // A request equal to the count is ignored too. With 5 elements and a capacity of 100, asking
    // for 6 lowers the capacity to 6, while asking for 5 leaves it at 100.
    if (ATaille > GetNombreElements())
        FTaille = ATaille;
}

void TCustomArray::SetIncrementTaille(int32_t AIncrement)
{
    VerifierIncrement(AIncrement);
    FIncrementTaille = AIncrement;
}

void TCustomArray::Vider()
{
    // Elements are released while their slots still exist, since LibererElement works by index;
    // only then is the count brought to zero.
    for (int32_t i = 0; i < GetNombreElements(); ++i)
        LibererElement(i);
    SetNombreElements(0);
}

// Growth starts from the element count: 3 elements in a capacity of 3 with a step of 100 give 103.
// Only the number changes here; the derived class takes the storage when it inserts.
void TCustomArray::AgrandirSiPlein()
{
    // An increment read from a stream may be as large as an Integer: the size stops at the
    // largest one instead of overflowing.
    if (GetNombreElements() >= FTaille)
        FTaille = int32_t(
            std::min<int64_t>(int64_t(GetNombreElements()) + FIncrementTaille, std::numeric_limits<int32_t>::max()));
}

// Copies the settings only. The elements are left to the derived override, and the capacity is not
// taken from the source.
void TCustomArray::Assigner(TCustomArray* ASource)
{
    if (ASource == this)
        return;
    // Must come before the settings are replaced, so that the old elements are released under the
    // old LibererElements.
    Vider();
    FIncrementTaille = ASource->FIncrementTaille;
    LibererElements = ASource->LibererElements;
    Trie = ASource->Trie;
    ModeComparaison = ASource->ModeComparaison;
    ParamComparaison = ASource->ParamComparaison;
    ToujoursTrie = ASource->ToujoursTrie;
    DoublonsAutorises = ASource->DoublonsAutorises;
}

TObjetPossede<TCustomArray> TCustomArray::Cloner()
{
    auto* fabrique = ClassType()->Fabrique<ConstructeurVirtuel>();
    if (fabrique == nullptr)
        throw Exception(Serialisation_RS_ClasseNonInstanciable_S().arg(ClassType()->Nom));
    TObjetPossede<TCustomArray> copie(AsObjet<TCustomArray>(fabrique(false)));
    // The step of 100 is provisional, as Assigner replaces it with the source's. The capacity
    // starts at 0 and the derived Assigner raises it to the element count, so a clone of 5
    // elements held in a capacity of 200 reports 5.
    copie->Initialiser(0, 100);
    copie->Assigner(this);
    return copie;
}

// The order of these writes is the stream format, and Deserialiser reads in exactly this order, so
// a change to one needs the same change in the other. The count comes just before the elements
// because the reader must size the array first.
void TCustomArray::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    AFormateur->WriteLongInt(GetTaille());
    AFormateur->WriteLongInt(FIncrementTaille);
    AFormateur->WriteBoolean(LibererElements);
    AFormateur->WriteBoolean(Trie);
    AFormateur->WriteLongInt(ModeComparaison);
    AFormateur->EcrireInterface(ParamComparaison.get(), AFormat);
    AFormateur->WriteBoolean(ToujoursTrie);
    AFormateur->WriteBoolean(DoublonsAutorises);
    AFormateur->WriteLongInt(GetNombreElements());
    for (int32_t i = 0; i < GetNombreElements(); ++i)
        SerialiserElement(i, AFormateur, AFormat);
}

void TCustomArray::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // The array is emptied before anything is read, so a refused header leaves it empty but with
    // its previous settings. The header goes into local variables and reaches the fields only once
    // all its checks have passed.
    Vider();
    int32_t taille = 0;
    int32_t increment = 0;
    AFormateur->ReadLongInt(taille);
    AFormateur->ReadLongInt(increment);
    if (taille < 0 || increment < 1)
        throw EReadError();
    bool liberer = false;
    bool trie = false;
    int32_t mode = 0;
    AFormateur->ReadBoolean(liberer);
    AFormateur->ReadBoolean(trie);
    AFormateur->ReadLongInt(mode);
    Ref<IInterface> param = AFormateur->LireInterface(AFormat);
    bool toujoursTrie = false;
    bool doublons = false;
    AFormateur->ReadBoolean(toujoursTrie);
    AFormateur->ReadBoolean(doublons);
    int32_t nombre = 0;
    AFormateur->ReadLongInt(nombre);
    if (nombre > taille)
        throw EReadError();
    VerifierNombreLu(AFormateur, nombre, TailleMinimaleElement());

    // The capacity must be set before SetNombreElements, which refuses a count above both the
    // capacity and the current count, and that count is zero after Vider.
    FTaille = taille;
    FIncrementTaille = increment;
    LibererElements = liberer;
    Trie = trie;
    ModeComparaison = mode;
    ParamComparaison = std::move(param);
    ToujoursTrie = toujoursTrie;
    DoublonsAutorises = doublons;
    // The slots are created before the loop because DeserialiserElement stores a value only at an
    // index that already exists.
    SetNombreElements(nombre);
    try {
        for (int32_t i = 0; i < nombre; ++i)
            DeserialiserElement(i, AFormateur, AFormat);
    } catch (...) {
        // Elements after a cut are not left as if they had been read.
        Vider();
        throw;
    }
}

void TCustomArray::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    EcrireElement(AFormateur, QStringLiteral("Classe"), [&] { AFormateur->WriteString(ClassType()->Nom); });
    EcrireElement(AFormateur, QStringLiteral("NombreElements"), [&] { AFormateur->WriteLongInt(GetNombreElements()); });
    EcrireElement(AFormateur, QStringLiteral("Taille"), [&] { AFormateur->WriteLongInt(GetTaille()); });
    EcrireElement(AFormateur, QStringLiteral("IncrementTaille"), [&] { AFormateur->WriteLongInt(FIncrementTaille); });
    EcrireElement(AFormateur, QStringLiteral("LibererElements"), [&] { AFormateur->WriteBoolean(LibererElements); });
    EcrireElement(AFormateur, QStringLiteral("Trie"), [&] { AFormateur->WriteBoolean(Trie); });
    EcrireElement(AFormateur, QStringLiteral("ModeComparaison"), [&] { AFormateur->WriteLongInt(ModeComparaison); });
    EcrireElement(AFormateur, QStringLiteral("ToujoursTrie"), [&] { AFormateur->WriteBoolean(ToujoursTrie); });
    EcrireElement(AFormateur, QStringLiteral("DoublonsAutorises"),
                  [&] { AFormateur->WriteBoolean(DoublonsAutorises); });
    EcrireElement(AFormateur, QStringLiteral("ParamComparaison"),
                  [&] { AFormateur->EcrireInterface(ParamComparaison.get(), AFormat); });
    // Each element gets its own nested entry, named "Element 0", "Element 1" and so on, and its
    // content is written by the same SerialiserElement as in the normal form.
    EcrireElement(AFormateur, QStringLiteral("Elements"), [&] {
        for (int32_t i = 0; i < GetNombreElements(); ++i)
            EcrireElement(AFormateur, QStringLiteral("Element %1").arg(i),
                          [&] { SerialiserElement(i, AFormateur, AFormat); });
    });
}

// ---- TArrayOfString

void TArrayOfString::SetNombreElements(int32_t ANombre)
{
    // With a capacity of 10 and 3 elements, counts from 0 to 10 are accepted and 11 raises
    // ERangeError. Growing adds empty strings; shrinking drops the last elements without calling
    // LibererElement.
    if (ANombre < 0 || ANombre > std::max(FTaille, GetNombreElements()))
        throw ERangeError();
    FElements.resize(size_t(ANombre));
}

void TArrayOfString::LibererElement(int32_t AIndice)
{
    if (IndiceValide(AIndice))
        TMethodesString::Vider(FElements[size_t(AIndice)], LibererElements);
}

TValueRelationship TArrayOfString::ComparerElements(int32_t AIndice1, int32_t AIndice2, IInterface* AParam,
                                                    int32_t AMode)
{
    return TMethodesString::Comparer(GetElement(AIndice1), GetElement(AIndice2), AMode, AParam);
}

void TArrayOfString::SerialiserElement(int32_t AIndice, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TMethodesString::Serialiser(GetElement(AIndice), AFormateur, AFormat);
}

void TArrayOfString::DeserialiserElement(int32_t AIndice, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // Read before the index is tested, so the stream moves past the value even when the index is
    // refused.
    QString valeur = TMethodesString::Deserialiser(AFormateur, AFormat);
    if (IndiceValide(AIndice))
        FElements[size_t(AIndice)] = std::move(valeur);
}

void TArrayOfString::Supprimer(int32_t AIndice)
{
    if (!IndiceValide(AIndice))
        return;
    // Released before the erase, after which this index would name the following element. Removing
    // an element keeps the others in order, so Trie is left as it is.
    LibererElement(AIndice);
    FElements.erase(FElements.begin() + AIndice);
}

bool TArrayOfString::EstValeurNulle(int32_t AIndice) const
{
    return !IndiceValide(AIndice) || FElements[size_t(AIndice)].isEmpty();
}

void TArrayOfString::Assigner(TCustomArray* ASource)
{
    TArrayOfString* source = CommeArrayOfString(ASource);
    // Tested before the base call, which empties the target; the elements are then copied here
    // from the source.
    if (source == this)
        return;
    TCustomArray::Assigner(source);
    FElements = source->FElements;
    FTaille = std::max(FTaille, GetNombreElements());
}

void TArrayOfString::AjouterTableau(TCustomArray* ASource)
{
    TArrayOfString* source = CommeArrayOfString(ASource);
    // A copy: adding an array to itself must not see its own additions.
    const std::vector<QString> elements = source->FElements;
    for (const QString& e : elements)
        Ajouter(e);
}

void TArrayOfString::SupprimerTableau(TCustomArray* ASource)
{
    TArrayOfString* source = CommeArrayOfString(ASource);
    // Works on a copy because the source may be this array, whose elements would otherwise be
    // erased while the loop walks them.
    const std::vector<QString> elements = source->FElements;
    for (const QString& e : elements)
        SupprimerTout(e);
}

void TArrayOfString::Echanger(int32_t AIndice1, int32_t AIndice2)
{
    if (AIndice1 != AIndice2 && IndiceValide(AIndice1) && IndiceValide(AIndice2))
        std::swap(FElements[size_t(AIndice1)], FElements[size_t(AIndice2)]);
}

void TArrayOfString::Deplacer(int32_t ADe, int32_t AVers)
{
    if (ADe == AVers || ToujoursTrie || !IndiceValide(ADe) || AVers < 0 || AVers > GetNombreElements() - 1)
        return;
    // Copied first, because Supprimer erases the slot. AVers is the final index, counted after the
    // removal: moving 0 to 2 in A, B, C leaves B, C, then inserts at 2 and gives B, C, A.
    QString valeur = FElements[size_t(ADe)];
    Supprimer(ADe);
    Inserer(valeur, AVers);
}

void TArrayOfString::LireElementParametre(int32_t AIndice, ICustomParametre* AParametre)
{
    As<IParametreString>(AParametre)->SetValeur(GetElement(AIndice));
}

// Here the value goes from the parameter into the array, the reverse of LireElementParametre. It
// passes through SetElement, so an always-sorted array ignores it.
void TArrayOfString::EcrireElementParametre(int32_t AIndice, ICustomParametre* AParametre)
{
    SetElement(AIndice, ValeurDe(AParametre));
}

void TArrayOfString::InsererParametre(ICustomParametre* AParametre, int32_t AIndice)
{
    Inserer(ValeurDe(AParametre), AIndice);
}

int32_t TArrayOfString::AjouterParametre(ICustomParametre* AParametre)
{
    return Ajouter(ValeurDe(AParametre));
}

int32_t TArrayOfString::SupprimerParametre(ICustomParametre* AParametre, int32_t ANombre)
{
    return Supprimer(ValeurDe(AParametre), ANombre);
}

bool TArrayOfString::ChercherParametre(ICustomParametre* AParametre, int32_t AMode, bool AEnAvant, int32_t ADepart,
                                       int32_t& AIndice, IInterface* AParam)
{
    return Chercher(ValeurDe(AParametre), AMode, AEnAvant, ADepart, AIndice, AParam);
}

QString TArrayOfString::GetElement(int32_t AIndice) const
{
    return IndiceValide(AIndice) ? FElements[size_t(AIndice)] : QString();
}

void TArrayOfString::SetElement(int32_t AIndice, const QString& AValeur)
{
    if (ToujoursTrie || !IndiceValide(AIndice))
        return;
    if (LibererElements)
        TMethodesString::Vider(FElements[size_t(AIndice)], true);
    FElements[size_t(AIndice)] = AValeur;
    // The new value may break the order, and no comparison is made to find out, so later searches
    // go element by element.
    Trie = false;
}

// Does not check the index, which callers must keep between 0 and the count, and does not touch
// Trie: Inserer and the unsorted path of Ajouter clear it, while the always-sorted path relies on
// it staying set.
void TArrayOfString::InsererA(const QString& AValeur, int32_t AIndice)
{
    AgrandirSiPlein();
    FElements.insert(FElements.begin() + AIndice, AValeur);
}

void TArrayOfString::Inserer(const QString& AValeur, int32_t AIndice)
{
    if (ToujoursTrie || AIndice < 0 || AIndice > GetNombreElements())
        return;
    InsererA(AValeur, AIndice);
    Trie = false;
}

int32_t TArrayOfString::Ajouter(const QString& AValeur)
{
    if (!ToujoursTrie) {
        const int32_t indice = GetNombreElements();
        InsererA(AValeur, indice);
        Trie = false;
        return indice;
    }
    int32_t indice = 0;
    // When the search halves, indice is the first equal element or, failing that, the first
    // greater one, so inserting there keeps the order. If the value is found and duplicates are
    // not allowed, nothing is inserted and the existing index is returned.
    const bool trouve = GetNombreElements() > 0 && Chercher(AValeur, indice, true, 0);
    if (GetNombreElements() == 0)
        indice = 0;
    if (!trouve || DoublonsAutorises)
        InsererA(AValeur, indice);
    return indice;
}

int32_t TArrayOfString::Supprimer(const QString& AValeur, int32_t ANombre)
{
    int32_t supprimes = 0;
    int32_t indice = 0;
    // A negative ANombre removes every match and 0 removes none. The search restarts from 0 each
    // time, since a removal shifts the indexes, and it fails by itself once the array is empty.
    while ((ANombre < 0 || supprimes < ANombre) && Chercher(AValeur, indice, true, 0)) {
        Supprimer(indice);
        ++supprimes;
    }
    return supprimes;
}

bool TArrayOfString::SupprimerTout(const QString& AValeur)
{
    return Supprimer(AValeur, -1) > 0;
}

bool TArrayOfString::Chercher(const QString& AValeur, int32_t& AIndice, bool AEnAvant, int32_t ADepart) const
{
    return Chercher(AValeur, ModeComparaison, AEnAvant, ADepart, AIndice, ParamComparaison.get());
}

bool TArrayOfString::Chercher(const QString& AValeur, int32_t AMode, bool AEnAvant, int32_t ADepart, int32_t& AIndice,
                              IInterface* AParam) const
{
    AIndice = ADepart;
    const int32_t nombre = GetNombreElements();
    // With a start outside the elements, which includes any start in an empty array, the result is
    // false and AIndice simply returns ADepart.
    if (ADepart < 0 || ADepart >= nombre)
        return false;
    const auto comparer = [&](int32_t AIndiceElement) {
        return TMethodesString::Comparer(AValeur, FElements[size_t(AIndiceElement)], AMode, AParam);
    };
    // Halving is valid only for the order the array was sorted in, so another mode or another
    // parameter object falls back to a scan. A failed scan sets AIndice to the count going forward
    // and to -1 going backward.
    if (!Trie || AMode != ModeComparaison || AParam != ParamComparaison.get()) {
        if (AEnAvant) {
            AIndice = nombre;
            for (int32_t i = ADepart; i < nombre; ++i)
                if (comparer(i) == 0) {
                    AIndice = i;
                    return true;
                }
        } else {
            AIndice = -1;
            for (int32_t i = ADepart; i >= 0; --i)
                if (comparer(i) == 0) {
                    AIndice = i;
                    return true;
                }
        }
        return false;
    }
    bool trouve = false;
    if (AEnAvant) {
        // Elements from ADepart up to bas rank below the value, and those from haut on rank equal
        // or above. The search goes on after a match to reach the first one: for c in a, c, c, e
        // it probes 1, then 0, and ends with haut at 1. For d, it ends at 3, the insertion place,
        // with trouve false.
        int32_t bas = ADepart - 1;
        int32_t haut = nombre;
        while (haut - bas > 1) {
            const int32_t milieu = bas + (haut - bas) / 2;
            const TValueRelationship r = comparer(milieu);
            if (r <= 0) {
                haut = milieu;
                trouve = trouve || r == 0;
            } else {
                bas = milieu;
            }
        }
        AIndice = haut;
    } else {
        // Mirror of the forward case: an equal element moves bas up, so the last match at or
        // before ADepart is found. For c in a, c, c, e from 3, the probes are 1, 2 and 3, and bas
        // ends at 2. Without a match, bas is the last smaller element, or -1.
        int32_t bas = -1;
        int32_t haut = ADepart + 1;
        while (haut - bas > 1) {
            const int32_t milieu = bas + (haut - bas) / 2;
            const TValueRelationship r = comparer(milieu);
            if (r < 0) {
                haut = milieu;
            } else {
                bas = milieu;
                trouve = trouve || r == 0;
            }
        }
        AIndice = bas;
    }
    return trouve;
}

void InitialiserUniteArraySerialisable()
{
    TSingletonMetaInfo::GetMetaInfo(IInstanciateurArray::IID, QStringLiteral("IInstanciateurArray"));
    TSingletonMetaInfo::GetMetaInfo(IAvecMetaInfoTypeElements::IID, QStringLiteral("IAvecMetaInfoTypeElements"));
    TSingletonMetaInfo::GetMetaInfo(IAvecClasseArray::IID, QStringLiteral("IAvecClasseArray"));
    // Asking for the class's meta-information is enough to declare it and link it with that of the
    // string element type; the returned reference is not needed.
    TCustomArray::GetMetaInfoClasse(TArrayOfString::Classe());
}

} // namespace orv
