/*
 * Converts accounts, servers, users, groups and assignments between their stored records and the
 * articles of the in-memory tables. A generic copy handles the ordinary fields, and those named in
 * a Particuliers alias are left to the code of each converter. Links are stored as idents but held
 * in memory as table numbers, so a linked table must be filled before the records that point into
 * it are converted. Users and assignments are read by direct readers that walk the field
 * descriptions, and a user's texts wait beside the address of their stored record until its
 * conversion. Server states travel in a block of their own, applied by ident to articles already
 * in the table.
 */
#include "userbase/NetTablesUTI.h"

#include "platform/rtti/ChampsDecrits.h"
#include "platform/stream/Stream.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"
#include "serialisation/SerialisationGenerique.h"
#include "tables/file/NetBase.h"
#include "userbase/ChampsStockes.h"
#include "userbase/I_InterventionsBaseUtilisateurs.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace orv {

namespace {

// The (ident, state) pairs after the marker and the count; the count is already checked against
// the table's, so the pairs are read whole and checked before any state is stored.
template <class T>
void LireEtatsServeurs(IFormatter* AFormateur, TXiClientServeur<T>* ATable)
{
    // Without a table the count is 0, so neither loop runs and ATable is not dereferenced below.
    const int32_t nombre = ATable ? int32_t(ATable->NombreArticles()) : 0;
    std::vector<std::pair<uint32_t, uint32_t>> etats(size_t(std::max(nombre, 0)));
    for (auto& [ident, etat] : etats) {
        AFormateur->ReadCardinal(ident);
        AFormateur->ReadCardinal(etat);
        if (!EnumerationValide<TypeEtatServeur>(etat))
            throw Exception(Format(NetXiBaseUtilisateurs_RS_EtatServeurInvalide(), {int32_t(etat)}));
    }
    for (const auto& [ident, etat] : etats) {
        const uint32_t numero = ATable->NumeroParIdent(ident);
        // An ident the table does not hold is passed over. Its pair has already been consumed by
        // the first loop, so skipping it does not shift the reading of the others.
        if (numero == 0)
            continue;
        // The whole article is fetched and put back so that the state alone changes and the other
        // fields keep their values.
        T article;
        ATable->GetArticle(numero, article);
        article.Etat = TypeEtatServeur(etat);
        ATable->Modifier(numero, article);
    }
}

// The reads the generic serialiser makes for each kind of field of the current stored forms,
// through the plain binary formatter: scalars and enumerations as their bytes, a Boolean any
// byte, a text its count and UTF-8, a ciphered value its byte count (checked against the stream
// before anything is taken) and bytes, then its mode.
template <class T>
void LireBrutStocke(IFormatter* AFormateur, T& AValeur)
{
    // A bool is refused because copying a byte such as 2 into it would give an invalid value;
    // LireBooleenStocke takes that case. The other condition stops the build for types that own
    // memory, such as a string, whose bytes cannot simply be overwritten.
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
    AFormateur->ReadBuffer(&AValeur, int32_t(sizeof(T)));
}

void LireBooleenStocke(IFormatter* AFormateur, bool& AValeur)
{
    // Read as an integer first: a stored 2 or 255 then becomes true, where writing it straight
    // into a bool would be undefined.
    uint8_t octet = 0;
    AFormateur->ReadBuffer(&octet, 1);
    AValeur = octet != 0;
}

// A text field's bytes (its count, then its UTF-8), the text placed as read: kept as its bytes
// rather than decoded into a string and encoded again (the largest part of a load's work on
// texts), with the reads and refusals of the formatter's own (a count past the stream's end
// consumes what remains).
void LireTexteCompactStocke(IFormatter* AFormateur, TTexteCompact& AValeur)
{
    // Emptied before the first read, so a zero count or an exception does not leave the previous
    // record's text in a reused place.
    AValeur = TTexteCompact();
    int32_t taille = 0;
    AFormateur->ReadLongInt(taille);
    if (taille <= 0)
        return;
    TStream* flux = AFormateur->GetFlux();
    // The count is checked before it sizes a buffer. With 20 bytes remaining, a count of 500 moves
    // the stream to its end and throws, without allocating or reading any text.
    if (flux == nullptr || int64_t(taille) > flux->Restant()) {
        if (flux != nullptr)
            flux->Seek(0, TSeekOrigin::soEnd);
        throw EReadError();
    }
    // A formatter without an encoding of its own reads UTF-8.
    const TEncoding* encodage = AFormateur->GetEncodage() ? AFormateur->GetEncodage() : TEncoding::UTF8();
    // Only a text too long for the local array below pays for a heap buffer. It can start
    // uninitialised because ReadBuffer is asked for its full length.
    if (taille > TTexteCompact::TailleMaximaleDansBloc) {
        QByteArray octets(taille, Qt::Uninitialized);
        AFormateur->ReadBuffer(octets.data(), taille);
        // Bytes can be kept as read only when they are UTF-8 already; under another encoding they
        // are decoded to a string first.
        AValeur = encodage == TEncoding::UTF8() ? TTexteCompact::LuUtf8(octets)
                                                : TTexteCompact::Lu(encodage->GetString(octets));
        return;
    }
    // The branch above has returned for longer texts, so taille is between 1 and the size of this
    // array.
    char octets[TTexteCompact::TailleMaximaleDansBloc];
    AFormateur->ReadBuffer(octets, taille);
    const QByteArrayView lus(octets, taille);
    AValeur = encodage == TEncoding::UTF8() ? TTexteCompact::LuUtf8(lus) : TTexteCompact::Lu(encodage->GetString(lus));
}

void LireValeurChiffreeStockee(IFormatter* AFormateur, TypeNetValeurChiffree& AValeur)
{
    AValeur.ValeurChiffree.clear();
    int32_t longueur = 0;
    AFormateur->ReadLongInt(longueur);
    TStream* flux = AFormateur->GetFlux();
    // A first, coarse bound: for a stream of 1000 bytes, a count of 4001 is refused here, while
    // 4000 goes on to VerifierNombreLu. Both checks come before the resize, so a damaged count
    // does not decide how much memory is taken.
    if (longueur < 0 || (flux != nullptr && int64_t(longueur) > 4 * flux->GetSize()))
        throw EReadError();
    VerifierNombreLu(AFormateur, longueur, 1);
    // Into the room the record's previous value left: a load reads two per user.
    AValeur.ValeurChiffree.resize(static_cast<size_t>(longueur));
    // An empty value has no bytes to read, but its mode still follows in the stream and must be
    // consumed.
    if (longueur > 0)
        AFormateur->ReadBuffer(AValeur.ValeurChiffree.data(), longueur);
    LireBrutStocke(AFormateur, AValeur.ModeComparaison);
}

template <class T>
void LireChampStocke(IFormatter* AFormateur, T& AValeur)
{
    // The kind is chosen at compile time. The cases with a reader of their own must come before
    // the last one, whose static_assert rejects bool and types that are not trivially copyable.
    if constexpr (std::is_same_v<T, bool>)
        LireBooleenStocke(AFormateur, AValeur);
    else if constexpr (std::is_same_v<T, QString>) {
        AValeur.clear();
        AFormateur->ReadString(AValeur);
    } else if constexpr (std::is_same_v<T, TypeNetValeurChiffree>)
        LireValeurChiffreeStockee(AFormateur, AValeur);
    else
        LireBrutStocke(AFormateur, AValeur);
}

// Every field in the order of the record's description, the order the generic serialiser reads
// them in (its type information walks the same list): a field added to a stored form is read
// here too, and one of a kind without a reader above fails the build.
template <class TNet>
void LireChampsStockes(IFormatter* AFormateur, TNet& ANet)
{
    // The lambda is instantiated for each described field, so the reader is picked from the
    // field's type without a test at run time.
    boost::mp11::mp_for_each<ChampsDecrits<TNet>>([&](auto D) { LireChampStocke(AFormateur, ANet.*D.pointer); });
}

// The same reads, each text placed as read into ATextes beside the field it stands for, which
// is left empty.
template <class TNet>
constexpr int NombreTextesStockes()
{
    // Counts the QString fields in the description. TypeNetOrpheal, for example, gives 3: Email,
    // Guid and Details; its ciphered password is not counted.
    int nombre = 0;
    boost::mp11::mp_for_each<ChampsDecrits<TNet>>([&](auto D) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(std::declval<TNet&>().*D.pointer)>, QString>)
            ++nombre;
    });
    return nombre;
}

