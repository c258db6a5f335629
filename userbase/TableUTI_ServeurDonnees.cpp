/*
 * Indexes the data servers by GUID, system name and published name, and guards one protected
 * server. A look-up fills a blank record with its key field alone and searches that field's index.
 * The protected server is held as a GUID and looked up again at each question, so its article
 * number is never stored.
 */
#include "userbase/TableUTI_ServeurDonnees.h"

namespace orv {

void InitialiserArticle(TypeServeurDonnees& AArticle)
{
    AArticle = TypeServeurDonnees{};
    AArticle.Synchronise = true;
}

TXiServeurDonnees_Base::TXiServeurDonnees_Base()
{
    FIndexGUID = CreerIndex(true, {QStringLiteral("GUID")});
    FIndexNomSysteme = CreerIndex(true, {QStringLiteral("NomSysteme")});
    // The mode is asked of the table's class at each filing, not fixed here.
    FIndexNomPublie =
        CreerIndexAvecMode({QStringLiteral("NomPublie")},
                           {[](void* ATable, const void* AArticle) {
                                return static_cast<TXiServeurDonnees_Base*>(ATable)->ModeIndexationNomPublie(
                                    *static_cast<const TypeServeurDonnees*>(AArticle));
                            },
                            this});
}

uint32_t TXiServeurDonnees_Base::NumeroParGUID(const QString& AGUID)
{
    TypeServeurDonnees cle;
    cle.GUID = AGUID;
    return FIndexGUID->Chercher(cle);
}

uint32_t TXiServeurDonnees_Base::NumeroParNomSysteme(const QString& ANomSysteme)
{
    TypeServeurDonnees cle;
    cle.NomSysteme = ANomSysteme;
    return FIndexNomSysteme->Chercher(cle);
}

TypeModeIndexation TXiServeurDonnees::ModeIndexationNomPublie(const TypeServeurDonnees& AArticle)
{
    // Unnamed servers stay out of the index, so several can coexist without clashing on the empty
    // name.
    return AArticle.NomPublie.isEmpty() ? TypeModeIndexation::modeNonIndexe : TypeModeIndexation::modeUnique;
}

uint32_t TXiServeurDonnees::GetNumeroServeurProtege()
{
    return EstMonoServeur() ? NumeroParGUID(FGUIDServeurProtege) : 0;
}

bool TXiServeurDonnees::EstServeurProtege(uint32_t ANumero)
{
    // Without the test for 0, article number 0 would count as protected whenever no protected
    // server is found.
    return ANumero != 0 && ANumero == GetNumeroServeurProtege();
}

bool TXiServeurDonnees::SuppressionAutorisee(uint32_t ANumero)
{
    return TXiServeurDonnees_Base::SuppressionAutorisee(ANumero) && !EstServeurProtege(ANumero);
}

} // namespace orv
