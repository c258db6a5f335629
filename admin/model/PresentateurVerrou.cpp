/*
 * Turns the state of the lock service behind FVerrou into what the button, its delay menu and the
 * countdown panel show, and keeps no copy of that state, so nothing here can go stale.
 */
#include "admin/model/PresentateurVerrou.h"

namespace orv {

namespace {
constexpr struct
{
    const char16_t* Legende;
    int32_t Delai;
} GEntreesMenu[] = {
    {u"3 min", 180}, {u"5 min", 300}, {u"10 min", 600}, {u"20 min", 1200}, {u"30 min", 1800}, {u"60 min", 3600},
};
} // namespace

TypeEtatBoutonVerrou TPresentateurBoutonVerrou::Etat(bool AVerrouille)
{
    const QString ligne = QStringLiteral("\r\n") + VerrouillageAdmin_RS_ClicDroit();
    if (AVerrouille)
        return {QStringLiteral("VerrouillerApplicationDeverrouiller"), VerrouillageAdmin_RS_Deverrouiller() + ligne,
                true};
    return {QStringLiteral("VerrouillerApplication"), VerrouillageAdmin_RS_Verrouiller() + ligne, false};
}

std::vector<TypeEntreeMenuDelai> TPresentateurBoutonVerrou::EntreesMenu() const
{
    const int32_t courant = FVerrou->GetDelai();
    std::vector<TypeEntreeMenuDelai> entrees;
    // A current delay missing from the table, such as 240 s, leaves every entry unticked.
    for (const auto& e : GEntreesMenu)
        entrees.push_back({QString::fromUtf16(e.Legende), e.Delai, e.Delai == courant});
    return entrees;
}

bool TPresentateurBoutonVerrou::ChoisirDelai(int32_t ADelai)
{
    // Picking the ticked entry stops here, so SetDelai is not called and the caller need not
    // rebuild the menu.
    if (ADelai == FVerrou->GetDelai())
        return false;
    FVerrou->SetDelai(ADelai);
    return true;
}

QString TPresentateurBoutonVerrou::TextePanneau(const QDateTime& AMaintenant) const
{
    return TexteDelaiAvantVerrouillage(FVerrou->EstVerrouille(), FVerrou->ControleActiviteActif(),
                                       FVerrou->GetHeureExpiration(), AMaintenant);
}

} // namespace orv
