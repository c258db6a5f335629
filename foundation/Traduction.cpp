/*
 * Answers resource strings from a table read out of the current language module, with the
 * program's own text as fallback. VerifierInstallationTraductions installs ChargerChaineRessource
 * as the loader, which asks the single shared dictionary. A language change takes two steps:
 * AccepterChangement reads the new module into a waiting table, and ChangementEffectue puts that
 * table in use. Two locks are involved, one for the shared state and one inside each dictionary; a
 * lookup through the loader takes them in that order.
 */
#include "foundation/Traduction.h"

#include "platform/rtl/Threads.h"

namespace orv {

namespace {

struct TEtatDictionnaire
{
    std::mutex Section; // guards Dictionnaire for lookups from other threads
    Ref<IDictionnaireTraductions> Dictionnaire;
    // Set by Finaliser; a dictionary made afterwards is handed to its caller but neither kept nor
    // subscribed.
    bool Finalise = false;
    // Stops re-entry: a resource string requested while the dictionary is being built gets nil
    // here, hence its default text, instead of starting a second construction.
    bool EnCreation = false;
};

TEtatDictionnaire& EtatDictionnaire()
{
    static TEtatDictionnaire e;
    return e;
}

} // namespace

TDictionnaireTraductions::TDictionnaireTraductions() : TObjetInterfacable(true)
{
    FModule = ModuleDeRessourcesCourant();
    FTable = LireModule(FModule);
}

// Without a module the table is empty rather than null, so FTable can be used unchecked by the
// lookups.
std::unique_ptr<TTableTraductions> TDictionnaireTraductions::LireModule(const HModuleLangue& AModule)
{
    auto table = std::make_unique<TTableTraductions>();
    if (AModule)
        table->LireChaines(AModule->Chaines);
    return table;
}

bool TDictionnaireTraductions::AccepterChangement(const HModuleLangue& AModule)
{
    // Read before the lock is taken, so lookups go on in the current language meanwhile. A module
    // without texts is refused and leaves the current table in place.
    std::unique_ptr<TTableTraductions> table = LireModule(AModule);
    if (table->NombreArticles() == 0)
        return false;
    std::lock_guard verrou(FSection);
    FTableEnAttente = std::move(table);
    FModuleEnAttente = AModule;
    return true;
}

void TDictionnaireTraductions::ChangementEffectue(const HModuleLangue& AModule)
{
    std::lock_guard verrou(FSection);
    // Only the table read for this very module replaces the current one.
    if (!FTableEnAttente || FModuleEnAttente != AModule)
        return;
    FTable = std::move(FTableEnAttente);
    FModule = std::move(FModuleEnAttente);
    FModuleEnAttente.reset();
}

QString TDictionnaireTraductions::Traduire(const QString& ACle)
{
    QString valeur;
    ChercherTexte(ACle, valeur);
    return valeur;
}

bool TDictionnaireTraductions::ChercherTexte(const QString& ACle, QString& AValeur)
{
    std::lock_guard verrou(FSection);
    if (TTraduction* t = FTable->ChercherTraduction(ACle)) {
        // Copied while the lock is held, because t points into a table that a language change may
        // destroy as soon as the lock is released.
        AValeur = t->Valeur();
        return true;
    }
    AValeur.clear();
    return false;
}

// Acts on the current table only; a language change brings in a freshly read one. The lock is not
// recursive, so APersonnalisation must not call back into this dictionary.
void TDictionnaireTraductions::Personnaliser(IPersonnalisationTraductions* APersonnalisation)
{
    std::lock_guard verrou(FSection);
    FTable->PersonnaliserTraductions(APersonnalisation);
}

// Having a module is not enough: its table must also give a non-empty text for the locale key.
bool TDictionnaireTraductions::EstModuleValide()
{
    std::lock_guard verrou(FSection);
    if (!FModule)
        return false;
    const TTraduction* locale =
        FTable->ChercherTraduction(QStringLiteral("ChangementDeLangue_RS_LocaleModuleDeRessources"));
    return locale && !locale->Valeur().isEmpty();
}

Ref<IDictionnaireTraductions> TSingletonDictionnaireTraductions::GetDictionnaire()
{
    TEtatDictionnaire& e = EtatDictionnaire();
    {
        std::lock_guard verrou(e.Section);
        if (e.Dictionnaire || !EstThreadPrincipal() || e.EnCreation)
            return e.Dictionnaire;
        e.EnCreation = true;
    }
    // Built outside the section, since construction may request resource strings that lock it
    // again. EnCreation holds the place meanwhile and is cleared on failure, so a later call can
    // try again.
    Ref<IDictionnaireTraductions> dictionnaire;
    try {
        dictionnaire = Ref<IDictionnaireTraductions>(CreerRef<TDictionnaireTraductions>());
    } catch (...) {
        std::lock_guard verrou(e.Section);
        e.EnCreation = false;
        throw;
    }
    std::lock_guard verrou(e.Section);
    e.EnCreation = false;
    if (e.Finalise)
        return dictionnaire;
    e.Dictionnaire = dictionnaire;
    AbonnerChangementDeLangue(dictionnaire.get());
    InscrireFinalisation<TSingletonDictionnaireTraductions>();
    return dictionnaire;
}

void TSingletonDictionnaireTraductions::Finaliser()
{
    TEtatDictionnaire& e = EtatDictionnaire();
    // The loader is withdrawn first, then the reference is moved out under the section, and the
    // unsubscription runs after the section is released.
    DefinirChargeurRessource(nullptr);
    Ref<IDictionnaireTraductions> dictionnaire;
    {
        std::lock_guard verrou(e.Section);
        dictionnaire = std::move(e.Dictionnaire);
        e.Dictionnaire = nullptr;
        e.Finalise = true;
    }
    if (dictionnaire)
        DesabonnerChangementDeLangue(dictionnaire.get());
}

void TSingletonDictionnaireTraductions::RemettreAZero()
{
    // This also removes the resource loader, so a test that needs translated strings has to
    // install it again.
    Finaliser();
    std::lock_guard verrou(EtatDictionnaire().Section);
    EtatDictionnaire().Finalise = false;
}

QString ChargerChaineRessource(const char* ANom, const QString& ADefaut)
{
    TEtatDictionnaire& e = EtatDictionnaire();
    bool existe = false;
    {
        std::lock_guard verrou(e.Section);
        existe = bool(e.Dictionnaire);
    }
    // The section is free at this point because GetDictionnaire locks it itself.
    if (!existe && EstThreadPrincipal())
        TSingletonDictionnaireTraductions::GetDictionnaire();
    // Looked up under the section without counting a reference: any thread may ask, and the
    // finalisation takes the dictionary away under the same section.
    std::lock_guard verrou(e.Section);
    QString valeur;
    // A key that the module has with an empty text gives that empty text, not ADefaut.
    if (e.Dictionnaire && e.Dictionnaire->ChercherTexte(QString::fromLatin1(ANom), valeur))
        return valeur;
    return ADefaut;
}

void VerifierInstallationTraductions()
{
    // The module comes before the dictionary, whose constructor reads the current module once.
    if (!ModuleDeRessourcesCourant()) {
        try {
            const QString nom = NomModulePourLaLocale(QString(), true);
            if (!nom.isEmpty())
                ChargerModuleDeRessources(nom, nullptr);
        } catch (const Exception&) {
            // Told below in the installation's own words.
        }
    }
    DefinirChargeurRessource(&ChargerChaineRessource);
    Ref<IDictionnaireTraductions> dictionnaire = TSingletonDictionnaireTraductions::GetDictionnaire();
    if (!dictionnaire || !dictionnaire->EstModuleValide())
        throw Exception(Traduction_RS_InstallationIncorrecte());
}

} // namespace orv
