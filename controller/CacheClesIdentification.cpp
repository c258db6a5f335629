#include "controller/CacheClesIdentification.h"

#include "foundation/ChiffrementTramontis.h"
#include "foundation/PoolTravailleurs.h"
#include "network/ChiffrementClientServeur.h"
#include "network/ConstantesProtocole.h"
#include "platform/rtl/GrandsBlocs.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <system_error>
#include <thread>

namespace orv {

namespace {

constexpr int TailleBlocIdentification = 72;
constexpr int PositionAvantDernier = 40;
constexpr int PositionDernier = 56;
constexpr uint8_t OctetRemplissage = 16;
constexpr size_t Introuvable = size_t(-1);
// The slots grow by at least that many at a time, so that a user made one by one does not move
// every key.
constexpr size_t CroissanceMinimale = 1024;
// The guest's login, which a server's key pairs with the user's.
const QString LoginInviteCache = QStringLiteral("INV");

QString LoginEnClair(const TypeLoginChiffre& ALogin)
{
    return ALogin.FValeurChiffree.isEmpty() ? QString() : ALogin.GetEnClair();
}

QString LoginEnClair(const TOctetsCompacts& AStocke)
{
    QString clair;
    if (!AStocke.isEmpty())
        DechiffrerChaine(AStocke.Vue(), clair);
    return clair;
}

// Fetched once for the process: the fetch is shareable between threads, a context is not.
const EVP_MD* AlgorithmeCondensatCle()
{
    static const EVP_MD* const algorithme = [] {
        const EVP_MD* recu = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return recu != nullptr ? recu : EVP_md5();
    }();
    return algorithme;
}

EVP_MD_CTX* ContexteCondensatCle()
{
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexte(EVP_MD_CTX_new(),
                                                                                        &EVP_MD_CTX_free);
    return contexte.get();
}

// Below this many users a thread of the preparation costs more than it saves.
constexpr size_t UtilisateursMinParThreadPreparation = 4096;
// Each thread of the preparation leaves an arena of the allocator behind it: four at most,
// whatever the scans share out on.
constexpr size_t ThreadsPreparationMax = 4;
constexpr size_t ThreadsScanMax = 8;

void RendrePagesLibresCacheCles()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// Every engine's entry starts with the raw key: equal keys are equal first 16 bytes.
uint64_t PrefixeCleEntree(const uint8_t* AEntree)
{
    uint64_t prefixe = 0;
    std::memcpy(&prefixe, AEntree, sizeof(prefixe));
    return prefixe;
}

bool MemeCleEntree(const uint8_t* AEntree, const uint8_t* AAutre)
{
    return std::memcmp(AEntree, AAutre, aes_cles::TailleCle) == 0;
}

} // namespace

void TCacheClesIdentification::TTamponCles::Liberer()
{
    if (FOctets != nullptr) {
        OPENSSL_cleanse(FOctets, FCapacite * FEntree);
        if (EstGrandBloc(FCapacite * FEntree))
            LibererGrandBloc(FOctets, FCapacite * FEntree);
        else
            std::free(FOctets);
    }
    FOctets = nullptr;
    FCapacite = 0;
    FEntree = 0;
    FPret = false;
}

void TCacheClesIdentification::TTamponCles::Dimensionner(size_t ASlots, size_t AEntree)
{
    if (ASlots <= FCapacite && AEntree == FEntree)
        return;
    const size_t capacite = std::max(ASlots, CroissanceMinimale);
    // A large base's keys lie in huge pages, aligned on 2 MiB (zeros as mapped); smaller ones
    // in a multiple of the alignment, as aligned_alloc asks.
    const size_t taille = capacite * AEntree;
    uint8_t* octets = nullptr;
    if (EstGrandBloc(taille)) {
        octets = static_cast<uint8_t*>(AllouerGrandBloc(taille));
    } else {
        octets = static_cast<uint8_t*>(std::aligned_alloc(aes_cles::AlignementEntree, taille));
        if (octets == nullptr)
            throw std::bad_alloc();
        std::memset(octets, 0, taille);
    }
    const bool pret = FPret;
    if (FOctets != nullptr && AEntree == FEntree)
        std::memcpy(octets, FOctets, FCapacite * FEntree);
    Liberer();
    FOctets = octets;
    FCapacite = capacite;
    FEntree = AEntree;
    FPret = pret;
}

void TCacheClesIdentification::TTamponCles::Echanger(TTamponCles& AAutre) noexcept
{
    std::swap(FOctets, AAutre.FOctets);
    std::swap(FCapacite, AAutre.FCapacite);
    std::swap(FEntree, AAutre.FEntree);
    std::swap(FPret, AAutre.FPret);
}

// The threads read only the logins taken on the main thread (their bytes are shared, never
// written) and each writes its own slots of the two buffers; nothing else is touched until
// they are joined.
struct TCacheClesIdentification::TPreparation
{
    TXiUtilisateur* Table = nullptr;
    TypeMoteurAes Moteur = TypeMoteurAes::maOpenSSL;
    std::vector<TOctetsCompacts> Logins;
    TTamponCles Cles[2];
    // The slots' numbers and idents as they were made, and the slots indexed by each form's
    // key, by ident and by number, made on the threads once every key is made: the first
    // search indexes nothing on the loop thread. Their cells are sized on the main thread: a
    // thread's allocation of that size would stay resident in an arena of its own, beyond the
    // trim after the keys are taken.
    std::vector<uint32_t> Numeros;
    std::vector<uint32_t> Idents;
    TIndexSlots IndexCles[2];
    TIndexSlots IndexIdents;
    TIndexSlots IndexNumeros;
    // The keys the table's load made, taken where made from the same stored login.
    std::unique_ptr<TClesLoginsLot> ClesChargement;
    std::unique_ptr<std::barrier<>> ClesFaites;
    std::vector<std::thread> Threads;
    std::vector<std::exception_ptr> Echecs;
    // Per thread, the users whose keys it derived itself.
    std::vector<size_t> Derives;

