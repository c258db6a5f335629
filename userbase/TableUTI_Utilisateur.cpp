#include "userbase/TableUTI_Utilisateur.h"

#include "foundation/ChiffrementTramontis.h"
#include "platform/rtl/GrandsBlocs.h"
#include "platform/text/Format.h"

#include <QHashFunctions>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <strings.h>

namespace orv {

namespace {

// Blanks and control characters at both ends go.
QString Rogner(const QString& ATexte)
{
    qsizetype debut = 0;
    qsizetype fin = ATexte.size();
    while (debut < fin && ATexte[debut].unicode() <= u' ')
        ++debut;
    while (fin > debut && ATexte[fin - 1].unicode() <= u' ')
        --fin;
    return ATexte.mid(debut, fin - debut);
}

// The key of the login the load checked last on this thread.
struct TCleTriLoginLu
{
    TOctetsCompacts Chiffre;
    std::string Cle;
    bool AvecCle = false;
    bool Tenue = false;
};
thread_local TCleTriLoginLu GCleTriLoginLu;

int ComparerChampsLogin(const void* AGauche, const void* ADroite)
{
    return ComparerLoginsPourIndex(*static_cast<const TypeLoginChiffre*>(AGauche),
                                   *static_cast<const TypeLoginChiffre*>(ADroite));
}

std::atomic<const TFabriqueClesLogins*> GFabriqueClesLogins{nullptr};

// A count read from a file is only a hint: a forged one reserves no more keys than this.
constexpr size_t PlafondClesLoginsLot = size_t(1) << 20;

} // namespace

// Told of the table's batches: a batch read into the empty table makes its users' keys while
// the login index makes its sort keys (the index's key function hands each clear login here).
class THookClesLoginsLot : public THookXi
{
public:
    explicit THookClesLoginsLot(TCustomXi* AXi) : THookXi(AXi) { AXi->AjouterHook(this); }

    void DebutLot(int32_t AAttendus, bool /*AUniciteDifferee*/) override
    {
        FCles.reset();
        FOuvert = false;
        const TFabriqueClesLogins* fabrique = FabriqueClesLogins();
        if (fabrique == nullptr || fabrique->Faire == nullptr || AAttendus <= 0 || FXi->NombreArticles() != 0 ||
            FXi->EnTransaction())
            return;
        FCles = std::make_unique<TClesLoginsLot>(*fabrique, std::min(size_t(AAttendus), PlafondClesLoginsLot));
        FOuvert = true;
    }
    void FinLot() override { FOuvert = false; }
    void SurVidage() override
    {
        FCles.reset();
        FOuvert = false;
    }
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

