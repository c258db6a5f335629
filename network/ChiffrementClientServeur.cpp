/*
 * Builds and reads ciphered blocks, each a 40-byte header followed by AES-CBC text, and keeps the
 * ciphers derived from login records for reuse. Ciphering writes the vector, digest and sizes,
 * then the cipher text; every way of deciphering first checks the header's sizes, then loads the
 * block's vector into FChiffreur. Whole blocks can go through a scratch buffer or be deciphered
 * where they lie, and a large one can be worked in slices whose progress is held in FTranches.
 * Vector and chaining belong to the one FChiffreur, so operations on the same object must not
 * interleave.
 */
#include "network/ChiffrementClientServeur.h"

#include "foundation/Chaine.h"
#include "foundation/CryptographieMS.h"
#include "foundation/Hachage.h"
#include "network/ConstantesProtocole.h"
#include "platform/crypto/Empreinte.h"

#include <openssl/crypto.h>

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <list>
#include <unordered_map>

namespace orv {

namespace {

// The scratch a block leaves kept for the next: the usual frames' size, not a rare large one's.
constexpr size_t TailleMaxTravailGardee = 64 * 1024;
constexpr int PositionEmpreinte = 16;
constexpr int PositionTailleTotale = 32;
constexpr int PositionTailleClaire = 36;

// Assembles the value byte by byte, lowest first, so neither the machine's byte order nor the
// pointer's alignment matters: 38 00 00 00 in hexadecimal gives 56. Each byte is widened to
// unsigned before its shift, as a high byte shifted by 24 would not fit a signed int.
int32_t LireI32(const uint8_t* AOctets)
{
    return int32_t(uint32_t(AOctets[0]) | uint32_t(AOctets[1]) << 8 | uint32_t(AOctets[2]) << 16 |
                   uint32_t(AOctets[3]) << 24);
}

// Mirrors LireI32: 280, which is 0x118, is written as 18 01 00 00. Going through unsigned keeps
// the shifts well defined for any input.
void EcrireI32(uint8_t* AOctets, int32_t AValeur)
{
    const auto v = uint32_t(AValeur);
    AOctets[0] = uint8_t(v);
    AOctets[1] = uint8_t(v >> 8);
    AOctets[2] = uint8_t(v >> 16);
    AOctets[3] = uint8_t(v >> 24);
}

QString Caractere(char16_t ACaractere)
{
    return QString(QChar(ACaractere));
}

// An empty login or password (the extended pair is most often empty) holds no ciphered value
// at all, which its own reading takes for a damaged one.
QString EnClair(const TValeurChiffreeBase& AValeur)
{
    return AValeur.FValeurChiffree.isEmpty() ? QString() : AValeur.GetEnClair();
}

QString Comparable(const TValeurChiffreeBase& AValeur)
{
    return AValeur.FValeurChiffree.isEmpty() ? QString() : AValeur.GetValeurComparable();
}

// The cache's key: the four stored values with their modes. Two records that store the same
// values derive the same key text, whatever else they hold.
QByteArray CleCache(std::initializer_list<const TValeurChiffreeBase*> AValeurs)
{
    QByteArray cle;
    for (const TValeurChiffreeBase* valeur : AValeurs) {
        // The mode and length ahead of each value keep the boundaries unambiguous: "ab" then "c"
        // cannot give the same key as "a" then "bc". An empty value still leaves its eight bytes,
        // so positions do not shift either.
        const uint32_t entete[2] = {valeur->FModeComparaison, uint32_t(valeur->FValeurChiffree.size())};
        cle.append(reinterpret_cast<const char*>(entete), sizeof(entete));
        cle.append(valeur->FValeurChiffree);
    }
    return cle;
}

struct HachageOctets
{
    size_t operator()(const QByteArray& AOctets) const { return size_t(qHash(AOctets)); }
};

// Least recently used first out, each step in constant time: a user not seen lately misses
// both caches at each login, and a search of the oldest among a full cache's scattered entries
// cost more than the cipher's making.
struct TypeCacheChiffreurs
{
    using TypeOrdre = std::list<std::pair<QByteArray, std::shared_ptr<TChiffreurClientServeur>>>;
    // The most recently used first.
    TypeOrdre Ordre;
    // Holds iterators into Ordre, so an entry here and its list node must be added and removed
    // together.
    std::unordered_map<QByteArray, TypeOrdre::iterator, HachageOctets> Entrees;

