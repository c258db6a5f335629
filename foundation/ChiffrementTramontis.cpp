/*
 * Ciphers short secrets by XOR with 16-bit words drawn from a table, which is filled from
 * process-wide starting words and the bytes of a key. XOR undoes itself, so ChiffrerTampon serves
 * both directions. The value functions put a 4-byte seed in front, use it as the key and check the
 * padding after deciphering; the text functions add UTF-8 on top. Each thread works on its own
 * copy of the starting words, renewed when a generation number moves. A value deciphers only under
 * the words that ciphered it, so they must be set before values are made or read.
 */
#include "foundation/ChiffrementTramontis.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"

#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace orv {

namespace {

// These three sizes shape the ciphered bytes: changing one makes values already stored unreadable.
constexpr int TailleTable = 146;
constexpr int TailleGraine = 4;
constexpr int TailleBloc = 16;

std::mutex& VerrouGraines()
{
    // A function-local static is built at first use, under the language's own guard, so code
    // running during static initialisation can call this too.
    static std::mutex verrou;
    return verrou;
}

// Callers hold VerrouGraines while they read or write through this reference.
TGrainesChiffrementTramontis& GrainesCourantes()
{
    static TGrainesChiffrementTramontis graines = GrainesChiffrementTramontisParDefaut;
    return graines;
}

// Moves on at each change of the words, under the lock that guards them.
std::atomic<uint64_t>& GenerationGraines()
{
    // Starts at 1 while a thread's copy starts at 0, so the first use in each thread loads the
    // words.
    static std::atomic<uint64_t> generation{1};
    return generation;
}

// A loaded base deciphers a few values per user: each thread keeps the words it last read
// and takes the lock again only once they were changed.
const TGrainesChiffrementTramontis& GrainesDuThread()
{
    struct TCopie
    {
        uint64_t Generation = 0;
        TGrainesChiffrementTramontis Graines{};
    };
    thread_local TCopie copie;
    // The acquire pairs with the release in DefinirGrainesChiffrementTramontis. In the usual case
    // this one atomic read is the whole cost, with no lock.
    if (copie.Generation != GenerationGraines().load(std::memory_order_acquire)) {
        std::lock_guard verrou(VerrouGraines());
        copie.Graines = GrainesCourantes();
        // Relaxed is enough here: the number only moves under the lock held now, so it belongs to
        // the words just copied.
        copie.Generation = GenerationGraines().load(std::memory_order_relaxed);
    }
    return copie.Graines;
}

inline uint16_t Echanger(uint16_t AMot)
{
    // 0x1234 gives 0x3412.
    return uint16_t((AMot << 8) | (AMot >> 8));
}

// t = A + B + C; C + 1; A takes B; B takes the swapped sum, which is the answer.
inline uint16_t Pas(uint16_t& A, uint16_t& B, uint16_t& C)
{
    // The casts make the sums wrap at 65536, which is part of the cipher. With A = 1, B = 2, C =
    // 3: t = 6, C becomes 4, A becomes 2 and B becomes 0x0600.
    const auto t = uint16_t(A + B + C);
    C = uint16_t(C + 1);
    A = B;
    B = Echanger(t);
    return B;
}

// The cipher's state, stepped in three phases (the words, the key's bytes, the table) so that
// two values can be stepped side by side: each chain waits on its previous step, and two
// independent chains keep the processor busy where one leaves it idle.
class TEtatChiffrement
{
public:
    // Leaves the state at zero: the caller must run Commencer, then Absorber for each key byte,
    // then Remplir for each case, before the first Appliquer.
    TEtatChiffrement() = default;
    TEtatChiffrement(const uint8_t* ACle, int ATailleCle)
    {
        Commencer(GrainesDuThread());
        for (int i = 0; i < ATailleCle; ++i)
            Absorber(ACle[i]);
        for (int k = 0; k < TailleTable; ++k)
            Remplir(k);
    }

    void Commencer(const TGrainesChiffrementTramontis& AGraines)
    {
        // The third word goes to W3, not W2: W2 and W5 are the counters of the two chains. The
        // table is not reset here, as Remplir overwrites all of it.
        W0 = AGraines.Mots[0];
        W1 = AGraines.Mots[1];
        W3 = AGraines.Mots[2];
        W4 = AGraines.Mots[3];
        W2 = AGraines.PremierCompteur;
        W5 = AGraines.SecondCompteur;
    }

