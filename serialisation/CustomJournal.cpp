/*
 * Keeps a process-wide dictionary of named journals and writes their lines to text files in one
 * folder, held to a size budget. A line goes from Tracer, which drops it when the journal is
 * inactive, to the descendant's Ecrire, then back through EcrireLigne or EcrireLigneDans to
 * GetFormateurDe, which picks the file. The constructor registers a journal and the destructor
 * takes it out, and Finaliser relies on that to empty the dictionary. Listing, deletion and purge
 * work on what the folder holds at the time of the call.
 */
#include "serialisation/CustomJournal.h"

#include "foundation/ClasseFinalisable.h"
#include "foundation/KXDirectory.h"
#include "foundation/KXFile.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <map>
#include <vector>

namespace orv {

namespace {

const QString NomTrace = QStringLiteral("Journaux");

// Created on first use; freed by Finaliser.
std::map<QString, TCustomJournal*>*& DictionnaireJournaux(bool ACreer)
{
    // Returned by reference, so that Finaliser can set this very pointer back to null; a journal
    // built afterwards would then create a new dictionary and register its finalisation again.
    static std::map<QString, TCustomJournal*>* dictionnaire = nullptr;
    if (ACreer && dictionnaire == nullptr) {
        dictionnaire = new std::map<QString, TCustomJournal*>();
        TClasseFinalisable::InscrireFinalisation<TCustomJournal>();
    }
    return dictionnaire;
}

} // namespace

TCustomJournal::TCustomJournal(const QString& ANom, const QString& ACheminFichier, bool AActif, int32_t ATailleMaxMo,
                               bool AAdministrable)
    : TObjetInterfacable(false), FNom(ANom), FCheminFichier(ACheminFichier), FActif(AActif), FTailleMaxMo(ATailleMaxMo),
      FAdministrable(AAdministrable)
{
    (*DictionnaireJournaux(true))[FNom] = this;
}

TCustomJournal::~TCustomJournal()
{
    FCache.reset();
    if (auto* dictionnaire = DictionnaireJournaux(false)) {
        // A later journal of the same name may have taken the entry. Erasing by name alone would
        // unregister that one, so the entry goes only when it still points to this object.
        auto it = dictionnaire->find(FNom);
        if (it != dictionnaire->end() && it->second == this)
            dictionnaire->erase(it);
    }
}

TCustomJournal* TCustomJournal::Trouver(const QString& ANom)
{
    auto* dictionnaire = DictionnaireJournaux(false);
    if (dictionnaire == nullptr)
        return nullptr;
    auto it = dictionnaire->find(ANom);
    return it == dictionnaire->end() ? nullptr : it->second;
}

void TCustomJournal::Finaliser()
{
    auto*& dictionnaire = DictionnaireJournaux(false);
    if (dictionnaire == nullptr)
        return;
    // Each journal takes itself out of the dictionary as it goes.
    while (!dictionnaire->empty())
        TObject::Free(dictionnaire->begin()->second);
    delete dictionnaire;
    dictionnaire = nullptr;
}

void TCustomJournal::Tracer(const QString& ALigne)
{
    if (FActif)
        Ecrire(ALigne);
}

void TCustomJournal::TracerFmt(TCustomJournal* AJournal, const QString& AFormat, std::span<const TVarRec> AArguments)
{
    if (AJournal)
        AJournal->Tracer(Format(AFormat, AArguments));
}

int32_t TCustomJournal::EcrireLigne(const QString& ALigne)
{
    return GetFormateur()->WriteString(ALigne);
}

int32_t TCustomJournal::EcrireLigneDans(const QString& ANom, const QString& ALigne)
{
    return GetFormateurDe(ANom)->WriteString(ALigne);
}

// The current file name is asked again for each line, so a descendant that changes its answer
// moves the next line to another file without any further call.
IFormatter* TCustomJournal::GetFormateur()
{
    return GetFormateurDe(GetNomFichierCourant());
}

IFormatter* TCustomJournal::GetFormateurDe(const QString& ANom)
{
    // The file being written stays open: the folder and the budget are only looked at when a
    // line goes to another file, not for every line.
    if (FCache && FCache->EstOuvert(ANom))
        return FCache->GetFormateur(ANom);
    // The order matters: the folder must exist before a file is opened in it, and the purge runs
    // before a new file is opened, so that file is not counted in the total. Going back to an
    // existing file purges nothing.
    TDirectory::CreateDirectory(ExtractFilePath(ANom));
    if (!TFile::Exists(ANom))
        PurgerFichiers();
    // The header text is asked for only when the cache is created. A different answer from
    // GetEntete takes effect only after SupprimerFichier has dropped the cache.
    if (!FCache)
        FCache.reset(Creer<TCacheFormateurFichierTexte>(GetEntete()));
    return FCache->GetFormateur(ANom);
}

QString TCustomJournal::GetRepertoire() const
{
    return ExtractFilePath(FCheminFichier);
}

QString TCustomJournal::GetExtension() const
{
    return ExtractFileExt(FCheminFichier);
}

// A size of 10 gives 10 << 20 = 10,485,760 bytes. Zero and negative sizes both give 0, which
// PurgerFichiers takes as no limit.
uint64_t TCustomJournal::BudgetOctets() const
{
    // In 64 bits: a budget of 4096 MB or more is kept whole rather than wrapping to nothing.
    return FTailleMaxMo > 0 ? uint64_t(FTailleMaxMo) << 20 : 0;
}

TypeEnsembleString TCustomJournal::ListerFichiers()
{
    TypeEnsembleString noms;
    const QString extension = GetExtension();
    std::vector<TypeEntreeDossier> entrees;
    if (!ListerDossier(GetRepertoire(), QStringView(QStringLiteral("*") + extension), entrees))
        return noms;
    for (const TypeEntreeDossier& entree : entrees) {
        // The exact ending is checked again because the next step cuts that many characters off
        // the name, whatever they are.
        if (entree.EstDossier || entree.EstLien || !entree.Nom.endsWith(extension))
            continue;
        noms.Add(entree.Nom.left(entree.Nom.size() - extension.size()));
    }
    return noms;
}

QString TCustomJournal::GetCheminFichier(const QString& ANom)
{
    // Only a name the listing gives: a path or ".." from a page never reaches outside the
    // journal's folder.
    if (!ListerFichiers().Contains(ANom))
        throw EArgumentException(Format(CustomJournal_RS_FichierInconnu_S(), {ANom}));
    return IncludeTrailingPathDelimiter(GetRepertoire()) + ANom + GetExtension();
}

void TCustomJournal::SupprimerFichier(const QString& ANom)
{
    try {
        const QString chemin = GetCheminFichier(ANom);
        // Lets go of the file being written before deleting it; the next line then builds a new
        // cache. An unknown name throws in GetCheminFichier and ends in the handler below, so the
        // caller sees no exception.
        if (FCache && chemin.compare(FCache->NomFichier(), Qt::CaseInsensitive) == 0)
            FCache.reset();
        TFile::Delete(chemin);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTrace, QStringLiteral("TCustomJournal.SupprimerFichier"));
    }
}