    ~TPreparation() { Attendre(); }
    void Attendre()
    {
        for (std::thread& thread : Threads)
            if (thread.joinable())
                thread.join();
    }
    void Preparer(size_t ADebut, size_t AFin, size_t AThread, size_t AThreads)
    {
        try {
            std::array<uint8_t, 16> cle{};
            const size_t entree = Cles[0].Entree();
            for (size_t slot = ADebut; slot < AFin; ++slot) {
                if (ClesChargement) {
                    const QByteArrayView stocke = Logins[slot].Octets();
                    const uint8_t* forme0 = ClesChargement->Cle(Numeros[slot], 0, stocke);
                    const uint8_t* forme1 = ClesChargement->Cle(Numeros[slot], 1, stocke);
                    if (forme0 != nullptr && forme1 != nullptr) {
                        std::memcpy(Cles[0].Slot(slot), forme0, entree);
                        std::memcpy(Cles[1].Slot(slot), forme1, entree);
                        continue;
                    }
                }
                ++Derives[AThread];
                const QString login = LoginEnClair(Logins[slot]);
                for (size_t forme = 0; forme < 2; ++forme) {
                    cle = CleDe(login, TypeFormeCleIdentification(forme));
                    aes_cles::Preparer(Moteur, cle.data(), Cles[forme].Slot(slot));
                }
            }
            OPENSSL_cleanse(cle.data(), cle.size());
        } catch (...) {
            // Taken on the main thread, which then leaves the keys to the first search.
            Echecs[AThread] = std::current_exception();
        }
        ClesFaites->arrive_and_wait();
        // The four indexes shared out on the threads, a lone thread making them all.
        for (size_t index = AThread; index < 4; index += AThreads) {
            try {
                Indexer(index);
            } catch (...) {
                Echecs[AThread] = std::current_exception();
            }
        }
    }
    // Every slot is held: they were all made from the table's users.
    void Indexer(size_t AIndex)
    {
        const size_t nombre = Numeros.size();
        if (AIndex < 2) {
            const uint8_t* cles = Cles[AIndex].Donnees();
            const size_t entree = Cles[AIndex].Entree();
            const auto valeur = [cles, entree](uint32_t ASlot) { return PrefixeCleEntree(cles + ASlot * entree); };
            for (size_t slot = 0; slot < nombre; ++slot)
                IndexCles[AIndex].Ajouter(uint32_t(slot), valeur(uint32_t(slot)), valeur);
            return;
        }
        const std::vector<uint32_t>& valeurs = AIndex == 2 ? Idents : Numeros;
        TIndexSlots& index = AIndex == 2 ? IndexIdents : IndexNumeros;
        const auto valeur = [&valeurs](uint32_t ASlot) { return uint64_t(valeurs[ASlot]); };
        for (size_t slot = 0; slot < nombre; ++slot)
            index.Ajouter(uint32_t(slot), valeurs[slot], valeur);
    }
};

namespace {

// The longest ASCII login whose key texts are made on the stack.
constexpr qsizetype LoginAsciiMaxCle = 200;

// CleDe's two key texts of an ASCII login, made from its bytes: normalised (case and accents
// ignored), an ASCII text only loses its capitals, so the texts' UTF-8 is the login's bytes
// lowered between the markers, without a string made, normalised and encoded per form. Any other
// login goes through CleDe.
bool ClesLoginAscii(const char* AOctets, qsizetype ATaille, TypeMoteurAes AMoteur, uint8_t* const ASorties[2])
{
    if (ATaille > LoginAsciiMaxCle)
        return false;
    for (qsizetype i = 0; i < ATaille; ++i)
        if (uint8_t(AOctets[i]) >= 0x80)
            return false;
    constexpr char Marqueur = char(MarqueurCleTexte);
    constexpr char Separateur = char(SeparateurLogins);
    static_assert(MarqueurCleTexte < 0x80 && SeparateurLogins < 0x80);
    char textes[2][LoginAsciiMaxCle + 8];
    size_t tailles[2] = {0, 0};
    const auto ajouter = [&](size_t AForme, const char* ADebut, qsizetype ANombre) {
        for (qsizetype i = 0; i < ANombre; ++i) {
            const char c = ADebut[i];
            textes[AForme][tailles[AForme]++] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
    };
    // A client's: its login, then an empty one; a server's: the guest's, then the user's.
    const char marqueur[1] = {Marqueur};
    const char separateur[1] = {Separateur};
    const QByteArray invite = LoginInviteCache.toLatin1();
    ajouter(0, marqueur, 1);
    ajouter(0, AOctets, ATaille);
    ajouter(0, separateur, 1);
    ajouter(0, marqueur, 1);
    ajouter(1, marqueur, 1);
    ajouter(1, invite.constData(), invite.size());
    ajouter(1, separateur, 1);
    ajouter(1, AOctets, ATaille);
    ajouter(1, marqueur, 1);
    bool fait = true;
    EVP_MD_CTX* contexte = ContexteCondensatCle();
    for (size_t forme = 0; forme < 2 && fait; ++forme) {
        std::array<uint8_t, 16> cle{};
        unsigned int taille = 0;
        fait = contexte != nullptr && EVP_DigestInit_ex2(contexte, AlgorithmeCondensatCle(), nullptr) == 1 &&
               EVP_DigestUpdate(contexte, textes[forme], tailles[forme]) == 1 &&
               EVP_DigestFinal_ex(contexte, cle.data(), &taille) == 1 && taille == cle.size();
        if (fait)
            aes_cles::Preparer(AMoteur, cle.data(), ASorties[forme]);
        OPENSSL_cleanse(cle.data(), cle.size());
    }
    OPENSSL_cleanse(textes, sizeof(textes));
    return fait;
}

void FaireClesLoginCharge(const char* AOctets, qsizetype ATaille, uint8_t* AForme0, uint8_t* AForme1)
{
    const TypeMoteurAes moteur = aes_cles::MoteurParDefaut();
    uint8_t* const sorties[2] = {AForme0, AForme1};
    if (ClesLoginAscii(AOctets, ATaille, moteur, sorties))
        return;
    // As LoginEnClair reads a stored login.
    const QString login = QString::fromUtf8(AOctets, ATaille);
    for (size_t forme = 0; forme < 2; ++forme) {
        std::array<uint8_t, 16> cle = TCacheClesIdentification::CleDe(login, TypeFormeCleIdentification(forme));
        aes_cles::Preparer(moteur, cle.data(), sorties[forme]);
        OPENSSL_cleanse(cle.data(), cle.size());
    }
}

} // namespace

void TCacheClesIdentification::PreparerAuChargement()
{
    static const TFabriqueClesLogins fabrique = [] {
        TFabriqueClesLogins f;
        f.Marque = uint32_t(aes_cles::MoteurParDefaut());
        f.TailleEntree = aes_cles::TailleEntree(aes_cles::MoteurParDefaut());
        f.Alignement = aes_cles::AlignementEntree;
        f.Faire = &FaireClesLoginCharge;
        return f;
    }();
    DefinirFabriqueClesLogins(&fabrique);
}

TCacheClesIdentification::TCacheClesIdentification(TypeMoteurAes AMoteur) : FMoteur(aes_cles::MoteurPossible(AMoteur))
{
    // A scan that stays on its thread's way (a lone connection's, or a login's on a quiet
    // server) is what a person waits for: every processor the process may run on shares it,
    // up to eight.
    FNombreThreads = int(std::clamp<size_t>(TPoolTravailleurs::ProcesseursPermis(), 1, ThreadsScanMax));
    AjouterNotifierChangementUtilisateurs(
        TypeNotifierChangementUtilisateurs::De<&TCacheClesIdentification::SurChangementUtilisateurs>(this));
}

TCacheClesIdentification::~TCacheClesIdentification()
{
    // The scans under way end before the keys go.
    const std::unique_lock verrou(FVerrouCles);
    FPreparation.reset();
    if (FRenduPages.joinable())
        FRenduPages.join();
    SupprimerNotifierChangementUtilisateurs(
        TypeNotifierChangementUtilisateurs::De<&TCacheClesIdentification::SurChangementUtilisateurs>(this));
}

void TCacheClesIdentification::SetNombreThreads(int ANombre)
{
    const std::unique_lock verrouCles(FVerrouCles);
    const std::lock_guard verrouPool(FVerrouPool);
    FNombreThreads = ANombre < 1 ? 1 : ANombre;
    if (FPool && FPool->NombreOuvriers() != size_t(FNombreThreads))
        FPool.reset();
}

void TCacheClesIdentification::SetMoteur(TypeMoteurAes AMoteur)
{
    const TypeMoteurAes moteur = aes_cles::MoteurPossible(AMoteur);
    if (moteur == FMoteur)
        return;
    const std::unique_lock verrou(FVerrouCles);
    FMoteur = moteur;
    Invalider();
}

size_t TCacheClesIdentification::TailleCles() const
{
    return FCles[0].Taille() + FCles[1].Taille();
}

std::array<uint8_t, 16> TCacheClesIdentification::CleDe(const QString& ALoginEnClair, TypeFormeCleIdentification AForme)
{
    const QString texte = AForme == TypeFormeCleIdentification::fciServeur
                              ? TChiffreurClientServeur::TexteCleLogins(LoginInviteCache, ALoginEnClair)
                              : TChiffreurClientServeur::TexteCleLogins(ALoginEnClair, QString());
    const QByteArray utf8 = texte.toUtf8();
    std::array<uint8_t, 16> cle{};
    unsigned int taille = 0;
    // A start derives two keys per user: looking the algorithm up and making a context for
    // each took more than the digest itself.
    EVP_MD_CTX* contexte = ContexteCondensatCle();
    if (contexte == nullptr || EVP_DigestInit_ex2(contexte, AlgorithmeCondensatCle(), nullptr) != 1 ||
        EVP_DigestUpdate(contexte, utf8.constData(), size_t(utf8.size())) != 1 ||
        EVP_DigestFinal_ex(contexte, cle.data(), &taille) != 1 || taille != cle.size())
        throw EExceptionChiffrement(0);
    return cle;
}

bool TCacheClesIdentification::BlocDeRemplissageOuvert(const std::array<uint8_t, 16>& ACle, const uint8_t* ABloc)
{
    alignas(aes_cles::AlignementEntree) uint8_t entree[aes_cles::TailleClesDeTour];
    const TypeMoteurAes moteur = aes_cles::MoteurParDefaut();
    aes_cles::Preparer(moteur, ACle.data(), entree);
    uint8_t clair[aes_cles::TailleBloc];
    for (size_t i = 0; i < aes_cles::TailleBloc; ++i)
        clair[i] = uint8_t(ABloc[PositionAvantDernier + i] ^ OctetRemplissage);
    uint8_t chiffre[aes_cles::TailleBloc];
    aes_cles::Chiffrer(moteur, entree, clair, chiffre);
    OPENSSL_cleanse(entree, sizeof(entree));
    return CRYPTO_memcmp(chiffre, ABloc + PositionDernier, aes_cles::TailleBloc) == 0;
}

void TCacheClesIdentification::Invalider()
{
    FValide = false;
    FIdentsChanges.clear();
}

void TCacheClesIdentification::SurChangementUtilisateurs(TypeGenreModifBU /*aCommande*/, uint32_t aIdentUtil,
                                                         TXiUtilisateur* aUtil)
{
    // Another table's keys are made when a search first asks for that table.
    if (aUtil != FTable || !FValide)
        return;
    FIdentsChanges.push_back(aIdentUtil);
    // A change of most of the users (an import) is cheaper made again in one pass.
    if (FIdentsChanges.size() > NombreUtilisateurs() / 2 + 1024)
        Invalider();
}

void TCacheClesIdentification::PreparerSlot(size_t ASlot, size_t AForme, const QString& ALoginEnClair)
{
    std::array<uint8_t, 16> cle = CleDe(ALoginEnClair, TypeFormeCleIdentification(AForme));
    aes_cles::Preparer(FMoteur, cle.data(), FCles[AForme].Slot(ASlot));
    OPENSSL_cleanse(cle.data(), cle.size());
    ++FNombreDerivations;
}

void TCacheClesIdentification::LibererSlot(size_t ASlot)
{
    FNumeros[ASlot] = 0;
    FIdents[ASlot] = 0;
    for (TTamponCles& cles : FCles)
        if (cles.Pret())
            OPENSSL_cleanse(cles.Slot(ASlot), aes_cles::TailleEntree(FMoteur));
    FLibres.push_back(uint32_t(ASlot));
}

size_t TCacheClesIdentification::PrendreSlot(uint32_t ANumero, uint32_t AIdent)
{
    size_t slot = 0;
    if (!FLibres.empty()) {
        slot = FLibres.back();
        FLibres.pop_back();
    } else {
        slot = FNumeros.size();
        FNumeros.push_back(0);
        FIdents.push_back(0);
        // Doubled when full, not at every slot: users created one by one between logins (an
        // import) would have every login copy all the keys for each new user.
        for (TTamponCles& cles : FCles)
            if (cles.Pret() && FNumeros.size() > cles.Capacite())
                cles.Dimensionner(FNumeros.size() * 2 - 1, aes_cles::TailleEntree(FMoteur));
    }
    FNumeros[slot] = ANumero;
    FIdents[slot] = AIdent;
    return slot;
}

void TCacheClesIdentification::Reconstruire(TXiUtilisateur& ATable, std::vector<TOctetsCompacts>* ALogins)
{
    for (TTamponCles& cles : FCles)
        cles.Liberer();
    FNumeros.clear();
    FIdents.clear();
    FLibres.clear();
    FIdentsChanges.clear();
    for (TIndexSlots& index : FIndexCles)
        index.Vider();
    FIndexIdents.Vider();
    FIndexNumeros.Vider();
    FSlotsIndexes = false;
    {
        const std::lock_guard verrou(FVerrouRecents);
        FRecents.clear();
        FProchainRecent = 0;
    }
    const TCardinalDynArray numeros = ATable.ListeNumeros();
    FNumeros.reserve(size_t(numeros.Length()));
    FIdents.reserve(size_t(numeros.Length()));
    if (ALogins != nullptr) {
        ALogins->clear();
        ALogins->reserve(size_t(numeros.Length()));
    }
    // Read in place: a copy of each user would copy every text of the base to take two fields.
    for (const uint32_t numero : numeros) {
        TArticle<TypeUtilisateur>* article = nullptr;
        if (ATable.TryGetArticleXi(numero, article)) {
            const TypeUtilisateur& utilisateur = article->FContenu;
            FNumeros.push_back(numero);
            FIdents.push_back(utilisateur.Ident);
            if (ALogins != nullptr)
                ALogins->push_back(utilisateur.LoginUtilisateur.FValeurChiffree);
        }
    }
    FTable = &ATable;
    FValide = true;
    // Keys made in the background come with their indexes.
    if (ALogins == nullptr)
        IndexerSlots();
}

void TCacheClesIdentification::PreparerEnFond(TXiUtilisateur& ATable)
{
    const std::unique_lock verrou(FVerrouCles);
    FPreparation.reset();
    auto preparation = std::make_unique<TPreparation>();
    Reconstruire(ATable, &preparation->Logins);
    preparation->Table = &ATable;
    preparation->Moteur = FMoteur;
    const size_t total = FNumeros.size();
    for (TTamponCles& cles : preparation->Cles)
        cles.Dimensionner(total, aes_cles::TailleEntree(FMoteur));
    const size_t threads =
        std::clamp<size_t>(total / UtilisateursMinParThreadPreparation, 1,
                           std::min(ThreadsPreparationMax, size_t(std::max(1, FNombreThreads))));
    preparation->Echecs.resize(threads);
    preparation->Derives.assign(threads, 0);
    preparation->Numeros = FNumeros;
    preparation->Idents = FIdents;
    // Kept only when made for these keys: the engine and the entry's size.
    if (std::unique_ptr<TClesLoginsLot> chargement = ATable.PrendreClesLoginsLot();
        chargement && chargement->Fabrique().Marque == uint32_t(FMoteur) &&
        chargement->Fabrique().TailleEntree == aes_cles::TailleEntree(FMoteur))
        preparation->ClesChargement = std::move(chargement);
    const auto sansValeur = [](uint32_t) { return uint64_t(0); };
    for (TIndexSlots& index : preparation->IndexCles)
        index.Dimensionner(total, sansValeur);
    preparation->IndexIdents.Dimensionner(total, sansValeur);
    preparation->IndexNumeros.Dimensionner(total, sansValeur);
    preparation->ClesFaites = std::make_unique<std::barrier<>>(std::ptrdiff_t(threads));
    TPreparation* p = preparation.get();
    for (size_t t = 0; t < threads; ++t) {
        try {
            p->Threads.emplace_back(
                [p, total, threads, t] { p->Preparer(total * t / threads, total * (t + 1) / threads, t, threads); });
        } catch (...) {
            // The threads started must not wait at the barrier for those that never will.
            for (size_t manquant = t; manquant < threads; ++manquant)
                (void)p->ClesFaites->arrive_and_drop();
            throw;
        }
    }
    FPreparation = std::move(preparation);
}

void TCacheClesIdentification::PrendrePreparation()
{
    if (!FPreparation)
        return;
    std::unique_ptr<TPreparation> preparation = std::move(FPreparation);
    preparation->Attendre();
    size_t derives = 0;
    for (const size_t n : preparation->Derives)
        derives += n;
    const size_t logins = preparation->Logins.size();
    PrendreClesPreparees(*preparation);
    preparation.reset();
    // The logins' copies, the scratch of the twins and the threads' derivations were freed
    // among the records the load keeps, and the allocator holds on to such pages unless asked:
    // given back once, after a large base's preparation. Where the load made the keys, that
    // trim (a system call per run of free pages, each flushing every processor's page tables)
    // runs beside the first identification instead of before its answer.
    if (logins < UtilisateursMinParThreadPreparation)
        return;
    if (derives >= UtilisateursMinParThreadPreparation) {
        RendrePagesLibresCacheCles();
        return;
    }
    if (FRenduPages.joinable())
        FRenduPages.join();
    try {
        FRenduPages = std::thread([] { RendrePagesLibresCacheCles(); });
    } catch (const std::system_error&) {
        RendrePagesLibresCacheCles();
    }
}

void TCacheClesIdentification::PrendreClesPreparees(TPreparation& APreparation)
{
    for (const std::exception_ptr& echec : APreparation.Echecs)
        if (echec)
            return;
    // Slots are taken and freed only by searches, which take the preparation first: the same
    // count means the same slots.
    if (!FValide || FTable != APreparation.Table || FMoteur != APreparation.Moteur ||
        APreparation.Logins.size() != FNumeros.size())
        return;
    for (size_t forme = 0; forme < 2; ++forme) {
        FCles[forme].Echanger(APreparation.Cles[forme]);
        FCles[forme].SetPret(true);
        std::swap(FIndexCles[forme], APreparation.IndexCles[forme]);
    }
    std::swap(FIndexIdents, APreparation.IndexIdents);
    std::swap(FIndexNumeros, APreparation.IndexNumeros);
    FSlotsIndexes = true;
    FNombreDerivations += 2 * uint64_t(FNumeros.size());
}

void TCacheClesIdentification::PreparerForme(TXiUtilisateur& ATable, size_t AForme)
{
    TTamponCles& cles = FCles[AForme];
    cles.Liberer();
    cles.Dimensionner(FNumeros.size(), aes_cles::TailleEntree(FMoteur));
    TypeUtilisateur utilisateur;
    for (size_t slot = 0; slot < FNumeros.size(); ++slot)
        if (FNumeros[slot] != 0 && ATable.TryGetArticle(FNumeros[slot], utilisateur))
            PreparerSlot(slot, AForme, LoginEnClair(utilisateur.LoginUtilisateur));
    cles.SetPret(true);
    IndexerCles(AForme);
}

void TCacheClesIdentification::Rafraichir(TXiUtilisateur& ATable)
{
    std::vector<uint32_t> idents;
    idents.swap(FIdentsChanges);
    std::sort(idents.begin(), idents.end());
    idents.erase(std::unique(idents.begin(), idents.end()), idents.end());

    // Each changed user's slot is found, and every index put right, through the indexes alone:
    // a refresh costs its changes, never a read of every slot (a login after another
    // connection's rename, or during an import, among a million users).
    if (!FSlotsIndexes)
        IndexerSlots();
    const auto liberer = [&](size_t ASlot) {
        FSlotsLusRafraichissement += DesindexerSlot(uint32_t(ASlot));
        LibererSlot(ASlot);
    };
    for (const uint32_t ident : idents) {
        if (const size_t slot = SlotPar(FIndexIdents, FIdents, ident); slot != Introuvable)
            liberer(slot);
        const uint32_t numero = ident != 0 ? ATable.NumeroParIdent(ident) : 0;
        TypeUtilisateur utilisateur;
        if (numero == 0 || !ATable.TryGetArticle(numero, utilisateur))
            continue;
        // A number that moved to another ident is replaced, never kept twice.
        if (const size_t slot = SlotPar(FIndexNumeros, FNumeros, numero); slot != Introuvable)
            liberer(slot);
        const size_t slot = PrendreSlot(numero, ident);
        try {
            const QString login = LoginEnClair(utilisateur.LoginUtilisateur);
            for (size_t forme = 0; forme < 2; ++forme)
                if (FCles[forme].Pret())
                    PreparerSlot(slot, forme, login);
        } catch (...) {
            // Indexed with whatever its keys hold: the indexes always tell what the slots hold.
            FSlotsLusRafraichissement += IndexerSlot(uint32_t(slot));
            throw;
        }
        FSlotsLusRafraichissement += IndexerSlot(uint32_t(slot));
    }
}

void TCacheClesIdentification::IndexerSlots()
{
    FIndexIdents.Vider();
    FIndexNumeros.Vider();
    const auto ident = [this](uint32_t ASlot) { return uint64_t(FIdents[ASlot]); };
    const auto numero = [this](uint32_t ASlot) { return uint64_t(FNumeros[ASlot]); };
    FIndexIdents.Dimensionner(NombreUtilisateurs(), ident);
    FIndexNumeros.Dimensionner(NombreUtilisateurs(), numero);
    for (size_t slot = 0; slot < FNumeros.size(); ++slot)
        if (FNumeros[slot] != 0) {
            FIndexIdents.Ajouter(uint32_t(slot), FIdents[slot], ident);
            FIndexNumeros.Ajouter(uint32_t(slot), FNumeros[slot], numero);
        }
    FEntreesIndexees += 2 * NombreUtilisateurs();
    FSlotsIndexes = true;
}

void TCacheClesIdentification::IndexerCles(size_t AForme)
{
    TIndexSlots& index = FIndexCles[AForme];
    index.Vider();
    if (!FCles[AForme].Pret())
        return;
    const uint8_t* cles = FCles[AForme].Donnees();
    const size_t taille = aes_cles::TailleEntree(FMoteur);
    const auto valeur = [cles, taille](uint32_t ASlot) { return PrefixeCleEntree(cles + ASlot * taille); };
    index.Dimensionner(NombreUtilisateurs(), valeur);
    for (size_t slot = 0; slot < FNumeros.size(); ++slot)
        if (FNumeros[slot] != 0)
            index.Ajouter(uint32_t(slot), valeur(uint32_t(slot)), valeur);
    FEntreesIndexees += NombreUtilisateurs();
}

size_t TCacheClesIdentification::IndexerSlot(uint32_t ASlot)
{
    size_t lues = 0;
    if (FSlotsIndexes) {
        lues += FIndexIdents.Ajouter(ASlot, FIdents[ASlot], [this](uint32_t A) { return uint64_t(FIdents[A]); });
        lues += FIndexNumeros.Ajouter(ASlot, FNumeros[ASlot], [this](uint32_t A) { return uint64_t(FNumeros[A]); });
        FEntreesIndexees += 2;
    }
    const size_t taille = aes_cles::TailleEntree(FMoteur);
    for (size_t forme = 0; forme < 2; ++forme)
        if (FCles[forme].Pret()) {
            const uint8_t* cles = FCles[forme].Donnees();
            const auto valeur = [cles, taille](uint32_t A) { return PrefixeCleEntree(cles + A * taille); };
            lues += FIndexCles[forme].Ajouter(ASlot, valeur(ASlot), valeur);
            ++FEntreesIndexees;
        }
    return lues;
}

size_t TCacheClesIdentification::DesindexerSlot(uint32_t ASlot)
{
    size_t lues = 0;
    if (FSlotsIndexes) {
        lues += FIndexIdents.Retirer(ASlot, FIdents[ASlot], [this](uint32_t A) { return uint64_t(FIdents[A]); });
        lues += FIndexNumeros.Retirer(ASlot, FNumeros[ASlot], [this](uint32_t A) { return uint64_t(FNumeros[A]); });
    }
    const size_t taille = aes_cles::TailleEntree(FMoteur);
    for (size_t forme = 0; forme < 2; ++forme)
        if (FCles[forme].Pret()) {
            const uint8_t* cles = FCles[forme].Donnees();
            const auto valeur = [cles, taille](uint32_t A) { return PrefixeCleEntree(cles + A * taille); };
            lues += FIndexCles[forme].Retirer(ASlot, valeur(ASlot), valeur);
        }
    return lues;
}

size_t TCacheClesIdentification::SlotPar(const TIndexSlots& AIndex, const std::vector<uint32_t>& AValeurs,
                                         uint32_t AValeur)
{
    size_t trouve = Introuvable;
    FSlotsLusRafraichissement += AIndex.Parcourir(AValeur, [&](uint32_t ASlot) {
        if (AValeurs[ASlot] == AValeur)
            trouve = std::min<size_t>(trouve, ASlot);
        return true;
    });
    return trouve;
}

void TCacheClesIdentification::AjouterJumeaux(size_t AForme, std::vector<uint32_t>& ASlots) const
{
    const TIndexSlots& index = FIndexCles[AForme];
    const uint8_t* cles = FCles[AForme].Donnees();
    const size_t taille = aes_cles::TailleEntree(FMoteur);
    const size_t trouves = ASlots.size();
    for (size_t i = 0; i < trouves; ++i) {
        const uint32_t slot = ASlots[i];
        const uint8_t* cle = cles + size_t(slot) * taille;
        (void)index.Parcourir(PrefixeCleEntree(cle), [&](uint32_t AAutre) {
            if (AAutre != slot && MemeCleEntree(cles + size_t(AAutre) * taille, cle))
                ASlots.push_back(AAutre);
            return true;
        });
    }
    std::sort(ASlots.begin(), ASlots.end());
    ASlots.erase(std::unique(ASlots.begin(), ASlots.end()), ASlots.end());
}

std::vector<uint32_t> TCacheClesIdentification::Candidats(TXiUtilisateur& ATable, const void* ABloc, int ATaille,
                                                          TypeFormeCleIdentification AForme)
{
    return Balayer(Preparer(ATable, ABloc, ATaille, AForme));
}

TCacheClesIdentification::TypeBalayage TCacheClesIdentification::Preparer(TXiUtilisateur& ATable, const void* ABloc,
                                                                          int ATaille,
                                                                          TypeFormeCleIdentification AForme)
{
    TypeBalayage balayage;
    if (ABloc == nullptr || ATaille != TailleBlocIdentification)
        return balayage;
    const size_t forme = size_t(AForme);
    if (FPreparation || !FValide || FTable != &ATable || !FIdentsChanges.empty() || !FCles[forme].Pret()) {
        const std::unique_lock verrou(FVerrouCles);
        PrendrePreparation();
        if (!FValide || FTable != &ATable)
            Reconstruire(ATable);
        else if (!FIdentsChanges.empty())
            Rafraichir(ATable);
        if (!FCles[forme].Pret())
            PreparerForme(ATable, forme);
    }
    // The padding block's cipher under the right key is the last 16 bytes.
    const auto* bloc = static_cast<const uint8_t*>(ABloc);
    for (size_t i = 0; i < aes_cles::TailleBloc; ++i)
        balayage.Clair[i] = uint8_t(bloc[PositionAvantDernier + i] ^ OctetRemplissage);
    std::memcpy(balayage.Attendu.data(), bloc + PositionDernier, aes_cles::TailleBloc);
    balayage.Forme = AForme;
    balayage.Valide = true;
    return balayage;
}

std::vector<uint32_t> TCacheClesIdentification::Balayer(const TypeBalayage& ABalayage) const
{
    if (!ABalayage.Valide)
        return {};
    const std::shared_lock verrouCles(FVerrouCles);
    const size_t forme = size_t(ABalayage.Forme);
    if (!FCles[forme].Pret())
        return {};
    std::vector<uint32_t> places;
    if (!ABalayage.RecentsLus)
        places = ChercherRecents(forme, ABalayage);
    if (places.empty())
        places = ChercherTous(forme, ABalayage, true);
    return NumerosTrouves(forme, places);
}

std::vector<uint32_t> TCacheClesIdentification::BalayerRecents(TypeBalayage& ABalayage) const
{
    if (!ABalayage.Valide || ABalayage.RecentsLus)
        return {};
    const std::shared_lock verrouCles(FVerrouCles);
    const size_t forme = size_t(ABalayage.Forme);
    if (!FCles[forme].Pret())
        return {};
    std::vector<uint32_t> places = ChercherRecents(forme, ABalayage);
    if (places.empty()) {
        ABalayage.RecentsLus = true;
        return {};
    }
    return NumerosTrouves(forme, places);
}

std::vector<uint32_t> TCacheClesIdentification::NumerosTrouves(size_t AForme, std::vector<uint32_t>& ASlots) const
{
    if (ASlots.empty())
        return {};
    NoterRecents(ASlots);
    AjouterJumeaux(AForme, ASlots);
    std::vector<uint32_t> resultat;
    for (const uint32_t slot : ASlots)
        if (FNumeros[slot] != 0)
            resultat.push_back(FNumeros[slot]);
    std::sort(resultat.begin(), resultat.end());
    return resultat;
}

void TCacheClesIdentification::BalayerEntier() const
{
    const std::shared_lock verrouCles(FVerrouCles);
    for (size_t forme = 0; forme < 2; ++forme)
        if (FCles[forme].Pret()) {
            // An expected block of zeros: no key is looked for, every key is read.
            TypeBalayage balayage;
            balayage.Valide = true;
            balayage.Forme = TypeFormeCleIdentification(forme);
            (void)ChercherTous(forme, balayage, false);
            return;
        }
}

std::vector<uint32_t> TCacheClesIdentification::ChercherRecents(size_t AForme, const TypeBalayage& ABalayage) const
{
    std::vector<uint32_t> recents;
    {
        const std::lock_guard verrou(FVerrouRecents);
        recents = FRecents;
    }
    // A slot freed since, or taken by another user, is read as it is now.
    std::erase_if(recents, [this](uint32_t ASlot) { return ASlot >= FNumeros.size() || FNumeros[ASlot] == 0; });
    if (recents.empty())
        return {};
    const size_t taille = aes_cles::TailleEntree(FMoteur);
    // The keys side by side as the engine reads them, a few dozen at a time on the stack (the
    // round keys of a thousand users would be a mapping made and faulted at every search),
    // wiped once read.
    constexpr size_t ParLot = 64;
    alignas(aes_cles::AlignementEntree) uint8_t copie[ParLot * aes_cles::TailleClesDeTour];
    std::vector<uint32_t> indices;
    std::vector<uint32_t> places;
    for (size_t debut = 0; debut < recents.size(); debut += ParLot) {
        const size_t nombre = std::min(ParLot, recents.size() - debut);
        for (size_t i = 0; i < nombre; ++i)
            std::memcpy(copie + i * taille, FCles[AForme].Donnees() + size_t(recents[debut + i]) * taille, taille);
        indices.clear();
        aes_cles::Chercher(FMoteur, copie, nombre, ABalayage.Clair.data(), ABalayage.Attendu.data(), 0, indices);
        for (const uint32_t indice : indices)
            places.push_back(recents[debut + indice]);
    }
    // The buffer is sized for the widest entries; only what the first lot wrote held keys.
    OPENSSL_cleanse(copie, std::min(ParLot, recents.size()) * taille);
    return places;
}

std::vector<uint32_t> TCacheClesIdentification::ChercherTous(size_t AForme, const TypeBalayage& ABalayage,
                                                             bool AArreter) const
{
    const uint8_t* cles = FCles[AForme].Donnees();
    const size_t taille = aes_cles::TailleEntree(FMoteur);
    const size_t total = FNumeros.size();
    const size_t tranche = FUtilisateursParTranche;
    const size_t minimum = FUtilisateursMinParThread != 0      ? FUtilisateursMinParThread
                           : FMoteur == TypeMoteurAes::maVaes  ? UtilisateursMinParThreadVaes
                           : FMoteur == TypeMoteurAes::maAesNi ? UtilisateursMinParThreadAesNi
                                                               : UtilisateursMinParThreadOpenSSL;
    size_t parts = std::clamp<size_t>(total / minimum, 1, size_t(std::max(1, FNombreThreads)));
    std::unique_lock verrouPool(FVerrouPool, std::defer_lock);
    if (parts > 1 && !verrouPool.try_lock())
        parts = 1;
    // Each slice writes only its own list; the keys are read only while the threads run. A
    // slice that finds a held slot tells the others to stop at their next look.
    std::vector<std::vector<uint32_t>> trouves(parts);
    std::vector<std::exception_ptr> echecs(parts);
    std::atomic<bool> trouve{false};
    const std::function<void(size_t)> parcourir = [&](size_t APart) {
        try {
            const size_t debut = total * APart / parts;
            const size_t fin = total * (APart + 1) / parts;
            for (size_t d = debut; d < fin; d += tranche) {
                if (AArreter && trouve.load(std::memory_order_relaxed))
                    return;
                const size_t f = std::min(fin, d + tranche);
                std::vector<uint32_t>& liste = trouves[APart];
                const size_t avant = liste.size();
                aes_cles::Chercher(FMoteur, cles + d * taille, f - d, ABalayage.Clair.data(), ABalayage.Attendu.data(),
                                   uint32_t(d), liste);
                for (size_t k = avant; k < liste.size(); ++k)
                    if (FNumeros[liste[k]] != 0)
                        trouve.store(true, std::memory_order_relaxed);
            }
        } catch (...) {
            // Handed to the calling thread, which raises it once every slice is done.
            echecs[APart] = std::current_exception();
        }
    };
    if (parts == 1)
        parcourir(0);
    else {
        if (!FPool)
            FPool = std::make_unique<TPoolTravailleurs>(size_t(FNombreThreads - 1));
        // The calling thread, most often the loop that serves the protocol, reads no key while
        // the standing threads are enough for every part: it only waits for them.
        FPool->Executer(
            parts, 1,
            [this, &parcourir](size_t ADebut, size_t AFin, size_t AOuvrier) {
                if (AOuvrier == 0)
                    FPartsLuesParAppelant.fetch_add(AFin - ADebut, std::memory_order_relaxed);
                for (size_t part = ADebut; part < AFin; ++part)
                    parcourir(part);
            },
            false);
    }
    for (const std::exception_ptr& echec : echecs)
        if (echec)
            std::rethrow_exception(echec);
    std::vector<uint32_t> places;
    for (const auto& liste : trouves)
        for (const uint32_t slot : liste)
            if (FNumeros[slot] != 0)
                places.push_back(slot);
    return places;
}

void TCacheClesIdentification::NoterRecents(const std::vector<uint32_t>& ASlots) const
{
    const std::lock_guard verrou(FVerrouRecents);
    for (const uint32_t slot : ASlots) {
        if (std::find(FRecents.begin(), FRecents.end(), slot) != FRecents.end())
            continue;
        if (FRecents.size() < NombreRecentsMax)
            FRecents.push_back(slot);
        else {
            FRecents[FProchainRecent] = slot;
            FProchainRecent = (FProchainRecent + 1) % NombreRecentsMax;
        }
    }
}

} // namespace orv