    // Mixes one key byte into the four words, each replaced in turn by a step's answer plus the
    // byte. Later steps use words changed by earlier ones, so their order is fixed. The four steps
    // all advance W2; W5 does not move until words are drawn.
    void Absorber(uint8_t AOctet)
    {
        const uint16_t c = AOctet;
        uint16_t r = Pas(W0, W1, W2);
        W0 = uint16_t(c + r);
        r = Pas(W0, W4, W2);
        W3 = uint16_t(c + r);
        r = Pas(W3, W1, W2);
        W1 = uint16_t(c + r);
        r = Pas(W3, W4, W2);
        W4 = uint16_t(c + r);
    }

    // The cases must be filled from 0 upwards, since each takes the next word of the same chain.
    void Remplir(int ACase) { T[size_t(ACase)] = Pas(W0, W1, W2); }

    uint16_t MotSuivant()
    {
        // One chain chooses the case and the other refills it, so a word is used once and then
        // replaced. The remainder stays within the table: a step of 300 picks case 8.
        const int j = Pas(W3, W4, W5) % TailleTable;
        const uint16_t sortie = T[size_t(j)];
        T[size_t(j)] = Pas(W0, W1, W2);
        return sortie;
    }

    void Appliquer(uint8_t* AOctets, int APosition)
    {
        // The low byte goes to the first position: 0x1234 applies 0x34, then 0x12. Written byte by
        // byte, the result does not depend on the machine's byte order. APosition + 1 must exist,
        // hence the even sizes.
        const uint16_t cle = MotSuivant();
        AOctets[APosition] = uint8_t(AOctets[APosition] ^ (cle & 0xFF));
        AOctets[APosition + 1] = uint8_t(AOctets[APosition + 1] ^ (cle >> 8));
    }

private:
    uint16_t W0 = 0, W1 = 0, W2 = 0, W3 = 0, W4 = 0, W5 = 0;
    std::array<uint16_t, TailleTable> T{};
};

// Two bodies of even sizes, each under its own seed, stepped side by side: the same bytes as
// ChiffrerTampon on each.
void ChiffrerDeuxTampons(uint8_t* AA, int ATailleA, const uint8_t* ACleA, uint8_t* AB, int ATailleB,
                         const uint8_t* ACleB)
{
    // Read once for both, so the two states start from the same words.
    const TGrainesChiffrementTramontis& graines = GrainesDuThread();
    TEtatChiffrement a;
    TEtatChiffrement b;
    a.Commencer(graines);
    b.Commencer(graines);
    for (int i = 0; i < TailleGraine; ++i) {
        a.Absorber(ACleA[i]);
        b.Absorber(ACleB[i]);
    }
    for (int k = 0; k < TailleTable; ++k) {
        a.Remplir(k);
        b.Remplir(k);
    }
    // The bodies share the loop up to the shorter size, then the longer one ends alone. With sizes
    // 16 and 48, i stops at 16 and only the second tail loop runs, over bytes 16 to 47.
    const int commun = std::min(ATailleA, ATailleB);
    int i = 0;
    for (; i < commun; i += 2) {
        a.Appliquer(AA, i);
        b.Appliquer(AB, i);
    }
    for (int j = i; j < ATailleA; j += 2)
        a.Appliquer(AA, j);
    for (int j = i; j < ATailleB; j += 2)
        b.Appliquer(AB, j);
}

// The clear size of a deciphered body whose padding is right, -1 otherwise.
qsizetype TailleApresBourrage(const char* ACorps, qsizetype ATailleCorps)
{
    // The last byte tells the pad count, so the body must not be empty; callers check its size
    // first. The cast matters where char is signed.
    const int bourrage = uint8_t(ACorps[ATailleCorps - 1]);
    if (bourrage < 1 || bourrage > TailleBloc)
        return -1;
    // A 16-byte body ending in thirteen bytes of value 13 holds 3 clear bytes; one differing pad
    // byte refuses it.
    for (qsizetype i = ATailleCorps - bourrage; i < ATailleCorps; ++i)
        if (uint8_t(ACorps[i]) != bourrage)
            return -1;
    return ATailleCorps - bourrage;
}

bool TailleCorpsValide(qsizetype ATailleCorps)
{
    // Even an empty text is padded to a full block, so no body is shorter than 16.
    return ATailleCorps >= TailleBloc && ATailleCorps % TailleBloc == 0;
}

std::mt19937& Generateur()
{
    // One generator per thread, seeded once at its first use, needs no lock.
    thread_local std::mt19937 generateur{std::random_device{}()};
    return generateur;
}

} // namespace