bool TCustomJournal::PurgerFichiers()
{
    const uint64_t budget = BudgetOctets();
    if (budget == 0)
        return false;
    bool supprime = false;
    try {
        const TypeEnsembleString noms = ListerFichiers();
        std::vector<std::pair<QString, uint64_t>> fichiers;
        uint64_t total = 0;
        for (int32_t i = 0; i < noms.Count(); ++i) {
            const QString chemin = IncludeTrailingPathDelimiter(GetRepertoire()) + noms[i] + GetExtension();
            const int64_t taille = TFile::GetSize(chemin);
            // A size that is zero or negative counts as 0, since a negative one cast to unsigned
            // would swell the total and cause needless deletions.
            const uint64_t octets = taille > 0 ? uint64_t(taille) : 0;
            fichiers.emplace_back(chemin, octets);
            total += octets;
        }
        // With a budget of 10 MB and files of 4, 5 and 3 MB, the total is 12: deleting the first
        // leaves 8 and the loop stops. A file that Delete reports as not removed stays in the
        // total, and the next one is tried.
        for (const auto& [chemin, taille] : fichiers) {
            if (total <= budget)
                break;
            if (TFile::Delete(chemin)) {
                total -= taille;
                supprime = true;
            }
        }
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTrace, QStringLiteral("TCustomJournal.PurgerFichiers"));
    }
    return supprime;
}

} // namespace orv