template <class TNet>
void LireChampsStockesTextesPlaces(IFormatter* AFormateur, TNet& ANet, TTextesStockesLus& ATextes)
{
    // Places are handed out below without a test at run time, so this check is what keeps them
    // inside the two arrays. Adding texts to a stored form may require raising Place.
    static_assert(NombreTextesStockes<TNet>() <= TTextesStockesLus::Place,
                  "a stored form with more texts than the reader has places for");
    // TTextesStockesLus::De searches only the first Nombre entries, so this reset is enough to
    // hide what an earlier record left.
    ATextes.Nombre = 0;
    boost::mp11::mp_for_each<ChampsDecrits<TNet>>([&](auto D) {
        auto& champ = ANet.*D.pointer;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(champ)>, QString>) {
            champ.clear();
            const int place = ATextes.Nombre++;
            // The field's address is the key that De compares. The conversion must therefore
            // receive this same stored record: a copy has its fields at other addresses, and its
            // texts would not be found.
            ATextes.Champs[place] = &champ;
            LireTexteCompactStocke(AFormateur, ATextes.Textes[place]);
        } else {
            LireChampStocke(AFormateur, champ);
        }
    });
}

template <class T>
void EcrireEtatsServeurs(IFormatter* AFormateur, TXiClientServeur<T>* ATable)
{
    if (!ATable)
        return;
    const TCardinalDynArray liste = ATable->ListeNumeros();
    // Sorted so that the pairs go out in ascending article number, whatever order ListeNumeros
    // returns.
    std::vector<uint32_t> numeros(liste.begin(), liste.end());
    std::sort(numeros.begin(), numeros.end());
    for (uint32_t numero : numeros) {
        T article;
        ATable->GetArticle(numero, article);
        // The ident is written, not the number, because LireEtatsServeurs finds the article again
        // by its ident.
        AFormateur->WriteCardinal(article.Ident);
        AFormateur->WriteCardinal(uint32_t(article.Etat));
    }
}

} // namespace

