#pragma once
// The one folder from which the remote administration may take a profiles file: a client names
// a file there (by its name, or by a path that leads there), never anywhere else on the disk.

#include "platform/rtl/ResourceString.h"

#include <QString>

namespace orv {

ORV_RESOURCESTRING(ImplSWGestionUtilisateurs_RS_EchecRemplacement, u"Echec du remplacement")
ORV_RESOURCESTRING(DossierImportSoapAdmin_RS_HorsDossierImport,
                   u"Le fichier doit être un fichier ordinaire du dossier d'import du contrôleur")

// Empty (the default): no file is accepted.
void SetDossierImportSoapAdmin(const QString& ADossier);
QString GetDossierImportSoapAdmin();

// The file's absolute path when it is a regular file (not a link) directly in the import
// folder; raises an Exception otherwise.
QString FichierDuDossierImport(const QString& AFichier);

} // namespace orv
