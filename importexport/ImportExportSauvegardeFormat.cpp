/*
 * Saves and restores the setup of an import or export screen by way of one property tree held in
 * memory. On reading, the file's content replaces the tree and the views then take their options
 * from it; on writing, the views put theirs into the tree, which then goes to the file. The
 * general options are handled first, then the base view's, and on import the source view's options
 * for the current table come last.
 */
#include "importexport/ImportExportSauvegardeFormat.h"

#include "foundation/GestionMessageSimple.h"
#include "importexport/ImportExportSimulation.h"
#include "importexport/ImportExportView.h"
#include "platform/text/Format.h"
#include "platform/xml/DomXml.h"
#include "serialisation/Proprietes.h"
#include "serialisation/SauvegardeurXML.h"

#include <QFileInfo>

namespace orv {

namespace {

const QString KGeneral = QStringLiteral("GENERAL");

void MontrerErreur(const QString& AMessage)
{
    AfficherMessageSimple(true, AMessage, QString(), true, false, nullptr,
                          TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_NoticeErreur);
}

} // namespace

TImportExportSauvegardeFormat::TImportExportSauvegardeFormat() : FProprietes(Creer<TProprietes>()) {}

TImportExportSauvegardeFormat::~TImportExportSauvegardeFormat() = default;

// The reference points into the current tree, which a successful Lire swaps out: ask for it again
// after a reading, as the methods below do.
TProprietes& TImportExportSauvegardeFormat::General(bool AVider)
{
    // The null default tells a missing sub-tree from one that is present but empty.
    TProprietes* general = FProprietes->Get(KGeneral, static_cast<TProprietes*>(nullptr));
    if (!general) {
        FProprietes->Ajouter(KGeneral, TypeValeurProp::De(Creer<TProprietes>()));
        general = FProprietes->Get(KGeneral, static_cast<TProprietes*>(nullptr));
    } else if (AVider)
        general->Vider();
    return *general;
}

bool TImportExportSauvegardeFormat::Lire(const QString& AFileName, const QString& ARacine, bool ASilencieux)
{
    QString erreur;
    try {
        // A directory fails this test just as a missing path does, and gets the same message.
        if (!QFileInfo(AFileName).isFile())
            erreur = Format(UtilitaireXML_RS_FichierInexistant_S(), {AFileName});
        else {
            TDocumentXml document;
            document.ChargerFichier(AFileName, KTailleMax);
            const TNoeudXml racine = document.Racine();
            if (!racine || racine.Nom() != ARacine)
                return false;
            // Read aside: a file that fails half-way must not leave half a tree behind.
            TObjetPossede<TProprietes> lues(Creer<TProprietes>());
            TSauvegardeurXML::LireXML(*lues, racine);
            FProprietes.swap(lues);
            return true;
        }
    } catch (const std::exception& AException) {
        // The parser's message already names the line and column at fault.
        erreur = Format(UtilitaireXML_RS_ErreurChargement_S(), {MessageException(AException)});
    }
    // Kept in silent mode too, so that the caller can still get the reason from DerniereErreur.
    FDerniereErreur = erreur;
    if (!ASilencieux)
        MontrerErreur(erreur);
    return false;
}

// ARacine goes into the text as it stands, so it must be a valid XML element name. A failure is
// shown in every case, there being no silent mode, and FDerniereErreur is left alone.
bool TImportExportSauvegardeFormat::Ecrire(const QString& AFile, const QString& ARacine)
{
    try {
        TDocumentXml document;
        // The declaration's standalone flag comes from the parsed text: the document keeps it.
        document.ChargerTexte(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><%1/>").arg(ARacine));
        TSauvegardeurXML::EcrireXML(*FProprietes, document.Racine());
        document.Enregistrer(AFile, true);
        return true;
    } catch (const std::exception& AException) {
        MontrerErreur(MessageException(AException));
        return false;
    }
}

bool TImportExportSauvegardeFormat::LireLesParametresDImport(const QString& AFileName, TViewImportBase* AViewBase,
                                                             bool ASilencieux, TCorrespondanceImport* ACorresp,
                                                             TViewImportSimulation* AViewSource)
{
    const bool lu = Lire(AFileName, QStringLiteral("IMPORT"), ASilencieux);
    // The views are loaded even when the reading failed, then from the tree as it was before. The
    // result speaks of the file, not of the views.
    if (AViewSource)
        AViewSource->LireOptions(General(false));
    LireLaCorrespondance(AViewBase, AViewSource, ACorresp);
    return lu;
}

void TImportExportSauvegardeFormat::LireLaCorrespondance(TViewImportBase* AViewBase, TViewImportSimulation* AViewSource,
                                                         TCorrespondanceImport* ACorresp)
{
    // The base view gives the name of the current table, so without it the source view's table
    // options are not read either.
    if (!AViewBase)
        return;
    // Must come before the table options: the table's name is asked for once the base view has
    // read its own, so a change of table made by that reading is taken into account.
    AViewBase->LireOptions(*FProprietes, ACorresp);
    if (AViewSource)
        AViewSource->LireOptionsTable(*FProprietes, AViewBase->GetNomRefTableCourante());
}

bool TImportExportSauvegardeFormat::EcrireLesParametresDImport(const QString& AFile, TViewImportBase* AViewBase,
                                                               const TCorrespondanceImport* ACorresp,
                                                               TViewImportSimulation* AViewSource)
{
    // Emptied even without a source view, so that general options left by an earlier one do not
    // reach the new file. The rest of the tree stays and is written with what the views add.
    TProprietes& general = General(true);
    if (AViewSource)
        AViewSource->EcrireOptions(general);
    if (AViewBase)
        AViewBase->EcrireOptions(*FProprietes, ACorresp);
    if (AViewBase && AViewSource)
        AViewSource->EcrireOptionsTable(*FProprietes, AViewBase->GetNomRefTableCourante());
    return Ecrire(AFile, QStringLiteral("IMPORT"));
}

bool TImportExportSauvegardeFormat::LireLesParametresDExport(const QString& AFileName, TViewExportBase* AViewBase,
                                                             bool ASilencieux, TViewExportCible* AViewCible)
{
    // As for import, General is called after this line because the reading may replace the tree.
    const bool lu = Lire(AFileName, QStringLiteral("EXPORT"), ASilencieux);
    if (AViewCible)
        AViewCible->LireOptions(General(false));
    if (AViewBase)
        AViewBase->LireOptions(*FProprietes);
    return lu;
}

bool TImportExportSauvegardeFormat::EcrireLesParametresDExport(const QString& AFile, TViewExportBase* AViewBase,
                                                               TViewExportCible* AViewCible)
{
    // The reference stays good until the file is written, since nothing in between swaps the tree.
    TProprietes& general = General(true);
    if (AViewCible)
        AViewCible->EcrireOptions(general);
    if (AViewBase)
        AViewBase->EcrireOptions(*FProprietes);
    return Ecrire(AFile, QStringLiteral("EXPORT"));
}

} // namespace orv