// Adjusts a group just read, in place. An administrators' group is adapted at each reading,
// whatever the file's version; another group only when the file is older than the application.
// With file version 3 and application version 5 its rights are adapted; with 5 and 5 it stays as
// read. It also stays as read when the base, its interventions or the file's information is
// absent.
void AdapterGroupeLu(TNetXiBaseUtilisateurs& AItem, TypeGroupeUtilisateurs& AGroupe)
{
    IEcritureBaseUtilisateurs* base = AItem.BaseEcriture();
    IInterventionsBaseUtilisateurs* interventions = base ? base->GetInterventions() : nullptr;
    const Ref<IInfosNetBase>& infos = AItem.GetInfosBase();
    if (!interventions || !infos)
        return;
    if (AGroupe.Autorisations == TypeGenreAutorisation::GA_Admin)
        interventions->AdapterGroupeAdministrateurs(*infos, AGroupe);
    else if (infos->GetVersionFichier() < infos->GetVersionApplication())
        interventions->AdapterDroitsGroupe(*infos, AGroupe);
}

// --- Online accounts

// The account's synchronisation mark is not stored.
using ParticuliersOrpheal = TChampsParticuliers<&TypeOrpheal::Synchronise>;

// The field copy is the whole conversion, as an account links to no other table. Its result can be
// dropped because no later step depends on it; errors travel through AErreur.
void TNetOrphealUTI::ConvertirDepuisNet(const TypeNetOrpheal& ANet, TypeOrpheal& AArticle, Ref<IErreur>& AErreur)
{
    (void)ChampsDepuisNet<ParticuliersOrpheal, true>(*this, ANet, AArticle, AErreur);
}

void TNetOrphealUTI::ConvertirVersNet(const TypeOrpheal& AArticle, TypeNetOrpheal& ANet, uint32_t, Ref<IErreur>&)
{
    ChampsVersNet<ParticuliersOrpheal>(AArticle, ANet);
}

// --- Data servers

// A server's state travels in the state block, not in the file.
using ParticuliersServeurDonnees = TChampsParticuliers<&TypeServeurDonnees::Etat, &TypeServeurDonnees::Synchronise>;

// The state is not set from the record: LireEtats supplies it from the state block.
void TNetServeurDonnees::ConvertirDepuisNet(const TypeNetServeurDonnees& ANet, TypeServeurDonnees& AArticle,
                                            Ref<IErreur>& AErreur)
{
    (void)ChampsDepuisNet<ParticuliersServeurDonnees, true>(*this, ANet, AArticle, AErreur);
}