    void Vider()
    {
        Entrees.clear();
        Ordre.clear();
    }
};

TypeCacheChiffreurs& CacheChiffreurs()
{
    static TypeCacheChiffreurs cache;
    return cache;
}

// The two-login key has a cache of its own: the identification's candidates, many of whom never
// get further, do not push out the four-text keys of the handshakes under way.
TypeCacheChiffreurs& CacheChiffreursLogins()
{
    static TypeCacheChiffreurs cache;
    return cache;
}

// Looks the key up and calls ACreer only on a miss. There is no lock here, so calls sharing a
// cache must stay on one thread.
template <typename TCreer>
std::shared_ptr<TChiffreurClientServeur> ChiffreurEnCache(TypeCacheChiffreurs& ACache, const QByteArray& ACle,
                                                          TCreer ACreer)
{
    const auto trouve = ACache.Entrees.find(ACle);
    if (trouve != ACache.Entrees.end()) {
        // Splicing relinks the node without copying it or invalidating iterators, so the one
        // stored in Entrees stays right after the move to the front.
        ACache.Ordre.splice(ACache.Ordre.begin(), ACache.Ordre, trouve->second);
        return trouve->second->second;
    }
    // Made before anything is evicted: if the creation throws, the cache is left as it was. The
    // deleter hands the object to TObject::Free, whichever holder lets go last.
    std::shared_ptr<TChiffreurClientServeur> chiffreur(ACreer(),
                                                       [](TChiffreurClientServeur* AObjet) { TObject::Free(AObjet); });
    if (ACache.Entrees.size() >= TChiffreurClientServeur::TailleCacheLoginsMotsDePasse) {
        // The least recently used goes; a handshake that still holds it keeps it until it ends.
        ACache.Entrees.erase(ACache.Ordre.back().first);
        // Comes after the map's erase, which reads its key from this very node.
        ACache.Ordre.pop_back();
    }
    ACache.Ordre.emplace_front(ACle, chiffreur);
    // The node just placed in front is the one begin() designates, hence the list first and the
    // map second.
    ACache.Entrees.emplace(ACle, ACache.Ordre.begin());
    return chiffreur;
}

} // namespace

std::shared_ptr<TChiffreurClientServeur>
TChiffreurClientServeur::DeLoginsMotsDePasse(const TypeLoginChiffre& ALogin, const TypeMotDePasseChiffre& AMotDePasse,
                                             const TypeLoginChiffre& ALoginEtendu,
                                             const TypeMotDePasseChiffre& AMotDePasseEtendu)
{
    return ChiffreurEnCache(
        CacheChiffreurs(), CleCache({&ALogin, &AMotDePasse, &ALoginEtendu, &AMotDePasseEtendu}),
        [&] { return Creer<TChiffreurClientServeur>(ALogin, AMotDePasse, ALoginEtendu, AMotDePasseEtendu); });
}

std::shared_ptr<TChiffreurClientServeur> TChiffreurClientServeur::DeLogins(const TypeLoginChiffre& ALogin,
                                                                           const TypeLoginChiffre& ALoginEtendu)
{
    return ChiffreurEnCache(CacheChiffreursLogins(), CleCache({&ALogin, &ALoginEtendu}),
                            [&] { return Creer<TChiffreurClientServeur>(ALogin, ALoginEtendu); });
}

// Ciphers still held by a caller outlive this, since the caches only share their ownership.
void TChiffreurClientServeur::ViderCacheLoginsMotsDePasse()
{
    CacheChiffreurs().Vider();
    CacheChiffreursLogins().Vider();
}

size_t TChiffreurClientServeur::NombreEnCacheLoginsMotsDePasse()
{
    return CacheChiffreurs().Entrees.size();
}

size_t TChiffreurClientServeur::NombreEnCacheLogins()
{
    return CacheChiffreursLogins().Entrees.size();
}

TChiffreurClientServeur::TChiffreurClientServeur(const QString& ACle) : FChiffreur(ACle, TypeModeChiffrement::mcCBC) {}

// Takes over the key alone: the vector, the scratch and any slicing under way stay with AModele,
// so the two objects share no working state.
TChiffreurClientServeur::TChiffreurClientServeur(TypeCopie, const TChiffreurClientServeur& AModele)
    : FChiffreur(AModele.FChiffreur.GetCle(), TypeModeChiffrement::mcCBC)
{}

// Uses the clear logins, because TexteCleLogins does the folding itself; the four-text constructor
// passes comparison forms instead, as its key text is joined without folding.
TChiffreurClientServeur::TChiffreurClientServeur(const TypeLoginChiffre& ALogin, const TypeLoginChiffre& ALoginEtendu)
    : TChiffreurClientServeur(TexteCleLogins(EnClair(ALogin), EnClair(ALoginEtendu)))
{}

TChiffreurClientServeur::TChiffreurClientServeur(const TypeLoginChiffre& ALogin,
                                                 const TypeMotDePasseChiffre& AMotDePasse,
                                                 const TypeLoginChiffre& ALoginEtendu,
                                                 const TypeMotDePasseChiffre& AMotDePasseEtendu)
    : TChiffreurClientServeur(TexteCleLoginsMotsDePasse(Comparable(ALogin), Comparable(AMotDePasse),
                                                        Comparable(ALoginEtendu), Comparable(AMotDePasseEtendu)))
{}

TChiffreurClientServeur::~TChiffreurClientServeur()
{
    // The scratch held clear data.
    if (!FTravail.empty())
        OPENSSL_cleanse(FTravail.data(), FTravail.size());
}

QString TChiffreurClientServeur::TexteCleLogins(const QString& ALogin, const QString& ALoginEtendu)
{
    // Folding covers the joined logins, but the markers are added afterwards and so are kept
    // exactly as they are. An empty extended login still leaves the separator in the text.
    return Caractere(MarqueurCleTexte) +
           NormaliserChaine(ALogin + Caractere(SeparateurLogins) + ALoginEtendu, ModeComparaisonSansCasseNiAccents) +
           Caractere(MarqueurCleTexte);
}

QString TChiffreurClientServeur::TexteCleLoginsMotsDePasse(const QString& ALogin, const QString& AMotDePasse,
                                                           const QString& ALoginEtendu,
                                                           const QString& AMotDePasseEtendu)
{
    return Caractere(MarqueurCleTexte) + ALogin + Caractere(SeparateurLoginMotDePasse) + AMotDePasse +
           Caractere(SeparateurPaires) + ALoginEtendu + Caractere(SeparateurLoginMotDePasse) + AMotDePasseEtendu +
           Caractere(MarqueurCleTexte);
}

// Padding adds 1 to 16 bytes, so a full last block gains another: 0 or 15 clear bytes give 40 + 16
// = 56, while 16 give 40 + 32 = 72.
int TChiffreurClientServeur::TailleApresChiffrement(int ATailleDonneesEnClair)
{
    return TailleEntete + int((uint32_t(ATailleDonneesEnClair) | 15u) + 1u);
}

// Reads nothing but the header, once the length shows that it is there. For a 56-byte block the
// clear size must lie in 0 to 15, and the size formula must lead back to 56; a 72-byte block
// announcing 15 is refused.
int TChiffreurClientServeur::TailleApresDechiffrement(const void* ADonneesChiffrees, int ATailleDonneesChiffrees)
{
    if (ADonneesChiffrees == nullptr || ATailleDonneesChiffrees < TailleEntete)
        throw EExceptionChiffrement(0);
    const auto* octets = static_cast<const uint8_t*>(ADonneesChiffrees);
    const int32_t total = LireI32(octets + PositionTailleTotale);
    const int32_t clair = LireI32(octets + PositionTailleClaire);
    // A negative clear size would pass the size formula (it pads to nothing) and then size a
    // caller's buffer: it is refused with every other inconsistent header.
    if (total != ATailleDonneesChiffrees || clair < 0 || clair > total - (TailleEntete + 1) ||
        TailleApresChiffrement(clair) != total)
        throw EExceptionChiffrement(0);
    return clair;
}

void TChiffreurClientServeur::Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, void* AChiffre, int ATailleChiffre)
{
    // Tested here as well as in the overload called below, because the digest is computed before
    // that overload gets to check anything.
    if (ATailleAChiffrer < 0)
        throw EExceptionChiffrement(0);
    Chiffrer(AAChiffrer, ATailleAChiffrer, AChiffre, ATailleChiffre,
             CalculerEmpreinteMd5(AAChiffrer, ATailleAChiffrer));
}