void DefinirGrainesChiffrementTramontis(const TGrainesChiffrementTramontis& AGraines)
{
    std::lock_guard verrou(VerrouGraines());
    GrainesCourantes() = AGraines;
    // Moved after the words and still under the lock; other threads see the new number and take
    // the new words at their next cipher.
    GenerationGraines().fetch_add(1, std::memory_order_release);
}

TGrainesChiffrementTramontis GrainesChiffrementTramontis()
{
    std::lock_guard verrou(VerrouGraines());
    return GrainesCourantes();
}

uint32_t GenererGraineAleatoire()
{
    return uint32_t(Generateur()());
}

// The state is rebuilt from the key at each call, so a body must be given whole: a second call
// would restart the stream rather than continue it.
void ChiffrerTampon(void* ATampon, int ATaille, const void* ACle, int ATailleCle)
{
    if (ATaille < 0 || ATaille % 2 != 0)
        throw ERangeError(ChiffrementTramontis_RS_TamponTailleImpaire());
    if (ATaille == 0)
        return;
    TEtatChiffrement etat(static_cast<const uint8_t*>(ACle), ATailleCle);
    auto* octets = static_cast<uint8_t*>(ATampon);
    for (int i = 0; i < ATaille; i += 2)
        etat.Appliquer(octets, i);
}

QByteArray ChiffrerOctetsAvecGraine(const QByteArray& AClair, uint32_t AGraine)
{
    // 5 clear bytes get 11 of padding, 16 get 16 and 0 get 16: there is at least one pad byte to
    // read back.
    const int bourrage = TailleBloc - int(AClair.size() % TailleBloc);
    // The whole array starts out filled with the pad value, so copying the seed and the clear
    // bytes over it leaves the right tail. For 5 clear bytes it is 4 + 5 + 11 = 20 long.
    QByteArray chiffre(TailleGraine + AClair.size() + bourrage, char(bourrage));
    // Laid out lowest byte first by shifts, so a given seed makes the same value on any machine:
    // 0x01020304 is stored as 04 03 02 01.
    const std::array<uint8_t, TailleGraine> graine{uint8_t(AGraine), uint8_t(AGraine >> 8), uint8_t(AGraine >> 16),
                                                   uint8_t(AGraine >> 24)};
    std::memcpy(chiffre.data(), graine.data(), TailleGraine);
    if (!AClair.isEmpty())
        std::memcpy(chiffre.data() + TailleGraine, AClair.constData(), size_t(AClair.size()));
    // The seed itself stays unciphered at the front, where deciphering takes it as the key.
    ChiffrerTampon(chiffre.data() + TailleGraine, int(chiffre.size()) - TailleGraine, graine.data(), TailleGraine);
    return chiffre;
}

void ChiffrerOctets(const QByteArray& AClair, QByteArray& AChiffre)
{
    // The seed is drawn anew at each call, so the same text normally gives different bytes each
    // time.
    AChiffre = ChiffrerOctetsAvecGraine(AClair, GenererGraineAleatoire());
}