void TNetServeurDonnees::ConvertirVersNet(const TypeServeurDonnees& AArticle, TypeNetServeurDonnees& ANet, uint32_t,
                                          Ref<IErreur>&)
{
    ChampsVersNet<ParticuliersServeurDonnees>(AArticle, ANet);
}

// Profiles are converted once the inherited step has run, and only if the item has a base open to
// writing.
void TNetServeurDonnees::ApresLecture(Ref<IErreur>& AErreur)
{
    TNetXiBaseUtilisateurs::ApresLecture(AErreur);
    if (IEcritureBaseUtilisateurs* base = BaseEcriture())
        base->ConvertirProfilsServeurs();
}

// The inherited block goes first, then this table's pairs. LireEtats takes them in the same order,
// so the two must change together.
void TNetServeurDonnees::EcrireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::EcrireEtats(AFormateur);
    EcrireEtatsServeurs(AFormateur, TableType());
}

void TNetServeurDonnees::LireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::LireEtats(AFormateur);
    LireEtatsServeurs(AFormateur, TableType());
}

// --- Secondary servers

using ParticuliersServeurSecondaire =
    TChampsParticuliers<&TypeServeurSecondaire::NumeroServeurDonnees, &TypeNetServeurSecondaire::IdentServeurDonnees,
                        &TypeServeurSecondaire::Etat, &TypeServeurSecondaire::Synchronise>;

// The link is stored as the ident of a data server and becomes that server's number in its table.
// It is resolved only once the other fields have been converted.
void TNetServeurSecondaire::ConvertirDepuisNet(const TypeNetServeurSecondaire& ANet, TypeServeurSecondaire& AArticle,
                                               Ref<IErreur>& AErreur)
{
    if (!ChampsDepuisNet<ParticuliersServeurSecondaire, true>(*this, ANet, AArticle, AErreur))
        return;
    // Without a base, a null table is handed to ResoudreIdent, so the missing table is dealt with
    // there and not here.
    TBaseXiUTI* base = BaseUTI();
    ResoudreIdent(base ? base->XiServeurDonnees() : nullptr, ANet.IdentServeurDonnees, true,
                  AArticle.NumeroServeurDonnees, AErreur);
}

// The reverse of the reading: the data server's number is turned back into its ident, which the
// generic copy leaves alone.
void TNetServeurSecondaire::ConvertirVersNet(const TypeServeurSecondaire& AArticle, TypeNetServeurSecondaire& ANet,
                                             uint32_t, Ref<IErreur>& AErreur)
{
    ChampsVersNet<ParticuliersServeurSecondaire>(AArticle, ANet);
    TBaseXiUTI* base = BaseUTI();
    ResoudreNumero(base ? base->XiServeurDonnees() : nullptr, AArticle.NumeroServeurDonnees, true,
                   ANet.IdentServeurDonnees, AErreur);
}

// The same block as for data servers, over this table; its order must match LireEtats below.
void TNetServeurSecondaire::EcrireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::EcrireEtats(AFormateur);
    EcrireEtatsServeurs(AFormateur, TableType());
}

void TNetServeurSecondaire::LireEtats(IFormatter* AFormateur)
{
    TNetXiBaseUtilisateurs::LireEtats(AFormateur);
    LireEtatsServeurs(AFormateur, TableType());
}

// --- Users

using ParticuliersUtilisateur = TChampsParticuliers<&TypeUtilisateur::NumeroOrpheal, &TypeNetUtilisateur::IdentOrpheal,
                                                    &TypeUtilisateur::Synchronise>;

void TNetUtilisateur::ConvertirDepuisNet(const TypeNetUtilisateur& ANet, TypeUtilisateur& AArticle,
                                         Ref<IErreur>& AErreur)
{
    // A record read directly has empty text fields, its texts lying in the places TextesLus
    // returns for its address. For a record read otherwise the pointer is null, and the texts come
    // from the record's own fields.
    TTextesStockesLus* lus = LuDirectement(&ANet) ? &TextesLus(&ANet) : nullptr;
    if (!ChampsDepuisNet<ParticuliersUtilisateur, true>(*this, ANet, AArticle, AErreur, lus))
        return;
    TBaseXiUTI* base = BaseUTI();
    ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur);
}

// Reads one user and leaves its texts outside the record, under the record's address.
// ConvertirDepuisNet must be given that same record to find them again.
bool TNetUtilisateur::LireEnregistrementDirect(IFormatter* AFormateur, void* AEnregistrementNet)
{
    LireChampsStockesTextesPlaces(AFormateur, *static_cast<TypeNetUtilisateur*>(AEnregistrementNet),
                                  TextesLus(AEnregistrementNet));
    return true;
}

