/*
 * Builds the tables and view queries of a user base, merges another base into it, and finds the
 * registered base's tables for the rest of the program. The merge works through one field that its
 * three steps share, Synchronise: the first step clears it, the copy sets it on what it writes,
 * and the last deletes the articles where it is still clear, so the steps must run in that order.
 * Article numbers differ between two bases, so references travel as idents. The free accessors at
 * the end all take one path through the registered manager and give null when it fails.
 */
#include "userbase/BaseXiUTI.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/TraceSimple.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include <algorithm>
#include <initializer_list>

namespace orv {

// The body runs before the TBaseXi part is destroyed, so the table pointers that serve as keys for
// the mute are still there to be read.
TBaseXiUTI::~TBaseXiUTI()
{
    DefinirBaseUtilisateursMuette(*this, false);
}

// A table is created after those its constructor takes: groups and users need FOrpheal, secondary
// servers need the data servers, and assignments need groups, data servers and users. Moving one
// up would hand it a null pointer.
void TBaseXiUTI::CreerTables()
{
    FOrpheal = Creer<TXiOrpheal>();
    AjouterTable(FOrpheal);
    FGroupes = Creer<TXiGroupeUtilisateurs>(FOrpheal);
    AjouterTable(FGroupes);
    FServeursDonnees = Creer<TXiServeurDonnees>();
    AjouterTable(FServeursDonnees);
    FServeursSecondaires = Creer<TXiServeurSecondaire>(FServeursDonnees);
    AjouterTable(FServeursSecondaires);
    FUtilisateurs = Creer<TXiUtilisateur>(FOrpheal);
    AjouterTable(FUtilisateurs);
    FAffectations = Creer<TXiAffectationUtilisateur>(FGroupes, FServeursDonnees, FUtilisateurs);
    AjouterTable(FAffectations);
}

// The queries keep the table pointers they receive, so CreerTables must have run before.
void TBaseXiUTI::CreerRequetes()
{
    TBaseXi::CreerRequetes();
    FRequetesVisuServeurDonnees = Creer<TRequetesVisuServeurDonnees>(FServeursDonnees);
    AjouterRequetes(FRequetesVisuServeurDonnees);
    FRequetesVisuServeurSecondaire = Creer<TRequetesVisuServeurSecondaire>(FServeursDonnees, FServeursSecondaires);
    AjouterRequetes(FRequetesVisuServeurSecondaire);
}

// ---- merge -------------------------------------------------------------------------------

namespace {

// A reference field of records T, with the table it refers to in this base and in the other.
template <class T>
struct TypeReferenceFusion
{
    // The field holds an article number of Autre before the translation and one of Ici after it;
    // both must be the same kind of table.
    uint32_t T::*Champ;
    TXiClientServeur_* Ici;
    TXiClientServeur_* Autre;
};

// Clears Synchronise on every readable article. The one record variable is reused, so it is reset
// before each read to keep values of the previous article out of the next.
template <class T>
void Marquer(TXiClientServeur<T>& ATable)
{
    T article;
    for (const uint32_t numero : ATable.ListeNumeros()) {
        ATable.InitialiserEnregistrement(article);
        if (!ATable.TryGetArticleSansInit(numero, article))
            continue;
        article.Synchronise = false;
        // A record that only loses its mark keeps every key: no index refuses it.
        (void)ATable.Modifier(numero, article);
    }
}

// Gives the most precise reason available for the trace: the index's own description, else the
// class of the hook that refused, else the bare state when no hook is named. The cast of a null
// hook gives null, so that case falls through to the last line.
QString RaisonRefus(const TResultatOperationXi& AResultat)
{
    if (const auto* index = dynamic_cast<const TIndexXi*>(AResultat.HookRefus))
        return index->ToString();
    if (AResultat.HookRefus)
        return AResultat.HookRefus->ClassName();
    return QStringLiteral("état %1").arg(AResultat.Etat);
}

// Brings each article of AAutre into AIci, modifying the one with the same ident or creating it. A
// refused article is traced and the loop goes on with the next.
template <class T>
void Copier(TXiClientServeur<T>& AIci, TXiClientServeur<T>& AAutre,
            std::initializer_list<TypeReferenceFusion<T>> AReferences)
{
    T article;
    for (const uint32_t numero : AAutre.ListeNumeros()) {
        AAutre.InitialiserEnregistrement(article);
        if (!AAutre.TryGetArticleSansInit(numero, article))
            continue;
        // Number to ident in the other base, then ident to number here: a reference to 7, whose
        // ident there is 42, becomes 3 if ident 42 is article 3 here. Zero means no reference and
        // stays zero. The table referred to must already have been copied, or its new articles
        // would not be found.
        for (const TypeReferenceFusion<T>& reference : AReferences) {
            uint32_t& valeur = article.*reference.Champ;
            valeur = valeur == 0 ? 0 : reference.Ici->NumeroParIdent(reference.Autre->IdentParNumero(valeur));
        }
        // Set before the write, so that the stored article carries the mark and escapes the final
        // deletion; only the local record changes, not the other base.
        article.Synchronise = true;
        // An article without an ident cannot be matched, so it takes the creation path.
        const uint32_t ici = article.Ident == 0 ? 0 : AIci.NumeroParIdent(article.Ident);
        const TResultatOperationXi resultat =
            ici != 0 ? AIci.ModifierAvecResultat(ici, &article) : AIci.CreerAvecResultat(&article);
        if (!resultat.Fait()) {
            TTraceSimple::Tracer(NomTraceBaseXi, QStringLiteral("Fusion : copie impossible %1 - IDENT = %2 (%3)")
                                                     .arg(AIci.ClassName())
                                                     .arg(article.Ident)
                                                     .arg(RaisonRefus(resultat)));
            continue;
        }
        // A copy keeps its ident; the counter must pass it, or the table's next creation would
        // be given that ident again and be refused by the ident index for ever.
        if (ici == 0 && article.Ident > AIci.DernierIdent())
            AIci.SetDernierIdent(article.Ident);
    }
}

template <class T>
void SupprimerNonMarques(TXiClientServeur<T>& ATable)
{
    T article;
    for (const uint32_t numero : ATable.ListeNumeros()) {
        ATable.InitialiserEnregistrement(article);
        if (ATable.TryGetArticleSansInit(numero, article) && !article.Synchronise)
            (void)ATable.Supprimer(numero);
    }
}

} // namespace

// Needed before each merge: articles keep the mark of the previous one, and without this step
// those gone from the other base would survive.
void TBaseXiUTI::MarquerNonSynchronises()
{
    Marquer(*FOrpheal);
    Marquer(*FUtilisateurs);
    Marquer(*FGroupes);
    Marquer(*FServeursDonnees);
    Marquer(*FServeursSecondaires);
    Marquer(*FAffectations);
}

// Tables referred to come before those that refer to them, with assignments last because they
// point to three others.
void TBaseXiUTI::CopierDepuis(TBaseXiUTI& ABase)
{
    Copier<TypeOrpheal>(*FOrpheal, *ABase.FOrpheal, {});
    Copier<TypeUtilisateur>(*FUtilisateurs, *ABase.FUtilisateurs,
                            {{&TypeUtilisateur::NumeroOrpheal, FOrpheal, ABase.FOrpheal}});
    Copier<TypeGroupeUtilisateurs>(*FGroupes, *ABase.FGroupes,
                                   {{&TypeGroupeUtilisateurs::NumeroOrpheal, FOrpheal, ABase.FOrpheal}});
    Copier<TypeServeurDonnees>(*FServeursDonnees, *ABase.FServeursDonnees, {});
    Copier<TypeServeurSecondaire>(
        *FServeursSecondaires, *ABase.FServeursSecondaires,
        {{&TypeServeurSecondaire::NumeroServeurDonnees, FServeursDonnees, ABase.FServeursDonnees}});
    Copier<TypeAffectationUtilisateur>(
        *FAffectations, *ABase.FAffectations,
        {{&TypeAffectationUtilisateur::NumeroServeurDonnees, FServeursDonnees, ABase.FServeursDonnees},
         {&TypeAffectationUtilisateur::NumeroUtilisateur, FUtilisateurs, ABase.FUtilisateurs},
         {&TypeAffectationUtilisateur::NumeroGroupeUtilisateurs, FGroupes, ABase.FGroupes}});
}

// Run straight after the marking, without the copy between, this would aim at every article in the
// base.
void TBaseXiUTI::SupprimerNonSynchronises()
{
    SupprimerNonMarques(*FOrpheal);
    SupprimerNonMarques(*FUtilisateurs);
    SupprimerNonMarques(*FGroupes);
    SupprimerNonMarques(*FServeursDonnees);
    SupprimerNonMarques(*FServeursSecondaires);
    SupprimerNonMarques(*FAffectations);
}

// ---- accessors ---------------------------------------------------------------------------

void DefinirBaseUtilisateursMuette(const TBaseXiUTI& ABase, bool AMuette)
{
    // The mute is kept per table address, not per base, and the online accounts table is not among
    // the five.
    for (const void* table :
         {static_cast<const void*>(ABase.XiAffectationUtilisateur()),
          static_cast<const void*>(ABase.XiGroupeUtilisateurs()), static_cast<const void*>(ABase.XiServeurDonnees()),
          static_cast<const void*>(ABase.XiServeurSecondaire()), static_cast<const void*>(ABase.XiUtilisateur())})
        DefinirTableBaseUtilisateursMuette(table, AMuette);
}

// The five tables are muted and unmuted together, so the users table answers for the base.
bool BaseUtilisateursMuette(const TBaseXiUTI& ABase)
{
    return TableBaseUtilisateursMuette(ABase.XiUtilisateur());
}

Ref<IGestionBaseUtilisateurs> GetGestionBaseUtilisateurs()
{
    try {
        return GetExtensionInterface<IGestionBaseUtilisateurs>();
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("GetGestionBaseUtilisateurs"));
        return nullptr;
    }
}

