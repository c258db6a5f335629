#include "controller/CacheClesIdentification.h"

#include "network/ChiffrementClientServeur.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

namespace orv {

namespace {

constexpr int TailleBlocIdentification = 72;
constexpr int PositionAvantDernier = 40;
constexpr int PositionDernier = 56;
// The guest's login, which a server's key pairs with the user's.
const QString LoginInviteCache = QStringLiteral("INV");

QString LoginEnClair(const TypeLoginChiffre& ALogin)
{
    return ALogin.FValeurChiffree.isEmpty() ? QString() : ALogin.GetEnClair();
}

// One deciphering context per scanning thread, keyed again for every user: the key schedule
// is the only per-user cost besides the block itself.
class TDechiffreurBloc
{
public:
    TDechiffreurBloc() : FContexte(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free)
    {
        if (!FContexte || EVP_DecryptInit_ex(FContexte.get(), EVP_aes_128_ecb(), nullptr, nullptr, nullptr) != 1)
            throw EExceptionChiffrement(0);
        EVP_CIPHER_CTX_set_padding(FContexte.get(), 0);
    }
    bool Ouvre(const std::array<uint8_t, 16>& ACle, const uint8_t* ABloc)
    {
        uint8_t clair[32];
        int n = 0;
        if (EVP_DecryptInit_ex(FContexte.get(), nullptr, nullptr, ACle.data(), nullptr) != 1 ||
            EVP_DecryptUpdate(FContexte.get(), clair, &n, ABloc + PositionDernier, 16) != 1 || n != 16)
            return false;
        uint8_t difference = 0;
        for (int i = 0; i < 16; ++i)
            difference |= uint8_t(clair[i] ^ ABloc[PositionAvantDernier + i] ^ 16);
        return difference == 0;
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> FContexte;
};

} // namespace

TCacheClesIdentification::TCacheClesIdentification()
{
    const unsigned coeurs = std::thread::hardware_concurrency();
    FNombreThreads = int(std::clamp(coeurs, 1u, 4u));
    AjouterNotifierChangementUtilisateurs(
        TypeNotifierChangementUtilisateurs::De<&TCacheClesIdentification::SurChangementUtilisateurs>(this));
}

TCacheClesIdentification::~TCacheClesIdentification()
{
    SupprimerNotifierChangementUtilisateurs(
        TypeNotifierChangementUtilisateurs::De<&TCacheClesIdentification::SurChangementUtilisateurs>(this));
    if (!FEntrees.empty())
        OPENSSL_cleanse(FEntrees.data(), FEntrees.size() * sizeof(TypeEntree));
}

std::array<uint8_t, 16> TCacheClesIdentification::CleDe(const QString& ALoginEnClair,
                                                        TypeFormeCleIdentification AForme)
{
    const QString texte = AForme == TypeFormeCleIdentification::fciServeur
                              ? TChiffreurClientServeur::TexteCleLogins(LoginInviteCache, ALoginEnClair)
                              : TChiffreurClientServeur::TexteCleLogins(ALoginEnClair, QString());
    const QByteArray utf8 = texte.toUtf8();
    std::array<uint8_t, 16> cle{};
    unsigned int taille = 0;
    if (EVP_Digest(utf8.constData(), size_t(utf8.size()), cle.data(), &taille, EVP_md5(), nullptr) != 1 ||
        taille != cle.size())
        throw EExceptionChiffrement(0);
    return cle;
}

bool TCacheClesIdentification::BlocDeRemplissageOuvert(const std::array<uint8_t, 16>& ACle, const uint8_t* ABloc)
{
    TDechiffreurBloc dechiffreur;
    return dechiffreur.Ouvre(ACle, ABloc);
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
    if (FIdentsChanges.size() > FEntrees.size() / 2 + 1024)
        Invalider();
}

TCacheClesIdentification::TypeEntree TCacheClesIdentification::Entree(uint32_t ANumero,
                                                                      const TypeUtilisateur& AUtilisateur)
{
    TypeEntree entree;
    entree.Numero = ANumero;
    entree.Ident = AUtilisateur.Ident;
    const QString login = LoginEnClair(AUtilisateur.LoginUtilisateur);
    entree.Cles[size_t(TypeFormeCleIdentification::fciClient)] = CleDe(login, TypeFormeCleIdentification::fciClient);
    entree.Cles[size_t(TypeFormeCleIdentification::fciServeur)] = CleDe(login, TypeFormeCleIdentification::fciServeur);
    FNombreDerivations += 2;
    return entree;
}

void TCacheClesIdentification::Reconstruire(TXiUtilisateur& ATable)
{
    FEntrees.clear();
    FIdentsChanges.clear();
    const TCardinalDynArray numeros = ATable.ListeNumeros();
    FEntrees.reserve(size_t(numeros.Length()));
    TypeUtilisateur utilisateur;
    for (const uint32_t numero : numeros)
        if (ATable.TryGetArticle(numero, utilisateur))
            FEntrees.push_back(Entree(numero, utilisateur));
    std::sort(FEntrees.begin(), FEntrees.end(),
              [](const TypeEntree& A, const TypeEntree& B) { return A.Numero < B.Numero; });
    FTable = &ATable;
    FValide = true;
}

void TCacheClesIdentification::Rafraichir(TXiUtilisateur& ATable)
{
    std::vector<uint32_t> idents;
    idents.swap(FIdentsChanges);
    std::sort(idents.begin(), idents.end());
    idents.erase(std::unique(idents.begin(), idents.end()), idents.end());
    for (const uint32_t ident : idents)
    {
        FEntrees.erase(std::remove_if(FEntrees.begin(), FEntrees.end(),
                                      [ident](const TypeEntree& A) { return A.Ident == ident; }),
                       FEntrees.end());
        const uint32_t numero = ident != 0 ? ATable.NumeroParIdent(ident) : 0;
        TypeUtilisateur utilisateur;
        if (numero == 0 || !ATable.TryGetArticle(numero, utilisateur))
            continue;
        // A number that moved to another ident is replaced, never kept twice.
        FEntrees.erase(std::remove_if(FEntrees.begin(), FEntrees.end(),
                                      [numero](const TypeEntree& A) { return A.Numero == numero; }),
                       FEntrees.end());
        const TypeEntree entree = Entree(numero, utilisateur);
        const auto position = std::lower_bound(FEntrees.begin(), FEntrees.end(), numero,
                                               [](const TypeEntree& A, uint32_t N) { return A.Numero < N; });
        FEntrees.insert(position, entree);
    }
}

std::vector<uint32_t> TCacheClesIdentification::Candidats(TXiUtilisateur& ATable, const void* ABloc, int ATaille,
                                                          TypeFormeCleIdentification AForme)
{
    if (ABloc == nullptr || ATaille != TailleBlocIdentification)
        return {};
    if (!FValide || FTable != &ATable)
        Reconstruire(ATable);
    else if (!FIdentsChanges.empty())
        Rafraichir(ATable);

    const auto* bloc = static_cast<const uint8_t*>(ABloc);
    const size_t forme = size_t(AForme);
    const size_t total = FEntrees.size();
    const size_t parts =
        std::clamp<size_t>(total / FUtilisateursMinParThread, 1, size_t(std::max(1, FNombreThreads)));
    // Each slice writes only its own list; the entries are read only while the threads run.
    std::vector<std::vector<uint32_t>> trouves(parts);
    std::vector<std::exception_ptr> echecs(parts);
    const auto parcourir = [&](size_t APart) {
        try
        {
            TDechiffreurBloc dechiffreur;
            const size_t debut = total * APart / parts;
            const size_t fin = total * (APart + 1) / parts;
            for (size_t i = debut; i < fin; ++i)
                if (dechiffreur.Ouvre(FEntrees[i].Cles[forme], bloc))
                    trouves[APart].push_back(FEntrees[i].Numero);
        }
        catch (...)
        {
            // Handed to the calling thread, which raises it once every slice is done.
            echecs[APart] = std::current_exception();
        }
    };
    if (parts == 1)
        parcourir(0);
    else
    {
        std::vector<std::thread> threads;
        threads.reserve(parts - 1);
        for (size_t p = 1; p < parts; ++p)
            threads.emplace_back(parcourir, p);
        parcourir(0);
        for (std::thread& t : threads)
            t.join();
    }
    for (const std::exception_ptr& echec : echecs)
        if (echec)
            std::rethrow_exception(echec);
    std::vector<uint32_t> resultat;
    for (const auto& liste : trouves)
        resultat.insert(resultat.end(), liste.begin(), liste.end());
    return resultat;
}

} // namespace orv
