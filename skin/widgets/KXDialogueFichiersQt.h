#pragma once
// The file facade's dialogs on Qt's own file dialog (not the desktop's, so that the OK label and
// the check boxes can be added to it).

#include "platform/rtl/ResourceString.h"
#include "skin/model/KXDialogueFichiers.h"

class QFileDialog;

namespace orv {

ORV_RESOURCESTRING(KXDialogueFichiersQt_RS_Dossier, u"Dossier")
ORV_RESOURCESTRING(KXDialogueFichiersQt_RS_Fichier, u"Fichier")
ORV_RESOURCESTRING(KXDialogueFichiersQt_RS_Fichier_S, u"Fichier %s")

class TExecuteurDialoguesQt : public IExecuteurDialoguesFichiers
{
public:
    bool ChoisirRepertoire(QString& ARepertoire, const QString& ATitre, const QString& ALabelBouton) override;
    bool ChoisirFichier(TDemandeDialogueFichier& ADemande, QString& AFichier) override;
    bool ChoisirFichiers(TDemandeDialogueFichier& ADemande, QStringList& AFichiers) override;
    bool ChoisirFichierPourSauvegarde(TDemandeDialogueFichier& ADemande, QString& AFichier) override;
    bool OuvrirRepertoire(const QString& ARepertoire) override;

    // A filter of the facade ("Texte|*.a|Autre|*.b") as Qt writes it ("Texte (*.a);;Autre (*.b)").
    static QString FiltreQt(const QString& AFiltre);
};

// The facade's executor from now on (the program's set-up calls it once).
void InstallerDialoguesFichiersQt();

} // namespace orv