// Returns the places for a record's texts: its own entry when the record was announced by
// PreparerLectureEnAvance, otherwise the single FTextesLus. That one is shared, so outside reading
// ahead each record must be converted before the next is read, or its texts are overwritten.
TTextesStockesLus& TNetUtilisateur::TextesLus(const void* ANet)
{
    if (!FTextesLusEnAvance.empty()) {
        const auto trouves = FTextesLusEnAvance.find(ANet);
        if (trouves != FTextesLusEnAvance.end())
            return trouves->second;
    }
    return FTextesLus;
}

// Gives each record to be read ahead its own places, so that several can be read before the first
// is converted. The entries are all created here, before any reading; TextesLus then only looks
// them up and does not alter the map. The records must stay at these addresses until they are
// converted.
void TNetUtilisateur::PreparerLectureEnAvance(const std::vector<void*>& AEnregistrements)
{
    FTextesLusEnAvance.clear();
    FTextesLusEnAvance.reserve(AEnregistrements.size());
    for (const void* enregistrement : AEnregistrements)
        FTextesLusEnAvance[enregistrement];
}

// Drops the texts of the records read ahead. It must follow their conversion, since TextesLus then
// falls back to the shared FTextesLus.
void TNetUtilisateur::TerminerLectureEnAvance() noexcept
{
    FTextesLusEnAvance.clear();
}

// The cast is unchecked: the caller must pass a TypeUtilisateur.
void TNetUtilisateur::InitialiserPourLecture(void* AEnregistrement)
{
    InitialiserArticleSansValeursChiffrees(*static_cast<TypeUtilisateur*>(AEnregistrement));
}

// Answers false in one case only: the table is a TXiUtilisateur_Base whose login index reports
// ClesEnFinDeLot. Another kind of table, or one without that index, gives true. The order of the
// tests keeps a null pointer from being followed.
bool TNetUtilisateur::CleTriLoginAttendue()
{
    const auto* table = dynamic_cast<const TXiUtilisateur_Base*>(Table());
    return table == nullptr || table->IndexLogin() == nullptr || !table->IndexLogin()->ClesEnFinDeLot();
}

void TNetUtilisateur::ConvertirVersNet(const TypeUtilisateur& AArticle, TypeNetUtilisateur& ANet, uint32_t,
                                       Ref<IErreur>& AErreur)
{
    ChampsVersNet<ParticuliersUtilisateur>(AArticle, ANet);
    TBaseXiUTI* base = BaseUTI();
    ResoudreNumero(base ? base->XiOrpheal() : nullptr, AArticle.NumeroOrpheal, false, ANet.IdentOrpheal, AErreur);
}

// --- Groups

// The level is stored as a Cardinal whose low byte holds it.
using ParticuliersGroupeUtilisateurs =
    TChampsParticuliers<&TypeGroupeUtilisateurs::Autorisations, &TypeGroupeUtilisateurs::NumeroOrpheal,
                        &TypeNetGroupeUtilisateurs::IdentOrpheal, &TypeGroupeUtilisateurs::Synchronise>;

void TNetGroupeUtilisateurs::ConvertirDepuisNet(const TypeNetGroupeUtilisateurs& ANet, TypeGroupeUtilisateurs& AArticle,
                                                Ref<IErreur>& AErreur)
{
    if (!ChampsDepuisNet<ParticuliersGroupeUtilisateurs, true>(*this, ANet, AArticle, AErreur))
        return;
    // Only the low byte counts: a stored 0x0102 gives level 2. The mask comes before the range
    // check, which would otherwise refuse such a value.
    const uint32_t autorisations = ANet.Autorisations & 0xFF;
    if (!EnumerationValide<TypeGenreAutorisation>(autorisations)) {
        // The message shows the stored value before masking, and the return leaves the group's
        // link unresolved and its rights unadapted.
        ErreurDeserialisation(Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(),
                                     {QStringLiteral("Autorisations"), int32_t(ANet.Autorisations)}),
                              ANet.Ident, AErreur);
        return;
    }
    // Must be set before AdapterGroupeLu, which chooses its treatment from this level.
    AArticle.Autorisations = TypeGenreAutorisation(autorisations);
    TBaseXiUTI* base = BaseUTI();
    // A group whose account link fails to resolve is not adapted.
    if (!ResoudreIdent(base ? base->XiOrpheal() : nullptr, ANet.IdentOrpheal, false, AArticle.NumeroOrpheal, AErreur))
        return;
    AdapterGroupeLu(*this, AArticle);
}

