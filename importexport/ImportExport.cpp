/*
 * Runs imports and exports row by row over a tree of fields that the import or export object owns,
 * and finds those fields by name or path. An import row is prepared, read, checked for mandatory
 * values, then validated; a refusal goes to the handler as a code and the loop continues. An
 * export row is fetched, then written to the target. In both runs the end hooks also follow a
 * failure, but only for the side whose initialisation succeeded, and the first exception still
 * reaches the caller.
 */
#include "importexport/ImportExport.h"

#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "serialisation/Proprietes.h"

#include <algorithm>

namespace orv {

QString TSourceImport::GetChampSource(int AIndex) const
{
    return AIndex >= 0 && AIndex < FChampSource.size() ? FChampSource[AIndex] : QString();
}

TImportExport::~TImportExport()
{
    for (auto* f : FChamps)
        delete f;
}

int TImportExport::AjouterChamp(TChampImportExport* AChamp)
{
    // The destructor deletes each entry of the list, so a pointer added twice would be deleted
    // twice.
    auto it = std::find(FChamps.begin(), FChamps.end(), AChamp);
    if (it != FChamps.end())
        return int(it - FChamps.begin());
    FChamps.push_back(AChamp);
    return int(FChamps.size()) - 1;
}

void TImportExport::InitialiserChamps()
{
    for (auto* f : FChamps)
        f->InitialiserValeur();
}

TChampImportExport* TImportExport::GetChamp(int N) const
{
    return N >= 0 && N < int(FChamps.size()) ? FChamps[size_t(N)] : nullptr;
}

int TImportExport::GetNbChampsEtSousChamps() const
{
    int n = 0;
    for (auto* f : FChamps)
        n += f->GetNbChamps();
    return n;
}

namespace {
TChampImportExport* ChercherEnProfondeur(const TListeChampsImportExport& AListe, const QString& ANom)
{
    // The search goes depth first: a field's sub-fields come before the next field, so of several
    // fields with one name the first in that order wins.
    for (auto* f : AListe) {
        if (MemeNomChamp(f->FNom, ANom))
            return f;
        if (auto* s = ChercherEnProfondeur(f->FSousChamps, ANom))
            return s;
    }
    return nullptr;
}
} // namespace

TChampImportExport* TImportExport::ChercherChampParNom(const QString& ANom) const
{
    return ChercherEnProfondeur(FChamps, ANom);
}

QString TImportExport::GetPathChampParNomRef(const QString& ANom) const
{
    if (ANom.isEmpty())
        return QString();
    auto* f = ChercherChampParNom(ANom);
    return f ? f->GetPath() : QString();
}

TChampImportExport* TImportExport::ChercherChampParPath(const QString& APath) const
{
    // For a~b~c the head a is matched here and b~c goes to GetSousChamp. The first field with the
    // head's name settles the answer.
    const qsizetype t = APath.indexOf(u'~');
    const QString tete = t < 0 ? APath : APath.left(t);
    for (auto* f : FChamps)
        if (MemeNomChamp(f->FNom, tete))
            return t < 0 ? f : f->GetSousChamp(APath.mid(t + 1));
    return nullptr;
}

void TImportExport::ChargerCorrespondance(TCorrespondanceImportExport& ACorresp, const TProprietes& AProprietes) const
{
    ACorresp.Vider();
    for (int i = 0; i < AProprietes.NbProprietes(); ++i) {
        QString nom;
        TypeValeurProp val;
        AProprietes.GetPropNumero(i, nom, val);
        if (val.TypeProp != tvString)
            continue;
        const QString champ = val.VersString();
        // An empty text and a name that no field bears both give a null field; the source name is
        // passed on all the same.
        ACorresp.AssocierChampSource(nom, champ.isEmpty() ? nullptr : ChercherChampParNom(champ));
    }
}

bool TImportExport::ValiderCorrespondance(TCorrespondanceImport& ACorresp, const TypeHandlerImportExport& AHandler)
{
    bool ok = true;
    auto test = [&](TChampImportExport* f) { return ACorresp.EstAssocie(f); };
    for (auto* f : FChamps) {
        // With a handler the loop goes through all the fields, so that each can be reported;
        // without one the first failure settles the answer.
        if (!TChampImportExport::VerifierExigence(f, test, AHandler)) {
            ok = false;
            if (!AHandler)
                break;
        }
    }
    if (!ok && AHandler)
        AHandler(CVIE_Correspondance, &ACorresp, nullptr, 0, {});
    return ok;
}

void TImport::PreparerTuple(int32_t, TSourceImport&, TCorrespondanceImport&) {}
bool TImport::ValiderTuple(int32_t, TCorrespondanceImport&, const TypeHandlerImportExport&)
{
    return true;
}
void TImport::PreparerImport(TOptionsFormatImportExport*) {}

TChampImport* TImport::GetChampParPath(const QString& APath) const
{
    return dynamic_cast<TChampImport*>(ChercherChampParPath(APath));
}

bool TImport::ValiderChampsObligatoires(const TypeHandlerImportExport& AHandler, int32_t)
{
    bool ok = true;
    for (auto* f : FChamps)
        if (!f->ObligationsValeursValidees(AHandler)) {
            ok = false;
            if (!AHandler)
                break;
        }
    return ok;
}

QString TImport::RaisonCourte(const QString& ARaison, qsizetype ADebut, qsizetype AFin)
{
    // The value a reason quotes sits before what is wrong with it: the middle goes, so that
    // the field and the end of the reason (why) stay.
    if (ARaison.size() <= ADebut + AFin)
        return ARaison;
    // Never half a character outside the plane of the commonest ones.
    const qsizetype debut = ARaison[ADebut - 1].isHighSurrogate() ? ADebut - 1 : ADebut;
    // A kept part loses one character when its cut would split a surrogate pair. With the
    // defaults, 200 characters otherwise become the first 100, the ellipsis and the last 60.
    // ADebut and AFin must be at least 1, since the characters beside the cuts are read.
    const qsizetype fin = ARaison[ARaison.size() - AFin].isLowSurrogate() ? AFin - 1 : AFin;
    return ARaison.left(debut) + QStringLiteral("…") + ARaison.right(fin);
}

QString TImport::RaisonValeursManquantes(const TCorrespondanceImport& ACorresp)
{
    QStringList chemins;
    for (auto* f : FChamps)
        f->CollecterManquants(chemins);
    QStringList manquants;
    // Only fields that the correspondence concerns are named, each by the last part of its path: b
    // for a~b. When none is left, the general text is used.
    for (const QString& c : chemins)
        if (ACorresp.ConcerneChamp(ChercherChampParPath(c)))
            manquants << c.section(u'~', -1);
    if (manquants.isEmpty())
        return ImportExport_RS_ValeursManquantes();
    if (manquants.size() == 1)
        return Format(ImportExport_RS_ColonneVide(), {manquants.front()});
    return Format(ImportExport_RS_ColonnesVides(), {manquants.join(QStringLiteral(", "))});
}

int32_t TImport::LancerImport(TSourceImport& ASource, TCorrespondanceImport& ACorresp,
                              const TypeHandlerImportExport& AHandler)
{
    int32_t nombre = 0;
    int32_t numero = 0;
    bool importInitialise = false, sourceInitialisee = false;
    // Cleared at once, so that a run that fails early does not show the warning of the one before.
    FAvertissementSource.clear();
    try {
        InitialiserImport(ACorresp);
        importInitialise = true;
        ASource.InitialiserSource();
        sourceInitialisee = true;
        while (ASource.ProchainTupleImport()) {
            ++numero;
            // Place and reason belong to one row and are renewed before the reading, because a
            // handler such as HandlerComptage's reads them from this object.
            FLieuTuple = ASource.LieuEntreeCourante();
            FRaisonRefus.clear();
            PreparerTuple(numero, ASource, ACorresp);
            InitialiserChamps();
            // Otherwise a failure before the first field is notified could be blamed on a field of
            // the previous row.
            ACorresp.FDernierChampNotifie = nullptr;
            try {
                ASource.ImporterTuple(ACorresp);
            } catch (const EExceptionImportExport& e) {
                // A reason the reading set itself is kept; otherwise the last field notified and
                // the message make one. Only this type of exception costs a single row: any other
                // ends the run.
                if (FRaisonRefus.isEmpty())
                    FRaisonRefus = RaisonCourte(
                        (ACorresp.FDernierChampNotifie ? ACorresp.FDernierChampNotifie->FNom + QStringLiteral(" : ")
                                                       : QString()) +
                        MessageException(e));
                if (AHandler)
                    AHandler(CVIE_LectureTuple, this, &e, numero, {});
                continue;
            }
            if (!ValiderChampsObligatoires(AHandler, numero)) {
                if (FRaisonRefus.isEmpty())
                    FRaisonRefus = RaisonValeursManquantes(ACorresp);
                if (AHandler)
                    AHandler(CVIE_ValeursManquantes, &ASource, nullptr, numero, {});
                continue;
            }
            // Only rows accepted here enter the returned count, while numero counts all the rows
            // read: ten rows with three refused give 7.
            if (ValiderTuple(numero, ACorresp, AHandler))
                ++nombre;
            else if (AHandler)
                AHandler(CVIE_TupleRefuse, &ASource, nullptr, numero, {});
        }
        // Runs once after the last row, even when no row was accepted, and while the source is
        // still open.
        ValiderEtTransfererImport(AHandler, ACorresp);
    } catch (...) {
        // The end hooks run before the failure goes on to the caller; one raising here would
        // hide the first failure, which is the one that matters.
        try {
            // If InitialiserSource raises, the import is finalised but the source is not.
            if (sourceInitialisee) {
                ASource.FinaliserSource();
                FAvertissementSource = ASource.AvertissementSource();
            }
            if (importInitialise)
                FinaliserImport();
        } catch (const std::exception&) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("ImportExport"), QStringLiteral("fin de traitement"));
        }
        throw;
    }
    // These calls stand outside the try block, so that a failure in one does not run the end hooks
    // a second time.
    ASource.FinaliserSource();
    FAvertissementSource = ASource.AvertissementSource();
    FinaliserImport();
    return nombre;
}