    // While the batch is open, on any thread: set before the batch's threads start, unchanged
    // until they are joined.
    TClesLoginsLot* ClesOuvertes() const { return FOuvert ? FCles.get() : nullptr; }
    std::unique_ptr<TClesLoginsLot> Prendre()
    {
        FOuvert = false;
        return std::move(FCles);
    }

private:
    std::unique_ptr<TClesLoginsLot> FCles;
    bool FOuvert = false;
};

void DefinirFabriqueClesLogins(const TFabriqueClesLogins* AFabrique)
{
    GFabriqueClesLogins.store(AFabrique);
}

const TFabriqueClesLogins* FabriqueClesLogins()
{
    return GFabriqueClesLogins.load();
}

TClesLoginsLot::TClesLoginsLot(const TFabriqueClesLogins& AFabrique, size_t ACapacite)
    : FFabrique(AFabrique), FCapacite(ACapacite)
{
    const size_t alignement = std::max<size_t>(1, FFabrique.Alignement);
    FPas = (FFabrique.TailleEntree + alignement - 1) / alignement * alignement;
    FTailleBloc = std::max<size_t>(1, FPas * FCapacite);
    // Grand blocks are aligned on far more than any AES entry asks.
    for (uint8_t*& cles : FCles)
        cles = static_cast<uint8_t*>(AllouerGrandBloc(FTailleBloc));
    FEmpreintes = std::make_unique<uint64_t[]>(FCapacite);
}

TClesLoginsLot::~TClesLoginsLot()
{
    for (uint8_t* cles : FCles)
        if (cles != nullptr) {
            ::explicit_bzero(cles, FTailleBloc);
            LibererGrandBloc(cles, FTailleBloc);
        }
}

uint64_t TClesLoginsLot::Empreinte(QByteArrayView AChiffre) noexcept
{
    const uint64_t empreinte = qHash(AChiffre, size_t(0x9e3779b97f4a7c15ull));
    return empreinte == 0 ? 1 : empreinte;
}

void TClesLoginsLot::Faire(uint32_t ANumero, QByteArrayView AChiffre, const char* AClair, qsizetype ATaille) noexcept
{
    if (ANumero == 0 || ANumero > FCapacite)
        return;
    const size_t i = ANumero - 1;
    const uint64_t empreinte = Empreinte(AChiffre);
    // The batch's end reads a few keys on its own thread first, to size the others.
    if (FEmpreintes[i] == empreinte)
        return;
    try {
        FFabrique.Faire(AClair, ATaille, FCles[0] + i * FPas, FCles[1] + i * FPas);
        FEmpreintes[i] = empreinte;
    } catch (...) {
        // Left to the server, which makes that user's keys itself and raises there if it must.
        FEmpreintes[i] = 0;
    }
}

const uint8_t* TClesLoginsLot::Cle(uint32_t ANumero, size_t AForme, QByteArrayView AChiffre) const noexcept
{
    if (ANumero == 0 || ANumero > FCapacite || AForme > 1)
        return nullptr;
    const size_t i = ANumero - 1;
    if (FEmpreintes[i] == 0 || FEmpreintes[i] != Empreinte(AChiffre))
        return nullptr;
    return FCles[AForme] + i * FPas;
}

size_t TClesLoginsLot::NombreFaites() const noexcept
{
    return size_t(std::count_if(FEmpreintes.get(), FEmpreintes.get() + FCapacite, [](uint64_t A) { return A != 0; }));
}

void InitialiserArticleSansValeursChiffrees(TypeUtilisateur& AArticle)
{
    AArticle = TypeUtilisateur{};
    AArticle.AdminPotentiel = true;
    AArticle.Synchronise = true;
    AArticle.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
}

void InitialiserArticle(TypeUtilisateur& AArticle)
{
    InitialiserArticleSansValeursChiffrees(AArticle);
    AArticle.LoginUtilisateur.SetEnClair(QString());
    AArticle.MotDePasse.SetEnClair(QString());
}

QString LibelleUtilisateur(const TypeUtilisateur& AUtilisateur)
{
    if (AUtilisateur.Nom.isEmpty())
        return AUtilisateur.LoginUtilisateur.GetEnClair();
    return Rogner(Format(QStringLiteral("%s %s %s"),
                         {AUtilisateur.Civilite.Texte(), AUtilisateur.Nom.Texte(), AUtilisateur.Prenom.Texte()}));
}

void RetenirCleTriLoginLu(const TOctetsCompacts& AChiffre, const char* AOctets, qsizetype ATaille)
{
    TCleTriLoginLu& lu = GCleTriLoginLu;
    lu.Cle.clear();
    lu.Chiffre = AChiffre;
    lu.AvecCle = TValeurChiffreeBase::CleTriDepuisClair(AOctets, ATaille, ModeComparaisonSansCasseNiAccents, lu.Cle);
    lu.Tenue = true;
}

bool PrendreCleTriLoginLu(const TOctetsCompacts& AChiffre, std::string& AClef, bool& AAvecCle)
{
    TCleTriLoginLu& lu = GCleTriLoginLu;
    if (!lu.Tenue || !(lu.Chiffre == AChiffre))
        return false;
    AAvecCle = lu.AvecCle;
    if (lu.AvecCle)
        AClef.append(lu.Cle);
    lu.Tenue = false;
    lu.Chiffre = TOctetsCompacts();
    lu.Cle.clear();
    return true;
}

int ComparerLoginsPourIndex(const TypeLoginChiffre& AGauche, const TypeLoginChiffre& ADroite)
{
    return TypeLoginChiffre::ComparerPourIndex(AGauche, ADroite, ModeComparaisonSansCasseNiAccents);
}

// ---- TXiUtilisateur_Base -----------------------------------------------------------------

TXiUtilisateur_Base::TXiUtilisateur_Base(TXiOrpheal* AOrpheal) : FOrpheal(AOrpheal)
{
    FIndexLogin = CreerIndexLogin(this);
    FIndexNom = CreerIndex(true, {QStringLiteral("Nom"), QStringLiteral("Prenom")});
    FIndexGenreUtilisateur = CreerIndex(false, {QStringLiteral("GenreUtilisateur")});
    FIndexNumeroOrpheal = CreerIndex(false, {QStringLiteral("NumeroOrpheal")});
    FIndexIdentifiantCAS = CreerIndex(false, {QStringLiteral("IdentifiantCAS")});
    FHookClesLogins = new THookClesLoginsLot(this);
}

std::unique_ptr<TClesLoginsLot> TXiUtilisateur_Base::PrendreClesLoginsLot()
{
    return FHookClesLogins != nullptr ? FHookClesLogins->Prendre() : nullptr;
}

TXiUtilisateur_Base::TXiUtilisateur_Base(TypeClone, const TXiUtilisateur_Base& AOriginal)
    : TXiClientServeur<TypeUtilisateur>(TypeClone{}, AOriginal), FOrpheal(AOriginal.FOrpheal)
{}

TIndexComparaison<TypeUtilisateur>* TXiUtilisateur_Base::CreerIndexLogin(TCustomXi* AXi)
{
    TInfoChamp* champ = TInfosChamps::GetInfoChamp(AXi->GetInfosChamps(), QStringLiteral("LoginUtilisateur"));
    if (!champ)
        throw EExceptionErreurCreationIndex(
            Format(InfosChamps_RS_ChampInexistant_S(), {QStringLiteral("LoginUtilisateur")}));
    // The login has no comparer of its own: the field is given the index's before the index
    // files anything.
    TObjetPossede<TComparateurChamps> comparateur = TComparateurChamps::CreerDepuisInfosChamps({champ});
    comparateur->FComparateurs[0].FComparateur = &ComparerChampsLogin;
    const int32_t offset = champ->FOffset;
    auto* index = TIndexComparaison_::CreateParChamps<TIndexComparaison<TypeUtilisateur>>(
        AXi, nullptr, ModeIndexationParDefaut(true), std::move(comparateur));
    // Read at each key: the hook is made after the index.
    auto* table = dynamic_cast<TXiUtilisateur_Base*>(AXi);
    // The batch's sort takes the key a login keeps, or makes one it drops: a loaded base keeps
    // keys only for the logins looked up since.
    index->SetFonctionCleTri([offset, table, AXi](const void* AEnregistrement, std::string& AClef) {
        const auto& login =
            *reinterpret_cast<const TypeLoginChiffre*>(static_cast<const uint8_t*>(AEnregistrement) + offset);
        // The load's check deciphered it a moment ago, and the key was made then.
        bool avecCle = false;
        if (!login.GardeUneCle() && PrendreCleTriLoginLu(login.FValeurChiffree, AClef, avecCle))
            return avecCle;
        TClesLoginsLot* cles =
            table != nullptr && table->FHookClesLogins != nullptr ? table->FHookClesLogins->ClesOuvertes() : nullptr;
        if (cles == nullptr || login.GardeUneCle())
            return login.CleTriPourIndex(ModeComparaisonSansCasseNiAccents, AClef);
        // As CleTriPourIndex makes it, the clear text also given to the identification keys
        // before it is wiped.
        const QByteArray chiffre = login.FValeurChiffree.Vue();
        QVarLengthArray<char, 256> octets(std::max<qsizetype>(1, chiffre.size()));
        auto effacer = qScopeGuard([&] { ::explicit_bzero(octets.data(), size_t(octets.size())); });
        const qsizetype taille = DechiffrerOctetsDans(chiffre, octets.data(), octets.size());
        if (taille < 0)
            throw Exception(ChiffrementTramontis_RS_ErreurDechiffrement());
        cles->Faire(AXi->NumeroDuContenu(AEnregistrement), chiffre, octets.constData(), taille);
        return TValeurChiffreeBase::CleTriDepuisClair(octets.constData(), taille, ModeComparaisonSansCasseNiAccents,
                                                      AClef);
    });
    return index;
}

void TXiUtilisateur_Base::DeclarerReferencements()
{
    TXiClientServeur<TypeUtilisateur>::DeclarerReferencements();
    DeclarerReferencement(QStringLiteral("NumeroOrpheal"), FOrpheal, true);
}

// ---- TXiUtilisateur ----------------------------------------------------------------------

TXiUtilisateur::TXiUtilisateur(TypeClone, const TXiUtilisateur& AOriginal) : TXiUtilisateur_Base(TypeClone{}, AOriginal)
{}

void TXiUtilisateur::AffecterEtat(const TCustomXi& AAutre)
{
    TXiUtilisateur_Base::AffecterEtat(AAutre);
    const auto& autre = static_cast<const TXiUtilisateur&>(AAutre);
    FArticlesParDefaut = autre.FArticlesParDefaut;
    FNumeroSuperUtilisateur = autre.FNumeroSuperUtilisateur;
    FNumeroInvite = autre.FNumeroInvite;
}

bool TXiUtilisateur::ModificationAutorisee(uint32_t ANumero)
{
    return TXiUtilisateur_Base::ModificationAutorisee(ANumero) && !FArticlesParDefaut.Contains(ANumero);
}

bool TXiUtilisateur::SuppressionAutorisee(uint32_t ANumero)
{
    return TXiUtilisateur_Base::SuppressionAutorisee(ANumero) && !FArticlesParDefaut.Contains(ANumero);
}

void TXiUtilisateur::Vider()
{
    TXiUtilisateur_Base::Vider();
    FNumeroSuperUtilisateur = 0;
    FNumeroInvite = 0;
    FArticlesParDefaut.Clear();
}

void TXiUtilisateur::AjouterArticleParDefaut(uint32_t ANumero)
{
    // A level still pending saves the state before it changes, so that its rollback restores it.
    ConcretiserSiNecessaire();
    FArticlesParDefaut.Add(ANumero);
}

void TXiUtilisateur::SetNumeroSuperUtilisateur(uint32_t ANumero)
{
    ConcretiserSiNecessaire();
    FNumeroSuperUtilisateur = ANumero;
}

void TXiUtilisateur::SetNumeroInvite(uint32_t ANumero)
{
    ConcretiserSiNecessaire();
    FNumeroInvite = ANumero;
}

bool TXiUtilisateur::EstSuperUtilisateur(const TypeUtilisateur& AUtilisateur)
{
    return AUtilisateur.GenreUtilisateur == TypeGenreUtilisateur::GU_SuperUtilisateur;
}

bool TXiUtilisateur::EstAdminPotentiel(uint32_t ANumero) const
{
    TypeUtilisateur utilisateur;
    return TryGetArticle(ANumero, utilisateur) && utilisateur.AdminPotentiel;
}

uint32_t TXiUtilisateur::NumeroParLogin(const TypeLoginChiffre& ALogin)
{
    TypeUtilisateur cle;
    cle.LoginUtilisateur = ALogin;
    const uint32_t numero = FIndexLogin->Chercher(cle);
    if (numero == 0 || ALogin.FModeComparaison == ModeComparaisonSansCasseNiAccents)
        return numero;
    // A copy of the stored login, so that the comparison's key under the other mode replaces
    // nothing the index keeps in the article.
    TypeLoginChiffre trouve;
    GetLogin(numero, trouve);
    return ALogin.MemeValeurQue(trouve) ? numero : 0;
}

void TXiUtilisateur::GetLogin(uint32_t ANumero, TypeLoginChiffre& ALogin) const
{
    if (const TArticle<TypeUtilisateur>* article =
            static_cast<const TArticle<TypeUtilisateur>*>(ArticleOuNil(ANumero))) {
        ALogin = article->FContenu.LoginUtilisateur;
        return;
    }
    ALogin = TypeLoginChiffre();
    ALogin.SetEnClair(QString());
}

void TXiUtilisateur::GetLoginParIdent(uint32_t AIdent, TypeLoginChiffre& ALogin)
{
    GetLogin(NumeroParIdent(AIdent), ALogin);
}

QString TXiUtilisateur::LibelleUtilisateur(uint32_t ANumero) const
{
    TypeUtilisateur utilisateur;
    if (!TryGetArticle(ANumero, utilisateur))
        return QString();
    return ::orv::LibelleUtilisateur(utilisateur);
}

} // namespace orv
