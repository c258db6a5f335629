#include "userbase/TableUTI_Utilisateur.h"

#include "platform/text/Format.h"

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

} // namespace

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
    // The batch's sort takes the key a login keeps, or makes one it drops: a loaded base keeps
    // keys only for the logins looked up since.
    index->SetFonctionCleTri([offset](const void* AEnregistrement, std::string& AClef) {
        const auto& login =
            *reinterpret_cast<const TypeLoginChiffre*>(static_cast<const uint8_t*>(AEnregistrement) + offset);
        // The load's check deciphered it a moment ago, and the key was made then.
        bool avecCle = false;
        if (!login.GardeUneCle() && PrendreCleTriLoginLu(login.FValeurChiffree, AClef, avecCle))
            return avecCle;
        return login.CleTriPourIndex(ModeComparaisonSansCasseNiAccents, AClef);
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