void TNetGroupeUtilisateurs::ConvertirVersNet(const TypeGroupeUtilisateurs& AArticle, TypeNetGroupeUtilisateurs& ANet,
                                              uint32_t, Ref<IErreur>& AErreur)
{
    ChampsVersNet<ParticuliersGroupeUtilisateurs>(AArticle, ANet);
    // Written as a whole Cardinal, the form from which the reading takes the low byte.
    ANet.Autorisations = uint32_t(AArticle.Autorisations);
    TBaseXiUTI* base = BaseUTI();
    ResoudreNumero(base ? base->XiOrpheal() : nullptr, AArticle.NumeroOrpheal, false, ANet.IdentOrpheal, AErreur);
}

// --- Assignments

using ParticuliersAffectationUtilisateur = TChampsParticuliers<
    &TypeAffectationUtilisateur::NumeroServeurDonnees, &TypeAffectationUtilisateur::NumeroUtilisateur,
    &TypeAffectationUtilisateur::NumeroGroupeUtilisateurs, &TypeNetAffectationUtilisateur::IdentServeurDonnees,
    &TypeNetAffectationUtilisateur::IdentUtilisateur, &TypeNetAffectationUtilisateur::IdentGroupeUtilisateurs,
    &TypeAffectationUtilisateur::Synchronise>;

void TNetAffectationUtilisateur::ConvertirDepuisNet(const TypeNetAffectationUtilisateur& ANet,
                                                    TypeAffectationUtilisateur& AArticle, Ref<IErreur>& AErreur)
{
    (void)ChampsDepuisNet<ParticuliersAffectationUtilisateur, true>(*this, ANet, AArticle, AErreur);
    TBaseXiUTI* base = BaseUTI();
    // An assignment is made of links into three tables, so without a base there is nothing to
    // resolve them against, and the record is reported by its ident.
    if (!base) {
        ErreurDeserialisation(NetXiBaseUtilisateurs_RS_TableObsolete(), ANet.Ident, AErreur);
        return;
    }
    // The chain stops at the first link that fails: if the user cannot be resolved, the group is
    // not looked up, and no second error is added for the same record.
    ResoudreIdent(base->XiServeurDonnees(), ANet.IdentServeurDonnees, true, AArticle.NumeroServeurDonnees, AErreur) &&
        ResoudreIdent(base->XiUtilisateur(), ANet.IdentUtilisateur, true, AArticle.NumeroUtilisateur, AErreur) &&
        ResoudreIdent(base->XiGroupeUtilisateurs(), ANet.IdentGroupeUtilisateurs, true,
                      AArticle.NumeroGroupeUtilisateurs, AErreur);
}

// Assignments use the plain field reader, without the separate places that users need for their
// texts. The pointer must designate a TypeNetAffectationUtilisateur.
bool TNetAffectationUtilisateur::LireEnregistrementDirect(IFormatter* AFormateur, void* AEnregistrementNet)
{
    LireChampsStockes(AFormateur, *static_cast<TypeNetAffectationUtilisateur*>(AEnregistrementNet));
    return true;
}

void TNetAffectationUtilisateur::ConvertirVersNet(const TypeAffectationUtilisateur& AArticle,
                                                  TypeNetAffectationUtilisateur& ANet, uint32_t, Ref<IErreur>& AErreur)
{
    ChampsVersNet<ParticuliersAffectationUtilisateur>(AArticle, ANet);
    TBaseXiUTI* base = BaseUTI();
    // The tables below are reached through this pointer, so without a base the links are left
    // unresolved.
    if (!base)
        return;
    // Numbers become idents in the order used on reading, again stopping at the first failure.
    ResoudreNumero(base->XiServeurDonnees(), AArticle.NumeroServeurDonnees, true, ANet.IdentServeurDonnees, AErreur) &&
        ResoudreNumero(base->XiUtilisateur(), AArticle.NumeroUtilisateur, true, ANet.IdentUtilisateur, AErreur) &&
        ResoudreNumero(base->XiGroupeUtilisateurs(), AArticle.NumeroGroupeUtilisateurs, true,
                       ANet.IdentGroupeUtilisateurs, AErreur);
}

} // namespace orv