void TChiffreurClientServeur::Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, void* AChiffre, int ATailleChiffre,
                                       const TGUID& AEmpreinte)
{
    if (ATailleAChiffrer < 0 || ATailleChiffre != TailleApresChiffrement(ATailleAChiffrer))
        throw EExceptionChiffrement(0);
    auto* bloc = static_cast<uint8_t*>(AChiffre);
    const TGUID vecteur = TChiffreurAES128::GenererVecteurInitialisation();
    const auto octetsVecteur = GUIDVersOctets(vecteur);
    std::memcpy(bloc, octetsVecteur.data(), octetsVecteur.size());
    const auto empreinte = GUIDVersOctets(AEmpreinte);
    std::memcpy(bloc + PositionEmpreinte, empreinte.data(), empreinte.size());
    EcrireI32(bloc + PositionTailleTotale, ATailleChiffre);
    EcrireI32(bloc + PositionTailleClaire, ATailleAChiffrer);
    // Must be the vector written in the header: with another one, the receiver would get the first
    // 16 clear bytes wrong and the digest would not match.
    FChiffreur.SetVecteurInitialisation(vecteur);
    FChiffreur.Chiffrer(AAChiffrer, ATailleAChiffrer, bloc + TailleEntete, ATailleChiffre - TailleEntete);
}