TChampExport* TExport::GetChampParPath(const QString& APath) const
{
    return dynamic_cast<TChampExport*>(ChercherChampParPath(APath));
}

TChampExport* TExport::GetChampParNomRef(const QString& ANomRef) const
{
    return dynamic_cast<TChampExport*>(ChercherChampParNom(ANomRef));
}

int32_t TExport::LancerExport(TCibleExport& ACible, TCorrespondanceExport& ACorresp,
                              const TypeHandlerImportExport& AHandler, IProgressionImport* AProgression)
{
    int32_t nombre = 0, numero = 0;
    bool exportInitialise = false, cibleInitialisee = false;
    FProgression = AProgression;
    try {
        InitialiserExport(ACible);
        exportInitialise = true;
        ACible.InitialiserCible(ACorresp);
        cibleInitialisee = true;
        // The next row is fetched before the limit is tested: with FNombreTuple at 5 a sixth fetch
        // can take place, but its row is not written. -1 means no limit, and 0 writes nothing.
        while (ProchainTupleExport(ACible, ACorresp) && (FNombreTuple == -1 || numero < FNombreTuple)) {
            if (FProgression)
                FProgression->SetValeur(FCptData);
            ++numero;
            try {
                ACible.ExporterTuple(ACorresp);
                ++nombre;
            } catch (const EExceptionImportExport& e) {
                // A row that fails is left out of the returned count, but numero has already
                // counted it towards the limit.
                if (AHandler)
                    AHandler(CVIE_ExportTuple, this, &e, numero, {});
            }
        }
    } catch (...) {
        try {
            if (cibleInitialisee)
                ACible.FinaliserCible();
            if (exportInitialise)
                FinaliserExport();
        } catch (const std::exception&) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("ImportExport"), QStringLiteral("fin de traitement"));
        }
        throw;
    }
    // The target is closed before the export, the reverse of the order in which they were opened.
    ACible.FinaliserCible();
    FinaliserExport();
    return nombre;
}

} // namespace orv
