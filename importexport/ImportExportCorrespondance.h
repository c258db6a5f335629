#pragma once
// Which source column feeds which import field, or which fields an export writes in which order.
// A correspondence never owns its fields.

#include "importexport/ImportExportGenerique.h"

#include <utility>

namespace orv {

class TProprietes;

class TCorrespondanceImportExport : public TObjetImportExport
{
public:
    TCorrespondanceImportExport() = default;

    void Vider() { FListe.clear(); }
    virtual void AssocierChampSource(const QString& AChampSource, TChampImportExport* AChamp);
    bool EstAssocie(const TChampImportExport* AChamp) const;
    bool ConcerneChamp(const TChampImportExport* AChamp) const;
    bool RequiertChamp(const TChampImportExport* AChamp) const;
    bool ChampEstManquant(const TChampImportExport* AChamp) const;
    void Sauvegarder(TProprietes& AProprietes) const;

protected:
    using TypeEntree = std::pair<QString, TChampImportExport*>;
    std::vector<TypeEntree> FListe;
    // The position of the name, -1 when absent.
    virtual int Chercher(const QString& AChampSource) const;
    virtual void Inserer(const QString& AChampSource, TChampImportExport* AChamp);
};

// Sorted by source name ignoring case; a name appears once.
class TCorrespondanceImport : public TCorrespondanceImportExport
{
public:
    explicit TCorrespondanceImport(bool AAutoCorrection) : FAutoCorrection(AAutoCorrection) {}

    bool FAutoCorrection;
    // The field the last value went to: the one at fault when the value was refused.
    TChampImport* FDernierChampNotifie = nullptr;

    void Associer(const QString& AChampSource, TChampImport* AChamp) { AssocierChampSource(AChampSource, AChamp); }
    TChampImport* GetAssocie(const QString& AChampSource) const;
    TChampImport* GetAssocie(int AIndex) const;
    QString GetChampSource(int AIndex) const;
    int NbChampsSources() const { return int(FListe.size()); }
    int NbChampsAssocies() const;
    QString ChampSourceOf(const TChampImportExport* AChamp) const;
    // Adds the names, feeding nothing, in one sort; EListError, and nothing added, when one is
    // present already or twice.
    void AjouterChampsSources(const QStringList& ANoms);
    // Raises EListError when the new name is already present, and then keeps the old one.
    void ChangerChampSource(const QString& AOldChampSource, const QString& ANewChampSource);
    bool NotifierDonneeImport(const QString& AChampSource, TOptionsFormatImportExport* AFormat, const QString& AData);
    // The same with a cell of a text, made by the field that takes it (TChampImport::SetFromCellule).
    bool NotifierDonneeImport(const QString& AChampSource, TOptionsFormatImportExport* AFormat,
                              const TCelluleTexte& ACellule);

protected:
    int Chercher(const QString& AChampSource) const override;
    void Inserer(const QString& AChampSource, TChampImportExport* AChamp) override;

private:
    // The first position whose name is not below AChampSource.
    int Borne(const QString& AChampSource) const;
    template <typename TypeDonner>
    bool Notifier(const QString& AChampSource, TypeDonner&& ADonner);
};

class TChampExport;

// Unsorted: the order of the list is the order of the exported columns.
class TCorrespondanceExport : public TCorrespondanceImportExport
{
public:
    explicit TCorrespondanceExport(const QString& ANomRacine) : FNomRacine(ANomRacine) {}

    QString FNomRacine;
    int FIdxSousChamp = 0;

    void AjouterChampAExporter(TChampExport* AChamp);
    void SupprimerChampAExporter(TChampExport* AChamp);
    int NbChampsExport() const { return int(FListe.size()); }
    void InitialiserArbre(TOptionsFormatImportExport* AFormat);
    void InitialiserParcoursArbre() { FIdxSousChamp = 0; }
    bool GetNextNomColonne(TChampExport*& AChamp, QString& ANomColonne);
    bool GetNextDonneeExport(TOptionsFormatImportExport* AFormat, TChampExport*& AChamp, QString& AData);
    void FinaliserParcoursArbre() {}
};

int ComparerNomsSources(const QString& A, const QString& B);

} // namespace orv