QByteArray TChiffreurClientServeur::Chiffrer(const void* AAChiffrer, int ATailleAChiffrer)
{
    if (ATailleAChiffrer < 0)
        throw EExceptionChiffrement(0);
    // Left uninitialised because the header's fields fill its 40 bytes and the cipher text fills
    // the rest.
    QByteArray bloc(TailleApresChiffrement(ATailleAChiffrer), Qt::Uninitialized);
    Chiffrer(AAChiffrer, ATailleAChiffrer, bloc.data(), int(bloc.size()));
    return bloc;
}

// Throws for an inconsistent header or a wrong ATailleDechiffre, and keeps false for failures
// found by deciphering. The clear data stays in FTravail until its digest matches, which is why
// ADechiffre is not written on failure.
bool TChiffreurClientServeur::TryDechiffrer(const void* AADechiffrer, int ATailleADechiffrer, void* ADechiffre,
                                            int ATailleDechiffre)
{
    if (ATailleDechiffre != TailleApresDechiffrement(AADechiffrer, ATailleADechiffrer))
        throw EExceptionChiffrement(0);
    const auto* bloc = static_cast<const uint8_t*>(AADechiffrer);
    const int tailleChiffree = ATailleADechiffrer - TailleEntete;
    // Sized for the cipher text, not the clear data: 5 clear bytes still need 16 here because of
    // the padding.
    FTravail.resize(size_t(tailleChiffree));
    // A large block's scratch goes back once it is used: a connection that sent one frame of
    // hundreds of MiB would otherwise keep that much for as long as it stays.
    auto rendre = qScopeGuard([this] {
        if (FTravail.capacity() <= TailleMaxTravailGardee)
            return;
        OPENSSL_cleanse(FTravail.data(), FTravail.size());
        // Swapping with an empty vector releases the memory, where clear() would keep the
        // capacity. The guard runs on every way out, exceptions included.
        decltype(FTravail)().swap(FTravail);
    });
    FChiffreur.SetVecteurInitialisation(GUIDDepuisOctets(bloc));
    int tailleClaire = -1;
    if (!FChiffreur.TryDechiffrer(bloc + TailleEntete, FTravail.data(), tailleChiffree, tailleClaire) ||
        tailleClaire != ATailleDechiffre)
        return false;
    const auto empreinte = GUIDVersOctets(CalculerEmpreinteMd5(FTravail.data(), tailleClaire));
    if (std::memcmp(empreinte.data(), bloc + PositionEmpreinte, empreinte.size()) != 0)
        return false;
    // An empty block may come with a null ADechiffre, and memcpy does not allow a null pointer
    // even for zero bytes.
    if (tailleClaire > 0)
        std::memcpy(ADechiffre, FTravail.data(), size_t(tailleClaire));
    return true;
}