namespace {

// The manager's reference is released on return, so the table pointer is borrowed and does not
// keep its base alive.
template <class X>
X* TableDeLaBase(X* (TBaseXiUTI::*ATable)() const, const char* AContexte)
{
    try {
        const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
        TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
        return base ? (base->*ATable)() : nullptr;
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QString::fromLatin1(AContexte));
        return nullptr;
    }
}

} // namespace

TXiServeurDonnees* GetXiServeurDonnees()
{
    return TableDeLaBase(&TBaseXiUTI::XiServeurDonnees, "GetXiServeurDonnees");
}

TXiServeurSecondaire* GetXiServeurSecondaire()
{
    return TableDeLaBase(&TBaseXiUTI::XiServeurSecondaire, "GetXiServeurSecondaire");
}

TXiGroupeUtilisateurs* GetXiGroupeUtilisateurs()
{
    return TableDeLaBase(&TBaseXiUTI::XiGroupeUtilisateurs, "GetXiGroupeUtilisateurs");
}

TXiUtilisateur* GetXiUtilisateur()
{
    return TableDeLaBase(&TBaseXiUTI::XiUtilisateur, "GetXiUtilisateur");
}

TXiAffectationUtilisateur* GetXiAffectationUtilisateur()
{
    return TableDeLaBase(&TBaseXiUTI::XiAffectationUtilisateur, "GetXiAffectationUtilisateur");
}

TXiOrpheal* GetXiOrpheal()
{
    return TableDeLaBase(&TBaseXiUTI::XiOrpheal, "GetXiOrpheal");
}

} // namespace orv
