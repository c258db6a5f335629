/*
 * Registers converters by name, owns them, and runs them at the stages of reading a base.
 * FDictionnaire holds the objects, while the list of post-read names and the map of post-table
 * interfaces only lead back to them, so entries there depend on what FDictionnaire still holds.
 * Registration goes through Garder; afterwards Translater looks values up, TraiterPostTable runs
 * the converters of one class and TraiterPostLecture runs the listed names in order. Errors
 * reported by the converters of one run are gathered into a single AErreur.
 */
#include "tables/memory/DictionnaireConvertisseurs.h"

#include "foundation/OptionsLibrairies.h"
#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"

namespace orv {

void TTranslateurCardinal::Ajouter(uint32_t AAncienneValeur, uint32_t ANouvelleValeur)
{
    // emplace leaves an existing pair untouched and reports false, so the first translation of an
    // old value survives the refusal.
    if (!FTraductions.emplace(AAncienneValeur, ANouvelleValeur).second)
        throw EListError(SysUtils_RS_DoublonsNonAutorises());
}

uint32_t TTranslateurCardinal::Traduire(uint32_t AAncienneValeur)
{
    const auto trouve = FTraductions.find(AAncienneValeur);
    return trouve == FTraductions.end() ? 0 : trouve->second;
}

namespace {

template <class I>
Ref<I> InterfaceDe(TObject* AObjet)
{
    return AObjet ? Supports<I>(AObjet->GetIInterface()) : Ref<I>();
}

} // namespace

TDictionnaireConvertisseurs::~TDictionnaireConvertisseurs()
{
    // The post-table interfaces go before the converters they belong to.
    FConvertisseursPostTable.clear();
    FDictionnaire.clear();
}

bool TDictionnaireConvertisseurs::Garder(const QString& ANom, TObject* AConvertisseur)
{
    // Owns the converter from here on: when the name is taken, the return destroys it, so a caller
    // must not use its pointer after a refusal.
    TObjetPossede<TObject> convertisseur(AConvertisseur);
    if (ContainsKey(ANom))
        return false;
    FDictionnaire.emplace(ANom, std::move(convertisseur));
    return true;
}

void TDictionnaireConvertisseurs::AjouterConvertisseur(const QString& ANom, TObject* AConvertisseur)
{
    // Asked before Garder, which frees the converter when the name is already used.
    const bool postLecture = bool(InterfaceDe<IConvertisseurPostLecture>(AConvertisseur));
    Garder(ANom, AConvertisseur);
    if (postLecture)
        FListeConvertisseursPostLecture.Append(ANom);
}

void TDictionnaireConvertisseurs::AjouterConvertisseurPostTable(const QString& ANom, TObject* AConvertisseur,
                                                                TOpenArray<TClassXiCS> AClasses)
{
    // A refused converter is already freed, so it must not be queried or filed under a class.
    if (!Garder(ANom, AConvertisseur))
        return;
    if (Ref<IConvertisseurPostTable> convertisseur = InterfaceDe<IConvertisseurPostTable>(AConvertisseur))
        for (TClassXiCS classe : AClasses)
            FConvertisseursPostTable[classe].push_back(convertisseur);
}

void TDictionnaireConvertisseurs::AjouterTranslateurCardinal(const QString& ANom)
{
    AjouterConvertisseur(ANom, Creer<TTranslateurCardinal>());
}

void TDictionnaireConvertisseurs::AjouterTranslation(const QString& ANom, uint32_t AAncienneValeur,
                                                     uint32_t ANouvelleValeur)
{
    // Get answers null for an unknown name and InterfaceDe passes that on as an empty reference,
    // so the pair is dropped without an error.
    if (Ref<ITranslateurCardinal> translateur = InterfaceDe<ITranslateurCardinal>(Get(ANom)))
        translateur->Ajouter(AAncienneValeur, ANouvelleValeur);
}

uint32_t TDictionnaireConvertisseurs::Translater(const QString& ANom, uint32_t AAncienneValeur)
{
    Ref<ITranslateurCardinal> translateur = InterfaceDe<ITranslateurCardinal>(Get(ANom));
    return translateur ? translateur->Traduire(AAncienneValeur) : 0;
}

TObject* TDictionnaireConvertisseurs::Get(const QString& ANom) const
{
    const auto trouve = FDictionnaire.find(ANom);
    return trouve == FDictionnaire.end() ? nullptr : trouve->second.get();
}

void TDictionnaireConvertisseurs::Supprimer(const QString& ANom)
{
    const auto trouve = FDictionnaire.find(ANom);
    if (trouve == FDictionnaire.end())
        return;
    // Its post-table entries go with it: they would otherwise designate a freed converter.
    if (Ref<IConvertisseurPostTable> convertisseur = InterfaceDe<IConvertisseurPostTable>(trouve->second.get()))
        for (auto& [classe, convertisseurs] : FConvertisseursPostTable)
            std::erase(convertisseurs, convertisseur);
    // The interface reference above ended with its if statement, so it is gone before the
    // converter is freed.
    FDictionnaire.erase(trouve);
}

void TDictionnaireConvertisseurs::TraiterPostLecture(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    // Each name is looked up at its turn: one whose converter was removed by Supprimer gives no
    // interface and is skipped. Count is read again each time, so a name appended by a running
    // converter is reached too.
    for (int32_t i = 0; i < FListeConvertisseursPostLecture.Count(); ++i) {
        Ref<IConvertisseurPostLecture> convertisseur =
            InterfaceDe<IConvertisseurPostLecture>(Get(FListeConvertisseursPostLecture[i]));
        if (!convertisseur)
            continue;
        Ref<IErreur> erreur;
        try {
            convertisseur->TraiterLecture(erreur);
        } catch (const Exception& E) {
            // The exception becomes an ordinary error, so the converters that follow still run.
            erreur = Ref<IErreur>(CreerRef<TErreur>(E.Message()));
        }
        AjouterAErreur(erreur.get(), AErreur, DictionnaireConvertisseurs_RS_ErreursPostLecture());
    }
}

void TDictionnaireConvertisseurs::TraiterPostTable(TClassXiCS AClasse, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const auto trouve = FConvertisseursPostTable.find(AClasse);
    if (trouve == FConvertisseursPostTable.end())
        return;
    // A copy: a converter may register others.
    const std::vector<Ref<IConvertisseurPostTable>> convertisseurs = trouve->second;
    for (const Ref<IConvertisseurPostTable>& convertisseur : convertisseurs) {
        Ref<IErreur> erreur;
        try {
            convertisseur->TraiterTable(AClasse, erreur);
        } catch (...) {
            if (OptionsLibrairies.debug)
                throw;
            TTraceSimple::Tracer(NomTraceBaseXi,
                                 Format(DictionnaireConvertisseurs_RS_ExceptionPostTableIgnoree(),
                                        {NomDeClasse(AClasse), TexteException(std::current_exception())}));
            // Skips AjouterAErreur: whatever this converter had put into erreur before raising is
            // not reported.
            continue;
        }
        AjouterAErreur(erreur.get(), AErreur, DictionnaireConvertisseurs_RS_ErreursPostTable());
    }
}

} // namespace orv