// Progress of one block between calls. Bloc is borrowed, so the caller keeps the buffer alive and
// unmoved until TermineSurPlace. Faits counts cipher bytes done and Hache clear bytes digested;
// Hache never passes Faits or Attendue.
struct TChiffreurClientServeur::TypeTranches
{
    uint8_t* Bloc = nullptr;
    size_t Chiffree = 0;
    size_t Attendue = 0;
    size_t Faits = 0;
    size_t Hache = 0;
    bool Refuse = false;
    THachageCrypto Empreinte{TSingletonCryptographieMS::GetContexte(), TypeAlgorithmeHachage::ahMd5};
};

int TChiffreurClientServeur::CommencerSurPlace(uint8_t* ABloc, int ATaille)
{
    // Raises before any state changes, so a bad header leaves an earlier slicing as it was.
    const int attendue = TailleApresDechiffrement(ABloc, ATaille);
    FChiffreur.SetVecteurInitialisation(GUIDDepuisOctets(ABloc));
    FTranches = std::make_unique<TypeTranches>();
    FTranches->Bloc = ABloc;
    FTranches->Chiffree = size_t(ATaille - TailleEntete);
    FTranches->Attendue = size_t(attendue);
    return attendue;
}

// Needs a successful CommencerSurPlace first, as FTranches is dereferenced at once. Once the block
// is finished or refused, further calls do nothing and answer true.
bool TChiffreurClientServeur::PoursuivreSurPlace(size_t AAuPlus)
{
    TypeTranches& t = *FTranches;
    if (t.Refuse || t.Faits >= t.Chiffree)
        return true;
    uint8_t* donnees = t.Bloc + TailleEntete;
    // The last cipher block, which holds the padding, goes with the final call: the chaining
    // carries on from the slices before it.
    const size_t avantDernier = t.Chiffree - 16;
    // Rounds down to whole cipher blocks, but at least one so that each call advances. With
    // AAuPlus 100 and 240 cipher bytes, the calls take 96, 96 and 32, then 0, which sends the last
    // 16 to the final call.
    const size_t morceau = std::min(std::max<size_t>(AAuPlus, 16) & ~size_t(15), avantDernier - std::min(avantDernier, t.Faits));
    if (morceau > 0) {
        FChiffreur.DechiffrerPaddingMaison(donnees + t.Faits, int(morceau));
        t.Faits += morceau;
    } else {
        int clair = -1;
        // The final call gives the clear count without padding: for 230 clear bytes in 240, 224
        // are done and it must answer 6.
        if (!FChiffreur.TryDechiffrer(donnees + t.Faits, donnees + t.Faits, int(t.Chiffree - t.Faits), clair) ||
            t.Faits + size_t(clair) != t.Attendue)
            t.Refuse = true;
        // Set on refusal too, so that the caller's loop ends.
        t.Faits = t.Chiffree;
    }
    // Capped so the padding is not digested: in the same example Hache goes 96, 192, 224, then 230
    // rather than 240.
    const size_t clairs = std::min(t.Faits, t.Attendue);
    if (!t.Refuse && clairs > t.Hache) {
        t.Empreinte.Ajouter(donnees + t.Hache, clairs - t.Hache);
        t.Hache = clairs;
    }
    return t.Refuse || t.Faits >= t.Chiffree;
}