bool TryDechiffrerOctets(const QByteArray& AChiffre, QByteArray& AClair)
{
    // Cleared first so that a refused value leaves an empty result.
    AClair.clear();
    // An empty value gives -4 here and fails the first test below, so the last byte read later
    // exists.
    const qsizetype tailleCorps = AChiffre.size() - TailleGraine;
    if (tailleCorps < TailleBloc || tailleCorps % TailleBloc != 0)
        return false;
    // mid makes a separate body, so AChiffre keeps its ciphered bytes and its seed can still be
    // read as the key.
    QByteArray corps = AChiffre.mid(TailleGraine);
    ChiffrerTampon(corps.data(), int(corps.size()), AChiffre.constData(), TailleGraine);
    const int bourrage = uint8_t(corps.back());
    if (bourrage < 1 || bourrage > TailleBloc)
        return false;
    for (qsizetype i = corps.size() - bourrage; i < corps.size(); ++i)
        if (uint8_t(corps[i]) != bourrage)
            return false;
    corps.chop(bourrage);
    AClair = std::move(corps);
    return true;
}

qsizetype DechiffrerOctetsDans(const QByteArray& AChiffre, char* ATampon, qsizetype ATaille)
{
    const qsizetype tailleCorps = AChiffre.size() - TailleGraine;
    // The room is compared with the padded body, not the clear text: 5 clear bytes still need 16.
    if (tailleCorps < TailleBloc || tailleCorps % TailleBloc != 0 || tailleCorps > ATaille)
        return -1;
    std::memcpy(ATampon, AChiffre.constData() + TailleGraine, size_t(tailleCorps));
    ChiffrerTampon(ATampon, int(tailleCorps), AChiffre.constData(), TailleGraine);
    return TailleApresBourrage(ATampon, tailleCorps);
}

bool ValeurDechiffrable(const QByteArray& AChiffre)
{
    // A loaded base checks every stored login and password: most fit on the stack.
    QVarLengthArray<char, 256> corps(std::max<qsizetype>(1, AChiffre.size()));
    // The buffer is as large as the whole value, seed included, so -1 can only come from a bad
    // size or bad padding, not from lack of room.
    const bool valide = DechiffrerOctetsDans(AChiffre, corps.data(), corps.size()) >= 0;
    // The clear text of a password does not stay behind.
    ::explicit_bzero(corps.data(), size_t(corps.size()));
    return valide;
}

bool ValeursDechiffrables(const QByteArray& AA, const QByteArray& AB, bool& AValideA, bool& AValideB)
{
    // An empty function tells the full version to show nothing.
    return ValeursDechiffrables(AA, AB, AValideA, AValideB, TVoirOctetsClairs());
}

bool ValeursDechiffrables(const QByteArray& AA, const QByteArray& AB, bool& AValideA, bool& AValideB,
                          const TVoirOctetsClairs& AVoir)
{
    const qsizetype tailleA = AA.size() - TailleGraine;
    const qsizetype tailleB = AB.size() - TailleGraine;
    // A malformed size is refused before anything is deciphered, as ValeurDechiffrable does.
    if (!TailleCorpsValide(tailleA) || !TailleCorpsValide(tailleB) || tailleA > INT_MAX || tailleB > INT_MAX) {
        // Taken singly, each value gets its own answer: a bad size in one does not condemn the
        // other. Sizes above INT_MAX also come here, because the paired path converts them to int.
        AValideA = ValeurDechiffrable(AA);
        AValideB = ValeurDechiffrable(AB);
        return AValideA && AValideB;
    }
    QVarLengthArray<char, 256> corpsA(tailleA);
    QVarLengthArray<char, 256> corpsB(tailleB);
    std::memcpy(corpsA.data(), AA.constData() + TailleGraine, size_t(tailleA));
    std::memcpy(corpsB.data(), AB.constData() + TailleGraine, size_t(tailleB));
    // Each key pointer is the start of the whole value, whose first 4 bytes are the seed; the
    // bodies were copied from just after it.
    ChiffrerDeuxTampons(reinterpret_cast<uint8_t*>(corpsA.data()), int(tailleA),
                        reinterpret_cast<const uint8_t*>(AA.constData()), reinterpret_cast<uint8_t*>(corpsB.data()),
                        int(tailleB), reinterpret_cast<const uint8_t*>(AB.constData()));
    const qsizetype clairA = TailleApresBourrage(corpsA.data(), tailleA);
    const qsizetype clairB = TailleApresBourrage(corpsB.data(), tailleB);
    AValideA = clairA >= 0;
    AValideB = clairB >= 0;
    // The clear texts of passwords do not stay behind, whatever the reader does with them.
    auto effacer = qScopeGuard([&] {
        ::explicit_bzero(corpsA.data(), size_t(corpsA.size()));
        ::explicit_bzero(corpsB.data(), size_t(corpsB.size()));
    });
    // The wiping guard is already in place, so the buffers are cleared even if AVoir raises. The
    // pointer it receives is good only during the call, and the bytes carry no final zero: the
    // size must be used. An empty clear text is shown with size 0.
    if (AVoir) {
        if (AValideA)
            AVoir(0, corpsA.constData(), clairA);
        if (AValideB)
            AVoir(1, corpsB.constData(), clairB);
    }
    return AValideA && AValideB;
}

