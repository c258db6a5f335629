#pragma once
// Format files: what an import or export screen was set up with (the source's options, the
// format options, the column associations), kept as a property tree in an XML file whose root
// is "IMPORT" or "EXPORT". The tree outlives the files: properties that no view rewrites go
// back unchanged into the next file written.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

class TProprietes;
class TCorrespondanceImport;
class TViewImportBase;
class TViewImportSimulation;
class TViewExportBase;
class TViewExportCible;

ORV_RESOURCESTRING(UtilitaireXML_RS_FichierInexistant_S,
                   u"Le fichier %s n'existe pas ou ne se trouve pas dans ce répertoire.")
ORV_RESOURCESTRING(UtilitaireXML_RS_ErreurChargement_S, u"Erreur lors du chargement du fichier : %s")

class TImportExportSauvegardeFormat
{
public:
    // A format file is a few kilobytes: anything much larger is not one.
    static constexpr int64_t KTailleMax = 4 * 1024 * 1024;

    TImportExportSauvegardeFormat();
    ~TImportExportSauvegardeFormat();
    TImportExportSauvegardeFormat(const TImportExportSauvegardeFormat&) = delete;
    TImportExportSauvegardeFormat& operator=(const TImportExportSauvegardeFormat&) = delete;

    TProprietes& Proprietes() const { return *FProprietes; }
    // Why the last reading failed, as it was shown (or would have been).
    const QString& DerniereErreur() const { return FDerniereErreur; }

    // Reads an import format into the tree, then hands it to the views. A file that cannot be
    // read, or whose root is not "IMPORT", leaves the tree as it was; with ASilencieux False the
    // failure is shown. Whether the file was read.
    bool LireLesParametresDImport(const QString& AFileName, TViewImportBase* AViewBase, bool ASilencieux,
                                  TCorrespondanceImport* ACorresp, TViewImportSimulation* AViewSource);
    void LireLaCorrespondance(TViewImportBase* AViewBase, TViewImportSimulation* AViewSource,
                              TCorrespondanceImport* ACorresp);
    void LireLaCorrespondance(TViewImportBase* AViewBase, TCorrespondanceImport* ACorresp)
    {
        LireLaCorrespondance(AViewBase, nullptr, ACorresp);
    }
    // Collects the views' options into the tree and writes the file, readable by its owner only
    // (a format may hold a directory password) and replaced in one step: a failed write shows
    // its message and leaves the former file whole. Whether the file was written.
    bool EcrireLesParametresDImport(const QString& AFile, TViewImportBase* AViewBase,
                                    const TCorrespondanceImport* ACorresp, TViewImportSimulation* AViewSource);

    bool LireLesParametresDExport(const QString& AFileName, TViewExportBase* AViewBase, bool ASilencieux,
                                  TViewExportCible* AViewCible);
    bool EcrireLesParametresDExport(const QString& AFile, TViewExportBase* AViewBase, TViewExportCible* AViewCible);

    // Reads the file's tree under ARacine, aside, and swaps it in when read whole.
    bool Lire(const QString& AFileName, const QString& ARacine, bool ASilencieux);

private:
    bool Ecrire(const QString& AFile, const QString& ARacine);
    // The "GENERAL" sub-tree, made when missing; emptied with AVider.
    TProprietes& General(bool AVider);

    TObjetPossede<TProprietes> FProprietes;
    QString FDerniereErreur;
};

} // namespace orv