int TChiffreurClientServeur::TermineSurPlace()
{
    // Moving the state out ends the slicing whatever the result; a second call finds none and
    // answers -1.
    const std::unique_ptr<TypeTranches> t = std::move(FTranches);
    if (!t || t->Refuse || t->Faits < t->Chiffree || t->Hache != t->Attendue)
        return -1;
    uint8_t valeur[THachageCrypto::TailleMaximum];
    if (t->Empreinte.Terminer(valeur) != TailleEmpreinteMd5 ||
        std::memcmp(valeur, t->Bloc + PositionEmpreinte, TailleEmpreinteMd5) != 0)
        return -1;
    return int(t->Attendue);
}

size_t TChiffreurClientServeur::DechiffrerDebut(const uint8_t* ABloc, int ATaille, size_t ALus, uint8_t* AClair)
{
    if (ALus < size_t(TailleEntete))
        return 0;
    const auto attendue = size_t(TailleApresDechiffrement(ABloc, ATaille));
    const size_t chiffree = size_t(ATaille - TailleEntete);
    // Whole blocks only, the last one held back: with 100 bytes received of a 280-byte block,
    // min(60, 224) is 60, rounded down to 48.
    const size_t morceau = std::min(ALus - size_t(TailleEntete), chiffree - 16) & ~size_t(15);
    if (morceau == 0)
        return 0;
    // Works on a copy so ABloc keeps its cipher text and can still be deciphered in full once the
    // rest has come.
    std::memcpy(AClair, ABloc + TailleEntete, morceau);
    FChiffreur.SetVecteurInitialisation(GUIDDepuisOctets(ABloc));
    FChiffreur.DechiffrerPaddingMaison(AClair, int(morceau));
    return std::min(morceau, attendue);
}

// Overwrites only what follows the header, so the expected digest is still readable for the
// comparison afterwards. No scratch is used.
int TChiffreurClientServeur::DechiffrerSurPlace(uint8_t* ABloc, int ATaille)
{
    const int attendue = TailleApresDechiffrement(ABloc, ATaille);
    FChiffreur.SetVecteurInitialisation(GUIDDepuisOctets(ABloc));
    int tailleClaire = -1;
    uint8_t* donnees = ABloc + TailleEntete;
    if (!FChiffreur.TryDechiffrer(donnees, donnees, ATaille - TailleEntete, tailleClaire) ||
        tailleClaire != attendue)
        return -1;
    const auto empreinte = GUIDVersOctets(CalculerEmpreinteMd5(donnees, tailleClaire));
    if (std::memcmp(empreinte.data(), ABloc + PositionEmpreinte, empreinte.size()) != 0)
        return -1;
    return tailleClaire;
}

void TChiffreurClientServeur::Dechiffrer(const void* AADechiffrer, int ATailleADechiffrer, void* ADechiffre,
                                         int ATailleDechiffre)
{
    // Turns a false answer into the exception a bad header raises, so callers of this form handle
    // a single kind of failure.
    if (!TryDechiffrer(AADechiffrer, ATailleADechiffrer, ADechiffre, ATailleDechiffre))
        throw EExceptionChiffrement(0);
}

} // namespace orv