void DechiffrerOctets(const QByteArray& AChiffre, QByteArray& AClair)
{
    if (!TryDechiffrerOctets(AChiffre, AClair))
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
}

void ChiffrerChaine(const QString& ATexte, QByteArray& AChiffre)
{
    ChiffrerOctets(ATexte.toUtf8(), AChiffre);
}

bool TryDechiffrerChaine(const QByteArray& AChiffre, QString& ATexte)
{
    QByteArray clair;
    if (!TryDechiffrerOctets(AChiffre, clair)) {
        // Emptied as TryDechiffrerOctets does, so a failure does not leave the previous text in
        // place.
        ATexte.clear();
        return false;
    }
    ATexte = QString::fromUtf8(clair);
    return true;
}

void DechiffrerChaine(const QByteArray& AChiffre, QString& ATexte)
{
    if (!TryDechiffrerChaine(AChiffre, ATexte))
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
}

int ComparerValeursChiffrees(const QByteArray& AGauche, const QByteArray& ADroite, uint32_t AModeComparaison)
{
    // Equal bytes mean the same seed and body, hence the same text, and spare the deciphering; the
    // shared-buffer test first spares even the byte comparison for copies of one array.
    if (AGauche.isSharedWith(ADroite) || AGauche == ADroite)
        return 0;
    QString gauche;
    QString droite;
    // Different bytes prove nothing, as two seeds cipher one text differently, so the clear texts
    // are what gets compared.
    DechiffrerChaine(AGauche, gauche);
    DechiffrerChaine(ADroite, droite);
    return CompareStringLocale(gauche, droite, AModeComparaison);
}

void DechiffrerTamponV1(const void* ATampon, int ATaille, void* ASortie, int ATailleSortie)
{
    // The old form has no padding: the remainder is the clear data's exact size, and only the
    // sizes and pointers can be checked.
    const int tailleCorps = ATaille - TailleGraine;
    if (!ATampon || tailleCorps < 0 || tailleCorps % 2 != 0 || tailleCorps > ATailleSortie ||
        (tailleCorps > 0 && !ASortie))
        throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
    // A bare seed is a valid, empty value; nothing is written, and ASortie may be null.
    if (tailleCorps == 0)
        return;
    const auto* octets = static_cast<const uint8_t*>(ATampon);
    // Copied out first so that the source is left as it was; its first 4 bytes then serve as the
    // key.
    std::memcpy(ASortie, octets + TailleGraine, size_t(tailleCorps));
    ChiffrerTampon(ASortie, tailleCorps, octets, TailleGraine);
}

QString DechiffrerChaineV1(const void* ATampon, int ATaille)
{
    // A size below the seed counts as 0 here and is then refused by DechiffrerTamponV1, which
    // receives the true size.
    const int tailleCorps = std::max(0, ATaille - TailleGraine);
    // The extra zero character ends a text that fills its whole field, and keeps the buffer
    // non-null when there is no remainder. A 24-byte value has 20 bytes of text: 10 characters in
    // a buffer of 11.
    std::vector<char16_t> caracteres(size_t(tailleCorps / 2) + 1, u'\0');
    DechiffrerTamponV1(ATampon, ATaille, caracteres.data(), tailleCorps);
    size_t longueur = 0;
    while (longueur < caracteres.size() && caracteres[longueur] != u'\0')
        ++longueur;
    return QString::fromUtf16(caracteres.data(), qsizetype(longueur));
}

} // namespace orv
