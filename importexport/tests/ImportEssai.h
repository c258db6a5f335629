#pragma once
// A small import of people for the framework's tests: the tree of the users' import
// (an identifier or a login and a name) with a few plain fields. Rows are kept aside while the
// run goes, and written to "Stockes" only at the final step, so a test sees whether anything
// would have been stored.

#include "importexport/ImportAvecRapport.h"
#include "importexport/ImportExportChampsStd.h"

#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

// Readable texts in the failures of these tests.
inline void PrintTo(const QString& ATexte, std::ostream* AFlux)
{
    *AFlux << '"' << ATexte.toStdString() << '"';
}

namespace orv {

class TImportPersonnesEssai : public TImportAvecRapport
{
public:
    TChampImportString* FCas = nullptr;
    TChampImportString* FLogin = nullptr;
    TChampImportString* FNom = nullptr;
    TChampImportString* FPrenom = nullptr;
    TChampImportString* FEmail = nullptr;
    TChampImportTelephone* FTel = nullptr;

    std::vector<QStringList> FEnCours;
    std::vector<QStringList> Stockes;
    bool FTransfertAppele = false;
    bool FRefuserLogin = false; // refuses the rows whose login is "refus"
    // Called as each row is checked, in the preview too, with the fields as the row left them.
    std::function<void()> FAuControle;

    void DeclarerChamps() override
    {
        FCas = new TChampImportString(QStringLiteral("CAS"), false);
        FLogin = new TChampImportString(QStringLiteral("Login"), true);
        FNom = new TChampImportString(QStringLiteral("Nom"), true);
        auto* idEtNom = new TChampImportExport(QStringLiteral("IDetNOM"), false, {FLogin, FNom});
        AjouterChamp(new TChampImportExport(QStringLiteral("CASouNOM"), true, {FCas, idEtNom}));
        FPrenom = new TChampImportString(QStringLiteral("Prenom"), false);
        AjouterChamp(FPrenom);
        FEmail = new TChampImportString(QStringLiteral("Email"), false, 50);
        AjouterChamp(FEmail);
        FTel = new TChampImportTelephone(QStringLiteral("Tel"), false);
        AjouterChamp(FTel);
    }
    void InitialiserImport(TCorrespondanceImport& ACorresp) override
    {
        TImportAvecRapport::InitialiserImport(ACorresp);
        FEnCours.clear();
    }
    bool ValiderTuple(int32_t, TCorrespondanceImport&, const TypeHandlerImportExport&) override
    {
        if (FAuControle)
            FAuControle();
        if (FEnSimulation)
            return true;
        if (FRefuserLogin && FLogin->FVal == QStringLiteral("refus"))
            return false;
        FEnCours.push_back({FCas->FVal, FLogin->FVal, FNom->FVal, FPrenom->FVal, FEmail->FVal, FTel->FVal});
        return true;
    }
    void ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&) override
    {
        FTransfertAppele = true;
        for (auto& r : FEnCours)
            Stockes.push_back(r);
        AjouterCreationEntite(QStringLiteral("Utilisateurs"), true, int32_t(FEnCours.size()));
    }
};

// One report as the handler received it.
struct TRapportEssai
{
    TypeCodeValidationImportExport Code;
    TObjetImportExport* Emetteur;
    QString Message;
    int32_t Tuple;
    QStringList Champs;
};

struct TCollecteurEssai
{
    std::vector<TRapportEssai> Rapports;
    TypeHandlerImportExport Handler()
    {
        return [this](TypeCodeValidationImportExport C, TObjetImportExport* S, const EExceptionImportExport* E,
                      int32_t N, const QStringList& L) {
            Rapports.push_back({C, S, E ? E->Message() : QString(), N, L});
        };
    }
};

} // namespace orv
