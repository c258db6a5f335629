#pragma once
// Sources and targets of rows, the base of imports and exports (owner of the field tree) and
// the two runs with their order of steps, counts and reports.

#include "importexport/ImportExportCorrespondance.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace orv {

class TProprietes;

ORV_RESOURCESTRING(ImportExport_RS_ImportApresFin, u"Import demandé après fin des données")
ORV_RESOURCESTRING(ImportExport_RS_ValeursManquantes, u"Valeurs obligatoires manquantes")
ORV_RESOURCESTRING(ImportExport_RS_ColonneVide, u"colonne %s vide")
ORV_RESOURCESTRING(ImportExport_RS_ColonnesVides, u"colonnes %s vides")

// A progress reporter: the screens hand their wait gauge. Named apart from the foundation's
// progress interface, which other units declare in the same namespace.
class IProgressionImport
{
public:
    virtual ~IProgressionImport() = default;
    virtual void SetMax(int64_t AMax) = 0;
    virtual void SetValeur(int64_t AValeur) = 0;
    // The work is over: a display of it goes before whatever the work shows next (its report).
    virtual void Terminer() {}
};

class TSourceImport : public TObjetImportExport
{
public:
    IProgressionImport* FProgression = nullptr;
    TOptionsFormatImportExport* FOptionsFormat = nullptr;
    QStringList FChampSource;

    virtual void InitialiserSource() = 0;
    virtual bool ProchainTupleImport() = 0;
    virtual void ImporterTuple(TCorrespondanceImport& ACorresp) = 0;
    virtual void FinaliserSource() {}
    // Creates the correspondence when none is given (automatic correction on), otherwise
    // empties it; adds one source name per column, each feeding nothing.
    virtual void InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance) = 0;
    virtual TOptionsFormatImportExport* GetOptionsFormat() const { return FOptionsFormat; }
    virtual QString GetChampSource(int AIndex) const;
    virtual int GetNbChampsSources() const { return int(FChampSource.size()); }
    virtual QStringList GetEntreeCourante() = 0;
    virtual int32_t GetNumeroEntreeCourante() const = 0;
    // Where the current row stands in the source, as a report names it to whoever must find it
    // there (a file's line, a directory entry's name).
    // Empty: the row's number in the run names it.
    virtual QString LieuEntreeCourante() const { return QString(); }
    // What the report says first about the source as a whole, once its rows are read; empty:
    // nothing.
    virtual QString AvertissementSource() const { return QString(); }
};

class TCibleExport : public TObjetImportExport
{
public:
    virtual void InitialiserCible(TCorrespondanceExport& ACorresp) = 0;
    virtual void ExporterTuple(TCorrespondanceExport& ACorresp) = 0;
    virtual void FinaliserCible() {}
    virtual TOptionsFormatImportExport* GetOptionsFormat() const = 0;
};

class TImportExport : public TObjetImportExport
{
public:
    TImportExport() = default;
    ~TImportExport() override;

    TListeChampsImportExport FChamps;
    bool FAvecOrdreDesChampsIndifferent = true;

    // Called by Creer<> of the concrete class: the fields are declared once the object is whole.
    virtual void DeclarerChamps() = 0;
    virtual bool ValiderCorrespondance(TCorrespondanceImport& ACorresp, const TypeHandlerImportExport& AHandlerErreur);

    // Takes the field over; answers its position.
    int AjouterChamp(TChampImportExport* AChamp);
    void InitialiserChamps();
    int GetNbChamps() const { return int(FChamps.size()); }
    TChampImportExport* GetChamp(int N) const;
    int GetNbChampsEtSousChamps() const;
    TChampImportExport* ChercherChampParNom(const QString& ANom) const;
    QString GetPathChampParNomRef(const QString& ANom) const;
    TChampImportExport* ChercherChampParPath(const QString& APath) const;
    void ChargerCorrespondance(TCorrespondanceImportExport& ACorresp, const TProprietes& AProprietes) const;
};

// Makes an import or export and declares its fields.
template <class T, class... A>
std::unique_ptr<T> CreerImportExport(A&&... AArgs)
{
    auto r = std::make_unique<T>(std::forward<A>(AArgs)...);
    r->DeclarerChamps();
    return r;
}

class TImport : public TImportExport
{
public:
    bool FEnSimulation = false;
    int32_t FNbLigneIgnoree = 0;
    // The current row's place in its source, and why it was refused when it was (set by the
    // reading or by ValiderTuple), for the handler's report.
    QString FLieuTuple;
    QString FRaisonRefus;
    // The source's word on itself (TSourceImport::AvertissementSource) after the last run.
    QString FAvertissementSource;

    virtual void PreparerTuple(int32_t ANumeroTuple, TSourceImport& ASource, TCorrespondanceImport& ACorresp);
    virtual void FinaliserImport() {}
    // Commits what the rows wrote so far: between two rows, the loop is about to serve others.
    virtual void LivrerEcritures() {}
    // Work the rows need before the first one, done a piece at a time by a run whose loop
    // serves others between its turns: goes on, a piece at least, until done or until
    // ATourFini answers true; true once done. A run that never asks leaves it to the rows.
    virtual bool AvancerPreparation(const std::function<bool()>& /*ATourFini*/) { return true; }
    virtual void ValiderEtTransfererImport(const TypeHandlerImportExport& AHandlerErreur,
                                           TCorrespondanceImport& ACorresp) = 0;
    virtual void InitialiserImport(TCorrespondanceImport& ACorresp) = 0;
    virtual bool ValiderTuple(int32_t ANumeroLigne, TCorrespondanceImport& ACorresp,
                              const TypeHandlerImportExport& AHandlerErreur);
    virtual void PreparerImport(TOptionsFormatImportExport* AOptions);

    TChampImport* GetChampParPath(const QString& APath) const;
    bool ValiderChampsObligatoires(const TypeHandlerImportExport& AHandlerErreur, int32_t ANumeroTuple);
    // Names the mandatory fields the current row left empty among those the source feeds.
    QString RaisonValeursManquantes(const TCorrespondanceImport& ACorresp);
    // A reason short enough for a report line, whatever value it quotes: its first ADebut and
    // last AFin characters.
    static QString RaisonCourte(const QString& ARaison, qsizetype ADebut = 100, qsizetype AFin = 60);
    int32_t LancerImport(TSourceImport& ASource, TCorrespondanceImport& ACorresp,
                         const TypeHandlerImportExport& AHandlerErreur);
};

class TExport : public TImportExport
{
public:
    int32_t FCptData = 0;
    IProgressionImport* FProgression = nullptr;
    int32_t FNombreTuple = 0;

    virtual void InitialiserExport(TCibleExport& ACible) = 0;
    virtual void FinaliserExport() {}
    virtual bool ProchainTupleExport(TCibleExport& ACible, TCorrespondanceExport& ACorresp) = 0;
    virtual QStringList ChampsANePasSelectionnerAutomatiquement() const { return {}; }

    TChampExport* GetChampParPath(const QString& APath) const;
    TChampExport* GetChampParNomRef(const QString& ANomRef) const;
    int32_t LancerExport(TCibleExport& ACible, TCorrespondanceExport& ACorresp,
                         const TypeHandlerImportExport& AHandlerErreur, IProgressionImport* AProgression);
};

} // namespace orv
